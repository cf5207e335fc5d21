#pragma once
// The file list's folder add, drop and in-list drag, connected to the main window's controls:
// "Add All GIF File(s) In Folder" (PushButton4), files and folders dropped onto ListView1, and
// dragging an entry to a new place with the mouse. The logic lives in filelist/; this only turns
// Qt's events into its calls.

#include <QCursor>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "filelist/list_drag.h"
#include "settings/settings_store.h"

namespace app {

class Form1;

class ListHandlers : public QObject {
    Q_OBJECT

  public:
    // `settings` answers the window's settings store at the moment the folder add needs it.
    ListHandlers(Form1& form, std::function<settings::SettingsStore&()> settings);
    ~ListHandlers() override;

    void PushButton4_Click();

    // Replaces the source of the pointer's vertical screen position (QCursor::pos()), for tests.
    void SetCursorScreenY(std::function<int()> cursorScreenY);

    // The list's drag state (for tests).
    const filelist::ListDrag& Drag() const { return *drag_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void SetListPointer(int pointer);
    // The entry under `position` of the list's viewport, 0 for none.
    int HitTest(const QPoint& position) const;

    Form1& form_;
    QPointer<QWidget> viewport_;  // the list's viewport, whose events are handled here
    std::function<settings::SettingsStore&()> settings_;
    std::function<int()> cursorScreenY_;
    std::unique_ptr<filelist::ListDrag> drag_;
    std::optional<QCursor> dragCursor_;
};

}  // namespace app
