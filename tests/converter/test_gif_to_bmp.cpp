// -out bmp: the first frame of a GIF on its logical screen, checked with Qt's bitmap reader.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>

#include "tests/converter/converter_test_support.h"

using namespace converter_test;

namespace {

// Four colours, and every pattern below takes its index modulo 4, so each index falls inside the
// table.
const std::vector<QRgb> kPalette = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                                    qRgb(255, 255, 255)};

// A 5 x 10 frame whose every row has its own pattern, so that a wrong row order shows.
GifFrame Stripes(bool interlaced) {
    // Index (x + 3y) % 4 shifts each row by three. For example, row 0 reads 0,1,2,3,0 and row 1
    // reads 3,0,1,2,3.
    GifFrame f;
    f.width = 5;
    f.height = 10;
    f.interlaced = interlaced;
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            f.indices.push_back(static_cast<std::uint8_t>((x + y * 3) % 4));
        }
    }
    return f;
}

// Sets the alpha byte to 0xFF so an expected colour compares equal to what QImage::pixel returns
// for an opaque pixel.
QRgb Opaque(QRgb c) {
    return c | 0xFF000000u;
}

struct Case {
    const char* name;
    QByteArray gif;
    int width, height;
    // Expected colour at (x, y); 0 means transparent.
    std::function<QRgb(int, int)> expected;
    // True when some screen pixel is transparent; the bitmap must then carry 32 bits a pixel
    // instead of 24.
    bool alpha;
};

class GifToBmp : public ::testing::TestWithParam<int> {};

std::vector<Case> Cases() {
    std::vector<Case> cases;
    // Repeats the index formula of Stripes, for frames drawn at the screen origin.
    auto stripes = [](int x, int y) { return Opaque(kPalette[(x + y * 3) % 4]); };
    cases.push_back(
        {"gif87a", BuildGif("GIF87a", 5, 10, kPalette, {Stripes(false)}), 5, 10, stripes, false});
    cases.push_back({"gif89a_interlaced", BuildGif("GIF89a", 5, 10, kPalette, {Stripes(true)}), 5,
                     10, stripes, false});
    {
        GifFrame f = Stripes(false);
        f.localPalette = {qRgb(10, 20, 30), qRgb(40, 50, 60), qRgb(70, 80, 90),
                          qRgb(100, 110, 120)};
        // Copied so that the lambdas capture the table by value, since each Case outlives this
        // block and its frame.
        const auto local = f.localPalette;
        cases.push_back({"local_palette_over_global", BuildGif("GIF89a", 5, 10, kPalette, {f}), 5,
                         10, [local](int x, int y) { return Opaque(local[(x + y * 3) % 4]); },
                         false});
        // An empty global palette leaves the local table as the frame's only source of colours.
        cases.push_back({"local_palette_only", BuildGif("GIF89a", 5, 10, {}, {f}), 5, 10,
                         [local](int x, int y) { return Opaque(local[(x + y * 3) % 4]); }, false});
    }
    {
        GifFrame f = Stripes(false);
        f.left = 3;
        f.top = 2;
        cases.push_back({"offset_frame_on_larger_screen", BuildGif("GIF89a", 12, 14, kPalette, {f}),
                         12, 14,
                         [](int x, int y) -> QRgb {
                             // The 5 x 10 frame at (3, 2) covers x 3..7 and y 2..11, and the
                             // screen around it stays transparent.
                             if (x < 3 || x >= 8 || y < 2 || y >= 12) {
                                 return 0;
                             }
                             // Screen coordinates are shifted back to frame coordinates. For
                             // example, (3, 2) becomes frame (0, 0), which is kPalette[0].
                             return Opaque(kPalette[(x - 3 + (y - 2) * 3) % 4]);
                         },
                         true});
    }
    {
        GifFrame f = Stripes(false);
        f.transparentIndex = 3;
        cases.push_back({"transparent_index", BuildGif("GIF89a", 5, 10, kPalette, {f}), 5, 10,
                         [](int x, int y) -> QRgb {
                             const int i = (x + y * 3) % 4;
                             // Pixels whose index is 3 must come out clear. For example, (3, 0)
                             // has index 3.
                             return i == 3 ? 0 : Opaque(kPalette[i]);
                         },
                         true});
    }
    {
        GifFrame first = Stripes(false);
        GifFrame second = Stripes(false);
        // The second frame is solid index 2. Any leak of it into the output would break the
        // stripes expected for the first frame.
        std::fill(second.indices.begin(), second.indices.end(), 2);
        cases.push_back({"later_frames_ignored",
                         BuildGif("GIF89a", 5, 10, kPalette, {first, second}), 5, 10, stripes,
                         false});
    }
    {
        GifFrame f = Stripes(false);
        f.left = 2;
        f.top = 6;
        cases.push_back({"frame_clipped_by_screen", BuildGif("GIF89a", 4, 8, kPalette, {f}), 4, 8,
                         [](int x, int y) -> QRgb {
                             // Only frame pixels (0..1, 0..1) land on the 4 x 8 screen, at x 2..3
                             // and y 6..7. Everything else is transparent.
                             if (x < 2 || y < 6) {
                                 return 0;
                             }
                             return Opaque(kPalette[(x - 2 + (y - 6) * 3) % 4]);
                         },
                         true});
    }
    return cases;
}

