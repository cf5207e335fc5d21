#include "app/main_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QGroupBox>
#include <QImageReader>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTreeWidget>

#include "app/list_handlers.h"
#include "app/list_view_control.h"
#include "app/option_state.h"
#include "app/startup_adapter.h"
#include "filelist/file_list.h"
#include "join/join_job.h"
#include "options/options_panel.h"
#include "platform/platform.h"
#include "platform/runtime_error.h"

namespace app {

// What Start Joining and the join job read and drive: the window's controls.
class Form1::JoinHostAdapter : public options::JoinWindow {
  public:
    explicit JoinHostAdapter(Form1& form) : form_(form) {}

    int EntryCount() override { return form_.List().Count(); }
    QString EntryText(int position) override { return form_.List().Text(position); }
    void SetProgress(double value, const QString& text) override {
        SetProgressValue(static_cast<int>(qBound(0.0, value, 100.0)));
        SetProgressText(text);
    }
    void DoEvents() override { platform::DoEvents(); }
    bool CancelRequested() override { return form_.CancelRequested(); }

    const options::OptionControls& Options() override { return form_.Options(); }
    int MousePointer() override { return form_.MousePointer(); }
    void SetMousePointer(int pointer) override { form_.SetMousePointer(pointer); }
    void SetProgressValue(int value) override { form_.ProgressBar1()->setValue(value); }
    void SetProgressText(const QString& text) override {
        // The bar's format treats '%' as the start of a placeholder.
        QString format = text;
        form_.ProgressBar1()->setFormat(format.replace(QLatin1Char('%'), QStringLiteral("%%")));
    }
    void SetJobRunning(bool running) override { form_.SetJobRunning(running); }

  private:
    Form1& form_;
};

Form1::Form1(platform::Dialogs& dialogs, QWidget* parent)
    : QWidget(parent),
      dialogs_(dialogs),
      errors_(std::make_unique<platform::DialogErrorSink>(dialogs)),
      joinHost_(std::make_unique<JoinHostAdapter>(*this)),
      join_(join::JoinImages) {
    setObjectName(QStringLiteral("Form1"));
    createControls();
    list_ = std::make_unique<ListViewControl>(listView1_);
    setFixedSize(kClientWidth, kClientHeight);
    setTabOrder();
    connectHandlers();
    connectOptionHandlers();
    listHandlers_ =
        new ListHandlers(*this, [this]() -> settings::SettingsStore& { return Store(); });
}

Form1::~Form1() {
    // The list's handlers ask this window about every event of the list; they go while it is
    // still whole, before the widgets' destruction sends the list its last events.
    delete listHandlers_;
}

QPushButton* Form1::PushButton(int n) const {
    return n >= 1 && n <= 11 ? pushButtons_[n] : nullptr;
}
QRadioButton* Form1::Option(int n) const {
    return n >= 1 && n <= 27 ? options_[n] : nullptr;
}
QCheckBox* Form1::Check(int n) const {
    return n >= 1 && n <= 2 ? checks_[n] : nullptr;
}
QGroupBox* Form1::Frame(int n) const {
    return n >= 1 && n <= 5 ? frames_[n] : nullptr;
}

void Form1::connectHandlers() {
    connect(pushButtons_[1], &QPushButton::clicked, this, &Form1::PushButton1_Click);
    connect(pushButtons_[2], &QPushButton::clicked, this, &Form1::PushButton2_Click);
    connect(pushButtons_[3], &QPushButton::clicked, this, &Form1::PushButton3_Click);
    connect(pushButtons_[5], &QPushButton::clicked, this, &Form1::PushButton5_Click);
    connect(pushButtons_[6], &QPushButton::clicked, this, &Form1::PushButton6_Click);
    // The handlers of PushButton4, 7, 8, 9, 10, 11, of the option controls and of the list's
    // drag and drop connect through the accessors.

    // Pointer feedback: mouse moves reach the window, the buttons and the frames without a
    // button pressed.
    setMouseTracking(true);
    for (QWidget* w : pushButtons_) {
        if (w != nullptr) {
            w->setMouseTracking(true);
            w->installEventFilter(this);
        }
    }
    for (QWidget* w : frames_) {
        if (w != nullptr) {
            w->setMouseTracking(true);
            w->installEventFilter(this);
        }
    }
    // Tab enters a group of option buttons at its chosen button.
    for (QRadioButton* option : options_) {
        if (option != nullptr) {
            option->installEventFilter(this);
        }
    }
    // The client is the background the controls stand on.
    client_->setMouseTracking(true);
    client_->installEventFilter(this);
    listView1_->installEventFilter(this);
    listView1_->viewport()->installEventFilter(this);
}

void Form1::ShowProgressNote(const QString& text) {
    joinHost_->SetProgressValue(0);
    joinHost_->SetProgressText(text);
}

void Form1::LoadCustomPointer(const QString& path) {
    QImageReader reader(path, "ico");
    const QImage image = reader.read();
    if (image.isNull()) {
        throw platform::RuntimeError(platform::kInvalidPicture,
                                     QStringLiteral("Invalid picture: ") + path);
    }
    // A cursor file keeps the hot spot where an icon file keeps planes and bit count.
    QPoint hotSpot(0, 0);
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray head = file.read(14);
        if (head.size() == 14 && static_cast<uchar>(head[2]) == 2 && head[3] == 0) {
            hotSpot.setX(static_cast<uchar>(head[10]) | (static_cast<uchar>(head[11]) << 8));
            hotSpot.setY(static_cast<uchar>(head[12]) | (static_cast<uchar>(head[13]) << 8));
        }
    }
    customPointer_ = QCursor(QPixmap::fromImage(image), hotSpot.x(), hotSpot.y());
    if (mousePointer_ == options::kPointerCustom) {
        setCursor(*customPointer_);
    }
}

