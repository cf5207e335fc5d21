#pragma once
// What a picture's headers say, read without decoding its pixels, so that a long list of pictures
// can be measured quickly: the kind, the size the decoder will give, a GIF's frames and timing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "converter/image.h"
#include "converter/picture_kind.h"

namespace converter {

/// A picture as its headers describe it.
struct PictureInfo {
    PictureKind kind = PictureKind::Unknown;
    /// The size -out bmp decodes: a GIF's logical screen, a JPEG or TIFF turned upright.
    PictureSize size;
    /// A GIF's frames; 1 for the other kinds, of which only the first page or frame is read.
    int frames = 1;
    /// A GIF's frame delays in hundredths as browsers play them (0 and 1 as 10); empty otherwise.
    std::vector<int> delays;
    /// How many times a GIF plays, 0 for ever; 1 for the other kinds.
    int plays = 1;
    std::uint64_t fileBytes = 0;
};

/// How much of a file is read first; only a header that reaches past it has the rest read.
inline constexpr std::size_t kInfoHeadBytes = std::size_t{64} << 10;

/// Reads the picture at `path` as far as its headers: for a GIF every block, skipping the
/// compressed pixels; for the other kinds the first kInfoHeadBytes. Throws ConvertError as -out
/// bmp does for a missing, empty or oversized file, data of no kind the converter reads, damaged
/// or cut headers and pictures too large to decode; damage inside the compressed pixels shows
/// only when they are decoded.
PictureInfo ReadPictureInfo(const std::string& path);

/// The info as one line of fields: "kind=gif width=W height=H frames=N delays=D1,D2,...
/// plays=P bytes=B", delays and plays for GIFs only.
std::string FormatPictureInfo(const PictureInfo& info);

/// The kind's name in the fields: "gif", "png", "jpeg", "bmp", "webp", "tiff" or "unknown".
const char* PictureKindName(PictureKind kind);

}  // namespace converter
