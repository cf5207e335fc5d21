#pragma once

#include <cstdint>
#include <span>

namespace converter {

/// The kinds of picture the converter reads.
enum class PictureKind { Unknown, Gif, Png, Jpeg, Bmp, WebP, Tiff };

/// Tells the kind of a picture from its first bytes (its signature), never from a file name.
/// Returns Unknown when no reader of the converter recognises them.
PictureKind DetectPictureKind(std::span<const std::uint8_t> data);

}  // namespace converter
