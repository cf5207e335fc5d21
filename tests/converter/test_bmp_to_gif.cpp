// -out gif: bitmaps as Qt and this tool write them, reduced to a palette and checked with Qt's
// GIF reader.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <ostream>

#include "tests/converter/colour_fixtures.h"
#include "tests/converter/converter_test_support.h"

using namespace converter_test;

namespace {

// A 4 x 3 picture with eight colours, some of them in two places.
QImage ExactFixture() {
    // Eight distinct colours in twelve pixels. Red, green, (1, 2, 3) and (128, 64, 32) each appear
    // twice, so even -colors 8 has an entry for every one.
    QImage image(4, 3, QImage::Format_RGB32);
    const QRgb colours[3][4] = {
        {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(1, 2, 3)},
        {qRgb(254, 254, 254), qRgb(128, 64, 32), qRgb(255, 0, 0), qRgb(1, 2, 3)},
        {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(0, 255, 0), qRgb(128, 64, 32)},
    };
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            image.setPixel(x, y, colours[y][x]);
        }
    }
    return image;
}

// `want` is converted to ARGB32 so opaque pixels carry alpha 255 like the decoded GIF. Under a
// clear pixel only alpha must match, since no colour is kept there. A size mismatch returns from
// this helper only, not from the calling test.
void ExpectSamePixels(const QImage& got, const QImage& want) {
    ASSERT_EQ(got.size(), want.size());
    const QImage w = want.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < w.height(); ++y) {
        for (int x = 0; x < w.width(); ++x) {
            if (qAlpha(w.pixel(x, y)) == 0) {
                EXPECT_EQ(qAlpha(got.pixel(x, y)), 0) << "at " << x << "," << y;
            } else {
                EXPECT_EQ(got.pixel(x, y), w.pixel(x, y)) << "at " << x << "," << y;
            }
        }
    }
}

// Each test gets its own temporary folder, where inputs and outputs sit side by side.
class Fixture : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    // Converts `bmp` with the options and returns the GIF as Qt reads it.
    QImage Convert(const QString& bmp, QStringList options) {
        // Prepended in reverse, so the arguments come out as -out gif <options> <bmp>.
        options.prepend("gif");
        options.prepend("-out");
        options.append(bmp);
        const RunResult run = RunConverter(options);
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
        // The tool writes the GIF beside the input with the extension swapped, so exact.bmp gives
        // exact.gif.
        QString gif = bmp;
        gif.replace(".bmp", ".gif");
        return LoadWithQt(gif);
    }
    QTemporaryDir dir_;
};

using BmpToGif = Fixture;

TEST_F(BmpToGif, FewColoursAreKeptExactlyAtEveryCount) {
    const QString bmp = Path("exact.bmp");
    ASSERT_TRUE(ExactFixture().save(bmp, "BMP"));
    // Dithering must leave alone pixels whose colour the palette holds exactly. Each run
    // overwrites the previous GIF.
    for (const char* colours : {"256", "216", "128", "64", "32", "16", "8"}) {
        for (const bool dither : {false, true}) {
            SCOPED_TRACE(std::string(colours) + (dither ? " dithered" : ""));
            QStringList options = {"-colors", colours};
            if (dither) {
                options << "-dither";
            }
            ExpectSamePixels(Convert(bmp, options), ExactFixture());
        }
    }
}

// `count` distinct colours, each on a few pixels (how many varies), then `transparent` clear
// pixels; rows of 64.
QImage DistinctColoursPicture(int count, int transparent) {
    // Colour i gets 1 + i % 4 pixels, cycling 1, 2, 3, 4. For 7 colours and 37 clear pixels that
    // is 16 + 37 = 53 pixels: one row of 64 whose last 11 repeat the first colour, so the padding
    // adds no new colour.
    const std::vector<converter::Rgba> colours = converter_test::SpreadColours(count);
    std::vector<QRgb> pixels;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        for (std::size_t k = 0; k < 1 + i % 4; ++k) {
            pixels.push_back(qRgb(colours[i].r, colours[i].g, colours[i].b));
        }
    }
    pixels.insert(pixels.end(), static_cast<std::size_t>(transparent), qRgba(0, 0, 0, 0));
    const int width = 64;
    // Rounds the row count up.
    QImage image(width, static_cast<int>((pixels.size() + width - 1) / width),
                 QImage::Format_ARGB32);
    for (std::size_t i = 0; i < static_cast<std::size_t>(image.width() * image.height()); ++i) {
        image.setPixel(static_cast<int>(i % width), static_cast<int>(i / width),
                       i < pixels.size() ? pixels[i] : pixels.front());
    }
    return image;
}

