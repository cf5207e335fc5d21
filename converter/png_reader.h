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

/// The size DecodePng gives, read from the chunks before the pixel data: `head` may be just the
/// start of the file. Throws ConvertError as DecodePng does for a damaged or cut header (a header
/// that reaches past `head` counts as cut) and for a picture over maxDecodedBytes.
PictureSize PngSize(std::span<const std::uint8_t> head,
                    std::uint64_t maxDecodedBytes = kDefaultMaxDecodedBytes);

}  // namespace converter
