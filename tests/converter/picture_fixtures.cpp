/*
 * Makes test pictures and compares them. It draws a pattern whose corners and rows can be told
 * apart. EncodePicture and DecodePicture send JPEG, TIFF and WebP to the library codecs (TIFF only
 * when encoding) and other kinds to Qt's writer and reader. It also builds inputs by hand: a JPEG
 * with an inserted EXIF orientation segment, an interlaced grey-and-alpha PNG from libpng, and a
 * lossless animated WebP from libwebp's animation encoder. Failures are recorded as gtest
 * expectations, so callers carry on with whatever bytes or image came back.
 */
#include "tests/converter/picture_fixtures.h"

#include <gtest/gtest.h>

// jpeglib.h needs the standard C definitions first.
#include <cstddef>
#include <cstdio>

#include <png.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace converter_test {

namespace {

// The qualities Qt's writers take when given none.
constexpr int kDefaultJpegQuality = 75;
constexpr int kDefaultWebPQuality = 75;

}  // namespace

QImage TestPattern(int width, int height, bool alpha) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Red rises with x and green with y, while blue wraps at 256. With alpha, a = 255 * x
            // / (width - 1) * 3 / 2, capped at 255; for width 9 the columns get 0, 46, 94, 142,
            // 190, 238, then 255 from column 6 on. max(1, ...) avoids dividing by zero when the
            // width is 1.
            const int a = alpha ? std::min(255, 255 * x / std::max(1, width - 1) * 3 / 2) : 255;
            row[x] = qRgba(40 + 200 * x / width, 30 + 200 * y / height, (x * 7 + y * 13) % 256, a);
        }
    }
    // Corner marks of distinct colours, larger than a JPEG block so that they survive it.
    const int s = std::max(2, std::min(width, height) / 4);
    QPainter painter(&image);
    // The Source mode replaces pixels, alpha included, instead of blending, so the marks stay
    // opaque on transparent columns.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(0, 0, s, s, QColor(255, 0, 0));
    painter.fillRect(width - s, 0, s, s, QColor(0, 255, 0));
    painter.fillRect(0, height - s, s, s, QColor(0, 0, 255));
    // The bottom-right mark is half the size of the others, which tells that corner apart by size
    // as well as colour.
    painter.fillRect(width - s, height - s, s / 2, s / 2, QColor(255, 255, 0));
    return image;
}

// A negative quality means the default: 75 for JPEG and WebP, and the writer's own setting for Qt
// kinds. TIFF ignores both quality and progressive.
QByteArray EncodePicture(const QImage& image, const char* format, int quality, bool progressive) {
    const QByteArray kind(format);
    if (kind == "jpeg") {
        return JpegOf(image, quality < 0 ? kDefaultJpegQuality : quality, progressive);
    }
    if (kind == "tiff") {
        return TiffOf(image);
    }
    if (kind == "webp") {
        return WebPOf(image, quality < 0 ? kDefaultWebPQuality : quality);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0) {
        writer.setQuality(quality);
    }
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
    return bytes;
}

QImage DecodePicture(const QByteArray& bytes, const char* format) {
    const QByteArray kind(format);
    if (kind == "jpeg") {
        return JpegDecoded(bytes);
    }
    if (kind == "webp") {
        return WebPDecoded(bytes);
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // Orientation tags are left unapplied so that tests see the stored pixels. A failed read
    // records a failure and returns a null image.
    reader.setAutoTransform(false);
    const QImage image = reader.read();
    EXPECT_FALSE(image.isNull()) << format << ": " << reader.errorString().toStdString();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// A size mismatch gives 256, above any channel difference. Alpha is compared first, and colour is
// skipped where both pixels are fully transparent: (0,0,0,0) against (255,0,0,0) gives 0.
int MaxDifference(const QImage& first, const QImage& second) {
    if (first.size() != second.size()) {
        return 256;
    }
    const QImage a = first.convertToFormat(QImage::Format_ARGB32);
    const QImage b = second.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            worst = std::max(worst, std::abs(qAlpha(p[x]) - qAlpha(q[x])));
            if (qAlpha(p[x]) == 0 && qAlpha(q[x]) == 0) {
                continue;
            }
            worst = std::max({worst, std::abs(qRed(p[x]) - qRed(q[x])),
                              std::abs(qGreen(p[x]) - qGreen(q[x])),
                              std::abs(qBlue(p[x]) - qBlue(q[x]))});
        }
    }
    return worst;
}

