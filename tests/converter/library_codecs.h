#pragma once
// JPEG, TIFF and WebP files written and read with libjpeg, libtiff and libwebp directly, so that
// the tests make the same fixtures wherever they run, with or without Qt's plugins for these kinds.

#include <QByteArray>
#include <QImage>

#include <array>
#include <cstdint>
#include <vector>

namespace converter_test {

/// A baseline (or progressive) JPEG at `quality` (1-100): grey for a Format_Grayscale8 image,
/// colour otherwise.
QByteArray JpegOf(const QImage& image, int quality, bool progressive);

/// A CMYK JPEG of the given samples (c, m, y, k for each pixel, row by row) written with libjpeg
/// at full quality. adobe: with an Adobe marker, samples stored inverted as Adobe's programs do.
QByteArray CmykJpeg(int width, int height, const std::vector<std::array<std::uint8_t, 4>>& cmyk,
                    bool adobe);

/// The JPEG decoded to ARGB32 with libjpeg's defaults (as Qt's reader does).
QImage JpegDecoded(const QByteArray& jpeg);

/// A TIFF whose layout follows the image's format: 1-bit min-is-white for Format_Mono, palette
/// for Format_Indexed8, 8-bit grey for Format_Grayscale8, RGBA with associated alpha for
/// Format_ARGB32_Premultiplied, with unassociated alpha for other formats with alpha, RGB
/// otherwise; uncompressed.
QByteArray TiffOf(const QImage& image);

/// A TIFF of several pages, 8-bit RGBA with unassociated alpha, deflated. orientation is the
/// first page's orientation tag.
QByteArray MultiPageTiff(const std::vector<QImage>& pages, int orientation = 1);

/// A WebP of the image with its alpha: lossless at quality 100, lossy below.
QByteArray WebPOf(const QImage& image, int quality);

/// The WebP (its first frame) decoded to ARGB32 by libwebp; a null image when it cannot be.
QImage WebPDecoded(const QByteArray& webp);

}  // namespace converter_test
