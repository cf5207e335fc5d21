#include "converter/animated_gif_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "converter/convert_error.h"
#include "converter/gif_writer.h"

namespace converter {
namespace {

// A pixel's state on the screen: a palette index, or kClear for transparent.
using Shown = std::uint16_t;
constexpr Shown kClear = 256;
constexpr int kMaxDelay = 65535;

// A rectangle of pixels, [x0, x1) x [y0, y1); empty until a pixel is added.
struct Box {
    std::uint32_t x0 = std::numeric_limits<std::uint32_t>::max(), y0 = x0, x1 = 0, y1 = 0;

    bool Empty() const { return x0 >= x1; }
    void Add(std::uint32_t x, std::uint32_t y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x + 1);
        y1 = std::max(y1, y + 1);
    }
    void Add(const Box& b) {
        if (!b.Empty()) {
            Add(b.x0, b.y0);
            Add(b.x1 - 1, b.y1 - 1);
        }
    }
};

class CountingSink : public ByteSink {
  public:
    void Write(const void*, std::size_t size) override { total += size; }
    std::size_t total = 0;
};

// Writes frames one at a time with one frame of look-ahead: a frame's disposal and rectangle are
// settled by the frame after it, which may need pixels cleared.
class AnimationEncoder {
  public:
    AnimationEncoder(ByteSink& out, std::uint32_t width, std::uint32_t height,
                     const Palette& palette, const AnimationOptions& options)
        : palette_(palette),
          options_(options),
          width_(width),
          height_(height),
          gif_(out, width, height, palette.colours, options.plays, options.interlace) {
        const std::size_t count = std::size_t{width} * height;
        shown_.resize(count);
        before_.assign(count, kClear);
        next_.resize(count);
        // Palette entries past the colours, up to the table's power of two, are free to stand for
        // "unchanged"; so is any entry a frame's changed pixels do not use.
        tableSize_ = 2;
        while (tableSize_ < palette.colours.size()) {
            tableSize_ *= 2;
        }
    }

    void Add(Image frame, int delay) {
        const Rgba* source = frame.Pixels();
        if (!pending_) {
            Box all;
            all.Add(0, 0);
            all.Add(width_ - 1, height_ - 1);
            const IndexedImage mapped = MapPart(frame, all);
            for (std::size_t p = 0; p < shown_.size(); ++p) {
                shown_[p] = source[p].a == 0 ? kClear : mapped.indices[p];
            }
            need_ = all;
            Start(std::move(frame), delay);
            return;
        }
        // Only pixels whose colour changed are mapped afresh; the others keep the entry they
        // showed, so that dithering does not crawl over still parts.
        const Rgba* previous = previous_.Pixels();
        Box moved;
        std::size_t p = 0;
        for (std::uint32_t y = 0; y < height_; ++y) {
            for (std::uint32_t x = 0; x < width_; ++x, ++p) {
                if (source[p] != previous[p]) {
                    moved.Add(x, y);
                }
            }
        }
        Box change, clear;
        next_ = shown_;
        if (!moved.Empty()) {
            const IndexedImage mapped = MapPart(frame, moved);
            const std::uint8_t* index = mapped.indices.data();
            for (std::uint32_t y = moved.y0; y < moved.y1; ++y) {
                for (std::uint32_t x = moved.x0; x < moved.x1; ++x, ++index) {
                    const std::size_t q = std::size_t{y} * width_ + x;
                    if (source[q] == previous[q]) {
                        continue;
                    }
                    const Shown shown = source[q].a == 0 ? kClear : *index;
                    next_[q] = shown;
                    if (shown != shown_[q]) {
                        change.Add(x, y);
                        if (shown == kClear) {
                            clear.Add(x, y);
                        }
                    }
                }
            }
        }
        if (change.Empty() && delay_ + delay <= kMaxDelay) {
            delay_ += delay;  // nothing to see: the frame before shows longer
            previous_ = std::move(frame);
            return;
        }
        // Pixels that turn transparent can only be cleared by the frame before them leaving.
        const int disposal = clear.Empty() ? 1 : 2;
        Box rect = need_;
        rect.Add(clear);
        WritePending(rect, disposal);
        before_ = shown_;
        need_ = change;
        if (disposal == 2) {
            for (std::uint32_t y = rect.y0; y < rect.y1; ++y) {
                std::fill_n(before_.begin() + std::size_t{y} * width_ + rect.x0, rect.x1 - rect.x0,
                            kClear);
            }
            need_ = Box{};
            p = 0;
            for (std::uint32_t y = 0; y < height_; ++y) {
                for (std::uint32_t x = 0; x < width_; ++x, ++p) {
                    if (next_[p] != before_[p]) {
                        need_.Add(x, y);
                    }
                }
            }
        }
        shown_.swap(next_);
        Start(std::move(frame), delay);
    }

