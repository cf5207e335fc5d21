#pragma once

#include <cstdint>
#include <span>

#include "converter/image.h"

namespace converter {

/// Decodes the first frame of a GIF (87a or 89a) placed on its logical screen. Pixels that the
/// frame leaves uncovered or marks transparent come out transparent; later frames are ignored.
/// Throws ConvertError for data that is not a complete GIF frame or a picture whose decoded size
/// would exceed maxDecodedBytes.
Image DecodeGif(std::span<const std::uint8_t> data,
                std::uint64_t maxDecodedBytes = kDefaultMaxDecodedBytes);

}  // namespace converter