QByteArray WithExifOrientation(const QByteArray& jpeg, int orientation, bool bigEndian) {
    auto put16 = [bigEndian](QByteArray& b, int v) {
        char c[2];
        if (bigEndian) {
            qToBigEndian<quint16>(static_cast<quint16>(v), c);
        } else {
            qToLittleEndian<quint16>(static_cast<quint16>(v), c);
        }
        b.append(c, 2);
    };
    auto put32 = [&](QByteArray& b, quint32 v) {
        // put32 writes its two halves in the chosen byte order, so 8 becomes 00 00 00 08
        // big-endian and 08 00 00 00 little-endian.
        put16(b, static_cast<int>(bigEndian ? v >> 16 : v & 0xFFFF));
        put16(b, static_cast<int>(bigEndian ? v & 0xFFFF : v >> 16));
    };
    QByteArray exif("Exif\0\0", 6);
    exif.append(bigEndian ? QByteArray("MM\0*", 4) : QByteArray("II*\0", 4));
    put32(exif, 8);  // the first directory follows the header
    put16(exif, 2);  // two entries: a resolution unit before the orientation
    put16(exif, 0x0128);
    // Each entry holds a tag, type 3, a count of 1 and a two-byte value padded to the four-byte
    // value field with a zero short.
    put16(exif, 3);
    put32(exif, 1);
    put16(exif, 2);
    put16(exif, 0);
    put16(exif, 0x0112);
    put16(exif, 3);
    put32(exif, 1);
    put16(exif, orientation);
    put16(exif, 0);
    put32(exif, 0);  // no further directory
    QByteArray segment("\xFF\xE1", 2);
    // The length field counts itself but not the marker: the payload here is 44 bytes, so the
    // field holds 46.
    const int length = static_cast<int>(exif.size()) + 2;
    segment.append(static_cast<char>(length >> 8));
    segment.append(static_cast<char>(length & 0xFF));
    segment.append(exif);
    // The segment goes right after the two-byte start-of-image marker.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

namespace {

// libpng's write callback: the io pointer is the QByteArray given to png_set_write_fn, and each
// chunk of output is appended to it.
void AppendToByteArray(png_structp png, png_bytep data, std::size_t length) {
    static_cast<QByteArray*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
}

}  // namespace

QByteArray InterlacedGreyAlphaPng(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    QByteArray bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &bytes, AppendToByteArray, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()),
                 static_cast<png_uint_32>(image.height()), 8, PNG_COLOR_TYPE_GRAY_ALPHA,
                 PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // All rows are prepared in one block before writing, because png_write_image runs the Adam7
    // passes itself over the whole image. Each pixel takes two bytes: grey first, then alpha.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(image.width() * image.height()) * 2);
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::uint8_t* out = pixels.data() + static_cast<std::size_t>(y * image.width()) * 2;
        rows[static_cast<std::size_t>(y)] = out;
        for (int x = 0; x < image.width(); ++x) {
            out[x * 2] = static_cast<std::uint8_t>(qGray(in[x]));
            out[x * 2 + 1] = static_cast<std::uint8_t>(qAlpha(in[x]));
        }
    }
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

QByteArray AnimatedWebP(const std::vector<QImage>& frames) {
    WebPAnimEncoderOptions options;
    WebPAnimEncoderOptionsInit(&options);
    // frames must not be empty, and the first frame sets the canvas size.
    const QSize size = frames.front().size();
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(size.width(), size.height(), &options);
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = 1;
    int timestamp = 0;
    for (const QImage& frame : frames) {
        const QImage image = frame.convertToFormat(QImage::Format_RGBA8888);
        WebPPicture picture;
        WebPPictureInit(&picture);
        // Lossless encoding needs ARGB pixels in the picture. The import allocates them, and they
        // are freed right after each frame is added.
        picture.use_argb = 1;
        picture.width = image.width();
        picture.height = image.height();
        WebPPictureImportRGBA(&picture, image.constBits(), static_cast<int>(image.bytesPerLine()));
        EXPECT_TRUE(WebPAnimEncoderAdd(encoder, &picture, timestamp, &config));
        WebPPictureFree(&picture);
        timestamp += 100;
    }
    // The closing call with no picture ends the last frame at its timestamp, which gives every
    // frame 100 ms.
    WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
    WebPData data;
    WebPDataInit(&data);
    EXPECT_TRUE(WebPAnimEncoderAssemble(encoder, &data));
    QByteArray bytes(reinterpret_cast<const char*>(data.bytes), static_cast<qsizetype>(data.size));
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
    return bytes;
}

}  // namespace converter_test
