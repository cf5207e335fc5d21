#include <QCoreApplication>
#include <QDir>

#include "platform/dialogs.h"
#include "platform/platform.h"

namespace platform {

namespace {
QString& applicationTitle() {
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
    return applicationTitle();
}

void SetApplicationTitleText(const QString& title) {
    applicationTitle() = title;
}

}  // namespace platform