void Form1::SetMousePointer(int pointer) {
    mousePointer_ = pointer;
    if (pointer == options::kPointerBusy) {
        setCursor(Qt::WaitCursor);
    } else if (pointer == options::kPointerCustom && customPointer_) {
        setCursor(*customPointer_);
    } else {
        setCursor(Qt::ArrowCursor);
    }
}

void Form1::hoverPointer(int pointer) {
    if (!Busy() && mousePointer_ != pointer) {
        SetMousePointer(pointer);
    }
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == listView1_->viewport() && type == QEvent::MouseButtonDblClick) {
        ListView1_DblClick();
        return true;
    }
    if (watched == listView1_ && type == QEvent::KeyPress) {
        ListView1_KeyDown(static_cast<QKeyEvent*>(event)->key());
        return false;
    }
    if (type == QEvent::KeyPress && pressesButton(watched, *static_cast<QKeyEvent*>(event))) {
        return true;
    }
    if (type == QEvent::FocusIn) {
        EnterGroupAtChosen(watched, static_cast<QFocusEvent*>(event)->reason());
    }
    if (type == QEvent::MouseMove || type == QEvent::Enter) {
        for (QWidget* b : pushButtons_) {
            if (b != nullptr && watched == b) {
                hoverPointer(options::kPointerCustom);
                // A button ignores moves without a pressed mouse button, which would then reach
                // the window behind it and ask for the arrow.
                return type == QEvent::MouseMove &&
                       static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton;
            }
        }
        for (QWidget* f : frames_) {
            if (f != nullptr && watched == f) {
                hoverPointer(options::kPointerDefault);
                return false;
            }
        }
        if (watched == client_) {
            hoverPointer(options::kPointerDefault);
            return false;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool Form1::pressesButton(QObject* watched, const QKeyEvent& key) {
    const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    if (!enter || (key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    for (QPushButton* b : pushButtons_) {
        if (b != nullptr && watched == b && b->isEnabled()) {
            // Like Space, a held key presses the button once.
            if (!key.isAutoRepeat()) {
                b->click();
            }
            return true;
        }
    }
    return false;
}

void Form1::EnterGroupAtChosen(QObject* watched, Qt::FocusReason reason) {
    auto* option = qobject_cast<QRadioButton*>(watched);
    if (option == nullptr || option->isChecked() ||
        (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason)) {
        return;
    }
    if (QAbstractButton* chosen = option->group()->checkedButton()) {
        chosen->setFocus(reason);
    }
}

void Form1::mouseMoveEvent(QMouseEvent* event) {
    hoverPointer(options::kPointerDefault);
    QWidget::mouseMoveEvent(event);
}

void Form1::enterEvent(QEnterEvent* event) {
    hoverPointer(options::kPointerDefault);
    QWidget::enterEvent(event);
}

void Form1::closeEvent(QCloseEvent* event) {
    // Every setting was saved when it changed. A running job is asked to stop first, so that it
    // removes its scratch folder; the window closes when Start Joining has returned.
    if (jobRunning_) {
        RequestCancel();
        closeAfterJob_ = true;
        event->ignore();
        return;
    }
    event->accept();
}

void Form1::SetJobRunning(bool running) {
    jobRunning_ = running;
    cancelRequested_ = false;
    updateListCommands();
}

void Form1::SetAddingFolder(bool adding) {
    addingFolder_ = adding;
    updateListCommands();
}

void Form1::RequestCancel() {
    cancelRequested_ = jobRunning_;
}

void Form1::updateListCommands() {
    // Add files, Move Up, Add All, Move Down, Clear List and Load Samples.
    for (int n : {1, 3, 4, 5, 6, 7}) {
        pushButtons_[n]->setEnabled(!ListLocked());
    }
}

void Form1::PushButton1_Click() {
    if (ListLocked()) {
        return;
    }
    filelist::AddFilesByDialog(*list_, dialogs_, *errors_);
}

void Form1::PushButton2_Click() {
    options::StartJoining(*joinHost_, joining_, dialogs_, *errors_, join_);
    if (closeAfterJob_ && !jobRunning_) {
        closeAfterJob_ = false;
        close();
    }
}

void Form1::PushButton3_Click() {
    filelist::MoveUp(*list_, ListLocked(), *errors_);
}

void Form1::PushButton5_Click() {
    filelist::MoveDown(*list_, ListLocked(), *errors_);
}

void Form1::PushButton6_Click() {
    filelist::ClearList(*list_, ListLocked(), *errors_);
}

void Form1::ListView1_DblClick() {
    filelist::RemoveSelected(*list_, ListLocked());
}

void Form1::ListView1_KeyDown(int key) {
    if (key == Qt::Key_Delete) {
        filelist::RemoveSelected(*list_, ListLocked());
    }
}

}  // namespace app
