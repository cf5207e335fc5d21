#pragma once

#include <cstdint>
#include <span>

#include "converter/image.h"

namespace converter {

/// Decodes a PNG of any colour type and depth (palette, grey, RGB, with or without alpha or a
/// transparent colour, 1 to 16 bits, interlaced or not) into 8-bit RGBA; 16-bit samples are
/// rounded to 8 bits, partial alpha is kept. Colour-space chunks are not applied: samples are
/// taken as they are stored. Throws ConvertError for data that is not a whole PNG picture and for
/// pictures whose decoded size would exceed maxDecodedBytes.
Image DecodePng(std::span<const std::uint8_t> data,
                std::uint64_t maxDecodedBytes = kDefaultMaxDecodedBytes);

}  // namespace converter
