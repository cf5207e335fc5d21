#pragma once

#include <cstdint>
#include <span>

#include "converter/image.h"

namespace converter {

/// Why data of no kind the converter reads are refused.
inline constexpr char kNotAPictureReason[] =
    "not a picture this program reads (GIF, PNG, JPEG, BMP, WebP or TIFF)";

/// Decodes a picture of any kind the converter reads (GIF, PNG, JPEG, BMP, WebP, TIFF), found
/// from its content, with its alpha. Animations and multi-page files give their first frame or
/// page. Throws ConvertError for data of no known kind ("not a picture this program reads"), for
/// the reader's own errors, and for pictures whose decoded size would exceed maxDecodedBytes.
Image DecodePicture(std::span<const std::uint8_t> data,
                    std::uint64_t maxDecodedBytes = kDefaultMaxDecodedBytes);

}  // namespace converter
