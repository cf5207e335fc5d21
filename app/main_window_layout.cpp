// The window's controls: kinds, captions, positions and sizes (given in twips, 15 to a pixel),
// fonts and tab order, and how the fixed layout fits the screen.

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QSlider>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>

#include "app/main_window.h"
#include "app/option_buttons.h"
#include "app/picture_button.h"
#include "app/window_fit.h"
#include "options/stored_choices.h"

namespace app {

namespace {

// The smallest a scrolling window may be made.
constexpr int kMinimumWidth = 320;
constexpr int kMinimumHeight = 200;

int Pixels(int twips) {
    return static_cast<int>(std::lround(twips / 15.0));
}

void Place(QWidget* widget, const char* name, int left, int top, int width, int height) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(Pixels(left), Pixels(top), Pixels(width), Pixels(height));
}

// Check boxes with a narrower gap between box and caption, so that the captions fit beside the
// "?" buttons.
class CompactCheckStyle : public QProxyStyle {
  public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_CheckBoxLabelSpacing) {
            return 3;
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QFont BoldArial(double points) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

}  // namespace

void Form1::CreateControls() {
    setFont(BoldArial(9));
    // The background is white whatever the desktop's theme, so the text drawn straight on it
    // (frame titles, option and check box captions, labels) is black whatever the theme too.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    setPalette(white);
    setAutoFillBackground(true);

    // The controls sit at fixed places on the client, which a scroll area shows whole when the
    // screen has room, and in part, with scroll bars, when it has not (fitToScreen()).
    client_ = new QWidget;
    client_->setObjectName(QStringLiteral("Client"));
    client_->setFixedSize(kClientWidth, kClientHeight);
    client_->setAutoFillBackground(true);
    scrollArea_ = new QScrollArea(this);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setFocusPolicy(Qt::NoFocus);
    scrollArea_->setWidget(client_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrollArea_);

    auto button = [&](int n, const QString& caption, QWidget* parent, int l, int t, int w, int h) {
        auto* b = new QPushButton(caption, parent);
        Place(b, qPrintable(QStringLiteral("PushButton%1").arg(n)), l, t, w, h);
        pushButtons_[n] = b;
    };
    auto pictureButton = [&](int n, const QString& picture, const QString& caption, int l, int t,
                             int w, int h) {
        auto* b = new PictureButton(QIcon(picture), caption, client_);
        Place(b, qPrintable(QStringLiteral("PushButton%1").arg(n)), l, t, w, h);
        pushButtons_[n] = b;
    };
    auto frame = [&](int n, const QString& caption, int l, int t, int w, int h) {
        auto* f = new QGroupBox(caption, client_);
        Place(f, qPrintable(QStringLiteral("Frame%1").arg(n)), l, t, w, h);
        frames_[n] = f;
        return f;
    };
    auto option = [&](int n, const QString& caption, QWidget* parent, QButtonGroup* group, int l,
                      int t, int w, int h) {
        auto* o = new QRadioButton(caption, parent);
        Place(o, qPrintable(QStringLiteral("Option%1").arg(n)), l, t, w, h);
        group->addButton(o, n);
        options_[n] = o;
    };
    auto* checkStyle = new CompactCheckStyle;
    checkStyle->setParent(this);
    auto check = [&](int n, const QString& caption, QWidget* parent, int l, int t, int w, int h) {
        auto* c = new QCheckBox(caption, parent);
        c->setStyle(checkStyle);
        Place(c, qPrintable(QStringLiteral("Check%1").arg(n)), l, t, w, h);
        checks_[n] = c;
    };

    button(8, QStringLiteral("Help"), client_, 120, 120, 7800, 405);

    listView1_ = new QTreeWidget(client_);
    Place(listView1_, "ListView1", 120, 630, 6840, 2535);
    listView1_->setColumnCount(1);
    listView1_->setHeaderLabels({QStringLiteral("GIF File(s)")});
    listView1_->setColumnWidth(0, Pixels(6000));
    listView1_->header()->setStretchLastSection(false);
    listView1_->setRootIsDecorated(false);
    listView1_->setItemsExpandable(false);
    listView1_->setUniformRowHeights(true);
    listView1_->setSelectionMode(QAbstractItemView::SingleSelection);
    listView1_->setDragEnabled(false);
    listView1_->setToolTip(
        QStringLiteral("Drag and drop files here. Double-click item to remove it. Move | line to "
                       "right and out of window to reveal full names."));

    pictureButton(3, QStringLiteral(":/brindlemark/arrow_up.png"), QStringLiteral("Move Up"), 7080,
                  630, 840, 1200);
    pictureButton(5, QStringLiteral(":/brindlemark/arrow_down.png"), QStringLiteral("Move Down"),
                  7080, 1950, 840, 1200);
    button(1, QStringLiteral("Add GIF File(s)"), client_, 120, 3250, 3840, 405);
    button(4, QStringLiteral("Add All GIF File(s) In Folder"), client_, 4080, 3250, 3840, 405);
    button(6, QStringLiteral("Clear List"), client_, 120, 3760, 3840, 405);
    button(7, QStringLiteral("Load Sample/Example Files"), client_, 4080, 3760, 3840, 405);

    QGroupBox* frame2 = frame(2, QStringLiteral("Picture Formation"), 120, 4230, 7800, 1160);
    auto* direction = new QButtonGroup(this);
    option(1, QStringLiteral("Left and right (horizontal)"), frame2, direction, 240, 330, 3495,
           255);
    option(2, QStringLiteral("Up and down (vertical)"), frame2, direction, 240, 705, 2295, 255);
    options_[1]->setChecked(true);
    // The arrangement, beside the direction it belongs with, in the frame's free right half. The
    // place below it, 4080, 690, 3480, 375, is kept for a second button of the same size.
    button(12, QStringLiteral("Layout..."), frame2, 4080, 255, 3480, 375);
    // In the frame's free right half, below "Layout...", so that no control moves.
    previewButton_ = new QPushButton(QStringLiteral("Preview"), frame2);
    Place(previewButton_, "PreviewButton", 4080, 705, 3480, 375);
    previewButton_->setFont(BoldArial(11.25));
    previewButton_->setAutoDefault(false);

    QGroupBox* frame1 = frame(1, QStringLiteral("Join Images As.."), 8040, 0, 7800, 1635);
    auto* size = new QButtonGroup(this);
    option(6, QStringLiteral("Full-sized"), frame1, size, 240, 300, 1335, 255);
    option(7, QStringLiteral("Reduced-size:"), frame1, size, 240, 650, 1935, 255);
    options_[6]->setChecked(true);
    slider2_ = new QSlider(Qt::Horizontal, frame1);
    Place(slider2_, "Slider2", 240, 960, 7335, 495);
    slider2_->setRange(join::kMinimumPercent, join::kMaximumPercent);
    slider2_->setValue(join::JoinOptions().percent);
    slider2_->setPageStep(5);
    slider2_->setSingleStep(1);
    slider2_->setTickPosition(QSlider::TicksBelow);
    slider2_->setTickInterval(5);
    // In the free space right of "Reduced-size:", so that no control moves.
    label1_ = new QLabel(frame1);
    Place(label1_, "Label1", 2175, 650, 900, 255);
    label1_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(slider2_, &QSlider::valueChanged, this, &Form1::ShowPercentage);
    ShowPercentage(slider2_->value());

    QGroupBox* frame4 = frame(4, QStringLiteral("Options"), 8040, 1680, 7800, 1095);
    check(1, QStringLiteral("Apply Dithering"), frame4, 240, 300, 1695, 255);
    button(10, QStringLiteral("?"), frame4, 2040, 300, 480, 255);
    check(2, QStringLiteral("Apply Interlacing"), frame4, 240, 650, 1730, 255);
    button(11, QStringLiteral("?"), frame4, 2040, 650, 480, 255);
    // Right of the "?" buttons, so that no control moves.
    check(3, QStringLiteral("Keep animations"), frame4, 2760, 300, 2400, 255);

    QGroupBox* frame5 = frame(5, QStringLiteral("Colors"), 8040, 2820, 7800, 675);
    auto* colors = new QButtonGroup(this);
    // One row, each button as wide as the step to the next, so that neighbours do not overlap.
    constexpr int kColorStep = 720;
    for (int k = 0; k < kColorButtonCount; ++k) {
        option(kFirstColorButton + k, QString::number(converter::kColourCounts[k]), frame5, colors,
               240 + kColorStep * k, 300, kColorStep, 255);
    }
    options_[21]->setChecked(true);
    // The output format, right of the colour counts it governs.
    label2_ = new QLabel(QStringLiteral("Save as:"), frame5);
    Place(label2_, "Label2", 5400, 300, 1020, 255);
    label2_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    combo1_ = new QComboBox(frame5);
    Place(combo1_, "Combo1", 6480, 255, 1080, 345);
    for (join::OutputFormat format : kFormatEntries) {
        combo1_->addItem(options::FormatText(format));
    }
    combo1_->setToolTip(
        QStringLiteral("GIF: the colour count, dithering and interlacing apply. PNG: every colour "
                       "is kept."));
    label2_->setBuddy(combo1_);

    QGroupBox* frame3 =
        frame(3, QStringLiteral("Save Results To This Folder"), 8040, 3540, 7800, 810);
    text1_ = new QLineEdit(frame3);
    Place(text1_, "Text1", 240, 300, 6495, 345);
    button(9, QStringLiteral("..."), frame3, 6840, 300, 720, 345);

    button(2, QStringLiteral("Start Joining"), client_, 8040, 4470, 7800, 405);

    progressBar1_ = new QProgressBar(client_);
    Place(progressBar1_, "ProgressBar1", 8040, 4980, 7800, 405);
    progressBar1_->setRange(0, 100);
    progressBar1_->setValue(0);
    progressBar1_->setTextVisible(true);
    progressBar1_->setAlignment(Qt::AlignCenter);
    progressBar1_->setFormat(options::ProgressBarRestText());

    const QFont buttonFont = BoldArial(11.25);
    for (QPushButton* b : pushButtons_) {
        if (b != nullptr) {
            b->setFont(buttonFont);
            b->setAutoDefault(false);
        }
    }
}

void Form1::FitToScreen() {
    const QScreen* shownOn = screen();
    if (shownOn == nullptr) {
        return;
    }
    const QMargins frame = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
    const QRect available = shownOn->availableGeometry();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scrollArea_);
    const WindowFit fit = FitWindow(client_->size(), available.size().shrunkBy(frame), bar);
    if (!fit.scrolls) {
        setFixedSize(fit.size);
        return;
    }
    // The user may enlarge it again up to the whole client, where the scroll bars go.
    setMinimumSize(fit.size.boundedTo(QSize(kMinimumWidth, kMinimumHeight)));
    setMaximumSize(client_->size() + QSize(bar, bar));
    resize(fit.size);
    move(available.topLeft());
}

