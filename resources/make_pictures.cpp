// Draws the pictures that travel with the program: the sample GIFs of the "Samples" folder and
// the program's icon in four sizes. Run through the build target `brindlemark_pictures`, which
// writes into this source folder; the results are committed.
//
//   make_pictures SAMPLES_FOLDER ICONS_FOLDER

#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>
#include <functional>

#include "converter/byte_sink.h"
#include "converter/gif_writer.h"
#include "converter/image.h"
#include "converter/quantizer.h"

namespace {

using Draw = std::function<void(QPainter&, int, int)>;

// The canvas is filled opaque white before drawing, so pixels a scene leaves uncovered stay white
// and opaque. Antialiasing is set before the call, so every scene's shapes get smoothed edges.
QImage Render(int width, int height, const Draw& draw) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, width, height);
    return image;
}

// Reduces the picture to at most 256 dithered colours and encodes it in memory first. Returns
// false when the file cannot be opened or fewer bytes are written than were encoded.
bool WriteGif(const QImage& picture, const QString& path) {
    // RGBA8888 stores red, green, blue, alpha in byte order on every platform, which the byte copy
    // below relies on.
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    converter::Image image(rgba.width(), rgba.height());
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* from = rgba.constScanLine(y);
        converter::Rgba* to = image.Row(y);
        for (int x = 0; x < rgba.width(); ++x) {
            // Alpha is set to 255; the canvas was filled opaque, so nothing is lost.
            to[x] = {from[4 * x], from[4 * x + 1], from[4 * x + 2], 255};
        }
    }
    converter::QuantizeOptions options;
    options.maxColors = 256;
    options.dither = true;
    converter::IndexedImage indexed = converter::Quantize(image, options);
    converter::MemorySink sink;
    converter::WriteGif(indexed, false, sink);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(reinterpret_cast<const char*>(sink.bytes.data()),
                      static_cast<qint64>(sink.bytes.size())) ==
               static_cast<qint64>(sink.bytes.size());
}

// Fills 0..w by 0..h with a vertical gradient from top at y 0 to bottom at y h. Callers pass a
// smaller h to colour only an upper band.
void Sky(QPainter& p, int w, int h, QColor top, QColor bottom) {
    QLinearGradient gradient(0, 0, 0, h);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    p.fillRect(0, 0, w, h, gradient);
}

// A band of hills whose top follows a sum of two waves.
void Hills(QPainter& p, int w, int h, double base, double amplitude, double phase, QColor colour) {
    QPainterPath path;
    path.moveTo(0, h);
    // Samples every 2 pixels. The two sines sum to between -1.5 and 1.5, so the top strays at most
    // 1.5 × amplitude from base; at x 0 with phase 0.4 the sum is about 0.39 + 0.36 = 0.75.
    for (int x = 0; x <= w; x += 2) {
        const double t = double(x) / w;
        path.lineTo(x, base - amplitude * (std::sin(t * 5.1 + phase) +
                                           0.5 * std::sin(t * 11.3 + 2 * phase)));
    }
    // Closing down to the bottom corners makes a band that reaches the image's lower edge.
    path.lineTo(w, h);
    p.fillPath(path, colour);
}

void Sunset(QPainter& p, int w, int h) {
    // h * 0.62 is truncated by Sky's int parameter, so h 160 gives a sky 99 pixels tall. The sea
    // fills the rest.
    Sky(p, w, h * 0.62, QColor(86, 52, 140), QColor(252, 160, 80));
    QRadialGradient glow(w * 0.5, h * 0.6, h * 0.35);
    glow.setColorAt(0, QColor(255, 236, 150));
    glow.setColorAt(0.35, QColor(255, 200, 90));
    glow.setColorAt(1, QColor(255, 170, 80, 0));
    // The glow fades to fully transparent at radius 0.35 h, so the sky gradient shows beyond it.
    p.fillRect(0, 0, w, h * 0.62, glow);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 244, 200));
    p.drawEllipse(QPointF(w * 0.5, h * 0.6), h * 0.1, h * 0.1);
    Hills(p, w, h, h * 0.62, h * 0.05, 0.4, QColor(52, 30, 70));
    QLinearGradient sea(0, h * 0.62, 0, h);
    sea.setColorAt(0, QColor(190, 100, 90));
    sea.setColorAt(1, QColor(40, 30, 80));
    p.fillRect(QRectF(0, h * 0.62, w, h * 0.38), sea);
    // Glitter of the sun on the water.
    for (int i = 0; i < 14; ++i) {
        // For h 160 the 14 strips start at y 102.4 and step 4 pixels down to 154.4, while the
        // half-width narrows from 14.4 to 4.0.
        const double y = h * 0.64 + i * h * 0.025;
        const double half = h * 0.09 * (1.0 - i / 18.0);
        p.fillRect(QRectF(w * 0.5 - half, y, 2 * half, h * 0.008), QColor(255, 220, 150, 200));
    }
}

