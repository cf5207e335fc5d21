#pragma once

#include <cstdint>
#include <span>

#include "converter/image.h"

namespace converter {

/// Decodes a baseline or progressive JPEG (grey, YCbCr, RGB, CMYK or YCCK) into opaque RGBA and
/// turns it upright by the orientation stored in its EXIF block. CMYK samples are taken as
/// inverted when the file carries an Adobe marker, as Adobe's programs write them. Throws
/// ConvertError for data that is not a whole JPEG picture (a file that ends early included) and
/// for pictures whose decoded size, or the decoder's own memory, would exceed maxDecodedBytes.
Image DecodeJpeg(std::span<const std::uint8_t> data,
                 std::uint64_t maxDecodedBytes = kDefaultMaxDecodedBytes);

}  // namespace converter
