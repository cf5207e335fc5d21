#include "converter/colour_histogram.h"

#include <utility>

namespace converter {
namespace {

constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
constexpr std::size_t kFirstSlots = std::size_t{1} << 12;
constexpr int kBinBits = 5;
constexpr int kBinShift = 8 - kBinBits;

std::uint32_t Key(const Rgba& c) {
    return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
}

std::size_t Slot(std::uint32_t key, std::size_t mask) {
    // Fibonacci hashing: the high bits of the product mix all three channels.
    return static_cast<std::size_t>((std::uint64_t{key} * 0x9E3779B97F4A7C15ull) >> 40) & mask;
}

std::size_t BinOf(std::uint32_t key) {
    const std::uint32_t r = (key >> 16) >> kBinShift;
    const std::uint32_t g = ((key >> 8) & 0xFF) >> kBinShift;
    const std::uint32_t b = (key & 0xFF) >> kBinShift;
    return std::size_t{r} << (2 * kBinBits) | std::size_t{g} << kBinBits | b;
}

}  // namespace

ColourHistogram::ColourHistogram() : keys_(kFirstSlots, kEmpty), counts_(kFirstSlots, 0) {}

void ColourHistogram::Add(const Image& image) {
    const Rgba* p = image.Pixels();
    const std::size_t n = image.PixelCount();
    // Runs of one colour, common in flat pictures, are counted with one look-up.
    std::uint32_t runKey = kEmpty;
    std::uint64_t run = 0;
    auto flush = [&] {
        if (run == 0) {
            return;
        }
        if (bins_.empty()) {
            AddExact(runKey, run);
        } else {
            AddToBin(runKey, run);
        }
        run = 0;
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (p[i].a == 0) {
            transparent_ = true;
            continue;
        }
        const std::uint32_t key = Key(p[i]);
        if (key != runKey) {
            flush();
            runKey = key;
        }
        ++run;
    }
    flush();
}

void ColourHistogram::AddExact(std::uint32_t key, std::uint64_t count) {
    const std::size_t mask = keys_.size() - 1;
    for (std::size_t slot = Slot(key, mask);; slot = (slot + 1) & mask) {
        if (keys_[slot] == key) {
            counts_[slot] += count;
            return;
        }
        if (keys_[slot] == kEmpty) {
            if (used_ == kExactLimit) {
                FoldIntoBins();
                AddToBin(key, count);
                return;
            }
            keys_[slot] = key;
            counts_[slot] = count;
            if (++used_ * 2 > keys_.size()) {
                Grow();
            }
            return;
        }
    }
}

void ColourHistogram::Grow() {
    std::vector<std::uint32_t> keys(keys_.size() * 2, kEmpty);
    std::vector<std::uint64_t> counts(keys.size(), 0);
    const std::size_t mask = keys.size() - 1;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i] == kEmpty) {
            continue;
        }
        std::size_t slot = Slot(keys_[i], mask);
        while (keys[slot] != kEmpty) {
            slot = (slot + 1) & mask;
        }
        keys[slot] = keys_[i];
        counts[slot] = counts_[i];
    }
    keys_ = std::move(keys);
    counts_ = std::move(counts);
}

void ColourHistogram::FoldIntoBins() {
    bins_.assign(std::size_t{1} << (3 * kBinBits), Bin{});
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i] != kEmpty) {
            AddToBin(keys_[i], counts_[i]);
        }
    }
    std::vector<std::uint32_t>().swap(keys_);
    std::vector<std::uint64_t>().swap(counts_);
    used_ = 0;
}

void ColourHistogram::AddToBin(std::uint32_t key, std::uint64_t count) {
    Bin& bin = bins_[BinOf(key)];
    bin.count += count;
    bin.r += (key >> 16) * count;
    bin.g += ((key >> 8) & 0xFF) * count;
    bin.b += (key & 0xFF) * count;
}

std::vector<HistogramEntry> ColourHistogram::Entries() const {
    std::vector<HistogramEntry> entries;
    if (bins_.empty()) {
        entries.reserve(used_);
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            if (keys_[i] != kEmpty) {
                const std::uint32_t k = keys_[i];
                entries.push_back(
                    {Rgba{static_cast<std::uint8_t>(k >> 16), static_cast<std::uint8_t>(k >> 8),
                          static_cast<std::uint8_t>(k), 255},
                     counts_[i]});
            }
        }
        return entries;
    }
    for (const Bin& bin : bins_) {
        if (bin.count == 0) {
            continue;
        }
        auto mean = [&](std::uint64_t sum) {
            return static_cast<std::uint8_t>((sum + bin.count / 2) / bin.count);
        };
        entries.push_back({Rgba{mean(bin.r), mean(bin.g), mean(bin.b), 255}, bin.count});
    }
    return entries;
}

}  // namespace converter