void Meadow(QPainter& p, int w, int h) {
    Sky(p, w, h, QColor(90, 160, 230), QColor(200, 230, 250));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    // Each cloud is four overlapping discs stepping right by 0.05 w, every second one 0.02 h
    // lower, from an anchor given as fractions of width and height.
    for (const QPointF& c : {QPointF(0.22, 0.2), QPointF(0.68, 0.14)}) {
        for (int i = 0; i < 4; ++i) {
            p.drawEllipse(QPointF(w * c.x() + i * w * 0.05, h * c.y() + (i % 2) * h * 0.02),
                          w * 0.06, h * 0.06);
        }
    }
    Hills(p, w, h, h * 0.62, h * 0.06, 1.0, QColor(120, 190, 90));
    Hills(p, w, h, h * 0.78, h * 0.05, 2.6, QColor(70, 150, 60));
    const QColor petals[] = {QColor(250, 90, 110), QColor(255, 210, 60), QColor(250, 250, 250),
                             QColor(180, 110, 230)};
    for (int i = 0; i < 40; ++i) {
        // Multiples taken modulo the size scatter the 40 flowers without a random source, so every
        // run draws the same picture. For w 200, i 6 gives 226.2 mod 200 = 26.2. Flowers stay
        // between 0.82 h and 0.98 h.
        const double x = std::fmod(i * 37.7, 1.0 * w);
        const double y = h * 0.82 + std::fmod(i * 13.1, h * 0.16);
        p.setBrush(petals[i % 4]);
        p.drawEllipse(QPointF(x, y), 2.6, 2.6);
        p.setBrush(QColor(255, 230, 120));
        p.drawEllipse(QPointF(x, y), 1.0, 1.0);
    }
}

void NightTown(QPainter& p, int w, int h) {
    Sky(p, w, h, QColor(10, 16, 50), QColor(50, 70, 130));
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 60; ++i) {
        // Stars use the same modulo scatter over the upper 60 percent. Their alpha runs from 120
        // to 254, since (i * 37) % 135 lies in 0..134.
        const double x = std::fmod(i * 71.3, 1.0 * w);
        const double y = std::fmod(i * 29.9, h * 0.6);
        p.setBrush(QColor(255, 255, 230, 120 + (i * 37) % 135));
        p.drawEllipse(QPointF(x, y), 0.9, 0.9);
    }
    // The moon: a disc with a darker disc taken out.
    QPainterPath moon;
    moon.addEllipse(QPointF(w * 0.72, h * 0.18), w * 0.11, w * 0.11);
    QPainterPath bite;
    // The bite sits right of and above the moon's centre, leaving the lit crescent toward the
    // lower left.
    bite.addEllipse(QPointF(w * 0.77, h * 0.15), w * 0.1, w * 0.1);
    p.fillPath(moon.subtracted(bite), QColor(250, 240, 190));
    // Houses with lit windows.
    const double ground = h * 0.82;
    double x = 0;
    // Houses are laid side by side until x reaches w, so the last one can run past the right edge
    // and is cut off by the image bounds.
    for (int i = 0; x < w; ++i) {
        // Widths cycle 0.16, 0.21, 0.26 of w. Heights cycle 0.16, 0.28, 0.22 of h, because (i * 2)
        // % 3 runs 0, 2, 1.
        const double width = w * (0.16 + 0.05 * (i % 3));
        const double height = h * (0.16 + 0.06 * ((i * 2) % 3));
        QPainterPath house;
        house.moveTo(x, ground);
        house.lineTo(x, ground - height);
        house.lineTo(x + width / 2, ground - height - width * 0.45);
        house.lineTo(x + width, ground - height);
        house.lineTo(x + width, ground);
        p.fillPath(house, QColor(24 + 8 * (i % 3), 22, 44));
        for (int k = 0; k < 2; ++k) {
            // A window is dark when i + k is a multiple of 3 and lit otherwise.
            p.fillRect(QRectF(x + width * (0.2 + 0.4 * k), ground - height * 0.7, width * 0.2,
                              height * 0.22),
                       (i + k) % 3 ? QColor(255, 210, 110) : QColor(60, 60, 90));
        }
        x += width + w * 0.02;
    }
    // The ground band runs from the houses' base line to the bottom edge.
    p.fillRect(QRectF(0, ground, w, h - ground), QColor(20, 26, 40));
}

