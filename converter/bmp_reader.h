#pragma once

#include <cstdint>
#include <span>

#include "converter/file_io.h"
#include "converter/image.h"

namespace converter {

/// Decodes a Windows bitmap of 24 or 32 bits a pixel, bottom-up or top-down, uncompressed or with
/// bit-field masks (an alpha mask gives transparency; 32-bit data without one is opaque). Throws
/// ConvertError for other formats, bogus headers, truncated pixel data, sides over 65535 pixels
/// and pictures whose decoded size would exceed maxDecodedBytes.
Image DecodeBmp(std::span<const std::uint8_t> data,
                std::uint64_t maxDecodedBytes = kDefaultMaxDecodedBytes);

/// Decodes a bitmap file as DecodeBmp does, reading its rows a block at a time so that the file
/// is not held whole next to the decoded picture. Throws ConvertError as DecodeBmp does, and when
/// reading fails.
Image ReadBmp(InputFile& file, std::uint64_t maxDecodedBytes = kDefaultMaxDecodedBytes);

}  // namespace converter
