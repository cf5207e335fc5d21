#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "converter/image.h"

namespace converter {

/// One colour of a histogram and the number of pixels it stands for.
struct HistogramEntry {
    Rgba colour;  ///< opaque (alpha 255)
    std::uint64_t count = 0;
};

/// Counts the colours of the opaque pixels of one or more pictures, the input of the palette
/// choice. Fully transparent pixels are not counted, only noted; every other pixel counts as
/// opaque. Colours are counted exactly while there are at most kExactLimit distinct ones. Past
/// that, colours are gathered in bins of 5 bits a channel that keep the mean of their pixels, so
/// a colour that fills a bin nearly alone (as the heavy colours of flat pictures do) still keeps
/// its value.
class ColourHistogram {
  public:
    /// The most distinct colours counted exactly.
    static constexpr std::size_t kExactLimit = std::size_t{1} << 16;

    ColourHistogram();

    /// Counts the pixels of a picture. Throws std::bad_alloc when memory runs out.
    void Add(const Image& image);

    /// True when a fully transparent pixel was seen.
    bool HasTransparency() const { return transparent_; }
    /// True while every colour is counted exactly.
    bool Exact() const { return bins_.empty(); }
    /// The counted colours, each once, in no particular order; bins give their mean colour.
    std::vector<HistogramEntry> Entries() const;

  private:
    void AddExact(std::uint32_t key, std::uint64_t count);
    void Grow();
    void FoldIntoBins();
    void AddToBin(std::uint32_t key, std::uint64_t count);

    bool transparent_ = false;
    // Exact counts: an open-addressing table of slots, each a colour's 24-bit key plus one above
    // a 39-bit count, so that a look-up reads one word; 0 where unused.
    std::vector<std::uint64_t> slots_;
    std::size_t used_ = 0;
    std::uint64_t counted_ = 0;  // pixels of every picture added, transparent ones too
    // Bins, once the exact table overflowed: count and channel sums of each 5-bit cell.
    struct Bin {
        std::uint64_t count = 0, r = 0, g = 0, b = 0;
    };
    std::vector<Bin> bins_;
};

}  // namespace converter
