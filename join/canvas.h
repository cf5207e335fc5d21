#pragma once
// The off-screen pictures of a join: reducing a picture, and the composite canvas the pictures
// are placed on.

#include <QString>

#include "join/picture.h"

namespace join {

// The reduced length of a side of `side` pixels at `percent`: side times the single-precision
// factor percent / 100, formed exactly and rounded to the nearest integer, halves to even. A
// positive side never becomes 0: that rounds up to 1.
int ReducedSide(int side, int percent);

// A `width` x `height` picture filled with `background` (null when a side is 0).
Picture BlankPicture(int width, int height, Argb background);

// Draws `picture` smoothly stretched to fill `canvas` exactly; transparent pixels show the canvas.
// Throws std::bad_alloc when the stretched copy cannot be held.
void DrawStretched(Picture& canvas, const Picture& picture);

// `picture` smoothly scaled to `width` x `height`, keeping its transparency. Throws
// std::bad_alloc when the scaled copy cannot be held.
Picture ScaledPicture(const Picture& picture, int width, int height);

// `picture` reduced to `width` x `height` as a join reduces it: drawn on `background` (its
// transparent pixels filled), or keeping its transparency when `keepTransparency`. Throws
// std::bad_alloc when the reduced copy cannot be held.
Picture ReducedPicture(const Picture& picture, int width, int height, bool keepTransparency,
                       Argb background);

// Draws `picture` at its own size with its top left corner at `at`. On a target with an alpha
// channel the picture's pixels replace what lies below, transparency included; on an opaque one
// they are blended over it, so that transparent pixels show the target.
void DrawPicture(Picture& target, const Picture& picture, QPoint at);

// Makes every pixel of a picture with an alpha channel either transparent (alpha below half) or
// opaque, its colour kept.
void OneBitAlpha(Picture& picture);

// The composite: a picture of a set size showing the background wherever nothing is drawn. Its
// storage grows geometrically and in place, so enlarging it a little at a time costs linear time
// overall and never holds two copies of the composite; the storage beyond the set size is not
// touched, so it takes no memory until the composite reaches it.
class Canvas {
  public:
    // The storage never grows beyond `widthLimit` x `heightLimit` unless a size asks for more.
    Canvas(Argb background, int widthLimit, int heightLimit)
        : background_(background | 0xff000000u),
          widthLimit_(widthLimit),
          heightLimit_(heightLimit) {}
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }

    // Sets the size; what is drawn inside the new size stays, new area shows the background.
    // Throws std::bad_alloc when the storage cannot grow.
    void Resize(int width, int height);

    // Draws `picture` at its own size with its top left corner at (x, y); transparent pixels show
    // what lies below.
    void Draw(const Picture& picture, int x, int y);

    // Empties the canvas, fills it with the background and sets the size.
    void Clear(int width, int height);

    // The canvas image at its set size, sharing the canvas's storage (valid until the next change).
    Picture View();

    // Gives the storage back.
    void Release();

  private:
    void Grow(int capacityWidth, int capacityHeight);
    Argb* Line(int y) const { return data_ + qsizetype(y) * capacityWidth_; }

    Argb background_;
    int widthLimit_;
    int heightLimit_;
    Argb* data_ = nullptr;
    int capacityWidth_ = 0;
    int capacityHeight_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace join