TEST_P(GifToBmp, WritesFirstFrameOnScreen) {
    // Cases() is rebuilt for each test, and the parameter is the index into that list.
    const Case c = Cases()[static_cast<std::size_t>(GetParam())];
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString input = dir.filePath("picture.gif");
    WriteBytes(input, c.gif);

    const RunResult run = RunConverter({"-out", "bmp", input});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.isEmpty());
    // Converting must leave the source GIF byte for byte as it was.
    EXPECT_EQ(ReadBytes(input), c.gif) << "input modified";

    const QString output = dir.filePath("picture.bmp");
    const QByteArray bmp = ReadBytes(output);
    // At least 30 bytes guarantee that bmp[28] exists. Offset 28 is the bits-a-pixel field in the
    // BMP info header, after the 14-byte file header.
    ASSERT_GE(bmp.size(), 30);
    EXPECT_EQ(bmp[28], c.alpha ? 32 : 24) << "bits a pixel";
    const QImage image = LoadWithQt(output);
    ASSERT_EQ(image.width(), c.width);
    ASSERT_EQ(image.height(), c.height);
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const QRgb want = c.expected(x, y);
            const QRgb got = image.pixel(x, y);
            // For an expected transparent pixel only alpha is checked, because the colour under it
            // may be anything.
            if (want == 0) {
                EXPECT_EQ(qAlpha(got), 0) << "at " << x << "," << y;
            } else {
                EXPECT_EQ(got, want) << "at " << x << "," << y;
            }
        }
    }
    // The folder must hold only the input and its bitmap, with no leftover files.
    EXPECT_EQ(FolderEntries(dir.path()), QStringList({"picture.bmp", "picture.gif"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, GifToBmp, ::testing::Range(0, static_cast<int>(Cases().size())),
                         [](const auto& info) {
                             // Names each instantiated test after its case, so failures read as
                             // "gif87a" and so on.
                             return std::string(Cases()[static_cast<std::size_t>(info.param)].name);
                         });

// Long rows span several LZW sub-blocks.
TEST(GifToBmpSizes, LargePictureKeepsItsSize) {
    QTemporaryDir dir;
    GifFrame f;
    f.width = 300;
    f.height = 7;
    // 300 x 7 gives 2100 indices, cycling through 0..3.
    for (int i = 0; i < f.width * f.height; ++i) {
        f.indices.push_back(static_cast<std::uint8_t>(i % 4));
    }
    const QString input = dir.filePath("wide.gif");
    WriteBytes(input, BuildGif("GIF89a", 300, 7, kPalette, {f}));
    ASSERT_EQ(RunConverter({"-out", "bmp", input}).exitCode, 0);
    const QImage image = LoadWithQt(dir.filePath("wide.bmp"));
    EXPECT_EQ(image.size(), QSize(300, 7));
    // The last pixel has flat index 299 + 6 * 300 = 2099, and 2099 % 4 = 3, so it is kPalette[3].
    EXPECT_EQ(image.pixel(299, 6), Opaque(kPalette[(299 + 6 * 300) % 4]));
}

}  // namespace
