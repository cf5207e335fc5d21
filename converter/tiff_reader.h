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

/// The size DecodeTiff gives, upright, read from the first directory: `head` may be just the start
/// of the file. Throws ConvertError as DecodeTiff does for a damaged or cut directory (one that
/// reaches past `head` counts as cut) and for a picture over maxDecodedBytes.
PictureSize TiffSize(std::span<const std::uint8_t> head,
                     std::uint64_t maxDecodedBytes = kDefaultMaxDecodedBytes);

}  // namespace converter