struct ExactCase {
    int colours;  // -colors N
    bool transparent;
    bool dither;
};

// gtest finds this overload by argument-dependent lookup to print the case in failure messages.
void PrintTo(const ExactCase& c, std::ostream* os) {
    *os << c.colours << (c.transparent ? " with transparency" : "")
        << (c.dither ? " dithered" : "");
}

class ExactlyNColours : public Fixture, public ::testing::WithParamInterface<ExactCase> {};

// N colours, or N - 1 and transparency, fill the N entries exactly: the GIF is lossless.
TEST_P(ExactlyNColours, RoundTripLosslessly) {
    const ExactCase c = GetParam();
    // With transparency, N - 1 colours plus clear pixels. The assertion below requires
    // DistinctColours to count the clear pixels as the Nth colour.
    const QImage picture =
        DistinctColoursPicture(c.colours - (c.transparent ? 1 : 0), c.transparent ? 37 : 0);
    ASSERT_EQ(DistinctColours(picture), c.colours);
    const QString bmp = Path("exact.bmp");
    // BuildBmp32 is used instead of Qt's writer because this picture carries alpha.
    WriteBytes(bmp, BuildBmp32(picture, false));
    QStringList options = {"-colors", QString::number(c.colours)};
    if (c.dither) {
        options << "-dither";
    }
    const QImage gif = Convert(bmp, options);
    ExpectSamePixels(gif, picture);
    EXPECT_EQ(DistinctColours(gif), c.colours);
}

