#pragma once
// Form1: the program's one window. It owns every control (named as in the rest of the program:
// PushButton1..11, Option1/2/6/7/21..27, Check1/2, Frame1..5, Text1, Slider2, ListView1,
// ProgressBar1), the window pointer, the state of a running job or folder add, and the handlers of
// the list commands, "Add GIF File(s)" and "Start Joining".
//
// While a job or a folder add runs the list is locked: the buttons that edit it are disabled and
// every other way of editing it (keys, double-click, drops, dragging entries) is refused. Closing
// the window during a job asks the job to stop; the window closes once it has.
//
// Other handlers connect to the controls through the accessors below (in connectHandlers()):
// PushButton4, 7, 8, 9, 10 and 11, the option buttons, check boxes, Slider2 and Text1, and the
// list's drag and drop. Form_Load() is the start-up sequence; the folder add uses the window as its
// filelist::WindowPointer.

#include <QCursor>
#include <QWidget>
#include <memory>
#include <optional>

#include "filelist/list_control.h"
#include "filelist/window_pointer.h"
#include "options/start_joining.h"
#include "platform/dialogs.h"
#include "platform/error_report.h"
#include "settings/settings_store.h"

class QCheckBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSlider;
class QTreeWidget;

namespace options {
class OptionsPanel;
}

namespace app {

class ListHandlers;

class Form1 : public QWidget, public filelist::WindowPointer {
    Q_OBJECT
    // 0 default arrow, 11 hourglass (a long task runs), 99 the custom hand pointer.
    Q_PROPERTY(int MousePointer READ MousePointer WRITE SetMousePointer)

  public:
    // Client area in pixels (15960 x 5505 twips). The window has this size when the screen has
    // room for it; on a smaller screen it is smaller and scrolls (FitToScreen).
    static constexpr int kClientWidth = 1064;
    static constexpr int kClientHeight = 367;

    // Dialogs and error reports of the window go through `dialogs`, which must outlive it.
    explicit Form1(platform::Dialogs& dialogs, QWidget* parent = nullptr);
    ~Form1() override;

    // The start-up sequence, run once before the window is first shown.
    void Form_Load();

    // Loads a Windows cursor file as the picture of pointer 99. Throws platform::RuntimeError
    // when the file cannot be read as a pointer.
    void LoadCustomPointer(const QString& path);
    bool HasCustomPointer() const { return customPointer_.has_value(); }

    int MousePointer() const override { return mousePointer_; }
    void SetMousePointer(int pointer) override;
    // The hourglass shows.
    bool Busy() const { return mousePointer_ == options::kPointerBusy; }
    // True while Start Joining runs.
    bool Joining() const { return joining_; }

    // True while a join job runs.
    bool JobRunning() const { return jobRunning_; }
    // Marks a join job as running or ended; while it runs the list is locked.
    void SetJobRunning(bool running);
    // True while the folder add runs.
    bool AddingFolder() const { return addingFolder_; }
    void SetAddingFolder(bool adding);
    // Nothing may change the file list: a job or a folder add runs.
    bool ListLocked() const { return jobRunning_ || addingFolder_; }

    // Asks a running job to stop after its current picture; it then writes nothing. The request
    // ends with the job.
    void RequestCancel();
    bool CancelRequested() const { return cancelRequested_; }

    // Sizes the window to the available area of its screen: the whole client with a fixed size
    // when it fits, otherwise a smaller, resizable window whose scroll bars reach every control.
    // Runs when the window is shown and when it moves to another screen.
    void FitToScreen();

    // The widget that holds every control at its fixed place.
    QWidget* Client() const { return client_; }

    // Controls, by number. Null for a number the window does not have.
    QPushButton* PushButton(int n) const;
    QRadioButton* Option(int n) const;
    QCheckBox* Check(int n) const;
    QGroupBox* Frame(int n) const;
    QLineEdit* Text1() const { return text1_; }
    QSlider* Slider2() const { return slider2_; }
    // The reduction percentage beside "Reduced-size:", following Slider2.
    QLabel* Label1() const { return label1_; }
    QTreeWidget* ListView1() const { return listView1_; }
    QProgressBar* ProgressBar1() const { return progressBar1_; }

