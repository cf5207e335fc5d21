#pragma once

#include <cstdint>
#include <functional>

#include "converter/colour_metric.h"
#include "converter/image.h"
#include "converter/palette_choice.h"

namespace converter {

/// How pixels are mapped to a palette.
struct MappingOptions {
    bool dither = false;      ///< error diffusion at full level, or the nearest entry
    int ditherMaxError = 16;  ///< largest error a channel carries on, in 0-255 steps
    ColourMetric metric;      ///< what "nearest" means
    /// A pixel keeps the entry of the pixel before it when that is at most this many percent
    /// further away than its nearest: longer runs shorten the GIF's LZW code for next to no error.
    int runBias = 20;
    int ditherRunBias = 30;  ///< the same while dithering
};

/// Maps a picture to a palette: every fully transparent pixel to the transparent entry (which the
/// palette must then have), every other pixel to its nearest opaque entry by the metric (or the
/// entry of the pixel before, see runBias), or, with dithering, by serpentine Floyd-Steinberg
/// error diffusion in R, G, B. A colour that is in the palette maps to itself. The palette is kept
/// as it is. Throws ConvertError when the palette is empty or larger than 256 entries, when the
/// luma weight or the largest carried error is out of range, when the picture has transparent
/// pixels and the palette no transparent entry, or when the palette has no opaque entry for an
/// opaque pixel.
IndexedImage MapToPalette(const Image& image, const Palette& palette,
                          const MappingOptions& options);

/// Told, after each row, where the indices are and how many rows are mapped, from the top: what
/// lets another thread take the first rows on while later ones are being mapped.
using MappedRows = std::function<void(const std::uint8_t* indices, std::uint32_t rows)>;

/// MapToPalette that reports each row mapped to `rowsMapped`.
IndexedImage MapToPalette(const Image& image, const Palette& palette, const MappingOptions& options,
                          const MappedRows& rowsMapped);

/// Moves every opaque palette entry of a mapped picture to the mean of the pixels mapped to it,
/// the colour of least squared error for that mapping; an entry no pixel uses is kept.
void MoveEntriesToMeans(const Image& image, IndexedImage& indexed);

}  // namespace converter
