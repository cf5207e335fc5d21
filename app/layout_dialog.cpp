/*
 * Builds the layout dialog over a LayoutDialogModel and draws its schematic. Each control edit is
 * written to the model and then followed by Refresh. Refresh puts back into the controls only what
 * the model alone decides: the checked background button, the red marking of invalid texts,
 * whether the size field and OK are enabled, and a repaint of the schematic. LayoutSchematic keeps
 * only a reference to the model and reads the model's first layout part on every paint.
 * RunLayoutDialog shows the dialog modally and reports whether OK was pressed; edits already
 * reached the model while the dialog was open.
 */
#include "app/layout_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace app {

namespace {

// The combo box's items follow this order, so a combo index and an index into this array are the
// same number in both directions.
constexpr join::Alignment kAlignments[] = {join::Alignment::Start, join::Alignment::Center,
                                           join::Alignment::End};

// Alignment applies on both axes within a grid's cells, so the captions name both.
QString AlignmentCaption(join::Alignment alignment) {
    switch (alignment) {
        case join::Alignment::Start:
            return QStringLiteral("Top left");
        case join::Alignment::Center:
            return QStringLiteral("Centre");
        case join::Alignment::End:
            return QStringLiteral("Bottom right");
    }
    // Reached only for a value outside the three enumerators, which gives an empty caption.
    return QString();
}

// The range is set before the value, so the value is clamped to 0..maximum and not to QSpinBox's
// default 0..99.
QSpinBox* PixelBox(int maximum, int value, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setRange(0, maximum);
    box->setValue(value);
    box->setSuffix(QStringLiteral(" px"));
    box->setAccelerated(true);
    return box;
}

}  // namespace

