#pragma once
// Opening a web address or a folder with the desktop's own programs, and learning when that fails.

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace platform {

// The reason given when no program is set up to open the address or folder.
inline const QString kNobodyOpensIt = QStringLiteral("no program is set up to open it");

// Called from the event loop when the desktop's opener has ended: with an empty text when it
// opened the address or folder, with the reason when it could not.
using OpenerEnded = std::function<void(const QString& failure)>;

// Asks the desktop to open `url` and returns at once. Returns the reason when the desktop cannot
// even be asked. Otherwise returns nothing, and `ended` runs once the opener reports back (where
// the desktop gives no later answer, it never runs).
std::optional<QString> OpenOnDesktop(const QUrl& url, OpenerEnded ended);

// OpenOnDesktop through the opener `program`, run with `url` as its one argument (so it can never
// be taken for an option) and judged by its exit status: 0 is success; xdg-open's codes 2 (the
// file does not exist), 3 (no program to open it) and 4 (the action failed) give their reason.
std::optional<QString> OpenWithProgram(const QString& program, const QUrl& url, OpenerEnded ended);

}  // namespace platform