// 7 counts x 2 x 2 = 28 cases.
std::vector<ExactCase> ExactCases() {
    std::vector<ExactCase> cases;
    for (const int colours : {256, 216, 128, 64, 32, 16, 8}) {
        for (const bool transparent : {false, true}) {
            for (const bool dither : {false, true}) {
                cases.push_back({colours, transparent, dither});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Counts, ExactlyNColours, ::testing::ValuesIn(ExactCases()),
                         [](const auto& info) {
                             // Gives names such as 216_transparent_dither.
                             return std::to_string(info.param.colours) +
                                    (info.param.transparent ? "_transparent" : "") +
                                    (info.param.dither ? "_dither" : "");
                         });

class OneColourTooMany : public Fixture, public ::testing::WithParamInterface<int> {};

// N + 1 colours: N - 1 heavy ones and two of one pixel each. The heavy ones stay exact.
TEST_P(OneColourTooMany, KeepsTheHeaviestExactly) {
    // For n = 8: 15 rows of 500 pixels. Rows 0 to 13 hold colours 0 to 6 in pairs of rows, 1000
    // pixels each. The last row is colour 0 except colours 7 and 8 on its first two pixels, giving
    // 9 colours.
    const int n = GetParam();
    const std::vector<converter::Rgba> colours = converter_test::SpreadColours(n + 1);
    const int width = 500;
    const int rows = 2 * (n - 1) + 1;  // two rows of each heavy colour, then one row
    QImage picture(width, rows, QImage::Format_RGB32);
    auto rgb = [&](std::size_t i) { return qRgb(colours[i].r, colours[i].g, colours[i].b); };
    for (int y = 0; y < rows - 1; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.setPixel(x, y, rgb(static_cast<std::size_t>(y / 2)));
        }
    }
    for (int x = 0; x < width; ++x) {
        picture.setPixel(x, rows - 1, rgb(0));
    }
    // These two colours, one pixel each, are the ones a palette of n entries has no room for.
    picture.setPixel(0, rows - 1, rgb(static_cast<std::size_t>(n - 1)));
    picture.setPixel(1, rows - 1, rgb(static_cast<std::size_t>(n)));
    ASSERT_EQ(DistinctColours(picture), n + 1);
    const QString bmp = Path("heavy.bmp");
    ASSERT_TRUE(picture.save(bmp, "BMP"));
    const QImage gif = Convert(bmp, {"-colors", QString::number(n)});
    EXPECT_LE(DistinctColours(gif), n);
    // The last row is left out because its two single pixels may map to other entries.
    ExpectSamePixels(gif.copy(0, 0, width, rows - 1), picture.copy(0, 0, width, rows - 1));
}

// Counts 256, 64 and 8.
INSTANTIATE_TEST_SUITE_P(Counts, OneColourTooMany, ::testing::Values(256, 64, 8));

TEST_F(BmpToGif, HeavyColoursStayExactAmongAQuarterMillionOthers) {
    // Noise of more distinct colours than the histogram counts exactly above bands of four flat
    // colours: the bands come out exact.
    const int width = 1024, noiseRows = 300, bandRows = 200;
    // 1024 x 300 = 307200 noise pixels, all different, above four flat bands of 50 rows each.
    QImage picture(width, noiseRows + bandRows, QImage::Format_RGB32);
    for (int y = 0; y < noiseRows; ++y) {
        for (int x = 0; x < width; ++x) {
            // An odd multiplier permutes the 24-bit colours: every pixel differs.
            const std::uint32_t v =
                (static_cast<std::uint32_t>(y * width + x) * 2654435761u) & 0xFFFFFF;
            picture.setPixel(x, y, qRgb(int(v >> 16), int((v >> 8) & 0xFF), int(v & 0xFF)));
        }
    }
    const QRgb bands[4] = {qRgb(250, 250, 250), qRgb(30, 80, 200), qRgb(205, 40, 33),
                           qRgb(17, 17, 17)};
    for (int y = noiseRows; y < noiseRows + bandRows; ++y) {
        for (int x = 0; x < width; ++x) {
            // (y - noiseRows) / 50 picks band 0 to 3.
            picture.setPixel(x, y, bands[(y - noiseRows) / (bandRows / 4)]);
        }
    }
    const QString bmp = Path("bands.bmp");
    ASSERT_TRUE(picture.save(bmp, "BMP"));
    // Only the band rows are compared; the noise can only be approximated.
    const QImage gif = Convert(bmp, {"-colors", "256"});
    ExpectSamePixels(gif.copy(0, noiseRows, width, bandRows),
                     picture.copy(0, noiseRows, width, bandRows));
}

TEST_F(BmpToGif, ReadsTopDownAndBottomUp32BitBitmaps) {
    // Clearing (1, 1) and (3, 2) removes (128, 64, 32), which sat only there, and adds
    // transparency. That leaves eight colours, so -colors 8 keeps them all exactly.
    QImage picture = ExactFixture().convertToFormat(QImage::Format_ARGB32);
    picture.setPixel(1, 1, qRgba(0, 0, 0, 0));
    picture.setPixel(3, 2, qRgba(0, 0, 0, 0));
    for (const bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        const QString bmp = Path(topDown ? "down.bmp" : "up.bmp");
        // The same pixels in both row orders, so a reader that ignores the order fails one of the
        // two runs.
        WriteBytes(bmp, BuildBmp32(picture, topDown));
        const QImage gif = Convert(bmp, {"-colors", "8"});
        ExpectSamePixels(gif, picture);
        EXPECT_LE(DistinctColours(gif), 8);
    }
}

TEST_F(BmpToGif, ReadsLargeBitmapsWithPixelsAfterAGap) {
    // Over two megabytes of rows, read in several blocks, behind a gap after the headers; each
    // row differs, so a row out of place shows.
    const std::vector<converter::Rgba> colours = converter_test::SpreadColours(200);
    // 700 x 800 x 4 = 2240000 bytes of pixel data. Colour (x / 7 + 3y) % 200 shifts by three
    // entries per row, so adjacent rows differ.
    QImage picture(700, 800, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const converter::Rgba& c = colours[static_cast<std::size_t>((x / 7 + y * 3) % 200)];
            picture.setPixel(x, y, qRgb(c.r, c.g, c.b));
        }
    }
    for (const bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        QByteArray bytes = BuildBmp32(picture, topDown);
        const int gap = 20000;
        // The 14-byte file header plus the 108-byte info header this code takes BuildBmp32 to
        // write, so the pixels start at 122.
        const int pixels = 14 + 108;
        // Filler goes between headers and pixels. The little-endian pixel offset at byte 10 is
        // then rewritten to 122 + 20000 = 20122, so the reader must seek past the gap.
        bytes.insert(pixels, QByteArray(gap, '\xAB'));
        const std::uint32_t offset = pixels + gap;
        for (int i = 0; i < 4; ++i) {
            bytes[10 + i] = static_cast<char>((offset >> (8 * i)) & 0xFF);
        }
        const QString bmp = Path("gap.bmp");
        WriteBytes(bmp, bytes);
        // No -colors: the test relies on the default count holding all 200 colours exactly.
        ExpectSamePixels(Convert(bmp, {}), picture);
    }
}

TEST_F(BmpToGif, RoundTripThroughOwnBitmapKeepsTransparency) {
    QImage picture = ExactFixture().convertToFormat(QImage::Format_ARGB32);
    // (0, 0) was red, which also sits at (2, 1), so the picture keeps eight colours plus
    // transparency, nine in all, within the 16 used later.
    picture.setPixel(0, 0, qRgba(0, 0, 0, 0));
    const QString bmp = Path("own.bmp");
    WriteBytes(bmp, BuildBmp32(picture, false));
    ExpectSamePixels(Convert(bmp, {}), picture);
    // Back to a bitmap with the tool, then to a GIF again.
    ASSERT_EQ(RunConverter({"-out", "bmp", Path("own.gif")}).exitCode, 0);
    ExpectSamePixels(LoadWithQt(bmp), picture);
    ExpectSamePixels(Convert(bmp, {"-colors", "16"}), picture);
}

struct CountCase {
    int colours;
    bool dither;
    double minPsnr;  // a floor that a sound palette clears with room to spare
};

void PrintTo(const CountCase& c, std::ostream* os) {
    *os << c.colours << (c.dither ? " dithered" : "");
}

class ColourCount : public Fixture, public ::testing::WithParamInterface<CountCase> {};

TEST_P(ColourCount, PhotoIsReducedToAtMostNColours) {
    const CountCase c = GetParam();
    const QImage photo = PhotoLike(160, 120);
    const QString bmp = Path("photo.bmp");
    ASSERT_TRUE(photo.save(bmp, "BMP"));
    QStringList options = {"-colors", QString::number(c.colours)};
    if (c.dither) {
        options << "-dither";
    }
    const QImage gif = Convert(bmp, options);
    ASSERT_EQ(gif.size(), photo.size());
    EXPECT_LE(DistinctColours(gif), c.colours);
    // Integer division: for 216 at least 108 entries must be used.
    EXPECT_GE(DistinctColours(gif), c.colours / 2) << "palette badly under-used";
    // Psnr comes from the support code. The dithered floors are lower because dithering moves
    // single pixels away from their source colour.
    EXPECT_GT(Psnr(gif, photo), c.minPsnr);
}

// Dithered cases cover only 256, 64 and 8.
INSTANTIATE_TEST_SUITE_P(Counts, ColourCount,
                         ::testing::Values(CountCase{256, false, 27}, CountCase{216, false, 26.5},
                                           CountCase{128, false, 25}, CountCase{64, false, 23},
                                           CountCase{32, false, 20}, CountCase{16, false, 17.5},
                                           CountCase{8, false, 15}, CountCase{256, true, 26.5},
                                           CountCase{64, true, 21.5}, CountCase{8, true, 14}),
                         [](const auto& info) {
                             return std::to_string(info.param.colours) +
                                    (info.param.dither ? "_dither" : "");
                         });

TEST_F(BmpToGif, TransparentPixelsTakeOneEntryWithinTheCount) {
    QImage photo = PhotoLike(64, 48).convertToFormat(QImage::Format_ARGB32);
    // Rows 10 to 19 are cleared across the full width.
    for (int y = 10; y < 20; ++y) {
        for (int x = 0; x < 64; ++x) {
            photo.setPixel(x, y, qRgba(0, 0, 0, 0));
        }
    }
    const QString bmp = Path("holes.bmp");
    WriteBytes(bmp, BuildBmp32(photo, false));
    for (const bool dither : {false, true}) {
        SCOPED_TRACE(dither ? "dithered" : "plain");
        const QImage gif = Convert(
            bmp, dither ? QStringList{"-colors", "16", "-dither"} : QStringList{"-colors", "16"});
        // The clear entry counts among the 16.
        EXPECT_LE(DistinctColours(gif), 16);
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) {
                // Clear rows must stay clear and every other pixel fully opaque, in both modes, so
                // diffusion must neither fill nor punch holes.
                EXPECT_EQ(qAlpha(gif.pixel(x, y)), y >= 10 && y < 20 ? 0 : 255)
                    << "at " << x << "," << y;
            }
        }
    }
}

