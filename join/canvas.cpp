#include "join/canvas.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/runtime_error.h"

using platform::RuntimeError;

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

QImage LoadPicture(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        throw RuntimeError(platform::kFileNotFound, QStringLiteral("File not found: %1").arg(path));
    }
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull()) {
        throw RuntimeError(platform::kInvalidPicture,
                           QStringLiteral("Invalid picture: %1").arg(path));
    }
    return image;
}

void SavePicture(const QImage& image, const QString& path) {
    if (image.isNull() || !image.save(path, "BMP")) {
        throw RuntimeError(platform::kPathFileAccessError,
                           QStringLiteral("Path/File access error: %1").arg(path));
    }
}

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
    QPainter painter(&canvas);
    painter.drawImage(0, 0,
                      picture.scaled(canvas.width(), canvas.height(), Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation));
}

void Canvas::Resize(int width, int height) {
    if (width > storage_.width() || height > storage_.height()) {
        QImage grown(Grown(storage_.width(), width, widthLimit_),
                     Grown(storage_.height(), height, heightLimit_), QImage::Format_RGB32);
        if (grown.isNull()) {
            throw std::bad_alloc();
        }
        grown.fill(background_);
        const int rows = std::min(height_, storage_.height());
        const int bytes = std::min(width_, storage_.width()) * 4;
        for (int y = 0; y < rows; ++y) {
            std::memcpy(grown.scanLine(y), storage_.constScanLine(y), size_t(bytes));
        }
        storage_ = std::move(grown);
    }
    // Area given up by a shrink must show the background when the canvas grows again.
    if (width < width_) {
        for (int y = 0; y < height_; ++y) {
            auto* line = reinterpret_cast<QRgb*>(storage_.scanLine(y));
            std::fill(line + width, line + width_, background_.rgb());
        }
    }
    if (height < height_) {
        for (int y = height; y < height_; ++y) {
            auto* line = reinterpret_cast<QRgb*>(storage_.scanLine(y));
            std::fill(line, line + width_, background_.rgb());
        }
    }
    width_ = width;
    height_ = height;
}

void Canvas::Draw(const QImage& picture, int x, int y) {
    if (picture.isNull() || width_ == 0 || height_ == 0) {
        return;
    }
    QPainter painter(&storage_);
    painter.setClipRect(0, 0, width_, height_);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(x, y, picture);
}

void Canvas::Clear(int width, int height) {
    if (!storage_.isNull()) {
        storage_.fill(background_);
    }
    width_ = 0;
    height_ = 0;
    Resize(width, height);
}

QImage Canvas::View() const {
    if (width_ == 0 || height_ == 0) {
        return QImage();
    }
    return QImage(storage_.constBits(), width_, height_, storage_.bytesPerLine(),
                  storage_.format());
}

void Canvas::Release() {
    storage_ = QImage();
    width_ = 0;
    height_ = 0;
}

}  // namespace join
