/*
 * Holds ARGB pixels, either in an owned buffer or as a view onto memory the caller supplies, and
 * reads each row through Line with a stride that may exceed the width. Copies always own a fresh
 * contiguous buffer, and moves leave their source null. Smoothly scales by averaging the exact
 * area each new pixel covers, using whole-number weights from Spans, while ByPicking takes the
 * source pixel under each new pixel's centre. Draw copies, replaces or lays one picture over
 * another, clipped to the target. Colours are weighted by alpha wherever alpha is mixed or
 * dropped, so transparent pixels lend no colour.
 */
#include "join/picture.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace join {

namespace {

// The source pixels each pixel of a scaled side covers, and by how much: in units of 1/`to` of a
// source pixel, new pixel i covers [i * from, (i + 1) * from) and source pixel j covers
// [j * to, (j + 1) * to), so every weight is a whole number and each new pixel's add up to `from`.
struct Spans {
    std::vector<int> first;              // the first source pixel of each new pixel
    std::vector<int> count;              // how many source pixels it covers
    std::vector<std::uint32_t> weights;  // theirs, in order, new pixel after new pixel
    std::vector<std::size_t> weightsAt;  // where each new pixel's weights start

    // Example: from 3 to 2 gives new pixel 0 the source pixels 0 and 1 with weights 2 and 1, and
    // new pixel 1 the source pixels 1 and 2 with weights 1 and 2; each adds up to 3.
    Spans(int from, int to) : first(size_t(to)), count(size_t(to)), weightsAt(size_t(to)) {
        for (int i = 0; i < to; ++i) {
            const qint64 begin = qint64(i) * from;
            const qint64 end = begin + from;
            const int j0 = int(begin / to);
            // `end` is exclusive, so `end - 1` finds the last source pixel the span actually
            // touches rather than one that only starts at its end.
            const int j1 = int((end - 1) / to);
            first[size_t(i)] = j0;
            count[size_t(i)] = j1 - j0 + 1;
            weightsAt[size_t(i)] = weights.size();
            for (int j = j0; j <= j1; ++j) {
                const qint64 lo = std::max(begin, qint64(j) * to);
                const qint64 hi = std::min(end, qint64(j + 1) * to);
                weights.push_back(std::uint32_t(hi - lo));
            }
        }
    }
};

// A source row's channels summed with weights: alpha, then red, green and blue, each times alpha
// where the picture has an alpha channel.
struct Sums {
    std::uint64_t a = 0, r = 0, g = 0, b = 0;
};

// Divides rounding half up and clamps at 255, so a sum of 765 over a total of 3 gives 255. `total`
// must not be zero; Smoothly passes either the pixel count or a nonzero alpha sum.
std::uint8_t Rounded(std::uint64_t sum, std::uint64_t total) {
    return std::uint8_t(std::min<std::uint64_t>(255, (sum + total / 2) / total));
}

}  // namespace

// A side of zero or less allocates nothing and leaves the picture as a default one. The stride
// equals the width, so the rows lie back to back.
Picture::Picture(int width, int height, bool alpha) {
    if (width <= 0 || height <= 0) {
        return;
    }
    owned_.reset(new Argb[size_t(width) * size_t(height)]);
    data_ = owned_.get();
    width_ = width;
    height_ = height;
    stride_ = width;
    alpha_ = alpha;
}

// The rows are copied one by one because `other` may be a view whose stride exceeds its width. A
// null `other` gives a null copy.
Picture::Picture(const Picture& other) : Picture(other.width_, other.height_, other.alpha_) {
    for (int y = 0; y < height_; ++y) {
        std::memcpy(Line(y), other.Line(y), size_t(width_) * sizeof(Argb));
    }
}

// Builds a full copy first and then move-assigns it, which releases the old buffer only once the
// copy exists.
Picture& Picture::operator=(const Picture& other) {
    if (this != &other) {
        *this = Picture(other);
    }
    return *this;
}

