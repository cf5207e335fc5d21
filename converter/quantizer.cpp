#include "converter/quantizer.h"

#include <libimagequant.h>
#include <omp.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "converter/convert_error.h"
#include "converter/palette_search.h"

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
    void operator()(liq_histogram* p) const { liq_histogram_destroy(p); }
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

// Colours of the opaque pixels counted in bins of `bits` bits a channel, with each bin's mean.
struct Histogram {
    std::vector<liq_histogram_entry> entries;  // mean colour and pixel count of each used bin
};

// Pixel counts and channel sums by bin, gathered over one picture or several.
class HistogramBins {
  public:
    explicit HistogramBins(int bits)
        : bits_(bits), count_(std::size_t{1} << (3 * bits), 0), sum_(count_.size(), {0, 0, 0}) {}

    // Counts every `step`-th pixel that is not masked (transparent).
    void Add(const Image& image, const std::vector<std::uint8_t>& mask, int step) {
        const int shift = 8 - bits_;
        const Rgba* p = image.Pixels();
        const std::size_t n = image.PixelCount();
        for (std::size_t i = 0; i < n; i += static_cast<std::size_t>(step)) {
            if (!mask.empty() && mask[i]) {
                continue;
            }
            const Rgba c = p[i];
            const std::size_t bin = (std::size_t{c.r} >> shift) << (2 * bits_) |
                                    (std::size_t{c.g} >> shift) << bits_ |
                                    (std::size_t{c.b} >> shift);
            ++count_[bin];
            sum_[bin][0] += c.r;
            sum_[bin][1] += c.g;
            sum_[bin][2] += c.b;
        }
    }

    Histogram Entries() const {
        Histogram h;
        for (std::size_t bin = 0; bin < count_.size(); ++bin) {
            if (count_[bin] == 0) {
                continue;
            }
            const std::uint64_t c = count_[bin];
            auto mean = [&](int ch) {
                return static_cast<unsigned char>(
                    (sum_[bin][static_cast<std::size_t>(ch)] + c / 2) / c);
            };
            h.entries.push_back(liq_histogram_entry{liq_color{mean(0), mean(1), mean(2), 255},
                                                    static_cast<unsigned>(c)});
        }
        return h;
    }

  private:
    int bits_;
    std::vector<std::uint32_t> count_;
    std::vector<std::array<std::uint64_t, 3>> sum_;
};

Histogram BuildHistogram(const Image& image, const std::vector<std::uint8_t>& mask, int bits,
                         int step) {
    HistogramBins bins(bits);
    bins.Add(image, mask, step);
    return bins.Entries();
}

// Lloyd's k-means over the histogram: each entry goes to its nearest palette colour, and each
// palette colour moves to the weighted mean of its entries. This lowers the squared error in
// R, G, B, which is what a reduced picture is judged by.
void Refine(const Histogram& h, std::vector<Rgba>& palette, int iterations) {
    for (int it = 0; it < iterations; ++it) {
        PaletteSearch search(palette);
        std::vector<std::array<double, 4>> acc(palette.size(), {0, 0, 0, 0});
        for (std::size_t i = 0; i < h.entries.size(); ++i) {
            const liq_color& c = h.entries[i].color;
            const int guess = search.Nearest(c.r, c.g, c.b);
            const double w = h.entries[i].count;
            auto& a = acc[static_cast<std::size_t>(guess)];
            a[0] += w * c.r;
            a[1] += w * c.g;
            a[2] += w * c.b;
            a[3] += w;
        }
        for (std::size_t k = 0; k < palette.size(); ++k) {
            if (acc[k][3] > 0) {
                auto mean = [&](int ch) {
                    return static_cast<std::uint8_t>(
                        acc[k][static_cast<std::size_t>(ch)] / acc[k][3] + 0.5);
                };
                palette[k] = Rgba{mean(0), mean(1), mean(2), 255};
            }
        }
    }
}

// Maps each pixel to its nearest palette entry (a run of one colour is looked up once); with
// `recentre`, then moves every entry to the mean of the pixels mapped to it: with the mapping
// fixed, that is the colour of least squared error.
void RemapNearest(const Image& image, std::vector<Rgba>& palette, IndexedImage& out,
                  bool recentre) {
    PaletteSearch search(palette);
    std::vector<std::array<std::uint64_t, 4>> sums(palette.size(), {0, 0, 0, 0});
    const Rgba* p = image.Pixels();
    const std::size_t n = image.PixelCount();
    std::uint32_t lastKey = 0xFFFFFFFFu;
    std::uint8_t last = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Rgba c = p[i];
        const std::uint32_t key = Key(c);
        if (key != lastKey) {
            last = static_cast<std::uint8_t>(search.Nearest(c.r, c.g, c.b));
            lastKey = key;
        }
        out.indices[i] = last;
        if (!recentre) {
            continue;
        }
        auto& s = sums[last];
        s[0] += c.r;
        s[1] += c.g;
        s[2] += c.b;
        ++s[3];
    }
    for (std::size_t k = 0; k < palette.size(); ++k) {
        const auto& s = sums[k];
        if (s[3] > 0) {
            auto mean = [&](int ch) {
                return static_cast<std::uint8_t>((s[static_cast<std::size_t>(ch)] + s[3] / 2) /
                                                 s[3]);
            };
            palette[k] = Rgba{mean(0), mean(1), mean(2), 255};
        }
    }
}

