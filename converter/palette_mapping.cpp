#include "converter/palette_mapping.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "converter/convert_error.h"
#include "converter/palette_search.h"

namespace converter {
namespace {

std::uint32_t Key(const Rgba& c) {
    return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
}

// The opaque entries of a palette, searched by colour, and their indices in the palette.
struct OpaqueEntries {
    std::vector<Rgba> colours;
    std::vector<std::uint8_t> index;
    std::vector<int> opaqueOf;       // by palette entry: its place in `colours`, or -1
    const Palette* known = nullptr;  // the palette, when it knows some colours' nearest entries

    explicit OpaqueEntries(const Palette& palette) : opaqueOf(palette.colours.size(), -1) {
        for (std::size_t i = 0; i < palette.colours.size(); ++i) {
            if (static_cast<int>(i) != palette.transparentIndex) {
                opaqueOf[i] = static_cast<int>(colours.size());
                colours.push_back(palette.colours[i]);
                index.push_back(static_cast<std::uint8_t>(i));
            }
        }
        if (!palette.known.empty()) {
            known = &palette;
        }
    }
};

// Picks the opaque entry for a colour: its nearest, or the entry of the pixel before when that is
// at most `runBias` percent further away by the metric. Runs of one index make the GIF's LZW code
// shorter, and a small bias costs next to no error (with dithering it is carried on, too).
class EntryPicker {
  public:
    static constexpr std::size_t kNone = 256;

    EntryPicker(const OpaqueEntries& opaque, const ColourMetric& metric, int runBias)
        : opaque_(opaque), metric_(metric), runBias_(runBias), search_(opaque.colours, metric) {
        // What choosing the palette found by this metric need not be searched again.
        if (opaque.known != nullptr && opaque.known->knownBy.lumaWeight == metric.lumaWeight) {
            for (const KnownNearest& k : opaque.known->known) {
                if (k.entry < opaque.opaqueOf.size() && opaque.opaqueOf[k.entry] >= 0) {
                    search_.Remember(k.colour, opaque.opaqueOf[k.entry]);
                }
            }
        }
    }

    std::size_t Pick(int r, int g, int b, std::size_t previous) {
        const auto nearest = static_cast<std::size_t>(search_.Nearest(r, g, b));
        if (previous == kNone || previous == nearest || runBias_ == 0) {
            return nearest;
        }
        const Rgba& p = opaque_.colours[previous];
        const Rgba& q = opaque_.colours[nearest];
        const std::int64_t keep = metric_.Distance(p.r - r, p.g - g, p.b - b);
        const std::int64_t best = metric_.Distance(q.r - r, q.g - g, q.b - b);
        return keep * 100 <= best * (100 + runBias_) ? previous : nearest;
    }

  private:
    const OpaqueEntries& opaque_;
    ColourMetric metric_;
    int runBias_;
    PaletteSearch search_;
};

void MapNearest(const Image& image, const OpaqueEntries& opaque, const MappingOptions& options,
                std::uint8_t transparent, IndexedImage& out, const MappedRows& rowsMapped) {
    EntryPicker picker(opaque, options.metric, options.runBias);
    const std::size_t width = image.Width();
    // A run of one colour is looked up once; runs go on from one row to the next.
    std::uint32_t lastKey = 0xFFFFFFFFu;
    std::size_t last = EntryPicker::kNone;
    for (std::uint32_t y = 0; y < image.Height(); ++y) {
        const Rgba* row = image.Row(y);
        std::uint8_t* indices = out.indices.data() + std::size_t{y} * width;
        for (std::size_t x = 0; x < width; ++x) {
            const Rgba c = row[x];
            if (c.a == 0) {
                indices[x] = transparent;
                continue;
            }
            const std::uint32_t key = Key(c);
            if (key != lastKey) {
                last = picker.Pick(c.r, c.g, c.b, last);
                lastKey = key;
            }
            indices[x] = opaque.index[last];
        }
        if (rowsMapped) {
            rowsMapped(out.indices.data(), y + 1);
        }
    }
}

// Serpentine Floyd-Steinberg error diffusion in sRGB values as they are, the space the result is
// judged in. The carried error is clamped so that a colour the palette cannot reach does not
// smear streaks across the picture. Transparent pixels neither take nor pass on error.
void MapDithered(const Image& image, const OpaqueEntries& opaque, const MappingOptions& options,
                 std::uint8_t transparent, IndexedImage& out, const MappedRows& rowsMapped) {
    EntryPicker picker(opaque, options.metric, options.ditherRunBias);
    const int maxError = options.ditherMaxError;
    const std::size_t width = image.Width();
    // Errors in sixteenths, for this row and the next, with a pixel of margin at each end.
    std::vector<std::array<int, 3>> thisRow(width + 2, {0, 0, 0});
    std::vector<std::array<int, 3>> nextRow(width + 2, {0, 0, 0});
    auto clampChannel = [](int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); };
    auto clampError = [maxError](int e) {
        return e < -maxError ? -maxError : (e > maxError ? maxError : e);
    };
    for (std::uint32_t y = 0; y < image.Height(); ++y) {
        const Rgba* row = image.Row(y);
        std::uint8_t* indices = out.indices.data() + std::size_t{y} * width;
        const bool forward = (y & 1) == 0;
        const std::ptrdiff_t dir = forward ? 1 : -1;
        std::size_t previous = EntryPicker::kNone;
        for (std::size_t k = 0; k < width; ++k) {
            const std::size_t x = forward ? k : width - 1 - k;
            const std::size_t e = x + 1;  // index into the error rows
            const Rgba c = row[x];
            if (c.a == 0) {
                indices[x] = transparent;
                thisRow[e] = {0, 0, 0};
                continue;
            }
            const int r = clampChannel(c.r + ((thisRow[e][0] + 8) >> 4));
            const int g = clampChannel(c.g + ((thisRow[e][1] + 8) >> 4));
            const int b = clampChannel(c.b + ((thisRow[e][2] + 8) >> 4));
            previous = picker.Pick(r, g, b, previous);
            indices[x] = opaque.index[previous];
            const Rgba& p = opaque.colours[previous];
            const int err[3] = {clampError(r - p.r), clampError(g - p.g), clampError(b - p.b)};
            const auto ahead = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(e) + dir);
            const auto behind = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(e) - dir);
            for (std::size_t ch = 0; ch < 3; ++ch) {
                thisRow[ahead][ch] += err[ch] * 7;
                nextRow[behind][ch] += err[ch] * 3;
                nextRow[e][ch] += err[ch] * 5;
                nextRow[ahead][ch] += err[ch];
            }
        }
        std::swap(thisRow, nextRow);
        std::fill(nextRow.begin(), nextRow.end(), std::array<int, 3>{0, 0, 0});
        if (rowsMapped) {
            rowsMapped(out.indices.data(), y + 1);
        }
    }
}

}  // namespace

