#include "converter/palette_search.h"

#include <algorithm>
#include <limits>

namespace converter {
namespace {

constexpr int kCellBits = 5;
constexpr int kCellShift = 8 - kCellBits;
constexpr int kCellSide = 1 << kCellShift;
constexpr std::uint32_t kUnset = std::numeric_limits<std::uint32_t>::max();
constexpr int kCellLumaSpan =
    (ColourMetric::kLumaR + ColourMetric::kLumaG + ColourMetric::kLumaB) * (kCellSide - 1);

// Squared distance from v to the nearest and to the farthest value of [lo, lo + kCellSide - 1].
inline int NearGap(int v, int lo) {
    const int d = std::max(0, std::max(lo - v, v - (lo + kCellSide - 1)));
    return d * d;
}
inline int FarGap(int v, int lo) {
    const int d = std::max(v - lo, lo + kCellSide - 1 - v);
    return d * d;
}

}  // namespace

PaletteSearch::PaletteSearch(const std::vector<Rgba>& palette, ColourMetric metric)
    : palette_(palette),
      metric_(metric),
      cellStart_(std::size_t{1} << (3 * kCellBits), kUnset),
      cellCount_(std::size_t{1} << (3 * kCellBits), 0) {
    for (const Rgba& c : palette) {
        r_.push_back(c.r);
        g_.push_back(c.g);
        b_.push_back(c.b);
    }
}

void PaletteSearch::FillCell(std::uint32_t cell) {
    const int r0 = static_cast<int>(cell >> (2 * kCellBits)) << kCellShift;
    const int g0 = static_cast<int>((cell >> kCellBits) & ((1u << kCellBits) - 1)) << kCellShift;
    const int b0 = static_cast<int>(cell & ((1u << kCellBits) - 1)) << kCellShift;
    // An entry can be nearest somewhere in the cell only if its least distance to the cell is no
    // more than the best guaranteed distance, the least of the entries' greatest distances. Both
    // are bounded per term: the R, G, B gaps per channel, the luma gap from the range of luma
    // differences over the cell (a lower bound that is too low and an upper bound that is too
    // high only keep an extra candidate).
    const std::size_t n = palette_.size();
    const int weight = metric_.lumaWeight;
    int near[256];
    int far[256];
    for (std::size_t i = 0; i < n; ++i) {
        const int lo = ColourMetric::Luma(r0 - r_[i], g0 - g_[i], b0 - b_[i]);
        const int hi = lo + kCellLumaSpan;
        const int lumaNear = lo > 0 ? lo * lo : (hi < 0 ? hi * hi : 0);
        const int lumaFar = std::max(lo * lo, hi * hi);
        near[i] = 4096 * (NearGap(r_[i], r0) + NearGap(g_[i], g0) + NearGap(b_[i], b0)) +
                  weight * lumaNear;
        far[i] =
            4096 * (FarGap(r_[i], r0) + FarGap(g_[i], g0) + FarGap(b_[i], b0)) + weight * lumaFar;
    }
    int bound = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < n; ++i) {
        bound = std::min(bound, far[i]);
    }
    cellStart_[cell] = static_cast<std::uint32_t>(candidates_.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (near[i] <= bound) {
            candidates_.push_back(static_cast<std::uint8_t>(i));
        }
    }
    cellCount_[cell] = static_cast<std::uint16_t>(candidates_.size() - cellStart_[cell]);
}

int PaletteSearch::Nearest(int r, int g, int b) {
    const std::uint32_t cell = static_cast<std::uint32_t>(r >> kCellShift) << (2 * kCellBits) |
                               static_cast<std::uint32_t>(g >> kCellShift) << kCellBits |
                               static_cast<std::uint32_t>(b >> kCellShift);
    if (cellStart_[cell] == kUnset) {
        FillCell(cell);
    }
    const std::uint8_t* candidate = candidates_.data() + cellStart_[cell];
    const int count = cellCount_[cell];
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
    return best;
}

}  // namespace converter