void Form1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) {
        return;
    }
    FitToScreen();
    if (!followsScreen_ && windowHandle() != nullptr) {
        // Queued: the move that changed the screen is still being applied when this is told.
        connect(windowHandle(), &QWindow::screenChanged, this, &Form1::FitToScreen,
                Qt::QueuedConnection);
        followsScreen_ = true;
    }
}

void Form1::ShowPercentage(int value) {
    const QString text = QStringLiteral("%1%").arg(value);
    label1_->setText(text);
    slider2_->setToolTip(text);
    if (slider2_->isSliderDown()) {
        QToolTip::showText(QCursor::pos(), text, slider2_);
    }
}

void Form1::SetTabOrder() {
    // The tab order of the controls that take the focus; the list comes first and so has the
    // focus when the window opens.
    // A control added later follows its frame's own controls.
    const QList<QWidget*> order = {
        listView1_,       options_[2],      options_[1],     pushButtons_[12], pushButtons_[3],
        pushButtons_[5],  options_[6],      options_[7],     slider2_,         progressBar1_,
        pushButtons_[1],  pushButtons_[4],  pushButtons_[2], pushButtons_[6],  pushButtons_[7],
        pushButtons_[8],  text1_,           pushButtons_[9], checks_[1],       checks_[2],
        pushButtons_[10], pushButtons_[11], checks_[3],      options_[21],     options_[22],
        options_[23],     options_[24],     options_[25],    options_[26],     options_[27],
        combo1_,
    };
    for (int k = 0; k + 1 < order.size(); ++k) {
        QWidget::setTabOrder(order[k], order[k + 1]);
    }
    listView1_->setFocus(Qt::OtherFocusReason);
}

}  // namespace app
