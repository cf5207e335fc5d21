#pragma once

#include <cstdint>
#include <vector>

#include "converter/colour_histogram.h"
#include "converter/colour_metric.h"
#include "converter/image.h"

namespace converter {

/// A colour and the opaque palette entry nearest to it.
struct KnownNearest {
    Rgba colour;
    std::uint8_t entry = 0;
};

/// The colours a picture, or several pictures sharing one colour table, are mapped to.
struct Palette {
    std::vector<Rgba> colours;  ///< the opaque entries, then the transparent one if any
    int transparentIndex = -1;  ///< entry of transparent pixels, or -1
    /// Colours whose nearest opaque entry by `knownBy` (ties to the lower index) choosing the
    /// palette found: mapping by that metric need not search for them. Often empty.
    std::vector<KnownNearest> known{};
    ColourMetric knownBy{};
};

/// How a palette is chosen.
struct PaletteOptions {
    int maxColors = 256;        ///< 2 to 256, a transparent entry included
    int refineIterations = 12;  ///< most k-means passes over the histogram
    ColourMetric metric;        ///< the error the palette is chosen for
    /// Threads for the k-means passes: 1 for the calling one alone, any other count (0 for the
    /// machine's processors) for it and one helper, kept for every pass, when the histogram is
    /// large enough; the palette is the same either way. The two take a pass's entries a chunk at
    /// a time, so a helper that loses its processor holds a pass up by one chunk at most.
    int threads = 0;
    /// How far each colour moves towards its entries' mean in a k-means pass, past it when above
    /// 1: 1 to below 2. Going past the mean reaches in a few passes what plain passes take many
    /// for; the last two passes go to the mean itself.
    double overRelaxation = 1.8;
};

/// Chooses at most maxColors entries for the colours of a histogram; one of them is the
/// transparent entry when the histogram saw transparent pixels. When the opaque colours fit in
/// the rest, they are the palette, exactly. Otherwise the colour space is cut greedily into boxes,
/// each cut the one that lowers the error by the metric most, and k-means passes over the
/// histogram then move the box means for the least error. For a histogram of at most 65,536
/// colours the palette knows each one's nearest opaque entry. Throws ConvertError when maxColors,
/// the metric's luma weight or the over-relaxation is out of range.
Palette ChoosePalette(const ColourHistogram& histogram, const PaletteOptions& options);
/// The same palette from a histogram that is not needed afterwards: its counting table, often
/// larger than the palette's own working memory, is freed before that is taken, and the
/// histogram left empty.
Palette ChoosePalette(ColourHistogram&& histogram, const PaletteOptions& options);

}  // namespace converter
