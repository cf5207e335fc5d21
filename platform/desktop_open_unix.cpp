#include <QDesktopServices>
#include <QStandardPaths>

#include "platform/desktop_open.h"

namespace platform {

std::optional<QString> OpenOnDesktop(const QUrl& url, OpenerEnded ended) {
    // xdg-open tells by its exit status whether the desktop could open the address; Qt's own
    // request only tells whether an opener could be started.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty()) {
        return OpenWithProgram(opener, url, std::move(ended));
    }
    if (QDesktopServices::openUrl(url)) {
        return std::nullopt;
    }
    return kNobodyOpensIt;
}

}  // namespace platform
