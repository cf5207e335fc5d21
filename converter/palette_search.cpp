#include "converter/palette_search.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace converter {
namespace {

// Bits a channel of each level's cells. Most pictures ask a few colours in each of many cells of
// 4 bits: filling each of those from the whole palette would cost more than all their searches.
constexpr int kLevelBits[] = {2, 3, 4, 6};
constexpr std::uint16_t kAskedQueries = 64;
constexpr std::uint32_t kUnset = std::numeric_limits<std::uint32_t>::max();
constexpr int kLumaSum = ColourMetric::kLumaR + ColourMetric::kLumaG + ColourMetric::kLumaB;

// Squared distance from v to the nearest and to the farthest value of [lo, hi].
inline int NearGap(int v, int lo, int hi) {
    const int d = std::max(0, std::max(lo - v, v - hi));
    return d * d;
}
inline int FarGap(int v, int lo, int hi) {
    const int d = std::max(v - lo, hi - v);
    return d * d;
}

std::uint32_t CellOf(int bits, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    const int shift = 8 - bits;
    return (r >> shift) << (2 * bits) | (g >> shift) << bits | (b >> shift);
}

}  // namespace

PaletteSearch::PaletteSearch(const std::vector<Rgba>& palette, ColourMetric metric)
    : rememberedColour_(std::size_t{1} << kRememberedBits, kNoColour),
      rememberedEntry_(std::size_t{1} << kRememberedBits, 0),
      palette_(palette),
      metric_(metric),
      askedQueries_(std::size_t{1} << (3 * kLevelBits[kAsked]), 0) {
    static_assert(std::size(kLevelBits) == kLevels);
    // The smallest cells (a megabyte of offsets) are set up when a cell first has enough queries
    // to go on to them: most pictures of a few thousand colours never do.
    for (std::size_t i = 0; i < kLevels; ++i) {
        levels_[i].bits = kLevelBits[i];
        if (i <= kAsked) {
            levels_[i].start.assign(std::size_t{1} << (3 * kLevelBits[i]), kUnset);
        }
    }
    for (std::size_t i = 0; i < palette.size(); ++i) {
        all_.push_back(static_cast<std::uint8_t>(i));
    }
}

void PaletteSearch::FillCell(Level& level, std::uint32_t cell, const std::uint8_t* from,
                             int fromCount) {
    const int mask = (1 << level.bits) - 1;
    const int shift = 8 - level.bits;
    const int side = 1 << shift;
    const int r0 = static_cast<int>(cell >> (2 * level.bits)) << shift;
    const int g0 = (static_cast<int>(cell >> level.bits) & mask) << shift;
    const int b0 = (static_cast<int>(cell) & mask) << shift;
    const int r1 = r0 + side - 1, g1 = g0 + side - 1, b1 = b0 + side - 1;
    // An entry can be nearest somewhere in the cell only if its least distance to the cell is no
    // more than the best guaranteed distance, the least of the entries' greatest distances. Both
    // are bounded term by term: the R, G, B gaps per channel, the luma gap from the range of luma
    // differences over the cell (a bound that is loose keeps an extra candidate, never loses one).
    const int weight = metric_.lumaWeight;
    // The entries' channels side by side first, so that the bounds below are computed for
    // several entries at once.
    int pr[256], pg[256], pb[256];
    for (int k = 0; k < fromCount; ++k) {
        const Rgba& p = palette_[from[k]];
        pr[k] = p.r;
        pg[k] = p.g;
        pb[k] = p.b;
    }
    int near[256];
    int bound = std::numeric_limits<int>::max();
    for (int k = 0; k < fromCount; ++k) {
        const int lo = ColourMetric::Luma(r0 - pr[k], g0 - pg[k], b0 - pb[k]);
        const int hi = lo + kLumaSum * (side - 1);
        const int lumaNear = lo > 0 ? lo * lo : (hi < 0 ? hi * hi : 0);
        const int lumaFar = std::max(lo * lo, hi * hi);
        near[k] =
            4096 * (NearGap(pr[k], r0, r1) + NearGap(pg[k], g0, g1) + NearGap(pb[k], b0, b1)) +
            weight * lumaNear;
        const int far =
            4096 * (FarGap(pr[k], r0, r1) + FarGap(pg[k], g0, g1) + FarGap(pb[k], b0, b1)) +
            weight * lumaFar;
        bound = std::min(bound, far);
    }
    // The entry whose greatest distance is the bound is always kept, so a list is never empty.
    const std::size_t start = candidates_.size();
    candidates_.push_back(0);
    for (int k = 0; k < fromCount; ++k) {
        if (near[k] <= bound) {
            candidates_.push_back(from[k]);
        }
    }
    candidates_[start] = static_cast<std::uint8_t>(candidates_.size() - start - 2);
    level.start[cell] = static_cast<std::uint32_t>(start);
}

