#pragma once
// The engine's pictures to and from Qt's, so that tests make fixtures and check results with Qt's
// own image code.

#include <QImage>
#include <cstring>

#include "join/picture.h"

namespace jointest {

// `image` as the engine holds it: with an alpha channel when it has one (not premultiplied).
inline join::Picture FromQt(const QImage& image) {
    if (image.isNull()) {
        return join::Picture();
    }
    const bool alpha = image.hasAlphaChannel();
    const QImage plain =
        image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    join::Picture picture(plain.width(), plain.height(), alpha);
    for (int y = 0; y < plain.height(); ++y) {
        std::memcpy(picture.Line(y), plain.constScanLine(y), size_t(plain.width()) * 4);
    }
    return picture;
}

// `picture` as Format_ARGB32 when it has an alpha channel, Format_RGB32 otherwise.
inline QImage ToQt(const join::Picture& picture) {
    if (picture.IsNull()) {
        return QImage();
    }
    QImage image(picture.width(), picture.height(),
                 picture.HasAlpha() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        std::memcpy(image.scanLine(y), picture.Line(y), size_t(picture.width()) * 4);
    }
    return image;
}

}  // namespace jointest
