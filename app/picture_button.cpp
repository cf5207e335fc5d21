/*
 * Paints a push button as its style's bevel alone, then draws the 32-pixel picture and the
 * word-wrapped caption itself, stacked and centred in the button's contents rectangle. While the
 * button is down, both move one pixel right and down.
 */
#include "app/picture_button.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace app {

namespace {
constexpr int kPictureSize = 32;
constexpr int kGap = 2;
}  // namespace

PictureButton::PictureButton(const QIcon& picture, const QString& caption, QWidget* parent)
    : QPushButton(caption, parent) {
    setIcon(picture);
    setIconSize(QSize(kPictureSize, kPictureSize));
}

void PictureButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Text and icon are cleared so that drawControl paints only the bevel; both are drawn below in
    // their own places.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const int shift = isDown() ? 1 : 0;
    const QRect textBounds = fontMetrics().boundingRect(
        contents, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
    const int total = kPictureSize + kGap + textBounds.height();
    // The block of picture, gap and text is centred vertically, and a block taller than the
    // contents starts at their top: contents 40 high with text 14 gives a total of 48, so (40 -
    // 48) / 2 is clamped to 0.
    const int top = contents.top() + qMax(0, (contents.height() - total) / 2) + shift;

    const QRect pictureRect(contents.center().x() - kPictureSize / 2 + 1 + shift, top, kPictureSize,
                            kPictureSize);
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    icon().paint(&painter, pictureRect, Qt::AlignCenter, mode);

    const QRect textRect(contents.left() + shift, top + kPictureSize + kGap, contents.width(),
                         textBounds.height());
    painter.drawItemText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                         option.palette, isEnabled(), text(), QPalette::ButtonText);
}

}  // namespace app