// An entry that is nearest somewhere in a cell is nearest there in the cell around it too, so it
// is on that cell's list: a list taken from the larger cell's loses no answer.
std::uint32_t PaletteSearch::ListOf(std::size_t level, std::uint32_t r, std::uint32_t g,
                                    std::uint32_t b) {
    Level& own = levels_[level];
    const std::uint32_t cell = CellOf(own.bits, r, g, b);
    if (own.start[cell] == kUnset) {
        if (level == 0) {
            FillCell(own, cell, all_.data(), static_cast<int>(all_.size()));
        } else {
            FillFrom(own, cell, ListOf(level - 1, r, g, b));
        }
    }
    return own.start[cell];
}

void PaletteSearch::StartSmallest() {
    Level& level = levels_[kLevels - 1];
    level.start.assign(std::size_t{1} << (3 * level.bits), kUnset);
}

void PaletteSearch::FillFrom(Level& level, std::uint32_t cell, std::uint32_t parent) {
    // The parent's list is copied first: filling may move candidates_.
    std::uint8_t from[256];
    const std::uint8_t* list = candidates_.data() + parent;
    const int count = list[0] + 1;
    std::copy_n(list + 1, count, from);
    FillCell(level, cell, from, count);
}

namespace {

std::uint32_t SlotOf(std::uint32_t colour, int bits) {
    return (colour * 0x9E3779B1u) >> (32 - bits);
}

}  // namespace

void PaletteSearch::Remember(const Rgba& colour, int entry) {
    const std::uint32_t key =
        std::uint32_t{colour.r} << 16 | std::uint32_t{colour.g} << 8 | colour.b;
    const std::uint32_t slot = SlotOf(key, kRememberedBits);
    rememberedColour_[slot] = key;
    rememberedEntry_[slot] = static_cast<std::uint8_t>(entry);
}

int PaletteSearch::Nearest(int r, int g, int b) {
    const auto ur = static_cast<std::uint32_t>(r), ug = static_cast<std::uint32_t>(g),
               ub = static_cast<std::uint32_t>(b);
    const std::uint32_t colour = ur << 16 | ug << 8 | ub;
    const std::uint32_t slot = SlotOf(colour, kRememberedBits);
    if (rememberedColour_[slot] == colour) {
        return rememberedEntry_[slot];
    }
    const std::uint32_t asked = CellOf(kLevelBits[kAsked], ur, ug, ub);
    // Filling moves candidates_: each list's place is taken before its address. The cells are
    // looked up here first, and ListOf called only to fill one: most queries of a photograph
    // find their cell filled.
    std::uint32_t start = levels_[kAsked].start[asked];
    if (start == kUnset) {
        start = ListOf(kAsked, ur, ug, ub);
    }
    const std::uint8_t* list = candidates_.data() + start;
    // Filling a small cell costs several times a search of the list of the cell around it, and
    // pays only when more queries fall into it: so a cell's first queries search its list, and
    // the busy ones (photographs, dithering) go on to the small cells.
    if (askedQueries_[asked] < kAskedQueries) {
        ++askedQueries_[asked];
        if (askedQueries_[asked] == kAskedQueries && levels_[kAsked + 1].start.empty()) {
            StartSmallest();
        }
    } else {
        Level& level = levels_[kAsked + 1];  // set up when the first cell got this far
        const std::uint32_t cell = CellOf(level.bits, ur, ug, ub);
        if (level.start[cell] == kUnset) {
            FillFrom(level, cell, start);
        }
        list = candidates_.data() + level.start[cell];
    }
    const int count = list[0] + 1;
    const std::uint8_t* candidate = list + 1;
    int best = candidate[0];
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < count; ++i) {
        const Rgba& c = palette_[candidate[i]];
        const int d = metric_.Distance(c.r - r, c.g - g, c.b - b);
        if (d < bestDistance) {
            bestDistance = d;
            best = candidate[i];
        }
    }
    rememberedColour_[slot] = colour;
    rememberedEntry_[slot] = static_cast<std::uint8_t>(best);
    return best;
}

}  // namespace converter
