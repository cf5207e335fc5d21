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

namespace {

// True when some pixel's alpha is at most `limit`. The least alpha of a block of pixels is a loop
// the compiler vectorizes; most pictures have no such pixel, so the whole picture is scanned.
bool AnyAlphaAtMost(const Rgba* p, std::size_t count, std::uint8_t limit) {
    constexpr std::size_t kBlock = 256;
    std::size_t i = 0;
    for (; i + kBlock <= count; i += kBlock) {
        std::uint8_t least = 255;
        for (std::size_t k = 0; k < kBlock; ++k) {
            least = std::min(least, p[i + k].a);
        }
        if (least <= limit) {
            return true;
        }
    }
    for (; i < count; ++i) {
        if (p[i].a <= limit) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool Image::HasTransparency() const {
    return AnyAlphaAtMost(Pixels(), PixelCount(), 0);
}

bool Image::IsOpaque() const {
    return !AnyAlphaAtMost(Pixels(), PixelCount(), 254);
}

}  // namespace converter
