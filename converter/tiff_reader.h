#pragma once

#include <cstdint>
#include <span>

#include "converter/image.h"

namespace converter {

/// Decodes the first page of a TIFF (every photometric kind and compression libtiff reads: RGB,
/// palette, grey, CMYK, YCbCr; strips or tiles) into RGBA with its alpha, not premultiplied, and
/// turns it upright by its orientation tag. Throws ConvertError for data that is not a whole TIFF
/// picture and for pictures whose decoded size would exceed maxDecodedBytes.
Image DecodeTiff(std::span<const std::uint8_t> data,
                 std::uint64_t maxDecodedBytes = kDefaultMaxDecodedBytes);

}  // namespace converter
