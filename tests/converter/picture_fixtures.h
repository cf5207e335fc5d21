#pragma once
// Pictures of every kind the converter reads, made by the tests themselves: drawn with QImage and
// encoded by Qt's writers (PNG, BMP) or by the libraries directly (JPEG, TIFF, WebP), so that the
// same fixtures arise whether or not Qt has plugins for those kinds.

#include <QByteArray>
#include <QImage>

#include <vector>

#include "tests/converter/library_codecs.h"

namespace converter_test {

/// A picture whose every corner and row differs, so that mirroring, turning and row order show;
/// with alpha, a ramp from transparent through partial to opaque runs across it.
QImage TestPattern(int width, int height, bool alpha);

/// Encodes as "png", "jpeg", "tiff", "webp" or "bmp" (see TiffOf for the TIFF layouts). quality -1
/// takes 75 for JPEG and WebP; WebP at 100 is lossless; progressive applies to JPEG.
QByteArray EncodePicture(const QImage& image, const char* format, int quality = -1,
                         bool progressive = false);

/// Decodes a "jpeg" or "webp" with its library, other kinds with Qt's reader, orientation not
/// applied, as ARGB32.
QImage DecodePicture(const QByteArray& bytes, const char* format);

/// Largest difference of any channel between two images of the same size, alpha included;
/// pixels transparent in both count by alpha alone. Different sizes give 256.
int MaxDifference(const QImage& a, const QImage& b);

/// The JPEG with an EXIF block holding the orientation tag, in big- or little-endian order,
/// inserted after its start marker.
QByteArray WithExifOrientation(const QByteArray& jpeg, int orientation, bool bigEndian);

/// An interlaced 8-bit grey-and-alpha PNG of the image's grey levels and alpha, via libpng.
QByteArray InterlacedGreyAlphaPng(const QImage& image);

/// A lossless animated WebP of the frames, 100 ms each, via libwebp's animation encoder.
QByteArray AnimatedWebP(const std::vector<QImage>& frames);

}  // namespace converter_test
