#pragma once

#include "converter/image.h"

namespace converter {

/// How a picture is reduced to a palette.
struct QuantizeOptions {
    int maxColors = 256;  ///< 2 to 256, a transparent entry included
    bool dither = false;  ///< error diffusion at full level, or none
};

/// Reduces the picture to at most maxColors palette entries. Fully transparent pixels share one
/// transparent entry; every other pixel counts as opaque. A picture that has few enough colours
/// keeps them exactly; otherwise libimagequant chooses the palette. The picture's pixels are used
/// as scratch space and are not meaningful afterwards. Throws ConvertError when quantization fails.
IndexedImage Quantize(Image& image, const QuantizeOptions& options);

}  // namespace converter
