#pragma once

#include <cstdint>
#include <vector>

#include "converter/colour_metric.h"
#include "converter/image.h"

namespace converter {

/// Finds the palette entry nearest to a colour by a ColourMetric, exactly and fast: colour space
/// is cut into cells, and each cell, when first asked, keeps the few entries that can be nearest to
/// any colour inside it, so one query compares only those. Cells come in four sizes, each taking
/// its entries from the larger cell around it (the largest from the whole palette): queries use
/// the third size, and the smallest once their cell of the third size has had enough queries to
/// pay for filling them. Which cells answer a query never changes the answer.
class PaletteSearch {
  public:
    /// Searches `palette` (at most 256 entries, at least one) by `metric`.
    explicit PaletteSearch(const std::vector<Rgba>& palette, ColourMetric metric = {});

    /// Returns the index of the palette entry nearest to (r, g, b); ties go to the lower index.
    int Nearest(int r, int g, int b);

    /// Takes `entry` as the nearest to `colour` (found elsewhere by the same metric), in place of
    /// the answer a later query would remember for another colour.
    void Remember(const Rgba& colour, int entry);

  private:
    // Cells of one size: for each, the offset of its list in candidates_, or unset.
    struct Level {
        int bits;
        std::vector<std::uint32_t> start;
    };
    void FillCell(Level& level, std::uint32_t cell, const std::uint8_t* from, int fromCount);
    // The offset of the list of levels_[level]'s cell around (r, g, b), filling it (and the
    // larger cells around it) when unset.
    std::uint32_t ListOf(std::size_t level, std::uint32_t r, std::uint32_t g, std::uint32_t b);
    // Fills `level`'s cell from the list at offset `parent` in candidates_, that of the cell of
    // the next larger size around it.
    // Both are kept out of Nearest, whose every query would otherwise pay for their code.
    [[gnu::noinline]] void FillFrom(Level& level, std::uint32_t cell, std::uint32_t parent);
    [[gnu::noinline]] void StartSmallest();

    // The answers so far, by colour: pictures repeat colours, which then cost one look-up. A slot
    // holds a colour (kNoColour when empty) and its nearest entry; a colour whose slot another
    // holds is searched again.
    static constexpr int kRememberedBits = 16;
    static constexpr std::uint32_t kNoColour = 0xFFFFFFFFu;
    std::vector<std::uint32_t> rememberedColour_;
    std::vector<std::uint8_t> rememberedEntry_;

    std::vector<Rgba> palette_;
    ColourMetric metric_;
    // From the largest cells to the smallest; queries start at kAsked.
    static constexpr std::size_t kLevels = 4;
    static constexpr std::size_t kAsked = 2;
    Level levels_[kLevels];
    std::vector<std::uint16_t> askedQueries_;  // queries each cell of levels_[kAsked] answered
    std::vector<std::uint8_t> all_;            // 0 .. n - 1, the candidates of the whole space
    // Each cell's list: its length less one, then the entries' indices in increasing order.
    std::vector<std::uint8_t> candidates_;
};

}  // namespace converter
