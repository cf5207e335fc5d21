#pragma once
// Pixel buffers shared by the readers, the writers and the quantizer.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace converter {

/// The largest side a GIF can hold: its width and height fields are 16 bits.
inline constexpr std::uint32_t kMaxSide = 65535;

/// Default limit on the bytes a decoded picture may take; larger pictures are refused before
/// anything is allocated. A bitmap file holds at most 4 GiB of pixels, 3 bytes each, so every
/// bitmap decodes within 6 GiB, the joined 16383 x 65535 part (4 GiB) included; only a GIF screen
/// that no bitmap could carry is refused.
inline constexpr std::uint64_t kDefaultMaxDecodedBytes = std::uint64_t{6} << 30;

/// One colour, 8 bits per channel, in the order red, green, blue, alpha.
struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

/// A decoded picture: top-down rows of RGBA pixels without padding. Alpha 0 marks a transparent
/// pixel. The storage comes zeroed from calloc, so pages that are never written are never touched.
class Image {
  public:
    Image() = default;
    /// Allocates a transparent picture. Throws std::bad_alloc when memory runs out.
    Image(std::uint32_t width, std::uint32_t height);

    std::uint32_t Width() const { return width_; }
    std::uint32_t Height() const { return height_; }
    std::size_t PixelCount() const { return std::size_t{width_} * height_; }
    Rgba* Row(std::uint32_t y) { return pixels_.get() + std::size_t{y} * width_; }
    const Rgba* Row(std::uint32_t y) const { return pixels_.get() + std::size_t{y} * width_; }
    Rgba* Pixels() { return pixels_.get(); }
    const Rgba* Pixels() const { return pixels_.get(); }
    /// True when at least one pixel is transparent (alpha 0).
    bool HasTransparency() const;
    /// True when every pixel is fully opaque (alpha 255).
    bool IsOpaque() const;

  private:
    struct FreeDeleter {
        void operator()(Rgba* p) const { std::free(p); }
    };
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::unique_ptr<Rgba[], FreeDeleter> pixels_;
};

/// A picture's width and height in pixels, as its reader will decode it.
struct PictureSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

/// A palette picture ready for a GIF: one byte per pixel, top-down rows without padding.
struct IndexedImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> indices;
    std::vector<Rgba> palette;  ///< at most 256 entries
    int transparentIndex = -1;  ///< palette entry of transparent pixels, or -1
};

}  // namespace converter
