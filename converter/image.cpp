#include "converter/image.h"

#include <algorithm>
#include <new>

namespace converter {

Image::Image(std::uint32_t width, std::uint32_t height) : width_(width), height_(height) {
    const std::size_t count = std::size_t{width} * height;
    if (count == 0) {
        return;
    }
    pixels_.reset(static_cast<Rgba*>(std::calloc(count, sizeof(Rgba))));
    if (!pixels_) {
        throw std::bad_alloc();
    }
}

bool Image::HasTransparency() const {
    const Rgba* p = Pixels();
    const std::size_t count = PixelCount();
    // The least alpha of a block of pixels, a loop the compiler vectorizes; most pictures have no
    // transparent pixel, so the whole picture is scanned.
    constexpr std::size_t kBlock = 256;
    std::size_t i = 0;
    for (; i + kBlock <= count; i += kBlock) {
        std::uint8_t least = 255;
        for (std::size_t k = 0; k < kBlock; ++k) {
            least = std::min(least, p[i + k].a);
        }
        if (least == 0) {
            return true;
        }
    }
    for (; i < count; ++i) {
        if (p[i].a == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace converter