IndexedImage MapToPalette(const Image& image, const Palette& palette,
                          const MappingOptions& options) {
    return MapToPalette(image, palette, options, MappedRows());
}

IndexedImage MapToPalette(const Image& image, const Palette& palette, const MappingOptions& options,
                          const MappedRows& rowsMapped) {
    if (palette.colours.empty() || palette.colours.size() > 256 ||
        palette.transparentIndex >= static_cast<int>(palette.colours.size())) {
        throw ConvertError("palette not valid for mapping");
    }
    if (options.metric.lumaWeight < 0 || options.metric.lumaWeight > ColourMetric::kMaxLumaWeight ||
        options.ditherMaxError < 0) {
        throw ConvertError("mapping options out of range");
    }
    const OpaqueEntries opaque(palette);
    const bool transparency = image.HasTransparency();
    if (transparency && palette.transparentIndex < 0) {
        throw ConvertError("the picture has transparent pixels and the palette no entry for them");
    }
    IndexedImage out;
    out.width = image.Width();
    out.height = image.Height();
    out.indices.resize(image.PixelCount());
    out.palette = palette.colours;
    out.transparentIndex = palette.transparentIndex;
    const auto transparent = static_cast<std::uint8_t>(std::max(palette.transparentIndex, 0));
    if (opaque.colours.empty()) {
        const Rgba* p = image.Pixels();
        if (std::any_of(p, p + image.PixelCount(), [](const Rgba& c) { return c.a != 0; })) {
            throw ConvertError("the palette has no opaque entry");
        }
        std::fill(out.indices.begin(), out.indices.end(), transparent);
        if (rowsMapped) {
            rowsMapped(out.indices.data(), out.height);
        }
    } else if (options.dither) {
        MapDithered(image, opaque, options, transparent, out, rowsMapped);
    } else {
        MapNearest(image, opaque, options, transparent, out, rowsMapped);
    }
    return out;
}

void MoveEntriesToMeans(const Image& image, IndexedImage& indexed) {
    std::vector<std::array<std::uint64_t, 4>> sums(indexed.palette.size(), {0, 0, 0, 0});
    const Rgba* p = image.Pixels();
    for (std::size_t i = 0, n = image.PixelCount(); i < n; ++i) {
        auto& s = sums[indexed.indices[i]];
        s[0] += p[i].r;
        s[1] += p[i].g;
        s[2] += p[i].b;
        ++s[3];
    }
    for (std::size_t k = 0; k < indexed.palette.size(); ++k) {
        const auto& s = sums[k];
        if (s[3] == 0 || static_cast<int>(k) == indexed.transparentIndex) {
            continue;
        }
        auto mean = [&](std::size_t ch) {
            return static_cast<std::uint8_t>((s[ch] + s[3] / 2) / s[3]);
        };
        indexed.palette[k] = Rgba{mean(0), mean(1), mean(2), 255};
    }
}

}  // namespace converter
