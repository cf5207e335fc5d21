/*
 * Counts opaque colours in an open-addressing table of packed 64-bit words, each a key and its
 * count. When more than kExactLimit distinct colours turn up, or the pixels counted could overflow
 * a slot's count, it switches to 32768 bins. Add groups runs of one colour, and each run goes
 * either to AddExact or to AddToBin. AddExact probes linearly and doubles the table at half load.
 * FoldIntoBins moves every exact count into the bins and frees the table, and Entries reads
 * whichever form is in use.
 */
#include "converter/colour_histogram.h"

#include <utility>

namespace converter {
namespace {

// Matches no pixel key, so the first opaque pixel always starts a new run.
constexpr std::uint32_t kNoRun = 0xFFFFFFFFu;  // above every 24-bit key
// A power of two, which lets Slot reduce a hash with a mask; Grow keeps it one by doubling.
constexpr std::size_t kFirstSlots = std::size_t{1} << 12;
// A 24-bit key plus one needs 25 bits, which leaves 39 bits of the 64-bit slot for the count.
constexpr int kCountBits = 39;
constexpr std::uint64_t kMostInSlot = (std::uint64_t{1} << kCountBits) - 1;
constexpr int kBinBits = 5;
// Keeping the top 5 bits of each channel gives 32 levels a channel and 32768 bins.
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
    // Packs the three 5-bit levels as R, G, B; white (255, 255, 255) lands in bin 31 << 10 | 31 <<
    // 5 | 31 = 32767.
    return std::size_t{r} << (2 * kBinBits) | std::size_t{g} << kBinBits | b;
}

// A slot holds its key plus one, so that no used slot is 0, whatever its key.
std::uint64_t TagOf(std::uint32_t key) {
    // Key 0 gives 1 << 39, which is non-zero.
    return (std::uint64_t{key} + 1) << kCountBits;
}

std::uint32_t KeyIn(std::uint64_t slot) {
    return static_cast<std::uint32_t>(slot >> kCountBits) - 1;
}

std::uint64_t CountIn(std::uint64_t slot) {
    return slot & kMostInSlot;
}

}  // namespace

ColourHistogram::ColourHistogram() : slots_(kFirstSlots, 0) {}

void ColourHistogram::Add(const Image& image) {
    const Rgba* p = image.Pixels();
    const std::size_t n = image.PixelCount();
    // No count can pass the pixels counted; past what a slot holds (half a trillion, hundreds of
    // the largest pictures), the bins count on without a limit.
    counted_ += n;
    // While counted_ stays at most kMostInSlot, no exact count can overflow its 39 bits. Past
    // that, the table is folded into bins before this picture is counted, and the check on bins_
    // makes this happen at most once.
    if (counted_ > kMostInSlot && bins_.empty()) {
        FoldIntoBins();
    }
    // Runs of one colour, common in flat pictures, are counted with one look-up.
    std::uint32_t runKey = kNoRun;
    std::uint64_t run = 0;
    // The check on bins_ is made at each flush, because AddExact can fold the table partway
    // through a picture.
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
        // The current run is not flushed here, so a colour broken only by transparent pixels keeps
        // counting as one run.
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
    const std::size_t mask = slots_.size() - 1;
    const std::uint64_t tag = TagOf(key);
    for (std::size_t slot = Slot(key, mask);; slot = (slot + 1) & mask) {
        const std::uint64_t held = slots_[slot];
        // The XOR leaves only count bits when the key bits match. An empty slot gives the tag
        // itself, which is above kMostInSlot.
        if ((held ^ tag) <= kMostInSlot) {
            slots_[slot] = held + count;  // Add keeps every count within a slot's bits
            return;
        }
        if (held == 0) {
            // The colour after the kExactLimit-th distinct one makes the table fold, and that
            // colour goes to its bin.
            if (used_ == kExactLimit) {
                FoldIntoBins();
                AddToBin(key, count);
                return;
            }
            slots_[slot] = tag | count;
            // The table is kept at most half full, so a probe always reaches an empty slot and the
            // loop ends.
            if (++used_ * 2 > slots_.size()) {
                Grow();
            }
            return;
        }
    }
}

void ColourHistogram::Grow() {
    std::vector<std::uint64_t> slots(slots_.size() * 2, 0);
    const std::size_t mask = slots.size() - 1;
    for (const std::uint64_t held : slots_) {
        if (held == 0) {
            continue;
        }
        std::size_t slot = Slot(KeyIn(held), mask);
        // Keys already in the table are distinct, so rehashing only needs an empty slot and never
        // a key match.
        while (slots[slot] != 0) {
            slot = (slot + 1) & mask;
        }
        slots[slot] = held;
    }
    slots_ = std::move(slots);
}

void ColourHistogram::FoldIntoBins() {
    bins_.assign(std::size_t{1} << (3 * kBinBits), Bin{});
    for (const std::uint64_t held : slots_) {
        if (held != 0) {
            AddToBin(KeyIn(held), CountIn(held));
        }
    }
    // Swapping with an empty vector releases the table's memory, which clear() would keep. Exact()
    // is false from here on, so AddExact is no longer called.
    std::vector<std::uint64_t>().swap(slots_);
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
        for (const std::uint64_t held : slots_) {
            if (held != 0) {
                const std::uint32_t k = KeyIn(held);
                entries.push_back(
                    {Rgba{static_cast<std::uint8_t>(k >> 16), static_cast<std::uint8_t>(k >> 8),
                          static_cast<std::uint8_t>(k), 255},
                     CountIn(held)});
            }
        }
        return entries;
    }
    for (const Bin& bin : bins_) {
        if (bin.count == 0) {
            continue;
        }
        auto mean = [&](std::uint64_t sum) {
            // The rounded mean: a channel sum of 10 over 4 pixels gives (10 + 2) / 4 = 3.
            return static_cast<std::uint8_t>((sum + bin.count / 2) / bin.count);
        };
        entries.push_back({Rgba{mean(bin.r), mean(bin.g), mean(bin.b), 255}, bin.count});
    }
    return entries;
}

}  // namespace converter