// `other` is left null with zero sides, so its destructor and later calls see an empty picture.
Picture::Picture(Picture&& other) noexcept
    : owned_(std::move(other.owned_)),
      data_(std::exchange(other.data_, nullptr)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      stride_(std::exchange(other.stride_, 0)),
      alpha_(std::exchange(other.alpha_, false)) {}

Picture& Picture::operator=(Picture&& other) noexcept {
    if (this != &other) {
        owned_ = std::move(other.owned_);
        data_ = std::exchange(other.data_, nullptr);
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        stride_ = std::exchange(other.stride_, 0);
        alpha_ = std::exchange(other.alpha_, false);
    }
    return *this;
}

// `owned_` stays empty, so the view never frees `data`; the caller must keep that memory valid
// while the view is used. `stride` is counted in pixels, like the owned pictures' width.
Picture Picture::View(Argb* data, int width, int height, qsizetype stride, bool alpha) {
    Picture view;
    if (data == nullptr || width <= 0 || height <= 0) {
        return view;
    }
    view.data_ = data;
    view.width_ = width;
    view.height_ = height;
    view.stride_ = stride;
    view.alpha_ = alpha;
    return view;
}

// A picture without alpha gets its alpha bits set, so every pixel of it reads as fully opaque.
void Picture::Fill(Argb p) {
    if (!alpha_) {
        p |= 0xff000000u;
    }
    for (int y = 0; y < height_; ++y) {
        std::fill(Line(y), Line(y) + width_, p);
    }
}

// The area is clipped to the picture first; an area wholly outside gives a null copy.
Picture Picture::Copy(const QRect& area) const {
    const QRect inside = area & rect();
    Picture copy(inside.width(), inside.height(), alpha_);
    for (int y = 0; y < copy.height(); ++y) {
        std::memcpy(copy.Line(y), Line(inside.top() + y) + inside.left(),
                    size_t(copy.width()) * sizeof(Argb));
    }
    return copy;
}

// Each colour is multiplied by its alpha, as if laid over black: red 200 at alpha 128 becomes (200
// * 128 + 127) / 255 = 100.
Picture Picture::Opaque() const {
    Picture opaque(width_, height_, false);
    for (int y = 0; y < height_; ++y) {
        const Argb* in = Line(y);
        Argb* out = opaque.Line(y);
        for (int x = 0; x < width_; ++x) {
            const Argb p = in[x];
            const int a = alpha_ ? AlphaOf(p) : 255;
            out[x] = a == 255 ? (p | 0xff000000u)
                              : ArgbOf((RedOf(p) * a + 127) / 255, (GreenOf(p) * a + 127) / 255,
                                       (BlueOf(p) * a + 127) / 255);
        }
    }
    return opaque;
}

// Only the flag changes, not the pixels; a null picture keeps no alpha.
Picture Picture::WithAlpha() const {
    Picture copy(*this);
    copy.alpha_ = !IsNull();
    return copy;
}

// Works in two passes: each output row first sums its weighted source rows into per-column Sums,
// then each output pixel sums its weighted columns. Along each axis a new pixel's weights add up
// to the source side, so together they add up to fromWidth * fromHeight, which is `total`. Same
// size returns a copy.
Picture Smoothly(const Picture& picture, int width, int height) {
    if (picture.IsNull() || width <= 0 || height <= 0) {
        return Picture();
    }
    if (picture.size() == QSize(width, height)) {
        return picture;
    }
    const bool alpha = picture.HasAlpha();
    const int fromWidth = picture.width();
    const int fromHeight = picture.height();
    const Spans across(fromWidth, width);
    const Spans down(fromHeight, height);
    const std::uint64_t total = std::uint64_t(fromWidth) * std::uint64_t(fromHeight);
    Picture scaled(width, height, alpha);
    std::vector<Sums> column(static_cast<size_t>(fromWidth));
    for (int y = 0; y < height; ++y) {
        std::fill(column.begin(), column.end(), Sums{});
        const std::uint32_t* wy = down.weights.data() + down.weightsAt[size_t(y)];
        for (int k = 0; k < down.count[size_t(y)]; ++k) {
            const std::uint64_t w = wy[k];
            const Argb* in = picture.Line(down.first[size_t(y)] + k);
            for (int x = 0; x < fromWidth; ++x) {
                const Argb p = in[x];
                Sums& s = column[size_t(x)];
                // Without alpha the factor is 1, so the sums are plain weighted colours and the
                // result is divided by `total` alone.
                const std::uint64_t a = alpha ? std::uint64_t(AlphaOf(p)) : 1;
                s.a += w * a;
                s.r += w * a * std::uint64_t(RedOf(p));
                s.g += w * a * std::uint64_t(GreenOf(p));
                s.b += w * a * std::uint64_t(BlueOf(p));
            }
        }
        Argb* out = scaled.Line(y);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t* wx = across.weights.data() + across.weightsAt[size_t(x)];
            const Sums* from = column.data() + across.first[size_t(x)];
            Sums s;
            for (int k = 0; k < across.count[size_t(x)]; ++k) {
                s.a += wx[k] * from[k].a;
                s.r += wx[k] * from[k].r;
                s.g += wx[k] * from[k].g;
                s.b += wx[k] * from[k].b;
            }
            if (!alpha) {
                out[x] = ArgbOf(Rounded(s.r, total), Rounded(s.g, total), Rounded(s.b, total));
            } else if (s.a == 0) {
                out[x] = 0;
            } else {
                // The colour is the alpha-weighted mean, so transparent pixels lend none of theirs.
                out[x] = ArgbOf(Rounded(s.r, s.a), Rounded(s.g, s.a), Rounded(s.b, s.a),
                                Rounded(s.a, total));
            }
        }
    }
    return scaled;
}

