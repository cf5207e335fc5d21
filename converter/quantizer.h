#pragma once

#include "converter/image.h"

namespace converter {

/// Settings of the palette search, tuned with bench/converter (the defaults are the tuned ones).
struct QuantizeTuning {
    int speed = 4;  ///< libimagequant's speed, 1 (slowest, best) to 10
    /// Gamma handed to libimagequant. Its internal gamma is 0.5499, so that value makes it work on
    /// the sRGB values as they are, the space in which the result is judged; 0 is its default.
    double gamma = 0.5499;
    int histogramBits = 5;     ///< bits a channel of the colour histogram; 0: libimagequant's own
    int sampleStep = 1;        ///< the histogram counts every n-th pixel
    int refineIterations = 5;  ///< k-means passes over the histogram in R, G, B after libimagequant
    bool ownRemap = true;      ///< nearest-colour mapping of our own when not dithering
    /// libimagequant's speed while dithering. At 5 or below it first maps the picture without
    /// dithering to find edges and dithers less there; measured, that costs time and no PSNR.
    int ditherSpeed = 10;
    /// Error diffusion of our own over the final palette instead of libimagequant's.
    bool ownDither = true;
    int ditherMaxError = 16;  ///< largest error a channel carries on, in 0-255 steps
};

/// How a picture is reduced to a palette.
struct QuantizeOptions {
    int maxColors = 256;  ///< 2 to 256, a transparent entry included
    bool dither = false;  ///< error diffusion at full level, or none
    QuantizeTuning tuning;
};

/// Reduces the picture to at most maxColors palette entries. Fully transparent pixels share one
/// transparent entry; every other pixel counts as opaque. A picture that has few enough colours
/// keeps them exactly; otherwise libimagequant chooses the palette from a histogram of the
/// picture, a few k-means passes refine it for the least squared error, and the pixels are mapped
/// to their nearest entry, or dithered by serpentine Floyd-Steinberg error diffusion. The picture's
/// pixels are used as scratch space and are not meaningful afterwards. Throws ConvertError when
/// quantization fails.
IndexedImage Quantize(Image& image, const QuantizeOptions& options);

}  // namespace converter
