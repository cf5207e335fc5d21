#pragma once
// Form1 as the start-up sequence and the options panel see it: the window's widgets behind the
// StartupWindow interface.

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTreeWidget>

#include "app/main_window.h"
#include "app/startup.h"

namespace app {

// The window as the start-up sequence and the options panel see it. Assignments go to the
// widgets, whose change signals raise the handlers just as a user's change does.
class Form1::StartupAdapter : public StartupWindow {
  public:
    explicit StartupAdapter(Form1& form) : form_(form) {}

    void SetWindowBackgroundButtonFace() override { setButtonFace(&form_); }
    QList<ControlKind> ControlKinds() const override {
        QList<ControlKind> kinds;
        for (QWidget* w : controls()) {
            kinds.append(qobject_cast<QRadioButton*>(w) ? ControlKind::OptionButton
                         : qobject_cast<QCheckBox*>(w)  ? ControlKind::CheckBox
                         : qobject_cast<QGroupBox*>(w)  ? ControlKind::Frame
                         : qobject_cast<QLabel*>(w)     ? ControlKind::Label
                                                        : ControlKind::Other);
        }
        return kinds;
    }
    void SetControlBackgroundButtonFace(int index) override { setButtonFace(controls().at(index)); }

    void LoadCustomPointer(const QString& path) override { form_.LoadCustomPointer(path); }
    void SetCaption(const QString& caption) override { form_.setWindowTitle(caption); }
    void SetProgramIcon() override {
        QIcon icon;
        for (int size : {32, 48, 128, 256}) {
            icon.addFile(QStringLiteral(":/brindlemark/icons/brindlemark-%1.png").arg(size),
                         QSize(size, size));
        }
        form_.setWindowIcon(icon);
    }
    // The list view has its one column from construction; the step gives it its header text.
    void AddListColumn(const QString& header) override {
        form_.ListView1()->setHeaderLabels({header});
    }
    void SetListColumnWidth(int twips) override {
        form_.ListView1()->setColumnWidth(0, twips / kTwipsPerPixel);
    }

    bool OptionValue(int n) const override { return form_.Option(n)->isChecked(); }
    void SetOptionValue(int n, bool chosen) override {
        QRadioButton* button = form_.Option(n);
        if (chosen || !button->isChecked()) {
            button->setChecked(chosen);
            return;
        }
        // An exclusive group refuses to clear its chosen button; a cleared option leaves the
        // group with none chosen.
        QButtonGroup* group = button->group();
        group->setExclusive(false);
        button->setChecked(false);
        group->setExclusive(true);
    }
    int CheckValue(int n) const override { return form_.Check(n)->isChecked() ? 1 : 0; }
    void SetCheckValue(int n, int value) override { form_.Check(n)->setChecked(value == 1); }
    int SliderValue() const override { return form_.Slider2()->value(); }
    void SetSliderValue(int value) override { form_.Slider2()->setValue(value); }
    QString Text1() const override { return form_.Text1()->text(); }
    void SetText1(const QString& text) override { form_.Text1()->setText(text); }

  private:
    static constexpr int kTwipsPerPixel = 15;

    // The button face comes with the theme's button text, so that the captions drawn on it
    // read in a dark theme as in a light one.
    static void setButtonFace(QWidget* widget) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
        palette.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::ButtonText));
        widget->setPalette(palette);
        widget->setAutoFillBackground(true);
    }

    // The window's controls in creation order.
    QList<QWidget*> controls() const { return form_.findChildren<QWidget*>(); }

    Form1& form_;
};

}  // namespace app