    // Shows `text` on the progress bar at 0, a short note such as the folder add's count.
    void ShowProgressNote(const QString& text);

    // The file list over ListView1.
    filelist::ListControl& List() const { return *list_; }
    platform::Dialogs& Dialogs() const { return dialogs_; }
    // Shows standard error reports in a message box.
    platform::ErrorSink& Errors() const { return *errors_; }

    // The settings store the option controls mirror and the start-up restores from. Until one is
    // set, an in-memory store that nothing keeps; the program sets the user's store.
    void SetSettingsStore(settings::SettingsStore& store);
    settings::SettingsStore& Store() const { return *store_; }
    // The option controls' handlers, "...", "?" and "Help".
    options::OptionsPanel& Panel() const { return *panel_; }
    // The options as the option controls hold them (form1_options.cpp maps the numbered controls).
    options::OptionControls& Options() const;
    // PushButton4, files dropped onto ListView1 and entries dragged within it.
    ListHandlers& ListView1Handlers() const { return *listHandlers_; }

    // The job that Start Joining runs (join::JoinImages unless replaced).
    void SetJoinFunction(options::JoinFunction join) { join_ = std::move(join); }

    // Handlers of this window's own commands.
    void PushButton1_Click();
    void PushButton2_Click();
    void PushButton3_Click();
    void PushButton5_Click();
    void PushButton6_Click();
    void ListView1_DblClick();
    void ListView1_KeyDown(int key);
    // "Load Sample/Example Files".
    void PushButton7_Click();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    class JoinHostAdapter;
    class OptionState;
    class StartupAdapter;

    void createControls();
    void setTabOrder();
    void connectHandlers();
    // The option controls, PushButton7 to PushButton11 and the settings store (form1_options.cpp).
    void connectOptionHandlers();
    // Hover feedback: buttons ask for the hand, frames and the background for the arrow; neither
    // replaces the hourglass.
    void hoverPointer(int pointer);
    // Enables or disables the buttons that edit the list.
    void updateListCommands();
    // Enter and keypad Enter press the focused push button, as Space does; outside a dialog Qt
    // leaves them to the window. Returns true when `key` was taken.
    bool pressesButton(QObject* watched, const QKeyEvent& key);
    // Tab and Backtab into a group of option buttons stop at its chosen button, as the arrow keys
    // move within the group; a group with none chosen keeps the button Tab reached.
    void EnterGroupAtChosen(QObject* watched, Qt::FocusReason reason);
    // Shows the slider's value as a percentage beside "Reduced-size:" and in the slider's tool
    // tip, live while the slider is dragged.
    void showPercentage(int value);

    platform::Dialogs& dialogs_;
    std::unique_ptr<platform::ErrorSink> errors_;
    std::unique_ptr<filelist::ListControl> list_;
    std::unique_ptr<JoinHostAdapter> joinHost_;
    options::JoinFunction join_;

    QWidget* client_ = nullptr;
    QScrollArea* scrollArea_ = nullptr;
    bool followsScreen_ = false;  // FitToScreen runs when the window changes screen
    QPushButton* pushButtons_[12] = {};
    QRadioButton* options_[28] = {};
    QCheckBox* checks_[3] = {};
    QGroupBox* frames_[6] = {};
    QLineEdit* text1_ = nullptr;
    QSlider* slider2_ = nullptr;
    QLabel* label1_ = nullptr;
    QTreeWidget* listView1_ = nullptr;
    QProgressBar* progressBar1_ = nullptr;

    int mousePointer_ = options::kPointerDefault;
    std::optional<QCursor> customPointer_;
    bool joining_ = false;
    bool jobRunning_ = false;
    bool addingFolder_ = false;
    bool cancelRequested_ = false;
    bool closeAfterJob_ = false;

    std::unique_ptr<settings::SettingsStore> memoryStore_;
    settings::SettingsStore* store_ = nullptr;
    std::unique_ptr<OptionState> optionState_;
    std::unique_ptr<StartupAdapter> startup_;
    std::unique_ptr<options::OptionsPanel> panel_;
    ListHandlers* listHandlers_ = nullptr;  // a child object of the window
};

}  // namespace app
