// -out bmp of every kind of picture besides GIF, found by content whatever the file is called,
// checked pixel by pixel, alpha included, against the picture drawn, or for the lossy kinds
// against the same bytes as their own library decodes them.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <ostream>

#include "tests/converter/converter_test_support.h"
#include "tests/converter/picture_fixtures.h"

using namespace converter_test;

namespace {

constexpr int kWidth = 61;
constexpr int kHeight = 45;

QImage Pattern(bool alpha) {
    return TestPattern(kWidth, kHeight, alpha);
}

// Alpha between 60 and 255 and never 0: a picture that is partly but nowhere fully transparent.
QImage Translucent() {
    QImage image = Pattern(false);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const QRgb c = image.pixel(x, y);
            image.setPixel(x, y, qRgba(qRed(c), qGreen(c), qBlue(c), 60 + 195 * x / (kWidth - 1)));
        }
    }
    return image;
}

QImage FourColourPalette() {
    QImage image(kWidth, kHeight, QImage::Format_Indexed8);
    image.setColorTable(
        {qRgba(255, 0, 0, 255), qRgba(0, 0, 255, 128), qRgba(0, 0, 0, 0), qRgba(10, 200, 30, 255)});
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            image.setPixel(x, y, static_cast<uint>((x + y * 3) % 4));
        }
    }
    return image;
}

bool HasPartialAlpha(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(image.pixel(x, y));
            if (a > 0 && a < 255) {
                return true;
            }
        }
    }
    return false;
}

