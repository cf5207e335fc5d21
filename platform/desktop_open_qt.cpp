#include <QDesktopServices>

#include "platform/desktop_open.h"

namespace platform {

// Where the desktop's open request answers at once (the Windows shell does), Qt's answer is the
// whole answer.
std::optional<QString> OpenOnDesktop(const QUrl& url, OpenerEnded) {
    if (QDesktopServices::openUrl(url)) {
        return std::nullopt;
    }
    return kNobodyOpensIt;
}

}  // namespace platform
