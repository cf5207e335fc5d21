#pragma once
// What an animated output's frames after the first cost. The animated writer stores, for each
// later frame, one rectangle around every pixel that changed since the frame before, whichever
// picture it belongs to; inside it the pixels that stay as they were are written as one
// transparent entry (long runs that pack to next to nothing), or as they show when that is
// smaller; a frame that shows no change lengthens the frame before and costs nothing. So a later
// frame is priced from the real differences between the pictures' frames: the changed pixels at
// what each picture's pixels cost in the sampled first frame, the rest of the rectangle as runs.

#include <QRect>
#include <functional>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "converter/timeline.h"
#include "join/picture.h"

namespace join {

// Where one frame of a picture differs from another.
struct FrameDifference {
    QRect box;           // the changed pixels' bounding box, in the picture; null when none
    qint64 changed = 0;  // how many pixels changed
    qint64 runs = 0;     // in how many stretches along the rows
    double bytes = -1;   // what storing `box` alone costs, measured; negative when not measured
};

// Where `to` differs from `from`, two pictures of one size, pixel by pixel.
FrameDifference DifferenceOf(const Picture& from, const Picture& to);

// Colours as a palette shows them without dithering: each as the palette's nearest entry, by the
// converter's colour distance. The animated writer keeps a pixel's entry while its colour maps to
// it, so without dithering a colour that moves a little within one entry's reach is no change.
class NearestColours {
  public:
    explicit NearestColours(std::vector<Argb> palette) : palette_(std::move(palette)) {}
    bool Empty() const { return palette_.empty(); }
    // `picture` (opaque) with every pixel replaced by its nearest palette entry's colour.
    Picture Mapped(const Picture& picture);
    // `picture` (opaque) with the pixels where `where` (one a pixel, row by row) is true dithered
    // onto the palette, their error spread over their neighbours that are, the others as they
    // are. Colours are matched in cells of 4 levels a channel.
    Picture DitheredWhere(const Picture& picture, const std::vector<char>& where);

  private:
    Argb Nearest(int r, int g, int b) const;

    std::vector<Argb> palette_;
    std::unordered_map<Argb, Argb> nearest_;
    std::vector<Argb> cells_;  // nearest entry of each cell, 0 until found
};

// A change of frame: from which frame to which.
using FrameChange = std::pair<int, int>;

// The changes of frame input `input` makes over `timeline` from one output frame to the next,
// each once, in the order they first happen.
std::vector<FrameChange> ChangesOf(const converter::Timeline& timeline, size_t input);

// The differences of every change in `changes`, at most `most` of them (spread evenly over the
// list, the first and last among them) worked out by `examine`; each of the others takes the
// difference of the nearest change examined.
std::map<FrameChange, FrameDifference> SampledDifferences(
    const std::vector<FrameChange>& changes, int most,
    const std::function<FrameDifference(const FrameChange&)>& examine);

// One picture of an animated output as the pricing of its later frames sees it.
struct PricedPicture {
    QRect placed;              // where it lies in the output
    double bytesPerPixel = 0;  // what its pixels cost in the output's first frame
    // What each change of frame alters; a change missing here alters `otherwise`.
    std::map<FrameChange, FrameDifference> differences;
    FrameDifference otherwise;
};

// What the unchanged pixels inside a later frame's rectangle cost each, written transparent; and
// what each stretch of changed pixels costs besides its pixels: LZW's strings break where a
// stretch begins and ends, about one code of up to 12 bits a stretch.
inline constexpr double kUnchangedBytesPerPixel = 0.02;
inline constexpr double kStretchBytes = 1.5;

// What storing the box of `difference` alone costs in a picture whose pixels cost `bytesPerPixel`:
// as measured, or else the cheaper of its changed pixels (a code more a stretch) among
// transparent runs and the box as it shows.
double ChangeBytes(const FrameDifference& difference, double bytesPerPixel);

// The bytes of the frames after the first of an output whose input k (`pictures[k]`) shows frame
// `inputFrame[k]` of each of `timeline`'s frames: every later frame that shows a change costs
// `frameOverhead`, what each picture's changed box costs (ChangeBytes), and the rest of the one
// rectangle around them as transparent runs, broken on every row it crosses from box to box.
double LaterFramesBytes(const converter::Timeline& timeline,
                        const std::vector<PricedPicture>& pictures, double frameOverhead);

}  // namespace join
