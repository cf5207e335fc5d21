#include <QCoreApplication>

#include "platform/dialogs.h"
#include "platform/platform.h"

namespace platform {

namespace {
QString& applicationTitle() {
    static QString title;
    return title;
}
}  // namespace

QString ProgramFolder() {
    if (QCoreApplication::instance() == nullptr) {
        return QString();
    }
    return QCoreApplication::applicationDirPath();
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
