#pragma once

#include <cstdint>
#include <vector>

#include "converter/colour_metric.h"
#include "converter/image.h"

namespace converter {

/// Finds the palette entry nearest to a colour by a ColourMetric, exactly and fast: colour space
/// is cut into 32 x 32 x 32 cells, and each cell, when first asked, keeps the few entries that can
/// be nearest to any colour inside it, so one query compares only those.
class PaletteSearch {
  public:
    /// Searches `palette` (at most 256 entries, at least one) by `metric`.
    explicit PaletteSearch(const std::vector<Rgba>& palette, ColourMetric metric = {});

    /// Returns the index of the palette entry nearest to (r, g, b); ties go to the lower index.
    int Nearest(int r, int g, int b);

  private:
    void FillCell(std::uint32_t cell);

    std::vector<Rgba> palette_;
    ColourMetric metric_;
    std::vector<int> r_, g_, b_;  // the palette by channel, for loops the compiler vectorizes
    std::vector<std::uint32_t> cellStart_;  // offset into candidates_, or kUnset
    std::vector<std::uint16_t> cellCount_;
    std::vector<std::uint8_t> candidates_;
};

}  // namespace converter
