#pragma once
// Measures how well each caption of the window reads: the window is drawn once with its captions
// and once with each caption blanked, and the pixels that differ are the caption's glyphs. The
// caption's contrast is the WCAG contrast ratio between a glyph pixel and what lies under it,
// taken at the pixel where it is highest (the glyphs' solid cores, not their smoothed edges).

#include <QAbstractButton>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>
#include <cmath>
#include <functional>

namespace gui_test {

inline double RelativeLuminance(QColor colour) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) +
           0.0722 * channel(colour.blue());
}

inline double ContrastRatio(QColor a, QColor b) {
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct CaptionContrast {
    QString name;        // the control's object name
    double ratio = 1.0;  // the highest contrast of a glyph pixel against what lies under it
    int glyphPixels = 0;
};

namespace detail {

// The caption of `w` as a getter and setter, or nothing for a control without one.
struct Caption {
    std::function<QString()> get;
    std::function<void(const QString&)> set;
};

inline Caption CaptionOf(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        return {[b] { return b->text(); }, [b](const QString& t) { b->setText(t); }};
    }
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
        return {[g] { return g->title(); }, [g](const QString& t) { g->setTitle(t); }};
    }
    if (auto* l = qobject_cast<QLabel*>(w)) {
        return {[l] { return l->text(); }, [l](const QString& t) { l->setText(t); }};
    }
    if (auto* p = qobject_cast<QProgressBar*>(w)) {
        return {[p] { return p->format(); }, [p](const QString& t) { p->setFormat(t); }};
    }
    return {};
}

}  // namespace detail

// Every named control inside `window` that shows a caption, measured as drawn in `window`, which
// is drawn whole even where a scroll area hides part of it.
inline QList<CaptionContrast> MeasureCaptions(QWidget* window) {
    QList<CaptionContrast> results;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const detail::Caption caption = detail::CaptionOf(w);
        if (!caption.get || w->objectName().isEmpty() || caption.get().trimmed().isEmpty() ||
            !w->isVisible()) {
            continue;
        }
        const QRect area(w->mapTo(window, QPoint(0, 0)), w->size());
        const QImage with = window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
        const QString text = caption.get();
        // Blanks of the same count keep the control's own layout (a frame's title space stays).
        caption.set(QString(text.size(), QLatin1Char(' ')));
        const QImage without = window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
        caption.set(text);

        CaptionContrast measured{w->objectName()};
        for (int y = 0; y < with.height(); ++y) {
            for (int x = 0; x < with.width(); ++x) {
                if (with.pixel(x, y) != without.pixel(x, y)) {
                    ++measured.glyphPixels;
                    measured.ratio =
                        std::max(measured.ratio,
                                 ContrastRatio(with.pixelColor(x, y), without.pixelColor(x, y)));
                }
            }
        }
        results.append(measured);
    }
    return results;
}

}  // namespace gui_test
