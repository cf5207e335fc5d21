#pragma once
// Every message box, input box, picker and shell request of the program goes through Dialogs, so
// that tests and the batch tool can answer them (ScriptedDialogs) and the window shows real ones
// (QtDialogs).

#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

// Message box styles and answers, with the runtime's numeric values.
enum MessageStyle : int {
    kOkOnly = 0,
    kYesNo = 4,
    kExclamation = 48,
};
enum MessageAnswer : int {
    kAnswerOk = 1,
    kAnswerYes = 6,
    kAnswerNo = 7,
};

// What the file-open dialog is asked to show.
struct OpenFilesRequest {
    QString title;
    QString filter;  // Qt filter text, e.g. "GIF Files (*.gif)"
};

// What the file-open dialog gave back. `paths` is empty when the user cancelled.
struct OpenFilesResult {
    QStringList paths;  // full paths, in the order the dialog returned them
};

class Dialogs {
  public:
    virtual ~Dialogs() = default;

    // Shows a message box and returns the answer (kAnswerOk, kAnswerYes or kAnswerNo). An empty
    // title shows the application title.
    virtual int messageBox(const QString& text, int style, const QString& title = {}) = 0;

    // Shows the text-input box with OK and Cancel. Returns "" for Cancel and for an empty answer.
    virtual QString inputBox(const QString& prompt, const QString& defaultAnswer,
                             const QString& title = {}) = 0;

    // Shows the multi-selection file-open dialog.
    virtual OpenFilesResult openFiles(const OpenFilesRequest& request) = 0;

    // Shows the folder picker, preselecting `startFolder` when it is not empty. Returns the chosen
    // folder without a trailing separator (the root keeps its own), or "" on cancel.
    virtual QString browseForFolder(const QString& title, const QString& startFolder) = 0;

    // Asks the desktop to open a web address or a folder (in double quotes or not). Returns false
    // when the desktop could not even be asked. `failed`, when given, is called with the reason
    // whenever the desktop cannot open it: before this returns, or later from the event loop when
    // the program that opens it reports a failure.
    virtual bool shellOpen(const QString& target,
                           std::function<void(const QString& reason)> failed = {}) = 0;
};

// What the program says when the desktop could not open `target`, a web page (`isFolder` false)
// or a folder, for `reason`: the target stands alone on the last line, so that it can be copied.
QString ShellOpenFailedMessage(const QString& target, bool isFolder, const QString& reason);

// Shows ShellOpenFailedMessage with an OK button and the exclamation icon.
void ShowShellOpenFailure(Dialogs& dialogs, const QString& target, bool isFolder,
                          const QString& reason);

// The application title: the title of every message box that names none of its own.
QString ApplicationTitle();
void SetApplicationTitleText(const QString& title);

}  // namespace platform