// Picks source index floor((2x + 1) * from / (2 * to)), which is the pixel under the new pixel's
// centre. From 4 to 2 this picks columns 1 and 3. The products are computed in 64 bits so that
// large sides cannot overflow int.
Picture ByPicking(const Picture& picture, int width, int height) {
    if (picture.IsNull() || width <= 0 || height <= 0) {
        return Picture();
    }
    Picture picked(width, height, picture.HasAlpha());
    std::vector<int> columns(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
        columns[size_t(x)] = int((2 * qint64(x) + 1) * picture.width() / (2 * qint64(width)));
    }
    for (int y = 0; y < height; ++y) {
        const Argb* in =
            picture.Line(int((2 * qint64(y) + 1) * picture.height() / (2 * qint64(height))));
        Argb* out = picked.Line(y);
        for (int x = 0; x < width; ++x) {
            out[x] = in[columns[size_t(x)]];
        }
    }
    return picked;
}

void Draw(Picture& target, const Picture& picture, QPoint at, Drawing drawing) {
    const QRect area = QRect(at, picture.size()) & target.rect();
    if (target.IsNull() || picture.IsNull() || area.isEmpty()) {
        return;
    }
    const bool sourceAlpha = picture.HasAlpha();
    const bool targetAlpha = target.HasAlpha();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const Argb* in = picture.Line(y - at.y()) + (area.left() - at.x());
        Argb* out = target.Line(y) + area.left();
        const int n = area.width();
        if (!sourceAlpha) {
            // A source without alpha overwrites the target in either drawing mode.
            std::memcpy(out, in, size_t(n) * sizeof(Argb));
            continue;
        }
        for (int x = 0; x < n; ++x) {
            const Argb s = in[x];
            const int a = AlphaOf(s);
            // Replace keeps the source's alpha when the target has a channel for it; otherwise it
            // flattens the source over black, as Opaque does.
            if (drawing == Drawing::Replace) {
                out[x] = targetAlpha
                             ? s
                             : ArgbOf((RedOf(s) * a + 127) / 255, (GreenOf(s) * a + 127) / 255,
                                      (BlueOf(s) * a + 127) / 255);
                continue;
            }
            if (a == 255) {
                out[x] = s;
                continue;
            }
            if (a == 0) {
                continue;
            }
            const Argb d = out[x];
            const int below = targetAlpha ? AlphaOf(d) : 255;
            // Over: what shows through is the pixel below, weighted by its own alpha.
            const int weight = below * (255 - a);   // of the pixel below, in 255ths squared
            // Example: white at alpha 128 over opaque black gives weight 255 * 127 = 32385 and
            // alpha255 = 65025, so the result has alpha 255 and each colour channel is (255 * 128
            // * 255 + 32512) / 65025 = 128.
            const int alpha255 = a * 255 + weight;  // the result's alpha, in 255ths squared
            const auto channel = [&](int sc, int dc) {
                return (sc * a * 255 + dc * weight + alpha255 / 2) / alpha255;
            };
            out[x] = ArgbOf(channel(RedOf(s), RedOf(d)), channel(GreenOf(s), GreenOf(d)),
                            channel(BlueOf(s), BlueOf(d)), (alpha255 + 127) / 255);
        }
    }
}

}  // namespace join