void Balloons(QPainter& p, int w, int h) {
    Sky(p, w, h, QColor(150, 210, 250), QColor(250, 240, 220));
    struct Balloon {
        double x, y, r;
        QColor colour;
    };
    const Balloon list[] = {{0.3, 0.35, 0.16, QColor(230, 60, 70)},
                            {0.62, 0.25, 0.13, QColor(250, 190, 40)},
                            {0.72, 0.55, 0.11, QColor(60, 120, 220)}};
    for (const Balloon& b : list) {
        const QPointF centre(w * b.x, h * b.y);
        const double r = w * b.r;
        // The pen is set only for the string and removed before the body, so balloons get no
        // outline.
        p.setPen(QPen(QColor(90, 90, 90), 1));
        // The string starts just below the body, whose vertical radius is 1.15 r, and slants left
        // to the bottom edge.
        p.drawLine(QPointF(centre.x(), centre.y() + r * 1.15), QPointF(centre.x() - r * 0.3, h));
        p.setPen(Qt::NoPen);
        // The gradient's centre is shifted up and left of the balloon's, which puts the lighter
        // highlight there.
        QRadialGradient shade(centre.x() - r * 0.35, centre.y() - r * 0.4, r * 1.4);
        shade.setColorAt(0, b.colour.lighter(160));
        shade.setColorAt(1, b.colour.darker(130));
        p.setBrush(shade);
        p.drawEllipse(centre, r, r * 1.15);
        QPolygonF knot;
        knot << QPointF(centre.x() - 4, centre.y() + r * 1.22)
             << QPointF(centre.x() + 4, centre.y() + r * 1.22)
             << QPointF(centre.x(), centre.y() + r * 1.1);
        p.setBrush(b.colour.darker(130));
        p.drawPolygon(knot);
    }
}

void Mountains(QPainter& p, int w, int h) {
    Sky(p, w, h, QColor(120, 170, 220), QColor(235, 225, 210));
    struct Range {
        double base, height, phase;
        QColor colour;
    };
    const Range ranges[] = {{0.55, 0.3, 0.2, QColor(120, 130, 170)},
                            {0.7, 0.25, 1.7, QColor(80, 100, 140)},
                            {0.92, 0.14, 3.1, QColor(50, 70, 90)}};
    for (const Range& range : ranges) {
        QPainterPath path;
        path.moveTo(0, h);
        QPainterPath snow;
        for (int x = 0; x <= w; x += 2) {
            const double t = double(x) / w;
            // ridge ranges from -0.3 to 1.0. With y = h × (base − height × ridge), larger values
            // rise higher.
            const double ridge = std::abs(std::sin(t * 4.0 + range.phase)) * 0.7 +
                                 0.3 * std::sin(t * 17 + range.phase);
            path.lineTo(x, h * (range.base - range.height * ridge));
        }
        path.lineTo(w, h);
        p.fillPath(path, range.colour);
        // Only the third range, with base 0.92, passes this test.
        if (range.base > 0.9) {
            continue;  // the foothills in front carry no snow
        }
        // Snow on what rises above the snow line of the range.
        QPainterPath line;
        // The rectangle reaches down to where ridge equals 0.72. For the first range at h 140 that
        // is 140 × (0.55 − 0.3 × 0.72) ≈ 46.8, and intersecting it with the range leaves only the
        // peaks above.
        line.addRect(0, 0, w, h * (range.base - range.height * 0.72));
        p.fillPath(path.intersected(line), QColor(245, 248, 252));
    }
}

