/*
 * Builds JPEG, TIFF and WebP bytes, and decodes JPEG and WebP, by calling libjpeg, libtiff and
 * libwebp directly. Both JPEG encoders go through CompressedJpeg, which drives the libjpeg
 * compress object and takes each row from a callback; the callers differ only in colour space,
 * component count and the configure step. Each TIFF page is built in three steps: SetPageFields
 * sets its tags, the image becomes byte rows, and WriteRows writes them and closes the page.
 * WrittenTiff runs a page writer against a temporary file and returns that file's bytes. Failures
 * become gtest failures, and the test goes on with whatever came back.
 */
#include "tests/converter/library_codecs.h"

#include <gtest/gtest.h>

// jpeglib.h needs the standard C definitions first.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include <QFile>
#include <QTemporaryDir>

#include <tiffio.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

namespace converter_test {

namespace {

// A JPEG of `components` samples a pixel in `space`; `configure` sets what differs from libjpeg's
// defaults, `row` gives each row's samples.
QByteArray CompressedJpeg(int width, int height, int components, J_COLOR_SPACE space,
                          const std::function<void(jpeg_compress_struct&)>& configure,
                          const std::function<const std::uint8_t*(int)>& row) {
    // The error manager is attached before jpeg_create_compress because creation itself can
    // already report errors through it.
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // With a null buffer, jpeg_mem_dest lets libjpeg allocate the output and write its address and
    // length back through out and size; the buffer is released with free below.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = space;
    // in_color_space and input_components must be set before jpeg_set_defaults, which derives the
    // file's colour space from them. configure runs afterwards so that its settings are not
    // overwritten by the defaults.
    jpeg_set_defaults(&info);
    configure(info);
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < height; ++y) {
        // libjpeg only reads the rows it is given; the cast just fits its non-const row type.
        JSAMPROW rows[] = {const_cast<JSAMPROW>(row(y))};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The bytes are copied out before the libjpeg buffer is freed.
    QByteArray bytes(reinterpret_cast<const char*>(out), static_cast<qsizetype>(size));
    std::free(out);
    return bytes;
}

}  // namespace

// A Grayscale8 image is fed as one sample per pixel. Any other format is converted to RGB888
// first, so each scan line starts with the packed R, G, B triples libjpeg reads. Any padding at
// the end of a line is never read.
QByteArray JpegOf(const QImage& source, int quality, bool progressive) {
    const bool grey = source.format() == QImage::Format_Grayscale8;
    const QImage image = grey ? source : source.convertToFormat(QImage::Format_RGB888);
    return CompressedJpeg(
        image.width(), image.height(), grey ? 1 : 3, grey ? JCS_GRAYSCALE : JCS_RGB,
        [&](jpeg_compress_struct& info) {
            // Passing TRUE as force_baseline limits quantization entries to 0..255, so that low
            // qualities still give baseline-compatible tables.
            jpeg_set_quality(&info, quality, TRUE);
            if (progressive) {
                jpeg_simple_progression(&info);
            }
        },
        [&](int y) { return image.constScanLine(y); });
}

// cmyk is indexed as y * width + x, so it needs width * height entries. A single row buffer is
// refilled for each y; this works because libjpeg consumes a row inside jpeg_write_scanlines
// before the callback is called for the next one.
QByteArray CmykJpeg(int width, int height, const std::vector<std::array<std::uint8_t, 4>>& cmyk,
                    bool adobe) {
    std::vector<std::uint8_t> samples(static_cast<std::size_t>(width) * 4);
    return CompressedJpeg(
        width, height, 4, JCS_CMYK,
        [&](jpeg_compress_struct& info) {
            jpeg_set_colorspace(&info, JCS_CMYK);
            jpeg_set_quality(&info, 100, TRUE);
            // The Adobe marker tells readers that the samples are stored inverted, which is what
            // the row callback below does.
            info.write_Adobe_marker = adobe ? TRUE : FALSE;
        },
        [&](int y) {
            for (int x = 0; x < width; ++x) {
                for (int c = 0; c < 4; ++c) {
                    const std::uint8_t v = cmyk[static_cast<std::size_t>(y * width + x)][c];
                    // With adobe, a cyan of 200 is written as 55; without it, the value is written
                    // as given.
                    samples[static_cast<std::size_t>(x * 4 + c)] = adobe ? 255 - v : v;
                }
            }
            return samples.data();
        });
}

// A broken or truncated input ends the process through the standard error manager instead of
// giving a null image.
QImage JpegDecoded(const QByteArray& jpeg) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);  // a broken fixture ends the test program
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    // out_color_space can only be changed between reading the header and starting decompression.
    // Asking for RGB makes each output row width * 3 bytes, which fills one RGB888 scan line.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    QImage image(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                 QImage::Format_RGB888);
    // Each call decodes the row numbered by output_scanline straight into the image row with the
    // same index.
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[] = {image.scanLine(static_cast<int>(info.output_scanline))};
        jpeg_read_scanlines(&info, rows, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return image.convertToFormat(QImage::Format_ARGB32);
}

