#include "join/canvas.h"

#include <QPainter>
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

QImage BlankPicture(int width, int height, const QColor& background) {
    if (width <= 0 || height <= 0) {
        return QImage();
    }
    QImage picture(width, height, QImage::Format_RGB32);
    if (picture.isNull()) {
        throw std::bad_alloc();
    }
    picture.fill(background);
    return picture;
}

void DrawStretched(QImage& canvas, const QImage& picture) {
    if (canvas.isNull() || picture.isNull()) {
        return;
    }
    const QImage scaled = picture.scaled(canvas.width(), canvas.height(), Qt::IgnoreAspectRatio,
                                         Qt::SmoothTransformation);
    if (scaled.isNull()) {
        throw std::bad_alloc();
    }
    QPainter painter(&canvas);
    painter.drawImage(0, 0, scaled);
}

QImage ScaledPicture(const QImage& picture, int width, int height) {
    if (picture.isNull() || width <= 0 || height <= 0) {
        return QImage();
    }
    const QImage scaled =
        picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull()) {
        throw std::bad_alloc();
    }
    return scaled;
}

QImage ReducedPicture(const QImage& picture, int width, int height, bool keepTransparency,
                      QRgb background) {
    if (keepTransparency) {
        return ScaledPicture(picture, width, height);
    }
    QImage reduced = BlankPicture(width, height, QColor(background));
    DrawStretched(reduced, picture);
    return reduced;
}

void DrawPicture(QImage& target, const QImage& picture, QPoint at) {
    if (target.isNull() || picture.isNull()) {
        return;
    }
    QPainter painter(&target);
    painter.setCompositionMode(target.hasAlphaChannel() ? QPainter::CompositionMode_Source
                                                        : QPainter::CompositionMode_SourceOver);
    painter.drawImage(at, picture);
}

void OneBitAlpha(QImage& picture) {
    if (!picture.hasAlphaChannel()) {
        return;
    }
    if (picture.format() != QImage::Format_ARGB32) {
        picture.convertTo(QImage::Format_ARGB32);
    }
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            line[x] = qAlpha(line[x]) < 128 ? qRgba(0, 0, 0, 0) : (line[x] | 0xff000000u);
        }
    }
}

Canvas::~Canvas() {
    std::free(data_);
}

void Canvas::Grow(int capacityWidth, int capacityHeight) {
    const size_t bytes = size_t(capacityWidth) * size_t(capacityHeight) * sizeof(QRgb);
    auto* grown = static_cast<QRgb*>(std::realloc(data_, bytes));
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
            std::memmove(Line(y), grown + qsizetype(y) * oldWidth, size_t(width_) * sizeof(QRgb));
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

void Canvas::Draw(const QImage& picture, int x, int y) {
    if (picture.isNull() || width_ == 0 || height_ == 0) {
        return;
    }
    QImage storage(reinterpret_cast<uchar*>(data_), width_, height_,
                   qsizetype(capacityWidth_) * sizeof(QRgb), QImage::Format_RGB32);
    QPainter painter(&storage);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(x, y, picture);
}

void Canvas::Clear(int width, int height) {
    width_ = 0;
    height_ = 0;
    Resize(width, height);
}

QImage Canvas::View() const {
    if (width_ == 0 || height_ == 0) {
        return QImage();
    }
    return QImage(reinterpret_cast<const uchar*>(data_), width_, height_,
                  qsizetype(capacityWidth_) * sizeof(QRgb), QImage::Format_RGB32);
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
