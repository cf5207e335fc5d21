#include "converter/palette_search.h"

#include <algorithm>
#include <limits>

namespace converter {
namespace {

constexpr int kCoarseBits = 4;
constexpr int kFineBits = 6;
constexpr std::uint16_t kCoarseQueries = 64;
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
      coarse_{kCoarseBits, std::vector<std::uint32_t>(std::size_t{1} << (3 * kCoarseBits), kUnset)},
      fine_{kFineBits, std::vector<std::uint32_t>(std::size_t{1} << (3 * kFineBits), kUnset)},
      coarseQueries_(std::size_t{1} << (3 * kCoarseBits), 0) {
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
    int near[256];
    int far[256];
    for (int k = 0; k < fromCount; ++k) {
        const Rgba& p = palette_[from[k]];
        const int lo = ColourMetric::Luma(r0 - p.r, g0 - p.g, b0 - p.b);
        const int hi = lo + kLumaSum * (side - 1);
        const int lumaNear = lo > 0 ? lo * lo : (hi < 0 ? hi * hi : 0);
        const int lumaFar = std::max(lo * lo, hi * hi);
        near[k] = 4096 * (NearGap(p.r, r0, r1) + NearGap(p.g, g0, g1) + NearGap(p.b, b0, b1)) +
                  weight * lumaNear;
        far[k] = 4096 * (FarGap(p.r, r0, r1) + FarGap(p.g, g0, g1) + FarGap(p.b, b0, b1)) +
                 weight * lumaFar;
    }
    int bound = std::numeric_limits<int>::max();
    for (int k = 0; k < fromCount; ++k) {
        bound = std::min(bound, far[k]);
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

void PaletteSearch::FillFine(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    const std::uint32_t parent = CellOf(kCoarseBits, r, g, b);
    // The parent's list is copied first: filling may move candidates_.
    std::uint8_t from[256];
    const std::uint8_t* list = candidates_.data() + coarse_.start[parent];
    const int count = list[0] + 1;
    std::copy_n(list + 1, count, from);
    FillCell(fine_, CellOf(kFineBits, r, g, b), from, count);
}

int PaletteSearch::Nearest(int r, int g, int b) {
    const auto ur = static_cast<std::uint32_t>(r), ug = static_cast<std::uint32_t>(g),
               ub = static_cast<std::uint32_t>(b);
    const std::uint32_t colour = ur << 16 | ug << 8 | ub;
    const std::uint32_t slot = (colour * 0x9E3779B1u) >> (32 - kRememberedBits);
    if (rememberedColour_[slot] == colour) {
        return rememberedEntry_[slot];
    }
    const std::uint32_t parent = CellOf(kCoarseBits, ur, ug, ub);
    if (coarse_.start[parent] == kUnset) {
        FillCell(coarse_, parent, all_.data(), static_cast<int>(all_.size()));
    }
    const std::uint8_t* list = candidates_.data() + coarse_.start[parent];
    // Filling a small cell costs several times a search of its large cell's list, and pays only
    // when more queries fall into it: so a large cell's first queries search its list, and the
    // busy ones (photographs, dithering) go on to small cells.
    if (coarseQueries_[parent] < kCoarseQueries) {
        ++coarseQueries_[parent];
    } else {
        const std::uint32_t cell = CellOf(kFineBits, ur, ug, ub);
        if (fine_.start[cell] == kUnset) {
            FillFine(ur, ug, ub);
        }
        list = candidates_.data() + fine_.start[cell];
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
