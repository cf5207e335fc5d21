#pragma once
// A push button that shows its picture centred above its caption, the caption wrapped to the
// button's width (the Move Up and Move Down buttons).

#include <QPushButton>

namespace app {

class PictureButton : public QPushButton {
    Q_OBJECT

  public:
    PictureButton(const QIcon& picture, const QString& caption, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace app