    void Finish() {
        if (pending_) {
            WritePending(need_, 1);
        }
        gif_.Finish();
    }

  private:
    // The frame's pixels inside `box` mapped to the palette.
    IndexedImage MapPart(const Image& frame, const Box& box) const {
        Image part(box.x1 - box.x0, box.y1 - box.y0);
        for (std::uint32_t y = box.y0; y < box.y1; ++y) {
            const Rgba* row = frame.Row(y) + box.x0;
            std::copy(row, row + part.Width(), part.Row(y - box.y0));
        }
        return MapToPalette(part, palette_, options_.quantize);
    }

    void Start(Image frame, int delay) {
        previous_ = std::move(frame);
        delay_ = delay;
        pending_ = true;
    }

    // Writes the pending frame over `rect` (a pixel when nothing changed, since a frame must hold
    // one), choosing between "unchanged" pixels written transparent or as what they show.
    void WritePending(Box rect, int disposal) {
        if (rect.Empty()) {
            rect.Add(0, 0);
        }
        const std::uint32_t w = rect.x1 - rect.x0;
        const std::uint32_t h = rect.y1 - rect.y0;
        // Entries the changed pixels use, and whether the rectangle has unchanged ones.
        std::array<bool, 256> used{};
        bool unchanged = false;
        for (std::uint32_t y = rect.y0; y < rect.y1; ++y) {
            const std::size_t row = std::size_t{y} * width_;
            for (std::uint32_t x = rect.x0; x < rect.x1; ++x) {
                const Shown s = shown_[row + x];
                if (s == before_[row + x]) {
                    unchanged = true;
                } else if (s != kClear) {  // a changed pixel is never clear: see Add
                    used[s] = true;
                }
            }
        }
        int transparent = palette_.transparentIndex;
        if (transparent < 0 && unchanged) {
            for (std::size_t i = 0; i < tableSize_; ++i) {
                if (!used[i]) {
                    transparent = static_cast<int>(i);
                    break;
                }
            }
        }
        auto fill = [&](bool unchangedTransparent, std::vector<std::uint8_t>& out) {
            out.resize(std::size_t{w} * h);
            std::uint8_t* o = out.data();
            for (std::uint32_t y = rect.y0; y < rect.y1; ++y) {
                const std::size_t row = std::size_t{y} * width_;
                for (std::uint32_t x = rect.x0; x < rect.x1; ++x) {
                    const Shown s = shown_[row + x];
                    const bool leave = unchangedTransparent && s == before_[row + x];
                    *o++ = static_cast<std::uint8_t>(leave || s == kClear ? transparent : s);
                }
            }
        };
        GifFrameSettings settings;
        settings.left = rect.x0;
        settings.top = rect.y0;
        settings.width = w;
        settings.height = h;
        settings.delay = std::min(delay_, kMaxDelay);
        settings.disposal = disposal;
        const bool both = transparent >= 0 && unchanged;
        fill(both, pixels_);
        // An animation with transparent pixels declares its transparent entry on every frame:
        // some readers clear a disposed frame to the background colour otherwise.
        settings.transparentIndex = both ? transparent : palette_.transparentIndex;
        if (both) {
            // The same rectangle with unchanged pixels as they show: smaller when they continue
            // the patterns around them better than one transparent run does.
            fill(false, alternative_);
            GifFrameSettings opaque = settings;
            opaque.transparentIndex = palette_.transparentIndex;
            if (EncodedSize(opaque, alternative_) < EncodedSize(settings, pixels_)) {
                pixels_.swap(alternative_);
                settings = opaque;
            }
        }
        gif_.AddFrame(settings, pixels_.data(), w);
        pending_ = false;
    }

