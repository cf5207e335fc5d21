#pragma once

#include <cstdint>
#include <memory>
#include <vector>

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

/// One palette for several pictures: opaque colours, then an entry of alpha 0 for transparent
/// pixels when any of the pictures has one.
struct Palette {
    std::vector<Rgba> colours;  ///< at most maxColors entries, the transparent one included
    int transparentIndex = -1;  ///< the transparent entry, or -1
};

/// Chooses one palette for pictures shown one after another (the frames of an animation), by the
/// rule Quantize uses for one picture: the pictures' own colours when they have few enough between
/// them, otherwise libimagequant's palette from a histogram of all their opaque pixels, refined
/// for the least squared error. Pictures are added one at a time and not kept, so memory does not
/// grow with their number. A histogramBits of 0 counts as 5 here.
class PaletteChooser {
  public:
    /// Throws ConvertError when options.maxColors is not between 2 and 256.
    explicit PaletteChooser(const QuantizeOptions& options);
    ~PaletteChooser();
    PaletteChooser(const PaletteChooser&) = delete;
    PaletteChooser& operator=(const PaletteChooser&) = delete;

    /// Counts the colours of one more picture.
    void Add(const Image& image);
    /// Returns the palette for every picture added. Throws ConvertError when none was added or
    /// quantization fails.
    Palette Choose();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

/// Maps a picture to a palette chosen for it: each opaque pixel to its nearest entry, or by
/// serpentine Floyd-Steinberg error diffusion with options.dither; transparent pixels to the
/// palette's transparent entry (opaque if it has none). Unlike Quantize, the palette is never
/// adjusted to the picture, so pictures mapped to one palette share its colours exactly. The
/// picture's pixels are used as scratch space and are not meaningful afterwards.
IndexedImage MapToPalette(Image& image, const Palette& palette, const QuantizeOptions& options);

}  // namespace converter
