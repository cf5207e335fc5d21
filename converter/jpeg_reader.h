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

/// The size DecodeJpeg gives, upright, read from the markers before the first scan: `head` may be
/// just the start of the file. Throws ConvertError as DecodeJpeg does for a damaged or cut header
/// (a header that reaches past `head` counts as cut) and for a picture over maxDecodedBytes.
PictureSize JpegSize(std::span<const std::uint8_t> head,
                     std::uint64_t maxDecodedBytes = kDefaultMaxDecodedBytes);

}  // namespace converter
