#include "join/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace join {

namespace {

// Grows a capacity by half again, at least to `needed` and at most to `limit` (or `needed`).
int Grown(int capacity, int needed, int limit) {
    if (needed <= capacity) {
        return capacity;
    }
    const qint64 grown = qint64(capacity) + capacity / 2;
    return int(std::clamp<qint64>(grown, needed, std::max(needed, limit)));
}

}  // namespace

int ReducedSide(int side, int percent) {
    const float factor = float(percent) / 100.0f;
    // An int times a float is exact in double for every side a picture can have.
    const double reduced = std::nearbyint(double(side) * double(factor));
    if (reduced < 1.0 && side > 0) {
        return 1;
    }
    return int(reduced);
}

Picture BlankPicture(int width, int height, Argb background) {
    Picture picture(width, height, false);
    picture.Fill(background);
    return picture;
}

void DrawStretched(Picture& canvas, const Picture& picture) {
    if (canvas.IsNull() || picture.IsNull()) {
        return;
    }
    Draw(canvas, Smoothly(picture, canvas.width(), canvas.height()), QPoint(0, 0));
}

Picture ScaledPicture(const Picture& picture, int width, int height) {
    return Smoothly(picture, width, height);
}

Picture ReducedPicture(const Picture& picture, int width, int height, bool keepTransparency,
                       Argb background) {
    if (keepTransparency) {
        return ScaledPicture(picture, width, height);
    }
    Picture reduced = BlankPicture(width, height, background);
    DrawStretched(reduced, picture);
    return reduced;
}

void DrawPicture(Picture& target, const Picture& picture, QPoint at) {
    Draw(target, picture, at, target.HasAlpha() ? Drawing::Replace : Drawing::Over);
}

void OneBitAlpha(Picture& picture) {
    if (!picture.HasAlpha()) {
        return;
    }
    for (int y = 0; y < picture.height(); ++y) {
        Argb* line = picture.Line(y);
        for (int x = 0; x < picture.width(); ++x) {
            line[x] = AlphaOf(line[x]) < 128 ? 0u : (line[x] | 0xff000000u);
        }
    }
}

Canvas::~Canvas() {
    std::free(data_);
}

void Canvas::Grow(int capacityWidth, int capacityHeight) {
    const size_t bytes = size_t(capacityWidth) * size_t(capacityHeight) * sizeof(Argb);
    auto* grown = static_cast<Argb*>(std::realloc(data_, bytes));
    if (grown == nullptr) {
        throw std::bad_alloc();
    }
    data_ = grown;
    const int oldWidth = capacityWidth_;
    capacityWidth_ = capacityWidth;
    capacityHeight_ = capacityHeight;
    if (capacityWidth != oldWidth) {
        // Rows move to the wider stride from the last to the first, so none is overwritten
        // before it has moved.
        for (int y = height_ - 1; y >= 0; --y) {
            std::memmove(Line(y), grown + qsizetype(y) * oldWidth, size_t(width_) * sizeof(Argb));
        }
    }
}

void Canvas::Resize(int width, int height) {
    if (width > capacityWidth_ || height > capacityHeight_) {
        Grow(Grown(capacityWidth_, width, widthLimit_),
             Grown(capacityHeight_, height, heightLimit_));
    }
    // Only the set size is ever written: what the storage holds beyond it is filled with the
    // background as the size reaches it, so that storage held ahead is never touched and costs
    // no memory, and a size that shrank and grew again shows nothing of what was drawn before.
    if (width > width_) {
        for (int y = 0; y < std::min(height, height_); ++y) {
            std::fill(Line(y) + width_, Line(y) + width, background_);
        }
    }
    for (int y = height_; y < height; ++y) {
        std::fill(Line(y), Line(y) + width, background_);
    }
    width_ = width;
    height_ = height;
}

void Canvas::Draw(const Picture& picture, int x, int y) {
    if (picture.IsNull() || width_ == 0 || height_ == 0) {
        return;
    }
    Picture storage = View();
    join::Draw(storage, picture, QPoint(x, y));
}

void Canvas::Clear(int width, int height) {
    width_ = 0;
    height_ = 0;
    Resize(width, height);
}

Picture Canvas::View() {
    return Picture::View(data_, width_, height_, capacityWidth_, false);
}

void Canvas::Release() {
    std::free(data_);
    data_ = nullptr;
    capacityWidth_ = 0;
    capacityHeight_ = 0;
    width_ = 0;
    height_ = 0;
}

}  // namespace join