// Serpentine Floyd-Steinberg error diffusion over a fixed palette, in sRGB values as they are,
// the space the result is judged in. The carried error is clamped so that a colour the palette
// cannot reach does not smear streaks across the picture. Masked (transparent) pixels neither take
// nor pass on error.
void DitherToPalette(const Image& image, const std::vector<std::uint8_t>& mask,
                     const std::vector<Rgba>& palette, int maxError, IndexedImage& out) {
    PaletteSearch search(palette);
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
        const std::uint8_t* masked = mask.empty() ? nullptr : mask.data() + std::size_t{y} * width;
        const bool forward = (y & 1) == 0;
        const std::ptrdiff_t dir = forward ? 1 : -1;
        for (std::size_t k = 0; k < width; ++k) {
            const std::size_t x = forward ? k : width - 1 - k;
            const std::size_t e = x + 1;  // index into the error rows
            if (masked != nullptr && masked[x]) {
                thisRow[e] = {0, 0, 0};
                continue;
            }
            const Rgba c = row[x];
            const int r = clampChannel(c.r + ((thisRow[e][0] + 8) >> 4));
            const int g = clampChannel(c.g + ((thisRow[e][1] + 8) >> 4));
            const int b = clampChannel(c.b + ((thisRow[e][2] + 8) >> 4));
            const int index = search.Nearest(r, g, b);
            indices[x] = static_cast<std::uint8_t>(index);
            const Rgba& p = palette[static_cast<std::size_t>(index)];
            const int err[3] = {clampError(r - p.r), clampError(g - p.g), clampError(b - p.b)};
            const std::size_t ahead =
                static_cast<std::size_t>(static_cast<std::ptrdiff_t>(e) + dir);
            const std::size_t behind =
                static_cast<std::size_t>(static_cast<std::ptrdiff_t>(e) - dir);
            for (int ch = 0; ch < 3; ++ch) {
                const auto i = static_cast<std::size_t>(ch);
                thisRow[ahead][i] += err[ch] * 7;
                nextRow[behind][i] += err[ch] * 3;
                nextRow[e][i] += err[ch] * 5;
                nextRow[ahead][i] += err[ch];
            }
        }
        std::swap(thisRow, nextRow);
        std::fill(nextRow.begin(), nextRow.end(), std::array<int, 3>{0, 0, 0});
    }
    out.palette = palette;
}

// Readies the pixels for a palette: with transparency, transparent pixels are filled and marked
// in the returned mask; without, every pixel counts as opaque.
std::vector<std::uint8_t> PreparePixels(Image& image, bool transparency) {
    std::vector<std::uint8_t> mask;
    if (transparency) {
        FillTransparent(image, mask);
    } else {
        Rgba* p = image.Pixels();
        for (std::size_t i = 0, n = image.PixelCount(); i < n; ++i) {
            p[i].a = 255;
        }
    }
    return mask;
}

LiqPtr<liq_attr> NewLiqAttr(int colours, int speed) {
    // libimagequant only sees the histogram here, a bounded amount of work; its OpenMP threads
    // spin while waiting for each other, which measured slower than one thread even for the
    // largest pictures, and several times slower for small ones on a busy machine.
    omp_set_num_threads(1);
    LiqPtr<liq_attr> attr(liq_attr_create());
    if (!attr) {
        throw ConvertError("colour reduction failed (out of memory)");
    }
    Check(liq_set_max_colors(attr.get(), colours), "colour count");
    Check(liq_set_speed(attr.get(), speed), "speed");
    return attr;
}

LiqPtr<liq_histogram> NewLiqHistogram(liq_attr* attr) {
    LiqPtr<liq_histogram> hist(liq_histogram_create(attr));
    if (!hist) {
        throw ConvertError("colour reduction failed (out of memory)");
    }
    return hist;
}

