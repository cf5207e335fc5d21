// -out bmp of every kind of picture besides GIF, found by content whatever the file is called,
// checked pixel by pixel, alpha included, against Qt's own reader of the same bytes.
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

struct Case {
    const char* name;
    std::function<QByteArray()> make;
    const char* qtFormat;  // Qt's reader for the reference picture
    int tolerance;         // largest channel difference allowed
    bool partialAlpha;     // the picture has alpha between 0 and 255, which must survive
    // Where Qt's reader is lossy, the drawn picture is the reference instead: Qt premultiplies
    // the unassociated alpha of a TIFF, losing colour where alpha is low.
    std::function<QImage()> drawn = {};
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

QByteArray Encoded(const QImage& image, const char* format, int quality = -1,
                   bool progressive = false) {
    return EncodeWithQt(image, format, quality, progressive);
}

std::vector<Case> Cases() {
    return {
        {"png_rgba", [] { return Encoded(Pattern(true), "png"); }, "png", 0, true},
        {"png_translucent", [] { return Encoded(Translucent(), "png"); }, "png", 0, true},
        {"png_rgb",
         [] { return Encoded(Pattern(false).convertToFormat(QImage::Format_RGB32), "png"); }, "png",
         0, false},
        {"png_16_bit_rgba",
         [] { return Encoded(Pattern(true).convertToFormat(QImage::Format_RGBA64), "png"); }, "png",
         0, true},
        {"png_palette_with_alpha", [] { return Encoded(FourColourPalette(), "png"); }, "png", 0,
         true},
        {"png_grey",
         [] { return Encoded(Pattern(false).convertToFormat(QImage::Format_Grayscale8), "png"); },
         "png", 0, false},
        {"png_16_bit_grey",
         [] { return Encoded(Pattern(false).convertToFormat(QImage::Format_Grayscale16), "png"); },
         "png", 0, false},
        {"png_1_bit",
         [] {
             return Encoded(
                 Pattern(false).convertToFormat(QImage::Format_Mono, Qt::ThresholdDither), "png");
         },
         "png", 0, false},
        {"png_interlaced_grey_alpha", [] { return InterlacedGreyAlphaPng(Pattern(true)); }, "png",
         0, true},
        {"jpeg_colour", [] { return Encoded(Pattern(false), "jpeg", 90); }, "jpeg", 2, false},
        {"jpeg_progressive", [] { return Encoded(Pattern(false), "jpeg", 75, true); }, "jpeg", 2,
         false},
        {"jpeg_grey",
         [] { return Encoded(Pattern(false).convertToFormat(QImage::Format_Grayscale8), "jpeg"); },
         "jpeg", 2, false},
        {"bmp_24_bit",
         [] { return Encoded(Pattern(false).convertToFormat(QImage::Format_RGB32), "bmp"); }, "bmp",
         0, false},
        {"bmp_32_bit_alpha", [] { return BuildBmp32(Pattern(true), false); }, "bmp", 0, true},
        {"tiff_rgb",
         [] { return Encoded(Pattern(false).convertToFormat(QImage::Format_RGB32), "tiff"); },
         "tiff", 0, false},
        {"tiff_rgba", [] { return Encoded(Pattern(true), "tiff"); }, "tiff", 0, true,
         [] { return Pattern(true); }},
        // Premultiplied samples lose colour where alpha is low; both readers divide it out.
        {"tiff_premultiplied_rgba",
         [] {
             return Encoded(Pattern(true).convertToFormat(QImage::Format_ARGB32_Premultiplied),
                            "tiff");
         },
         "tiff", 1, true},
        {"tiff_grey",
         [] { return Encoded(Pattern(false).convertToFormat(QImage::Format_Grayscale8), "tiff"); },
         "tiff", 0, false},
        {"tiff_palette",
         [] {
             return Encoded(
                 Pattern(false).convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither),
                 "tiff");
         },
         "tiff", 0, false},
        {"tiff_1_bit",
         [] {
             return Encoded(
                 Pattern(false).convertToFormat(QImage::Format_Mono, Qt::ThresholdDither), "tiff");
         },
         "tiff", 0, false},
        {"tiff_deflate_by_libtiff", [] { return MultiPageTiff({Pattern(true)}); }, "tiff", 0, true,
         [] { return Pattern(true); }},
        {"webp_lossless_alpha", [] { return Encoded(Pattern(true), "webp", 100); }, "webp", 0,
         true},
        {"webp_translucent", [] { return Encoded(Translucent(), "webp", 100); }, "webp", 0, true},
        {"webp_lossy", [] { return Encoded(Pattern(false), "webp", 80); }, "webp", 0, false},
        {"webp_lossy_alpha", [] { return Encoded(Pattern(true), "webp", 80); }, "webp", 0, true},
    };
}

class PictureKind : public ::testing::TestWithParam<Case> {};

TEST_P(PictureKind, DecodesLikeQtWithItsAlpha) {
    const Case& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray bytes = c.make();
    ASSERT_FALSE(bytes.isEmpty());
    const QImage reference = c.drawn ? c.drawn() : DecodeWithQt(bytes, c.qtFormat);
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