// The opaque pattern in the layouts the kinds store besides colour.
QImage Grey() {
    return Pattern(false).convertToFormat(QImage::Format_Grayscale8);
}
QImage Palette() {
    return Pattern(false).convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
}
QImage OneBit() {
    return Pattern(false).convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
}
QImage Rgb() {
    return Pattern(false).convertToFormat(QImage::Format_RGB32);
}
QImage Premultiplied() {
    return Pattern(true).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

struct Case {
    const char* name;
    std::function<QImage()> drawn;  // the picture stored, and the reference where lossless
    const char* format;             // the kind written
    int quality;                    // -1: the writer's default
    int tolerance;                  // largest channel difference allowed
    bool partialAlpha;              // the picture has alpha between 0 and 255, which must survive
    // Lossy kinds: the reference is the stored file as their own library decodes it.
    bool lossy = false;
    bool progressive = false;
    // Where the file is not simply the drawn picture encoded.
    std::function<QByteArray(const QImage&)> make = {};
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

std::vector<Case> Cases() {
    const auto alpha = [] { return Pattern(true); };
    const auto opaque = [] { return Pattern(false); };
    return {
        {"png_rgba", alpha, "png", -1, 0, true},
        {"png_translucent", Translucent, "png", -1, 0, true},
        {"png_rgb", Rgb, "png", -1, 0, false},
        {"png_16_bit_rgba", [] { return Pattern(true).convertToFormat(QImage::Format_RGBA64); },
         "png", -1, 0, true},
        {"png_palette_with_alpha", FourColourPalette, "png", -1, 0, true},
        {"png_grey", Grey, "png", -1, 0, false},
        {"png_16_bit_grey",
         [] { return Pattern(false).convertToFormat(QImage::Format_Grayscale16); }, "png", -1, 0,
         false},
        {"png_1_bit", OneBit, "png", -1, 0, false},
        {"png_interlaced_grey_alpha",
         [] {
             const QImage a = Pattern(true);
             QImage grey(a.size(), QImage::Format_ARGB32);
             for (int y = 0; y < a.height(); ++y) {
                 for (int x = 0; x < a.width(); ++x) {
                     const int g = qGray(a.pixel(x, y));
                     grey.setPixel(x, y, qRgba(g, g, g, qAlpha(a.pixel(x, y))));
                 }
             }
             return grey;
         },
         "png", -1, 0, true, false, false, InterlacedGreyAlphaPng},
        {"jpeg_colour", opaque, "jpeg", 90, 2, false, true},
        {"jpeg_progressive", opaque, "jpeg", 75, 2, false, true, true},
        {"jpeg_grey", Grey, "jpeg", -1, 2, false, true},
        {"bmp_24_bit", Rgb, "bmp", -1, 0, false},
        {"bmp_32_bit_alpha", alpha, "bmp", -1, 0, true, false, false,
         [](const QImage& image) { return BuildBmp32(image, false); }},
        {"tiff_rgb", Rgb, "tiff", -1, 0, false},
        {"tiff_rgba", alpha, "tiff", -1, 0, true},
        // Premultiplied samples lose colour where alpha is low; dividing it out comes within 1.
        {"tiff_premultiplied_rgba", Premultiplied, "tiff", -1, 1, true},
        {"tiff_grey", Grey, "tiff", -1, 0, false},
        {"tiff_palette", Palette, "tiff", -1, 0, false},
        {"tiff_1_bit_min_is_white", OneBit, "tiff", -1, 0, false},
        {"tiff_deflate", alpha, "tiff", -1, 0, true, false, false,
         [](const QImage& image) { return MultiPageTiff({image}); }},
        {"webp_lossless_alpha", alpha, "webp", 100, 0, true},
        {"webp_translucent", Translucent, "webp", 100, 0, true},
        {"webp_lossy", opaque, "webp", 80, 0, false, true},
        {"webp_lossy_alpha", alpha, "webp", 80, 0, true, true},
    };
}

class PictureKind : public ::testing::TestWithParam<Case> {};

TEST_P(PictureKind, DecodesLikeQtWithItsAlpha) {
    const Case& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage drawn = c.drawn();
    const QByteArray bytes =
        c.make ? c.make(drawn) : EncodePicture(drawn, c.format, c.quality, c.progressive);
    ASSERT_FALSE(bytes.isEmpty());
    const QImage reference = c.lossy ? DecodePicture(bytes, c.format) : drawn;
    ASSERT_EQ(HasPartialAlpha(reference), c.partialAlpha);
    // The name says GIF whatever the content is: the kind comes from the bytes.
    const QString input = dir.filePath("picture.gif");
    WriteBytes(input, bytes);

    const RunResult run = RunConverter({"-out", "bmp", input});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.errors, QString());
    const QImage decoded = LoadWithQt(dir.filePath("picture.bmp"));
    EXPECT_EQ(decoded.size(), QSize(kWidth, kHeight));
    EXPECT_LE(MaxDifference(decoded, reference), c.tolerance);
    EXPECT_EQ(FolderEntries(dir.path()), QStringList({"picture.bmp", "picture.gif"}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, PictureKind, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Only the first page or frame is read; the second differs everywhere, so taking it would show.
struct Pages {
    const char* name;
    std::function<QByteArray(const std::vector<QImage>&)> make;
};

void PrintTo(const Pages& c, std::ostream* os) {
    *os << c.name;
}

class FirstPage : public ::testing::TestWithParam<Pages> {};

TEST_P(FirstPage, IsTheOneDecoded) {
    QTemporaryDir dir;
    const QImage first = Pattern(true);
    const QImage second = first.mirrored(true, true);
    const QString input = dir.filePath("pages");
    WriteBytes(input, GetParam().make({first, second}));
    const RunResult run = RunConverter({"-out", "bmp", input});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QImage decoded = LoadWithQt(dir.filePath("pages.bmp"));
    EXPECT_EQ(MaxDifference(decoded, first), 0);
    EXPECT_GT(MaxDifference(decoded, second), 100);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FirstPage,
                         ::testing::Values(Pages{"multi_page_tiff",
                                                 [](const std::vector<QImage>& pages) {
                                                     return MultiPageTiff(pages);
                                                 }},
                                           Pages{"animated_webp", AnimatedWebP}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