LayoutSchematic::LayoutSchematic(const options::LayoutDialogModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setMinimumSize(200, 140);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void LayoutSchematic::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    const std::vector<join::LayoutPart> parts = model_.schematic();
    // With no part, or a part of zero width or height, only the base colour is painted; this check
    // also keeps the scale below from dividing by zero.
    if (parts.empty() || parts.front().size.isEmpty()) {
        return;
    }
    const join::LayoutPart& part = parts.front();
    const QRectF area = QRectF(rect()).adjusted(8, 8, -8, -8);
    // One scale for both axes keeps the aspect ratio. For example, a 200×140 widget gives a
    // 184×124 area after the 8-pixel inset; a 400×200 part then gives min(0.46, 0.62) = 0.46 and
    // is drawn 184×92, centred vertically.
    const double scale =
        std::min(area.width() / part.size.width(), area.height() / part.size.height());
    const QSizeF drawn = QSizeF(part.size) * scale;
    const QPointF origin = area.center() - QPointF(drawn.width() / 2, drawn.height() / 2);
    // Maps a rectangle given in part pixels to widget coordinates using the same origin and scale
    // as the whole part.
    const auto toView = [&](const QRect& r) {
        return QRectF(origin + QPointF(r.x(), r.y()) * scale, QSizeF(r.size()) * scale);
    };
    const QRectF whole(origin, drawn);
    if (const std::optional<QRgb> fill = model_.schematicBackground()) {
        painter.fillRect(whole, QColor(*fill));
    } else {
        // Transparent: the usual checkerboard.
        painter.save();
        // The clip keeps the last row and column of squares, which can overhang the drawn part,
        // inside it.
        painter.setClipRect(whole);
        constexpr int kSquare = 6;
        // Squares stay 6 pixels on screen whatever the scale, and their colour alternates with the
        // parity of x + y.
        for (int y = 0; y * kSquare < drawn.height(); ++y) {
            for (int x = 0; x * kSquare < drawn.width(); ++x) {
                painter.fillRect(QRectF(whole.topLeft() + QPointF(x * kSquare, y * kSquare),
                                        QSizeF(kSquare, kSquare)),
                                 (x + y) % 2 == 0 ? Qt::white : QColor(0xcc, 0xcc, 0xcc));
            }
        }
        painter.restore();
    }
    painter.setPen(QPen(palette().color(QPalette::Mid), 1, Qt::DotLine));
    painter.drawRect(whole);
    // For each picture its cell is drawn dashed, then its rectangle is filled, then its entry
    // number is centred in it. Pen and brush are set again on every pass because the previous pass
    // left them changed.
    for (const join::Placement& placed : part.pictures) {
        painter.setPen(QPen(palette().color(QPalette::Mid), 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(toView(placed.cell));
        painter.setPen(QPen(QColor(0x1f, 0x4e, 0x8c), 1));
        painter.setBrush(QColor(0x6f, 0x9f, 0xd8));
        painter.drawRect(toView(placed.rect));
        painter.setPen(Qt::white);
        painter.drawText(toView(placed.rect), Qt::AlignCenter, QString::number(placed.entry));
    }
}

LayoutDialog::LayoutDialog(options::LayoutDialogModel& model, platform::Dialogs& dialogs,
                           QWidget* parent)
    : QDialog(parent), model_(model) {
    setWindowTitle(options::kLayoutDialogTitle);
    // The controls start from the model's current choice. Their signals are connected only further
    // down, so setting these initial values writes nothing back to the model.
    const options::LayoutChoice& choice = model.choice();

    alignment_ = new QComboBox(this);
    for (join::Alignment a : kAlignments) {
        alignment_->addItem(AlignmentCaption(a));
    }
    // Position of the model's alignment in kAlignments; for example, Center gives index 1.
    alignment_->setCurrentIndex(
        int(std::find(std::begin(kAlignments), std::end(kAlignments), choice.alignment) -
            std::begin(kAlignments)));
    gap_ = PixelBox(join::kMaxSpacing, choice.gap, this);
    margin_ = PixelBox(join::kMaxSpacing, choice.margin, this);
    perLine_ = new QSpinBox(this);
    // The special value text is shown in place of the minimum, 0.
    perLine_->setRange(0, options::kMaxPerLine);
    perLine_->setValue(choice.perLine);
    perLine_->setSpecialValueText(model.direction() == join::Direction::Vertical
                                      ? QStringLiteral("All in one column")
                                      : QStringLiteral("All in one row"));

    windowColour_ = new QRadioButton(QStringLiteral("Window colour"), this);
    colour_ = new QRadioButton(QStringLiteral("Colour:"), this);
    transparent_ = new QRadioButton(QStringLiteral("Transparent"), this);
    auto* backgrounds = new QButtonGroup(this);
    // The button ids are the BackgroundKind values, so the idClicked handler below can cast an id
    // straight back to a kind.
    backgrounds->addButton(windowColour_, int(options::BackgroundKind::Window));
    backgrounds->addButton(colour_, int(options::BackgroundKind::Color));
    backgrounds->addButton(transparent_, int(options::BackgroundKind::Transparent));
    colourText_ = new QLineEdit(model.colorText(), this);
    colourText_->setPlaceholderText(QStringLiteral("#rrggbb"));
    colourText_->setMaxLength(16);
    auto* choose = new QPushButton(QStringLiteral("Choose..."), this);
    // Not auto-default, so this button does not become the dialog's default button when it takes
    // focus.
    choose->setAutoDefault(false);

    limitSize_ = new QCheckBox(QStringLiteral("Largest file:"), this);
    limitSize_->setChecked(model.limitSize());
    maxBytesText_ = new QLineEdit(model.maxBytesText(), this);
    maxBytesText_->setPlaceholderText(QStringLiteral("e.g. 500K or 2M"));
    maxBytesText_->setMaxLength(24);
    maxBytesText_->setToolTip(
        QStringLiteral("Every file written stays within this size (K: KiB, M: MiB): the largest "
                       "reduction, then the most colours, that fit are chosen."));

    schematic_ = new LayoutSchematic(model, this);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Alignment:"), alignment_);
    form->addRow(QStringLiteral("Gap:"), gap_);
    form->addRow(QStringLiteral("Margin:"), margin_);
    form->addRow(model.perLineCaption(), perLine_);
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(colour_);
    colourRow->addWidget(colourText_);
    colourRow->addWidget(choose);
    auto* background = new QVBoxLayout;
    background->addWidget(windowColour_);
    background->addLayout(colourRow);
    background->addWidget(transparent_);
    form->addRow(QStringLiteral("Background:"), background);
    form->addRow(limitSize_, maxBytesText_);

    auto* columns = new QHBoxLayout;
    columns->addLayout(form);
    columns->addWidget(schematic_, 1);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(columns);
    outer->addWidget(buttons_);

    connect(alignment_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The clamp keeps an index of -1, which an empty combo reports, or any index past the end
        // from reading outside kAlignments.
        model_.setAlignment(kAlignments[std::clamp(index, 0, 2)]);
        Refresh();
    });
    connect(gap_, &QSpinBox::valueChanged, this, [this](int value) {
        model_.setGap(value);
        Refresh();
    });
    connect(margin_, &QSpinBox::valueChanged, this, [this](int value) {
        model_.setMargin(value);
        Refresh();
    });
    connect(perLine_, &QSpinBox::valueChanged, this, [this](int value) {
        model_.setPerLine(value);
        Refresh();
    });
    // idClicked comes only from clicks, not from setChecked, so Refresh checking a button does not
    // come back into this handler.
    connect(backgrounds, &QButtonGroup::idClicked, this, [this](int id) {
        model_.setBackground(static_cast<options::BackgroundKind>(id));
        Refresh();
    });
    // textEdited is used and not textChanged, so the setText in the picker's handler below does
    // not re-enter this handler.
    connect(colourText_, &QLineEdit::textEdited, this, [this](const QString& text) {
        model_.setColorText(text);
        Refresh();
    });
    connect(limitSize_, &QCheckBox::toggled, this, [this](bool checked) {
        model_.setLimitSize(checked);
        Refresh();
    });
    connect(maxBytesText_, &QLineEdit::textEdited, this, [this](const QString& text) {
        model_.setMaxBytesText(text);
        Refresh();
    });
    // ChooseColor works on the model; the field is then filled from the model's colour text, and
    // setText raises no textEdited.
    connect(choose, &QPushButton::clicked, this, [this, &dialogs] {
        model_.ChooseColor(dialogs);
        colourText_->setText(model_.colorText());
        Refresh();
    });
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The first Refresh sets the background button, the validity marks and the OK state before the
    // dialog is shown.
    Refresh();
}

void LayoutDialog::Refresh() {
    // Checking one button of the exclusive group unchecks the other two; a kind outside the three
    // leaves the buttons unchanged.
    switch (model_.choice().background) {
        case options::BackgroundKind::Window:
            windowColour_->setChecked(true);
            break;
        case options::BackgroundKind::Color:
            colour_->setChecked(true);
            break;
        case options::BackgroundKind::Transparent:
            transparent_->setChecked(true);
            break;
    }
    // A text that is no colour, or no size, is shown in red and keeps OK from being pressed.
    const auto mark = [this](QLineEdit* field, bool valid) {
        // Each call starts from the dialog's own palette, so a field that becomes valid again
        // loses its red text.
        QPalette textPalette = palette();
        if (!valid) {
            textPalette.setColor(QPalette::Text, Qt::red);
        }
        field->setPalette(textPalette);
    };
    mark(colourText_, model_.colorTextValid());
    mark(maxBytesText_, model_.maxBytesTextValid());
    // The size text can be edited only while the limit is on, but its validity mark is updated
    // either way.
    maxBytesText_->setEnabled(model_.limitSize());
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(model_.canConfirm());
    schematic_->update();
}

bool RunLayoutDialog(QWidget* parent, platform::Dialogs& dialogs,
                     options::LayoutDialogModel& model) {
    LayoutDialog dialog(model, dialogs, parent);
    // The dialog is a local object and is destroyed on return.
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace app
