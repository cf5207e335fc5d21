#include "converter/image.h"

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
    for (std::size_t i = 0; i < count; ++i) {
        if (p[i].a == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace converter