// The palette libimagequant finds for the colours added to `hist`.
std::vector<Rgba> LiqPalette(liq_attr* attr, liq_histogram* hist) {
    liq_result* raw = nullptr;
    Check(liq_histogram_quantize(hist, attr, &raw), "palette");
    LiqPtr<liq_result> result(raw);
    const liq_palette* found = liq_get_palette(result.get());
    std::vector<Rgba> palette;
    for (unsigned i = 0; i < found->count; ++i) {
        const liq_color& c = found->entries[i];
        palette.push_back(Rgba{c.r, c.g, c.b, 255});
    }
    return palette;
}

// At most `colours` opaque entries for the colours of a histogram: libimagequant's palette, then
// refined for the least squared error.
std::vector<Rgba> ChooseFromHistogram(const Histogram& histogram, int colours,
                                      const QuantizeTuning& tuning) {
    LiqPtr<liq_attr> attr = NewLiqAttr(colours, tuning.speed);
    LiqPtr<liq_histogram> hist = NewLiqHistogram(attr.get());
    Check(liq_histogram_add_colors(hist.get(), attr.get(), histogram.entries.data(),
                                   static_cast<int>(histogram.entries.size()), tuning.gamma),
          "histogram");
    std::vector<Rgba> palette = LiqPalette(attr.get(), hist.get());
    if (tuning.refineIterations > 0 && !histogram.entries.empty()) {
        Refine(histogram, palette, tuning.refineIterations);
    }
    return palette;
}

// libimagequant's palette from every pixel of the picture rather than from a histogram of ours.
std::vector<Rgba> ChooseFromWholeImage(Image& image, int colours, const QuantizeTuning& tuning) {
    LiqPtr<liq_attr> attr = NewLiqAttr(colours, tuning.speed);
    LiqPtr<liq_histogram> hist = NewLiqHistogram(attr.get());
    LiqPtr<liq_image> whole(liq_image_create_rgba(attr.get(), image.Pixels(),
                                                  static_cast<int>(image.Width()),
                                                  static_cast<int>(image.Height()), tuning.gamma));
    if (!whole) {
        throw ConvertError("colour reduction failed (image)");
    }
    Check(liq_histogram_add_image(hist.get(), attr.get(), whole.get()), "histogram");
    return LiqPalette(attr.get(), hist.get());
}

void QuantizeWithLiq(Image& image, int colours, const QuantizeOptions& options, bool transparency,
                     IndexedImage& out) {
    const QuantizeTuning& tuning = options.tuning;
    const std::vector<std::uint8_t> mask = PreparePixels(image, transparency);
    const int width = static_cast<int>(image.Width());
    const int height = static_cast<int>(image.Height());

    // 1. A palette for the opaque pixels, refined for the least squared error.
    Histogram histogram;
    std::vector<Rgba> palette;
    if (tuning.histogramBits > 0) {
        histogram = BuildHistogram(image, mask, tuning.histogramBits, tuning.sampleStep);
        palette = ChooseFromHistogram(histogram, colours, tuning);
    } else {
        palette = ChooseFromWholeImage(image, colours, tuning);
    }
    // 2. The pixels mapped to the palette.
    if (!options.dither && tuning.ownRemap) {
        RemapNearest(image, palette, out, true);
        out.palette = palette;
    } else if (options.dither && tuning.ownDither) {
        DitherToPalette(image, mask, palette, tuning.ditherMaxError, out);
    } else {
        // libimagequant dithers with a palette of its own finding; fixed colours make it ours.
        LiqPtr<liq_attr> fixedAttr(liq_attr_create());
        Check(liq_set_max_colors(fixedAttr.get(), static_cast<int>(palette.size())),
              "colour count");
        Check(liq_set_speed(fixedAttr.get(), tuning.ditherSpeed), "speed");
        LiqPtr<liq_histogram> fixed(liq_histogram_create(fixedAttr.get()));
        if (!histogram.entries.empty()) {  // it refuses a histogram of fixed colours alone
            Check(
                liq_histogram_add_colors(fixed.get(), fixedAttr.get(), histogram.entries.data(),
                                         static_cast<int>(histogram.entries.size()), tuning.gamma),
                "histogram");
        }
        for (const Rgba& c : palette) {
            Check(liq_histogram_add_fixed_color(fixed.get(), liq_color{c.r, c.g, c.b, 255},
                                                tuning.gamma),
                  "palette");
        }
        liq_result* raw = nullptr;
        Check(liq_histogram_quantize(fixed.get(), fixedAttr.get(), &raw), "palette");
        LiqPtr<liq_result> result(raw);
        LiqPtr<liq_image> liqImage(
            liq_image_create_rgba(fixedAttr.get(), image.Pixels(), width, height, tuning.gamma));
        if (!liqImage) {
            throw ConvertError("colour reduction failed (image)");
        }
        Check(liq_set_dithering_level(result.get(), options.dither ? 1.0f : 0.0f), "dithering");
        Check(liq_write_remapped_image(result.get(), liqImage.get(), out.indices.data(),
                                       out.indices.size()),
              "remapping");
        const liq_palette* used = liq_get_palette(result.get());
        out.palette.clear();
        for (unsigned i = 0; i < used->count; ++i) {
            const liq_color& c = used->entries[i];
            out.palette.push_back(Rgba{c.r, c.g, c.b, 255});
        }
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
        QuantizeWithLiq(image, colours, options, transparency, out);
    }
    if (transparency) {
        out.transparentIndex = static_cast<int>(out.palette.size());
        out.palette.push_back(Rgba{0, 0, 0, 0});
    }
    return out;
}

