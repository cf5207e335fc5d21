#pragma once

#include <cstdint>
#include <span>

#include "converter/image.h"

namespace converter {

/// Decodes a WebP picture, lossy or lossless, into RGBA with its alpha (not premultiplied); of an
/// animation, the first frame as shown on its canvas. Throws ConvertError for data that is not a
/// whole WebP picture and for pictures whose decoded size would exceed maxDecodedBytes.
Image DecodeWebP(std::span<const std::uint8_t> data,
                 std::uint64_t maxDecodedBytes = kDefaultMaxDecodedBytes);

/// The size DecodeWebP gives (an animation's canvas), read from the first chunks: `head` is the
/// start of a file of fileBytes bytes. Throws ConvertError as DecodeWebP does for a damaged or cut
/// header and for a picture over maxDecodedBytes.
PictureSize WebPSize(std::span<const std::uint8_t> head, std::uint64_t fileBytes,
                     std::uint64_t maxDecodedBytes = kDefaultMaxDecodedBytes);

}  // namespace converter