namespace {

// The fields every page has, whatever its layout.
void SetPageFields(TIFF* tiff, const QImage& image, int bits, int samples, int photometric,
                   int compression, int orientation) {
    // Samples of a pixel are stored interleaved, in strips of eight rows. bits, samples and
    // photometric must match the byte rows later passed to WriteRows.
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(image.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(image.height()));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 8);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, orientation);
}

// Rows are written in order starting at 0, as strips are filled one after another, and the first
// row libtiff rejects ends the page. TIFFWriteDirectory closes the current page, so any fields set
// afterwards start a new page; MultiPageTiff relies on this.
bool WriteRows(TIFF* tiff, const std::vector<std::vector<std::uint8_t>>& rows) {
    for (std::size_t y = 0; y < rows.size(); ++y) {
        if (TIFFWriteScanline(tiff, const_cast<std::uint8_t*>(rows[y].data()),
                              static_cast<std::uint32_t>(y), 0) != 1) {
            return false;
        }
    }
    return TIFFWriteDirectory(tiff) == 1;
}

// Each row of `image` (already in a format of 8-bit samples) as `bytesPerRow` bytes.
std::vector<std::vector<std::uint8_t>> RowsOf(const QImage& image, int bytesPerRow) {
    std::vector<std::vector<std::uint8_t>> rows;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        // Only bytesPerRow bytes are copied from each line, which leaves out any padding Qt keeps
        // at the end of scan lines.
        rows.emplace_back(line, line + bytesPerRow);
    }
    return rows;
}

// A page of 8-bit RGBA samples with unassociated alpha.
bool WriteRgbaTiffPage(TIFF* tiff, const QImage& image, int compression, int orientation) {
    SetPageFields(tiff, image, 8, 4, PHOTOMETRIC_RGB, compression, orientation);
    const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    // The extra sample is declared as straight alpha, which matches how RGBA8888 stores it.
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    return WriteRows(tiff,
                     RowsOf(image.convertToFormat(QImage::Format_RGBA8888), image.width() * 4));
}

