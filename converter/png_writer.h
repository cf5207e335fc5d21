#pragma once

#include "converter/byte_sink.h"
#include "converter/image.h"

namespace converter {

/// zlib level of the PNG writer, measured with bench/pictures on photographs and joined strips:
/// level 9 makes files no smaller than 6 at more time; levels 1 and 3 make them 9 to 14 percent
/// larger and take a fifth to three quarters less time.
inline constexpr int kPngCompressionLevel = 6;

/// Writes the picture as a lossless 8-bit PNG: RGB when every pixel is opaque, otherwise RGBA
/// with its alpha as it is. Throws ConvertError when the picture is empty or larger than PNG
/// allows, when libpng fails, or with the sink's own error when the sink fails.
void WritePng(const Image& image, ByteSink& out, int compressionLevel = kPngCompressionLevel);

}  // namespace converter
