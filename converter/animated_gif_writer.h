#pragma once

#include <cstddef>

#include "converter/byte_sink.h"
#include "converter/image.h"
#include "converter/quantizer.h"

namespace converter {

/// The frames of an animation, each produced when asked for. The animated writer asks for them in
/// order, twice over: once to choose the palette, once to write them.
class FrameSource {
  public:
    virtual ~FrameSource() = default;
    virtual std::size_t FrameCount() const = 0;
    /// Returns frame `index`; every frame has the size of the first. Throws ConvertError when it
    /// cannot be produced.
    virtual Image Frame(std::size_t index) = 0;
    /// How long frame `index` shows, in hundredths of a second (0 to 65535).
    virtual int Delay(std::size_t index) const = 0;
};

/// How an animation is written.
struct AnimationOptions {
    QuantizeOptions quantize;  ///< colour count, dithering and quantizer tuning for every frame
    bool interlace = false;    ///< every frame's rows in the four-pass order
    int plays = 0;             ///< how many times it plays; 0 for ever
};

/// Writes the frames as one animated GIF. One palette serves every frame, so colours do not
/// flicker: the frames' own colours when they have few enough between them, otherwise one chosen
/// from the colours of all frames (PaletteChooser). The first frame covers the screen; each later
/// frame stores only the rectangle that changed, where pixels that stay as they were are written
/// as a transparent entry when that compresses smaller, and keeps the frame before it ("keep"),
/// unless a pixel turns transparent: then the frame before is cleared when it leaves (disposal 2).
/// A pixel whose colour does not change keeps the palette entry it showed, so dithering does not
/// crawl over still parts. Frames that show no change lengthen the frame before them. At most four
/// frames are held at a time whatever the number of frames. One frame is written exactly as
/// WriteGif writes a still picture. Throws ConvertError when there is no frame, a frame's size
/// differs from the first's, or a frame, the palette or the writing fails.
void WriteAnimatedGif(FrameSource& frames, const AnimationOptions& options, ByteSink& out);

}  // namespace converter