// A page of the layout the image's format asks for (see TiffOf).
bool WritePage(TIFF* tiff, const QImage& image) {
    const int w = image.width();
    switch (image.format()) {
        // Each pixel is thresholded on its grey level and packed eight to a byte, high bit first,
        // with rows padded to whole bytes. For w = 10, each row is 2 bytes and pixel 9 sets bit
        // 0x40 of the second byte. Because the colour is read rather than the image's own bits,
        // the result does not depend on the Mono image's colour table.
        case QImage::Format_Mono: {
            SetPageFields(tiff, image, 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_NONE, 1);
            std::vector<std::vector<std::uint8_t>> rows;
            for (int y = 0; y < image.height(); ++y) {
                std::vector<std::uint8_t> row(static_cast<std::size_t>((w + 7) / 8), 0);
                for (int x = 0; x < w; ++x) {
                    if (qGray(image.pixel(x, y)) < 128) {  // black is 1 here
                        row[static_cast<std::size_t>(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
                    }
                }
                rows.push_back(row);
            }
            return WriteRows(tiff, rows);
        }
        case QImage::Format_Indexed8: {
            SetPageFields(tiff, image, 8, 1, PHOTOMETRIC_PALETTE, COMPRESSION_NONE, 1);
            // libtiff reads 256 entries from each array for 8-bit samples, and entries past the
            // image's table stay 0. Each 8-bit component is scaled by 257, so 255 becomes 65535
            // and 128 becomes 32896.
            std::vector<std::uint16_t> red(256), green(256), blue(256);
            const QList<QRgb> table = image.colorTable();
            for (qsizetype i = 0; i < table.size(); ++i) {
                red[static_cast<std::size_t>(i)] = std::uint16_t(qRed(table[i]) * 257);
                green[static_cast<std::size_t>(i)] = std::uint16_t(qGreen(table[i]) * 257);
                blue[static_cast<std::size_t>(i)] = std::uint16_t(qBlue(table[i]) * 257);
            }
            TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
            return WriteRows(tiff, RowsOf(image, w));
        }
        case QImage::Format_Grayscale8:
            SetPageFields(tiff, image, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 1);
            return WriteRows(tiff, RowsOf(image, w));
        // The samples are kept premultiplied and declared as associated alpha, with the bytes
        // reordered to R, G, B, A.
        case QImage::Format_ARGB32_Premultiplied: {
            SetPageFields(tiff, image, 8, 4, PHOTOMETRIC_RGB, COMPRESSION_NONE, 1);
            const std::uint16_t extra[] = {EXTRASAMPLE_ASSOCALPHA};
            TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
            return WriteRows(
                tiff, RowsOf(image.convertToFormat(QImage::Format_RGBA8888_Premultiplied), w * 4));
        }
        default:
            if (image.hasAlphaChannel()) {
                return WriteRgbaTiffPage(tiff, image, COMPRESSION_NONE, 1);
            }
            SetPageFields(tiff, image, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_NONE, 1);
            return WriteRows(tiff, RowsOf(image.convertToFormat(QImage::Format_RGB888), w * 3));
    }
}

// The TIFF file `write` makes, written through a temporary file (libtiff writes to files).
QByteArray WrittenTiff(const std::function<bool(TIFF*)>& write) {
    // dir deletes the file when it goes out of scope, so the bytes are read back before returning.
    // TIFFClose flushes the last data and must run before the read.
    QTemporaryDir dir;
    const QString path = dir.filePath("picture.tif");
    TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "w");
    if (tiff == nullptr) {
        ADD_FAILURE() << "libtiff cannot create " << path.toStdString();
        return {};
    }
    // A refused page still closes the file and returns what was written, after recording the
    // failure.
    EXPECT_TRUE(write(tiff)) << "libtiff refused a page";
    TIFFClose(tiff);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

}  // namespace

QByteArray TiffOf(const QImage& image) {
    return WrittenTiff([&](TIFF* tiff) { return WritePage(tiff, image); });
}

QByteArray MultiPageTiff(const std::vector<QImage>& pages, int orientation) {
    // Only the first page carries the requested orientation; later pages use 1. A page that fails
    // stops the loop, and the pages written so far are still returned.
    return WrittenTiff([&](TIFF* tiff) {
        bool first = true;
        for (const QImage& page : pages) {
            if (!WriteRgbaTiffPage(tiff, page, COMPRESSION_ADOBE_DEFLATE,
                                   first ? orientation : 1)) {
                return false;
            }
            first = false;
        }
        return true;
    });
}

// A quality of 100 or more selects lossless encoding, and anything lower is passed on as the lossy
// quality factor. bytesPerLine is given as the stride so that Qt's row padding is skipped. The
// encoder allocates out, which is freed after copying; a size of 0 gives an empty array.
QByteArray WebPOf(const QImage& source, int quality) {
    const QImage image = source.convertToFormat(QImage::Format_RGBA8888);
    std::uint8_t* out = nullptr;
    const int stride = static_cast<int>(image.bytesPerLine());
    const std::size_t size =
        quality >= 100
            ? WebPEncodeLosslessRGBA(image.constBits(), image.width(), image.height(), stride, &out)
            : WebPEncodeRGBA(image.constBits(), image.width(), image.height(), stride,
                             static_cast<float>(quality), &out);
    EXPECT_GT(size, 0u) << "libwebp cannot encode the fixture";
    QByteArray bytes(reinterpret_cast<const char*>(out), static_cast<qsizetype>(size));
    WebPFree(out);
    return bytes;
}

QImage WebPDecoded(const QByteArray& webp) {
    int width = 0;
    int height = 0;
    std::uint8_t* rgba = WebPDecodeRGBA(reinterpret_cast<const std::uint8_t*>(webp.constData()),
                                        static_cast<std::size_t>(webp.size()), &width, &height);
    if (rgba == nullptr) {
        ADD_FAILURE() << "libwebp cannot decode the fixture";
        return {};
    }
    // libwebp returns tightly packed rows, so the stride is width * 4. The QImage only wraps that
    // buffer, so convertToFormat makes the copy that must exist before WebPFree runs.
    const QImage image = QImage(rgba, width, height, width * 4, QImage::Format_RGBA8888)
                             .convertToFormat(QImage::Format_ARGB32);
    WebPFree(rgba);
    return image;
}

}  // namespace converter_test