struct PaletteChooser::State {
    explicit State(const QuantizeOptions& o)
        : options(o), bins(o.tuning.histogramBits > 0 ? o.tuning.histogramBits : 5) {}
    QuantizeOptions options;
    bool added = false;
    bool transparency = false;
    ExactPalette exact{256};
    bool exactFits = true;  // every opaque colour so far is in `exact`
    HistogramBins bins;
};

PaletteChooser::PaletteChooser(const QuantizeOptions& options) {
    if (options.maxColors < 2 || options.maxColors > 256) {
        throw ConvertError("colour count must be between 2 and 256");
    }
    state_ = std::make_unique<State>(options);
}

PaletteChooser::~PaletteChooser() = default;

void PaletteChooser::Add(const Image& image) {
    State& s = *state_;
    s.added = true;
    std::vector<std::uint8_t> mask;
    if (image.HasTransparency()) {
        s.transparency = true;
        mask.resize(image.PixelCount());
        const Rgba* p = image.Pixels();
        for (std::size_t i = 0; i < mask.size(); ++i) {
            mask[i] = p[i].a == 0 ? 1 : 0;
        }
    }
    if (s.exactFits) {
        const Rgba* p = image.Pixels();
        for (std::size_t i = 0, n = image.PixelCount(); i < n && s.exactFits; ++i) {
            s.exactFits = p[i].a == 0 || s.exact.IndexOf(p[i]) >= 0;
        }
    }
    s.bins.Add(image, mask, std::max(1, s.options.tuning.sampleStep));
}

Palette PaletteChooser::Choose() {
    State& s = *state_;
    if (!s.added) {
        throw ConvertError("no picture to choose a palette for");
    }
    const int colours = s.options.maxColors - (s.transparency ? 1 : 0);
    Palette palette;
    if (s.exactFits && static_cast<int>(s.exact.Colours().size()) <= colours) {
        palette.colours = s.exact.Colours();
    } else {
        palette.colours = ChooseFromHistogram(s.bins.Entries(), colours, s.options.tuning);
    }
    if (palette.colours.empty()) {  // only transparent pixels: a colour table needs an entry
        palette.colours.push_back(Rgba{0, 0, 0, 255});
    }
    if (s.transparency) {
        palette.transparentIndex = static_cast<int>(palette.colours.size());
        palette.colours.push_back(Rgba{0, 0, 0, 0});
    }
    return palette;
}

IndexedImage MapToPalette(Image& image, const Palette& palette, const QuantizeOptions& options) {
    IndexedImage out;
    out.width = image.Width();
    out.height = image.Height();
    out.indices.resize(image.PixelCount());
    std::vector<Rgba> opaque = palette.colours;
    if (palette.transparentIndex >= 0) {
        opaque.erase(opaque.begin() + palette.transparentIndex);
    }
    if (opaque.empty()) {
        throw ConvertError("palette has no colour");
    }
    const bool transparency = palette.transparentIndex >= 0 && image.HasTransparency();
    const std::vector<std::uint8_t> mask = PreparePixels(image, transparency);
    if (options.dither) {
        DitherToPalette(image, mask, opaque, options.tuning.ditherMaxError, out);
    } else {
        RemapNearest(image, opaque, out, false);
    }
    // Indices past the transparent entry move up by one.
    if (palette.transparentIndex >= 0) {
        const auto t = static_cast<std::uint8_t>(palette.transparentIndex);
        for (std::size_t i = 0; i < out.indices.size(); ++i) {
            std::uint8_t& index = out.indices[i];
            if (!mask.empty() && mask[i]) {
                index = t;
            } else if (index >= t) {
                ++index;
            }
        }
    }
    out.palette = palette.colours;
    out.transparentIndex = palette.transparentIndex;
    return out;
}

}  // namespace converter
