#pragma once
// Dialogs shown with Qt Widgets: message boxes, the input box, the file and folder pickers, and
// opening web addresses or folders through the desktop.

#include <QUrl>

#include "platform/desktop_open.h"
#include "platform/dialogs.h"

class QWidget;

namespace platform {

class QtDialogs : public Dialogs {
  public:
    // How shellOpen hands an address to the desktop (OpenOnDesktop unless replaced).
    using DesktopOpener = std::function<std::optional<QString>(const QUrl&, OpenerEnded)>;

    // Dialogs open over `owner` (may be null, or set later).
    explicit QtDialogs(QWidget* owner = nullptr) : owner_(owner) {}
    void setOwner(QWidget* owner) { owner_ = owner; }
    void setDesktopOpener(DesktopOpener opener) { opener_ = std::move(opener); }

    // The text of a message box can be selected and copied.
    int messageBox(const QString& text, int style, const QString& title = {}) override;
    QString inputBox(const QString& prompt, const QString& defaultAnswer,
                     const QString& title = {}) override;
    OpenFilesResult openFiles(const OpenFilesRequest& request) override;
    QString browseForFolder(const QString& title, const QString& startFolder) override;
    bool shellOpen(const QString& target, std::function<void(const QString&)> failed = {}) override;

  private:
    QWidget* owner_;
    DesktopOpener opener_ = OpenOnDesktop;
};

// The program's texts break lines with CR LF or a lone CR; Qt shows only LF as a break.
QString DisplayText(const QString& text);

// What shellOpen hands to the desktop: a web address as it is, anything else as a local file or
// folder; surrounding double quotes are dropped.
QUrl ShellOpenUrl(const QString& target);

}  // namespace platform
