#include "converter/quantizer.h"

#include <libimagequant.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "converter/convert_error.h"

namespace converter {
namespace {

std::uint32_t Key(const Rgba& c) {
    return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
}

// A small open-addressing set of opaque colours that gives up once it holds more than `limit`.
class ExactPalette {
  public:
    explicit ExactPalette(int limit) : limit_(limit) { slots_.fill(kEmpty); }

    // Returns the colour's palette index, adding it when new; -1 once over the limit.
    int IndexOf(const Rgba& colour) {
        const std::uint32_t key = Key(colour);
        std::uint32_t slot = (key * 2654435761u) >> (32 - kBits);
        for (;;) {
            if (slots_[slot] == kEmpty) {
                if (static_cast<int>(colours_.size()) >= limit_) {
                    return -1;
                }
                slots_[slot] = key;
                indices_[slot] = static_cast<std::uint8_t>(colours_.size());
                colours_.push_back(Rgba{colour.r, colour.g, colour.b, 255});
                return indices_[slot];
            }
            if (slots_[slot] == key) {
                return indices_[slot];
            }
            slot = (slot + 1) & (kSize - 1);
        }
    }
    const std::vector<Rgba>& Colours() const { return colours_; }

  private:
    static constexpr int kBits = 10;
    static constexpr std::uint32_t kSize = 1u << kBits;
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    int limit_;
    std::array<std::uint32_t, kSize> slots_;
    std::array<std::uint8_t, kSize> indices_{};
    std::vector<Rgba> colours_;
};

// Tries the picture's own colours as the palette; false when there are more than `limit`.
bool MapExactly(const Image& image, int limit, IndexedImage& out) {
    ExactPalette palette(limit);
    const Rgba* p = image.Pixels();
    const std::size_t count = image.PixelCount();
    const auto transparent = static_cast<std::uint8_t>(limit);
    for (std::size_t i = 0; i < count; ++i) {
        if (p[i].a == 0) {
            out.indices[i] = transparent;
            continue;
        }
        const int index = palette.IndexOf(p[i]);
        if (index < 0) {
            return false;
        }
        out.indices[i] = static_cast<std::uint8_t>(index);
    }
    out.palette = palette.Colours();
    if (out.palette.size() < static_cast<std::size_t>(limit)) {
        const auto index = static_cast<std::uint8_t>(out.palette.size());
        for (std::size_t i = 0; i < count; ++i) {
            if (p[i].a == 0) {
                out.indices[i] = index;
            }
        }
    }
    return true;
}

struct LiqDeleter {
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
    void operator()(liq_image* p) const { liq_image_destroy(p); }
    void operator()(liq_result* p) const { liq_result_destroy(p); }
};
template <typename T>
using LiqPtr = std::unique_ptr<T, LiqDeleter>;

void Check(liq_error error, const char* step) {
    if (error != LIQ_OK) {
        throw ConvertError(std::string("colour reduction failed (") + step + ", error " +
                           std::to_string(static_cast<int>(error)) + ")");
    }
}

// Gives transparent pixels the colour of their left neighbour (or of the pixel above), opaque,
// so that they neither pull the palette nor spread error while dithering; they are put back
// afterwards from `mask`.
void FillTransparent(Image& image, std::vector<std::uint8_t>& mask) {
    mask.assign(image.PixelCount(), 0);
    Rgba last{0, 0, 0, 255};
    for (std::uint32_t y = 0; y < image.Height(); ++y) {
        Rgba* row = image.Row(y);
        for (std::uint32_t x = 0; x < image.Width(); ++x) {
            if (row[x].a == 0) {
                mask[std::size_t{y} * image.Width() + x] = 1;
                row[x] = x > 0 ? row[x - 1] : (y > 0 ? image.Row(y - 1)[0] : last);
            } else {
                row[x].a = 255;
            }
        }
    }
}

void QuantizeWithLiq(Image& image, int colours, bool dither, bool transparency, IndexedImage& out) {
    std::vector<std::uint8_t> mask;
    if (transparency) {
        FillTransparent(image, mask);
    } else {
        Rgba* p = image.Pixels();
        for (std::size_t i = 0, n = image.PixelCount(); i < n; ++i) {
            p[i].a = 255;
        }
    }
    LiqPtr<liq_attr> attr(liq_attr_create());
    if (!attr) {
        throw ConvertError("colour reduction failed (out of memory)");
    }
    Check(liq_set_max_colors(attr.get(), colours), "colour count");
    LiqPtr<liq_image> liqImage(liq_image_create_rgba(attr.get(), image.Pixels(),
                                                     static_cast<int>(image.Width()),
                                                     static_cast<int>(image.Height()), 0));
    if (!liqImage) {
        throw ConvertError("colour reduction failed (image)");
    }
    if (transparency) {
        // Filled-in pixels carry no weight in the palette.
        std::vector<unsigned char> importance(mask.size());
        for (std::size_t i = 0; i < mask.size(); ++i) {
            importance[i] = mask[i] ? 0 : 255;
        }
        Check(liq_image_set_importance_map(liqImage.get(), importance.data(), importance.size(),
                                           LIQ_COPY_PIXELS),
              "importance map");
    }
    liq_result* raw = nullptr;
    Check(liq_image_quantize(liqImage.get(), attr.get(), &raw), "palette");
    LiqPtr<liq_result> result(raw);
    Check(liq_set_dithering_level(result.get(), dither ? 1.0f : 0.0f), "dithering");
    Check(liq_write_remapped_image(result.get(), liqImage.get(), out.indices.data(),
                                   out.indices.size()),
          "remapping");
    const liq_palette* palette = liq_get_palette(result.get());
    out.palette.clear();
    for (unsigned i = 0; i < palette->count; ++i) {
        const liq_color& c = palette->entries[i];
        out.palette.push_back(Rgba{c.r, c.g, c.b, 255});
    }
    if (transparency) {
        const auto index = static_cast<std::uint8_t>(out.palette.size());
        for (std::size_t i = 0; i < mask.size(); ++i) {
            if (mask[i]) {
                out.indices[i] = index;
            }
        }
    }
}

}  // namespace

IndexedImage Quantize(Image& image, const QuantizeOptions& options) {
    if (options.maxColors < 2 || options.maxColors > 256) {
        throw ConvertError("colour count must be between 2 and 256");
    }
    IndexedImage out;
    out.width = image.Width();
    out.height = image.Height();
    out.indices.resize(image.PixelCount());
    const bool transparency = image.HasTransparency();
    // One entry is kept for the transparent pixels.
    const int colours = options.maxColors - (transparency ? 1 : 0);
    if (!MapExactly(image, colours, out)) {
        QuantizeWithLiq(image, colours, options.dither, transparency, out);
    }
    if (transparency) {
        out.transparentIndex = static_cast<int>(out.palette.size());
        out.palette.push_back(Rgba{0, 0, 0, 0});
    }
    return out;
}

}  // namespace converter
