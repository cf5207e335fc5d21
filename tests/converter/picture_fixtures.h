#pragma once
// Pictures of every kind the converter reads, made by the tests themselves: drawn with QImage and
// encoded by Qt's writers, or, where Qt writes no such file, written with the libraries directly.

#include <QByteArray>
#include <QImage>

#include <array>
#include <cstdint>
#include <vector>

namespace converter_test {

/// A picture whose every corner and row differs, so that mirroring, turning and row order show;
/// with alpha, a ramp from transparent through partial to opaque runs across it.
QImage TestPattern(int width, int height, bool alpha);

/// Encodes with Qt's writer for the format ("png", "jpeg", "tiff", "webp", "bmp"). quality -1
/// keeps the writer's default; progressive applies to JPEG.
QByteArray EncodeWithQt(const QImage& image, const char* format, int quality = -1,
                        bool progressive = false);

/// Decodes with Qt's reader of the given format, orientation not applied, as ARGB32.
QImage DecodeWithQt(const QByteArray& bytes, const char* format);

/// Largest difference of any channel between two images of the same size, alpha included;
/// pixels transparent in both count by alpha alone. Different sizes give 256.
int MaxDifference(const QImage& a, const QImage& b);

/// The JPEG with an EXIF block holding the orientation tag, in big- or little-endian order,
/// inserted after its start marker.
QByteArray WithExifOrientation(const QByteArray& jpeg, int orientation, bool bigEndian);

/// A CMYK JPEG of the given samples (c, m, y, k for each pixel, row by row) written with libjpeg
/// at full quality. adobe: with an Adobe marker, samples stored inverted as Adobe's programs do.
QByteArray CmykJpeg(int width, int height, const std::vector<std::array<std::uint8_t, 4>>& cmyk,
                    bool adobe);

/// An interlaced 8-bit grey-and-alpha PNG of the image's grey levels and alpha, via libpng.
QByteArray InterlacedGreyAlphaPng(const QImage& image);

/// A TIFF of several pages, 8-bit RGBA with unassociated alpha, via libtiff. orientation is the
/// first page's orientation tag.
QByteArray MultiPageTiff(const std::vector<QImage>& pages, int orientation = 1);

/// A lossless animated WebP of the frames, 100 ms each, via libwebp's animation encoder.
QByteArray AnimatedWebP(const std::vector<QImage>& frames);

}  // namespace converter_test
