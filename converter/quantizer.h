#pragma once

#include "converter/image.h"
#include "converter/palette_choice.h"
#include "converter/palette_mapping.h"

namespace converter {

/// Settings of the colour reduction, tuned with bench/converter (the defaults are the tuned ones).
struct QuantizeTuning {
    int refineIterations = PaletteOptions{}.refineIterations;  ///< see PaletteOptions
    int ditherMaxError = MappingOptions{}.ditherMaxError;      ///< see MappingOptions
    int lumaWeight = ColourMetric{}.lumaWeight;                ///< see ColourMetric
    int runBias = MappingOptions{}.runBias;                    ///< see MappingOptions
    int ditherRunBias = MappingOptions{}.ditherRunBias;        ///< see MappingOptions
};

/// How a picture is reduced to a palette.
struct QuantizeOptions {
    int maxColors = 256;  ///< 2 to 256, a transparent entry included
    bool dither = false;  ///< error diffusion at full level, or none
    QuantizeTuning tuning;
};

/// Reduces the picture to at most maxColors palette entries. Fully transparent pixels share one
/// transparent entry; every other pixel counts as opaque. A picture that has few enough colours
/// keeps them exactly. Otherwise the palette is chosen from the picture's colour histogram for
/// the least squared error (see ChoosePalette), and the pixels are mapped to their nearest entry,
/// which then moves to the mean of its pixels, or dithered (see MapToPalette). Several pictures
/// that share one palette use ColourHistogram, ChoosePalette and MapToPalette directly. Throws
/// ConvertError when maxColors is out of range.
IndexedImage Quantize(const Image& image, const QuantizeOptions& options);

}  // namespace converter
