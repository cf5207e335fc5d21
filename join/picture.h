#pragma once
// The pictures a join holds in memory, and what it does to them: scaling, drawing one on another.
// The engine keeps its own pixels so that it, and the batch command built on it, need nothing of a
// graphical toolkit: loading one costs a short job more time than its pictures do.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QtGlobal>
#include <memory>

namespace join {

// A pixel as 0xAARRGGBB, alpha not premultiplied; an opaque picture's pixels have alpha 0xff.
using Argb = quint32;

constexpr int RedOf(Argb p) {
    return int((p >> 16) & 0xff);
}
constexpr int GreenOf(Argb p) {
    return int((p >> 8) & 0xff);
}
constexpr int BlueOf(Argb p) {
    return int(p & 0xff);
}
constexpr int AlphaOf(Argb p) {
    return int(p >> 24);
}
constexpr Argb ArgbOf(int r, int g, int b, int a = 255) {
    return (Argb(a & 0xff) << 24) | (Argb(r & 0xff) << 16) | (Argb(g & 0xff) << 8) | Argb(b & 0xff);
}

// A rectangle of pixels, opaque or with an alpha channel, rows top to bottom. Copies are deep;
// a view made by View shares the storage it is given.
class Picture {
  public:
    // Null: no pixels.
    Picture() = default;
    // Uninitialised pixels; null when a side is not positive. Throws std::bad_alloc when the
    // pixels cannot be held.
    Picture(int width, int height, bool alpha);
    Picture(QSize size, bool alpha) : Picture(size.width(), size.height(), alpha) {}
    Picture(const Picture& other);
    Picture& operator=(const Picture& other);
    Picture(Picture&& other) noexcept;
    Picture& operator=(Picture&& other) noexcept;
    ~Picture() = default;

    // The `width` x `height` pixels at `data`, rows `stride` pixels apart, without a copy: valid
    // while that storage is.
    static Picture View(Argb* data, int width, int height, qsizetype stride, bool alpha);

    bool IsNull() const { return width_ <= 0; }
    int width() const { return width_; }
    int height() const { return height_; }
    QSize size() const { return {width_, height_}; }
    QRect rect() const { return {0, 0, width_, height_}; }
    bool HasAlpha() const { return alpha_; }

    Argb* Line(int y) { return data_ + qsizetype(y) * stride_; }
    const Argb* Line(int y) const { return data_ + qsizetype(y) * stride_; }
    Argb Pixel(int x, int y) const { return Line(y)[x]; }
    void SetPixel(int x, int y, Argb p) { Line(y)[x] = p; }

    void Fill(Argb p);
    // The pixels inside `area` (clipped to the picture). Throws std::bad_alloc.
    Picture Copy(const QRect& area) const;
    // This picture opaque: each pixel over black, as a toolkit drops an alpha channel. Throws
    // std::bad_alloc.
    Picture Opaque() const;
    // This picture with an alpha channel (a copy when it has one already). Throws std::bad_alloc.
    Picture WithAlpha() const;

  private:
    std::unique_ptr<Argb[]> owned_;
    Argb* data_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    qsizetype stride_ = 0;  // in pixels
    bool alpha_ = false;
};

// `picture` scaled to `width` x `height` by the area of each source pixel that each new pixel
// covers (colours weighted by alpha where there is one); null when a side is not positive.
// Throws std::bad_alloc when the scaled copy cannot be held.
Picture Smoothly(const Picture& picture, int width, int height);

// `picture` scaled to `width` x `height` by picking the pixel under each new pixel's centre, so
// that no colour is made up. Throws std::bad_alloc.
Picture ByPicking(const Picture& picture, int width, int height);

// How a drawn picture's pixels meet those below.
enum class Drawing {
    Over,     // blended over them by alpha: transparent pixels show what lies below
    Replace,  // replace them, alpha included
};

// Draws `picture` at its own size with its top left corner at `at`, clipped to `target`. An
// opaque target stays opaque.
void Draw(Picture& target, const Picture& picture, QPoint at, Drawing drawing = Drawing::Over);

}  // namespace join