// Mean squared error over R, G and B between the 8 x 8 block averages of two pictures: what the
// eye sees of a dithered area, where single pixels are meant to be off.
double BlockMeanError(const QImage& a, const QImage& b) {
    // Differences are summed with their sign within each block. Dither errors that cancel over 64
    // pixels cost nothing, while banding that shifts a whole block counts fully.
    double sum = 0;
    int blocks = 0;
    // Only whole 8 x 8 blocks count; a right or bottom strip narrower than 8 is skipped.
    for (int by = 0; by + 8 <= a.height(); by += 8) {
        for (int bx = 0; bx + 8 <= a.width(); bx += 8) {
            double d[3] = {0, 0, 0};
            for (int y = by; y < by + 8; ++y) {
                for (int x = bx; x < bx + 8; ++x) {
                    const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                    d[0] += qRed(p) - qRed(q);
                    d[1] += qGreen(p) - qGreen(q);
                    d[2] += qBlue(p) - qBlue(q);
                }
            }
            for (const double c : d) {
                // c / 64 is the difference of the two block means in one channel.
                sum += (c / 64) * (c / 64);
            }
            ++blocks;
        }
    }
    // Mean over three channels and all blocks.
    return sum / (3.0 * blocks);
}

TEST_F(BmpToGif, DitheringFollowsAGradientBetweenFewColours) {
    QImage gradient(256, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 256; ++x) {
            // Red rises and green falls with x, and blue (x + 4y) / 2 runs from 0 to 253, far more
            // colours than 8 entries hold.
            gradient.setPixel(x, y, qRgb(x, 255 - x, (x + 4 * y) / 2));
        }
    }
    const QString bmp = Path("gradient.bmp");
    ASSERT_TRUE(gradient.save(bmp, "BMP"));
    const QImage plain = Convert(bmp, {"-colors", "8"});
    const QImage dithered = Convert(bmp, {"-colors", "8", "-dither"});
    ASSERT_EQ(dithered.size(), gradient.size());
    EXPECT_LE(DistinctColours(dithered), 8);
    const QImage source = gradient.convertToFormat(QImage::Format_ARGB32);
    // Banding leaves whole blocks off by tens of steps; diffusion brings the block means closer
    // (part of this gradient lies outside what mixes of eight colours can reach).
    EXPECT_LT(BlockMeanError(dithered, source) * 1.5, BlockMeanError(plain, source));
}

