#include "converter/quantizer.h"

#include "converter/colour_histogram.h"
#include "converter/palette_choice.h"
#include "converter/palette_mapping.h"

namespace converter {

IndexedImage Quantize(const Image& image, const QuantizeOptions& options) {
    const ColourMetric metric{options.tuning.lumaWeight};
    Palette palette;
    {
        ColourHistogram histogram;
        histogram.Add(image);
        palette =
            ChoosePalette(histogram, {options.maxColors, options.tuning.refineIterations, metric});
    }
    IndexedImage indexed =
        MapToPalette(image, palette, {options.dither, options.tuning.ditherMaxError, metric});
    if (!options.dither) {
        MoveEntriesToMeans(image, indexed);
    }
    return indexed;
}

}  // namespace converter
