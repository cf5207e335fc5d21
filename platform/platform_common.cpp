/*
 * Implements the portable platform services over QCoreApplication and QDir. The application title
 * lives in one function-local static that ApplicationTitle reads and SetApplicationTitleText
 * replaces. The shell-open failure text is built apart from showing it.
 */
#include <QCoreApplication>
#include <QDir>

#include "platform/dialogs.h"
#include "platform/platform.h"

namespace platform {

namespace {
// Made on first call and empty until a title is set.
QString& StoredApplicationTitle() {
    static QString title;
    return title;
}
}  // namespace

QString NativePath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString ProgramFolder() {
    if (QCoreApplication::instance() == nullptr) {
        return QString();
    }
    return NativePath(QCoreApplication::applicationDirPath());
}

void DoEvents() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

QString ApplicationTitle() {
    return StoredApplicationTitle();
}

void SetApplicationTitleText(const QString& title) {
    StoredApplicationTitle() = title;
}

QString ShellOpenFailedMessage(const QString& target, bool isFolder, const QString& reason) {
    const QString what = isFolder ? QStringLiteral("folder") : QStringLiteral("page");
    const QString where = isFolder ? QStringLiteral("Its path:") : QStringLiteral("Its address:");
    // For a folder "/tmp/x" and the reason "not found", this gives "The folder could not be
    // opened: not found.", a CR LF, "Its path:", a blank line and then "/tmp/x".
    return QStringLiteral("The %1 could not be opened: %2.\r\n%3\r\n\r\n%4")
        .arg(what, reason, where, target);
}

void ShowShellOpenFailure(Dialogs& dialogs, const QString& target, bool isFolder,
                          const QString& reason) {
    dialogs.messageBox(ShellOpenFailedMessage(target, isFolder, reason), kOkOnly | kExclamation);
}

}  // namespace platform
