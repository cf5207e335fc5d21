#pragma once
// Form1 as the start-up sequence sees it: the window's widgets behind the StartupWindow interface.

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QRadioButton>
#include <QTreeWidget>

#include "app/main_window.h"
#include "app/option_state.h"
#include "app/startup.h"

namespace app {

// The window as the start-up sequence sees it. Option assignments go to the widgets, whose change
// signals raise the handlers just as a user's change does.
class Form1::StartupAdapter : public StartupWindow {
  public:
    explicit StartupAdapter(Form1& form) : form_(form) {}

    options::OptionControls& Options() override { return *form_.optionState_; }

    void SetWindowBackgroundButtonFace() override { SetButtonFace(&form_); }
    QList<ControlKind> ControlKinds() const override {
        QList<ControlKind> kinds;
        for (QWidget* w : Controls()) {
            kinds.append(qobject_cast<QRadioButton*>(w) ? ControlKind::OptionButton
                         : qobject_cast<QCheckBox*>(w)  ? ControlKind::CheckBox
                         : qobject_cast<QGroupBox*>(w)  ? ControlKind::Frame
                         : qobject_cast<QLabel*>(w)     ? ControlKind::Label
                                                        : ControlKind::Other);
        }
        return kinds;
    }
    void SetControlBackgroundButtonFace(int index) override { SetButtonFace(Controls().at(index)); }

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

  private:
    static constexpr int kTwipsPerPixel = 15;

    // The button face comes with the theme's button text, so that the captions drawn on it
    // read in a dark theme as in a light one.
    static void SetButtonFace(QWidget* widget) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
        palette.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::ButtonText));
        widget->setPalette(palette);
        widget->setAutoFillBackground(true);
    }

    // The window's controls in creation order.
    QList<QWidget*> Controls() const { return form_.findChildren<QWidget*>(); }

    Form1& form_;
};

}  // namespace app
