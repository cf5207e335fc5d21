#include "converter/picture_kind.h"

#include <cstring>

namespace converter {
namespace {

bool StartsWith(std::span<const std::uint8_t> data, const char* signature, std::size_t size) {
    return data.size() >= size && std::memcmp(data.data(), signature, size) == 0;
}

}  // namespace

PictureKind DetectPictureKind(std::span<const std::uint8_t> data) {
    // "GIF" alone is enough: the GIF reader then tells a bad version or a cut header apart.
    if (StartsWith(data, "GIF", 3)) {
        return PictureKind::Gif;
    }
    if (StartsWith(data, "\x89PNG\r\n\x1a\n", 8)) {
        return PictureKind::Png;
    }
    if (StartsWith(data, "\xFF\xD8\xFF", 3)) {
        return PictureKind::Jpeg;
    }
    if (StartsWith(data, "BM", 2)) {
        return PictureKind::Bmp;
    }
    if (StartsWith(data, "RIFF", 4) && data.size() >= 12 &&
        std::memcmp(data.data() + 8, "WEBP", 4) == 0) {
        return PictureKind::WebP;
    }
    // Classic and BigTIFF headers, in either byte order.
    if (StartsWith(data, "II*\0", 4) || StartsWith(data, "MM\0*", 4) ||
        StartsWith(data, "II+\0", 4) || StartsWith(data, "MM\0+", 4)) {
        return PictureKind::Tiff;
    }
    return PictureKind::Unknown;
}

}  // namespace converter