// The icon: two picture cards joined side by side on a rounded tile.
QImage Icon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A transparent fill leaves the corners outside the rounded tile clear.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Shapes are laid out on a 256-unit square and scaled, so size 32 draws at 0.125.
    p.scale(size / 256.0, size / 256.0);
    QLinearGradient tile(0, 0, 0, 256);
    tile.setColorAt(0, QColor(40, 150, 160));
    tile.setColorAt(1, QColor(20, 90, 120));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 44, 44);
    const QRectF cards[] = {QRectF(30, 62, 100, 132), QRectF(126, 62, 100, 132)};
    const QColor skies[] = {QColor(255, 190, 90), QColor(130, 200, 250)};
    for (int i = 0; i < 2; ++i) {
        const QRectF& card = cards[i];
        p.setBrush(QColor(255, 255, 255));
        p.drawRoundedRect(card, 10, 10);
        const QRectF inner = card.adjusted(10, 10, -10, -10);
        // save and restore limit the clip to this card's inner rectangle, so the next card and the
        // seam are drawn unclipped.
        p.save();
        p.setClipRect(inner);
        p.fillRect(inner, skies[i]);
        p.setBrush(i == 0 ? QColor(255, 245, 200) : QColor(255, 255, 255));
        // The sun sits left of centre on the first card and right of centre on the second.
        p.drawEllipse(QPointF(inner.center().x() + (i == 0 ? -12 : 14), inner.top() + 32), 16, 16);
        QPainterPath hill;
        hill.moveTo(inner.left(), inner.bottom());
        hill.cubicTo(inner.left() + 30, inner.top() + 50, inner.right() - 30, inner.top() + 120,
                     inner.right(), inner.top() + 60);
        hill.lineTo(inner.right(), inner.bottom());
        p.fillPath(hill, i == 0 ? QColor(70, 130, 80) : QColor(60, 150, 90));
        p.restore();
    }
    // The seam where the two pictures meet.
    p.setBrush(QColor(255, 210, 70));
    // The cards overlap between x 126 and 130. The seam from 118 to 138 covers that overlap and is
    // centred on 128.
    p.drawRoundedRect(QRectF(118, 50, 20, 156), 8, 8);
    // Ending the painter finishes drawing before the image is returned.
    p.end();
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    // Exit codes are 2 for wrong arguments, 1 when any picture failed to write, and 0 otherwise.
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_pictures SAMPLES_FOLDER ICONS_FOLDER\n");
        return 2;
    }
    const QString samples = QString::fromLocal8Bit(argv[1]);
    const QString icons = QString::fromLocal8Bit(argv[2]);
    struct Sample {
        const char* name;
        int width, height;
        void (*draw)(QPainter&, int, int);
    };
    const Sample list[] = {
        {"sunset.gif", 240, 160, Sunset},        {"meadow.gif", 200, 150, Meadow},
        {"night-town.gif", 150, 200, NightTown}, {"balloons.gif", 180, 180, Balloons},
        {"mountains.gif", 320, 140, Mountains},
    };
    bool ok = true;
    for (const Sample& s : list) {
        // The call comes before && ok, so a failed picture does not skip the rest.
        ok = WriteGif(Render(s.width, s.height, s.draw), samples + "/" + s.name) && ok;
    }
    for (int size : {32, 48, 128, 256}) {
        QImage picture = Icon(size);
        // The smallest size is stored without alpha (24-bit colour), the corners in the tile's
        // darker colour.
        if (size == 32) {
            QImage flat(size, size, QImage::Format_RGB888);
            flat.fill(QColor(20, 90, 120));
            // The temporary painter blends the icon's transparent corners over the flat fill. It
            // is destroyed at the end of the statement, which finishes drawing before flat is
            // copied.
            QPainter(&flat).drawImage(0, 0, picture);
            picture = flat;
        }
        // QImage::save picks PNG from the extension, e.g. brindlemark-48.png.
        ok = picture.save(icons + QString("/brindlemark-%1.png").arg(size)) && ok;
    }
    if (!ok) {
        std::fprintf(stderr, "make_pictures: could not write every picture\n");
    }
    return ok ? 0 : 1;
}
