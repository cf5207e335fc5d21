// -out png: a bitmap becomes a lossless PNG beside it, RGB when every pixel is opaque and RGBA
// otherwise, checked with Qt's PNG reader; no colour limit and no GIF side limit.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QtEndian>

#include <functional>
#include <ostream>

#include "tests/converter/converter_test_support.h"
#include "tests/converter/picture_fixtures.h"

using namespace converter_test;

namespace {

// PNG colour-type codes from the PNG standard (2 truecolour, 6 truecolour with alpha), compared
// against byte 25 of the written file.
constexpr int kRgb = 2;  // PNG colour types
constexpr int kRgba = 6;

QImage Opaque() {
    return PhotoLike(120, 80);
}

QImage WithAlpha() {
    return TestPattern(120, 80, true);
}

// Partly transparent everywhere, fully transparent nowhere.
QImage Translucent() {
    // The alpha runs 1 + (x*2) % 254, which is odd and between 1 and 253: x = 0 gives 1, x = 126
    // gives 253 and x = 127 wraps back to 1. So no pixel is fully clear or fully opaque.
    QImage image = PhotoLike(120, 80).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            image.setPixel(x, y, qRgba(qRed(c), qGreen(c), qBlue(c), 1 + (x * 2) % 254));
        }
    }
    return image;
}

// One row of the table: how to make the picture, how to encode it as a BMP, and the PNG colour
// type the output must declare.
struct Case {
    const char* name;
    std::function<QImage()> picture;
    std::function<QByteArray(const QImage&)> bitmap;
    int colourType;
};

// Lets gtest print a failing parameter by its name instead of dumping the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Converting to RGB32 first drops any alpha, so the BMP written is a plain 24-bit one whatever the
// source.
QByteArray Bmp24(const QImage& image) {
    return EncodePicture(image.convertToFormat(QImage::Format_RGB32), "bmp");
}
QByteArray Bmp32(const QImage& image) {
    return BuildBmp32(image, false);
}

class PngOutput : public ::testing::TestWithParam<Case> {};

TEST_P(PngOutput, IsLosslessBesideTheBitmap) {
    const Case& c = GetParam();
    // The picture is put in ARGB32 once, so the same pixels go into the bitmap and are later
    // compared with the decoded PNG.
    const QImage picture = c.picture().convertToFormat(QImage::Format_ARGB32);
    QTemporaryDir dir;
    WriteBytes(dir.filePath("joined.bmp"), c.bitmap(picture));
    // A stale joined.png is planted so the run must replace it. The folder listing at the end then
    // shows that no other file is left behind.
    WriteBytes(dir.filePath("joined.png"), "earlier result");

    const RunResult run = RunConverter({"-out", "png", dir.filePath("joined.bmp")});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.errors, QString());
    const QByteArray png = ReadBytes(dir.filePath("joined.png"));
    // 33 bytes cover the 8-byte signature and the whole IHDR chunk (4 length, 4 type, 13 data, 4
    // CRC). This guards the reads of bytes 24 and 25.
    ASSERT_GT(png.size(), 33);
    EXPECT_EQ(png.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    // After the 8-byte signature, 4-byte length, 4-byte type, 4-byte width and 4-byte height, byte
    // 24 is IHDR's bit depth and byte 25 its colour type.
    EXPECT_EQ(static_cast<int>(png[24]), 8);  // bits a sample
    EXPECT_EQ(static_cast<int>(png[25]), c.colourType);
    EXPECT_EQ(MaxDifference(DecodePicture(png, "png"), picture), 0);
    EXPECT_EQ(FolderEntries(dir.path()), QStringList({"joined.bmp", "joined.png"}));
}

INSTANTIATE_TEST_SUITE_P(Bitmaps, PngOutput,
                         ::testing::Values(Case{"opaque_24_bit", Opaque, Bmp24, kRgb},
                                           Case{"opaque_32_bit", Opaque, Bmp32, kRgb},
                                           Case{"transparent_and_partial_alpha", WithAlpha, Bmp32,
                                                kRgba},
                                           Case{"partial_alpha_only", Translucent, Bmp32, kRgba}),
                         [](const auto& info) { return std::string(info.param.name); });

// Far more colours than a GIF holds, all kept.
TEST(PngOutputLimits, KeepsEveryColour) {
    // Red is x and green is y*4, so each (x, y) gives its own colour: 256*64 = 16384 distinct
    // colours, far beyond a GIF palette.
    QImage picture(256, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 256; ++x) {
            picture.setPixel(x, y, qRgb(x, y * 4, (x + y) % 256));
        }
    }
    QTemporaryDir dir;
    WriteBytes(dir.filePath("many.bmp"), Bmp24(picture));
    ASSERT_EQ(RunConverter({"-out", "png", dir.filePath("many.bmp")}).exitCode, 0);
    const QImage png = LoadWithQt(dir.filePath("many.png"));
    EXPECT_EQ(DistinctColours(png), 256 * 64);
    EXPECT_EQ(MaxDifference(png, picture), 0);
}

// A strip wider than the largest GIF: the bitmap reader's GIF limit does not apply to PNG.
TEST(PngOutputLimits, AcceptsAStripWiderThanAGif) {
    // 70000 columns passes 65535, the GIF limit named in the error checked below. Rows cycling
    // with periods 256 and 251 make neighbouring columns differ.
    QImage picture(70000, 2, QImage::Format_RGB32);
    for (int x = 0; x < picture.width(); ++x) {
        picture.setPixel(x, 0, qRgb(x % 256, 0, 0));
        picture.setPixel(x, 1, qRgb(0, x % 251, 0));
    }
    QTemporaryDir dir;
    WriteBytes(dir.filePath("wide.bmp"), Bmp24(picture));
    const RunResult run = RunConverter({"-out", "png", dir.filePath("wide.bmp")});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(MaxDifference(LoadWithQt(dir.filePath("wide.png")), picture), 0);

    // The same bitmap sent to GIF must fail with exit code 1, so the PNG success above is not just
    // a bitmap the reader would take anyway.
    const RunResult gif = RunConverter({"-out", "gif", dir.filePath("wide.bmp")});
    EXPECT_EQ(gif.exitCode, 1);
    EXPECT_TRUE(gif.errors.contains("exceeds the GIF limit of 65535")) << gif.errors.toStdString();
}

}  // namespace
