/*
 * Puts the histogram, palette-choice and mapping stages behind QuantizeOptions. The two ...For
 * functions split the options into each stage's settings. Quantize runs histogram, palette and
 * mapping, then the optional move to means. PaletteChooser gathers one histogram across several
 * pictures and chooses once.
 */
#include "converter/quantizer.h"

#include <utility>

#include "converter/convert_error.h"

namespace converter {

PaletteOptions PaletteOptionsFor(const QuantizeOptions& options) {
    PaletteOptions palette;
    palette.maxColors = options.maxColors;
    palette.refineIterations = options.tuning.refineIterations;
    palette.metric = ColourMetric{options.tuning.lumaWeight};
    palette.overRelaxation = options.tuning.overRelaxation;
    return palette;
}

MappingOptions MappingOptionsFor(const QuantizeOptions& options) {
    MappingOptions mapping;
    mapping.dither = options.dither;
    mapping.ditherMaxError = options.tuning.ditherMaxError;
    mapping.metric = ColourMetric{options.tuning.lumaWeight};
    mapping.runBias = options.tuning.runBias;
    mapping.ditherRunBias = options.tuning.ditherRunBias;
    return mapping;
}

Palette ChoosePaletteFor(const Image& image, const QuantizeOptions& options) {
    ColourHistogram histogram;
    histogram.Add(image);
    return ChoosePalette(std::move(histogram), PaletteOptionsFor(options));
}

IndexedImage Quantize(const Image& image, const QuantizeOptions& options) {
    const Palette palette = ChoosePaletteFor(image, options);
    IndexedImage indexed = MapToPalette(image, palette, MappingOptionsFor(options));
    if (!options.dither) {
        // Entries are moved to their pixels' means only without dithering, where each pixel is
        // mapped to its nearest entry.
        MoveEntriesToMeans(image, indexed);
    }
    return indexed;
}

PaletteChooser::PaletteChooser(const QuantizeOptions& options) : options_(options) {
    // For example, maxColors 1 or 257 throws here, before any picture is added.
    if (options.maxColors < 2 || options.maxColors > 256) {
        throw ConvertError("colour count must be between 2 and 256");
    }
}

void PaletteChooser::Add(const Image& image) {
    histogram_.Add(image);
    added_ = true;
}

Palette PaletteChooser::Choose() const {
    if (!added_) {
        throw ConvertError("no picture to choose a palette for");
    }
    // Unlike in ChoosePaletteFor, the histogram is not moved, since Choose is const and keeps it
    // for later calls.
    return ChoosePalette(histogram_, PaletteOptionsFor(options_));
}

IndexedImage MapToPalette(const Image& image, const Palette& palette,
                          const QuantizeOptions& options) {
    return MapToPalette(image, palette, MappingOptionsFor(options));
}

}  // namespace converter
