#pragma once

#include "converter/colour_histogram.h"
#include "converter/image.h"
#include "converter/palette_choice.h"
#include "converter/palette_mapping.h"

namespace converter {

/// Settings of the colour reduction, tuned with bench/converter (the defaults are the tuned ones).
struct QuantizeTuning {
    int refineIterations = PaletteOptions{}.refineIterations;  ///< see PaletteOptions
    double overRelaxation = PaletteOptions{}.overRelaxation;   ///< see PaletteOptions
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
/// that share one palette use PaletteChooser and MapToPalette. Throws ConvertError when maxColors
/// is out of range.
IndexedImage Quantize(const Image& image, const QuantizeOptions& options);

/// The palette Quantize maps the picture to.
Palette ChoosePaletteFor(const Image& image, const QuantizeOptions& options);

/// The palette choice and the mapping the options stand for.
PaletteOptions PaletteOptionsFor(const QuantizeOptions& options);
MappingOptions MappingOptionsFor(const QuantizeOptions& options);

/// Chooses one palette for pictures shown one after another (the frames of an animation), by the
/// rule Quantize uses for one picture: the pictures' own colours when they have few enough between
/// them, otherwise a palette chosen for the least error from the colour histogram of all their
/// opaque pixels (see ColourHistogram and ChoosePalette). Pictures are added one at a time and not
/// kept, so memory does not grow with their number.
class PaletteChooser {
  public:
    /// Throws ConvertError when options.maxColors is not between 2 and 256.
    explicit PaletteChooser(const QuantizeOptions& options);

    /// Counts the colours of one more picture.
    void Add(const Image& image);
    /// Returns the palette for every picture added. Throws ConvertError when none was added.
    Palette Choose() const;

  private:
    QuantizeOptions options_;
    ColourHistogram histogram_;
    bool added_ = false;
};

/// Maps a picture to a palette chosen for it (see MapToPalette with MappingOptions). Unlike
/// Quantize, the palette is never adjusted to the picture, so pictures mapped to one palette share
/// its colours exactly.
IndexedImage MapToPalette(const Image& image, const Palette& palette,
                          const QuantizeOptions& options);

}  // namespace converter