    // The compressed size of a sample of the rectangle's rows: all of them when there are few,
    // otherwise three bands of kBandRows, at the top, the middle and the bottom. LZW codes run on
    // along rows, so whole bands judge the two ways of writing unchanged pixels as the frame will.
    std::size_t EncodedSize(GifFrameSettings frame, const std::vector<std::uint8_t>& pixels) {
        constexpr std::uint32_t kBandRows = 16;
        const std::uint32_t w = frame.width;
        const std::uint32_t h = frame.height;
        std::vector<std::uint8_t> sample;
        if (h <= 3 * kBandRows) {
            sample = pixels;
        } else {
            for (const std::uint32_t top : {0u, (h - kBandRows) / 2, h - kBandRows}) {
                const auto from = pixels.begin() + static_cast<std::ptrdiff_t>(top) * w;
                sample.insert(sample.end(), from,
                              from + static_cast<std::ptrdiff_t>(kBandRows) * w);
            }
        }
        CountingSink sink;
        frame.left = 0;
        frame.top = 0;
        frame.height = static_cast<std::uint32_t>(sample.size() / w);
        GifEncoder trial(sink, w, frame.height, palette_.colours, 1, false);
        trial.AddFrame(frame, sample.data(), w);
        trial.Finish();
        return sink.total;
    }

    const Palette& palette_;
    const AnimationOptions& options_;
    std::uint32_t width_, height_;
    std::size_t tableSize_ = 2;
    GifEncoder gif_;
    bool pending_ = false;       // a frame waits to be written
    Image previous_;             // the latest frame's pixels as given
    int delay_ = 0;              // how long the pending frame shows
    std::vector<Shown> shown_;   // what the pending frame shows
    std::vector<Shown> before_;  // the screen before the pending frame is drawn
    std::vector<Shown> next_;    // what the frame being added shows
    Box need_;                   // where the pending frame differs from before_
    std::vector<std::uint8_t> pixels_, alternative_;
};

[[noreturn]] void WrongSize(std::size_t index, const Image& frame, std::uint32_t width,
                            std::uint32_t height) {
    throw ConvertError("frame " + std::to_string(index + 1) + " is " +
                       std::to_string(frame.Width()) + " x " + std::to_string(frame.Height()) +
                       " pixels, not " + std::to_string(width) + " x " + std::to_string(height) +
                       " as the first");
}

}  // namespace

void WriteAnimatedGif(FrameSource& frames, const AnimationOptions& options, ByteSink& out) {
    const std::size_t count = frames.FrameCount();
    if (count == 0) {
        throw ConvertError("no frame to write");
    }
    if (count == 1) {
        Image still = frames.Frame(0);
        const IndexedImage indexed = Quantize(still, options.quantize);
        still = Image();
        WriteGif(indexed, options.interlace, out);
        return;
    }
    PaletteChooser chooser(options.quantize);
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Image frame = frames.Frame(i);
        if (i == 0) {
            width = frame.Width();
            height = frame.Height();
        } else if (frame.Width() != width || frame.Height() != height) {
            WrongSize(i, frame, width, height);
        }
        chooser.Add(frame);
    }
    const Palette palette = chooser.Choose();
    AnimationEncoder encoder(out, width, height, palette, options);
    for (std::size_t i = 0; i < count; ++i) {
        Image frame = frames.Frame(i);
        if (frame.Width() != width || frame.Height() != height) {
            WrongSize(i, frame, width, height);
        }
        encoder.Add(std::move(frame), frames.Delay(i));
    }
    encoder.Finish();
}

}  // namespace converter
