#pragma once

#include <cstdint>
#include <span>

#include "converter/image.h"

namespace converter {

/// The largest bitmap file the converter reads: room for the headers of a bitmap whose pixels
/// reach the decoded-size cap.
inline constexpr std::uint64_t kMaxBitmapFileBytes =
    kDefaultMaxDecodedBytes + (std::uint64_t{1} << 20);

/// Decodes a Windows bitmap of 24 or 32 bits a pixel, bottom-up or top-down, uncompressed or with
/// bit-field masks (an alpha mask gives transparency; 32-bit data without one is opaque). Throws
/// ConvertError for other formats, bogus headers, truncated pixel data, sides over maxSide pixels
/// (by default the largest a GIF holds) and pictures whose decoded size would exceed
/// maxDecodedBytes.
Image DecodeBmp(std::span<const std::uint8_t> data,
                std::uint64_t maxDecodedBytes = kDefaultMaxDecodedBytes,
                std::uint32_t maxSide = kMaxSide);

/// The size DecodeBmp gives with its default limits, read from the headers at the start of a
/// bitmap file of fileBytes bytes: `head` need hold only the headers. Throws ConvertError as
/// DecodeBmp does for damaged headers and pixel data cut short.
PictureSize BmpSize(std::span<const std::uint8_t> head, std::uint64_t fileBytes);

}  // namespace converter