TEST_F(BmpToGif, InterlaceSetsTheFlagAndKeepsRowOrder) {
    // Every row its own colour: a wrong pass order would move rows.
    QImage rows(3, 21, QImage::Format_RGB32);
    for (int y = 0; y < rows.height(); ++y) {
        for (int x = 0; x < rows.width(); ++x) {
            // Red and green step by 12 per row (0 to 240 over 21 rows), so every row is distinct.
            // 21 rows fill all four GIF interlace passes: rows 0, 8, 16; then 4, 12, 20; then 2,
            // 6, 10 and so on; then the odd rows.
            rows.setPixel(x, y, qRgb(y * 12, 255 - y * 12, x * 100));
        }
    }
    const QString bmp = Path("rows.bmp");
    ASSERT_TRUE(rows.save(bmp, "BMP"));
    for (const bool interlace : {false, true}) {
        SCOPED_TRACE(interlace ? "interlaced" : "progressive");
        const QImage gif = Convert(bmp, interlace ? QStringList{"-i"} : QStringList{});
        // The flag is read from the file bytes because the decoded picture has its rows in order
        // either way.
        EXPECT_EQ(GifInterlaceFlag(ReadBytes(Path("rows.gif"))), interlace);
        ExpectSamePixels(gif, rows);
    }
}

TEST_F(BmpToGif, WritesGif89aAndLeavesTheInputAlone) {
    const QString bmp = Path("photo.bmp");
    ASSERT_TRUE(PhotoLike(40, 30).save(bmp, "BMP"));
    const QByteArray before = ReadBytes(bmp);
    Convert(bmp, {"-dither", "-colors", "32"});
    // The first six bytes are the GIF signature and version.
    EXPECT_EQ(ReadBytes(Path("photo.gif")).left(6), QByteArray("GIF89a"));
    EXPECT_EQ(ReadBytes(bmp), before);
    // Only the input and the GIF remain; no temporary file is left.
    EXPECT_EQ(FolderEntries(dir_.path()), QStringList({"photo.bmp", "photo.gif"}));
}

TEST_F(BmpToGif, AcceptsTheLargestGifSide) {
    // 65535 is the largest value the 16-bit GIF width field holds.
    QImage line(65535, 1, QImage::Format_RGB32);
    line.fill(qRgb(10, 200, 30));
    // A distinct last pixel shows that the final column is neither dropped nor wrapped.
    line.setPixel(65534, 0, qRgb(250, 0, 0));
    const QString bmp = Path("line.bmp");
    ASSERT_TRUE(line.save(bmp, "BMP"));
    const QImage gif = Convert(bmp, {});
    EXPECT_EQ(gif.size(), QSize(65535, 1));
    EXPECT_EQ(gif.pixel(65534, 0), qRgb(250, 0, 0));
}

}  // namespace
