#pragma once
// The "Layout..." dialog: alignment, gap, margin, pictures per line, background and the largest
// file wanted, with a schematic of the arrangement redrawn as they change. Every edit goes to an
// options::LayoutDialogModel, which holds the state; the colour picker goes through
// platform::Dialogs.

#include <QDialog>

#include "options/layout_dialog_model.h"
#include "platform/dialogs.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace app {

// Draws the model's schematic scaled to fit: the background (a checkerboard for transparent),
// the cells and the placeholder pictures in them.
class LayoutSchematic : public QWidget {
  public:
    LayoutSchematic(const options::LayoutDialogModel& model, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {260, 180}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const options::LayoutDialogModel& model_;
};

class LayoutDialog : public QDialog {
  public:
    // `model` and `dialogs` must outlive the dialog.
    LayoutDialog(options::LayoutDialogModel& model, platform::Dialogs& dialogs,
                 QWidget* parent = nullptr);

    QComboBox* Alignment() const { return alignment_; }
    QSpinBox* Gap() const { return gap_; }
    QSpinBox* Margin() const { return margin_; }
    QSpinBox* PerLine() const { return perLine_; }
    QRadioButton* WindowColour() const { return windowColour_; }
    QRadioButton* Colour() const { return colour_; }
    QRadioButton* Transparent() const { return transparent_; }
    QLineEdit* ColourText() const { return colourText_; }
    QCheckBox* LimitSize() const { return limitSize_; }
    QLineEdit* MaxBytesText() const { return maxBytesText_; }
    LayoutSchematic* Schematic() const { return schematic_; }

  private:
    // Shows the model's state in the controls that do not hold it themselves.
    void Refresh();

    options::LayoutDialogModel& model_;
    QComboBox* alignment_ = nullptr;
    QSpinBox* gap_ = nullptr;
    QSpinBox* margin_ = nullptr;
    QSpinBox* perLine_ = nullptr;
    QRadioButton* windowColour_ = nullptr;
    QRadioButton* colour_ = nullptr;
    QRadioButton* transparent_ = nullptr;
    QLineEdit* colourText_ = nullptr;
    QCheckBox* limitSize_ = nullptr;
    QLineEdit* maxBytesText_ = nullptr;
    LayoutSchematic* schematic_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

// Shows the dialog modally over `parent`; true when the user pressed OK.
bool RunLayoutDialog(QWidget* parent, platform::Dialogs& dialogs,
                     options::LayoutDialogModel& model);

}  // namespace app
