#include "app/list_handlers.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QImageReader>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

#include "app/main_window.h"
#include "filelist/add_folder.h"
#include "filelist/drop.h"
#include "platform/platform.h"

namespace app {

ListHandlers::ListHandlers(Form1& form, std::function<settings::SettingsStore&()> settings)
    : QObject(&form),
      form_(form),
      settings_(std::move(settings)),
      cursorScreenY_([] { return QCursor::pos().y(); }) {
    drag_ = std::make_unique<filelist::ListDrag>(
        form.List(), form, [this](int pointer) { SetListPointer(pointer); },
        [this] { return cursorScreenY_(); });

    QTreeWidget* list = form.ListView1();
    viewport_ = list->viewport();
    // Drops are handled here; the list never starts a drag of its own entries.
    list->setDragEnabled(false);
    list->setDragDropMode(QAbstractItemView::DropOnly);
    list->setAcceptDrops(true);
    list->viewport()->setAcceptDrops(true);
    list->viewport()->setMouseTracking(true);
    list->viewport()->installEventFilter(this);
    // The list selects the pressed entry before it reports the press: that is the item click.
    connect(list, &QTreeWidget::itemPressed, this, [this] { drag_->ItemClick(); });
    connect(form.PushButton(4), &QPushButton::clicked, this, &ListHandlers::PushButton4_Click);
}

ListHandlers::~ListHandlers() = default;

void ListHandlers::PushButton4_Click() {
    if (form_.ListLocked()) {
        return;
    }
    form_.SetAddingFolder(true);
    const filelist::FolderAddResult result = filelist::AddAllFilesInFolder(
        form_.List(), settings_(), form_.Dialogs(), form_.Errors(), form_);
    form_.SetAddingFolder(false);
    if (!result.listed) {
        return;
    }
    // A count is enough on the bar; finding nothing is worth a message the user cannot miss.
    if (result.added > 0) {
        form_.ShowProgressNote(filelist::FolderAddNote(result));
    } else {
        form_.Dialogs().messageBox(filelist::FolderAddNote(result), platform::kOkOnly);
    }
}

void ListHandlers::SetCursorScreenY(std::function<int()> cursorScreenY) {
    cursorScreenY_ = std::move(cursorScreenY);
}

void ListHandlers::SetListPointer(int pointer) {
    if (viewport_.isNull()) {
        return;
    }
    if (pointer != filelist::kListPointerDrag) {
        viewport_->setCursor(Qt::ArrowCursor);
        return;
    }
    if (!dragCursor_) {
        QImageReader reader(platform::ProgramFolder() + platform::kSeparator +
                            QStringLiteral("drag.ico"));
        const QImage image = reader.read();
        if (!image.isNull()) {
            dragCursor_ = QCursor(QPixmap::fromImage(image));
        }
    }
    // Without a readable drag.ico the list still works, with the platform's move pointer.
    viewport_->setCursor(dragCursor_ ? *dragCursor_ : QCursor(Qt::DragMoveCursor));
}

int ListHandlers::HitTest(const QPoint& position) const {
    QTreeWidget* list = form_.ListView1();
    QTreeWidgetItem* item = list->itemAt(position);
    return item != nullptr ? list->indexOfTopLevelItem(item) + 1 : 0;
}

bool ListHandlers::eventFilter(QObject* watched, QEvent* event) {
    if (viewport_.isNull() || watched != viewport_) {
        return QObject::eventFilter(watched, event);
    }
    if (form_.ListLocked()) {
        // Nothing is dropped onto the list and no entry is dragged while it is locked.
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove:
            case QEvent::Drop:
                event->ignore();
                return true;
            case QEvent::MouseMove:
                return static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
            case QEvent::MouseButtonRelease:
                drag_->MouseUp();
                return false;
            default:
                return false;
        }
    }
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (filelist::DroppedPaths(*drag->mimeData()).isEmpty()) {
                drag->ignore();  // no files: the no-drop pointer
            } else {
                drag->acceptProposedAction();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QStringList paths = filelist::DroppedPaths(*drop->mimeData());
            if (paths.isEmpty()) {
                drop->ignore();
                return true;
            }
            drop->acceptProposedAction();
            const QList<filelist::LeftOutFile> leftOut =
                filelist::DropPaths(form_.List(), paths, form_.Errors());
            if (!leftOut.isEmpty()) {
                // Once the drop has ended: a modal box inside the drop would hold the file
                // manager's drag until it is dismissed.
                QMetaObject::invokeMethod(
                    this,
                    [this, text = filelist::LeftOutMessage(leftOut)] {
                        form_.Dialogs().messageBox(text, platform::kOkOnly);
                    },
                    Qt::QueuedConnection);
            }
            return true;
        }
        case QEvent::MouseButtonPress:
            drag_->MouseDown();
            return false;
        case QEvent::MouseButtonRelease:
            drag_->MouseUp();
            return false;
        case QEvent::MouseMove: {
            const auto* move = static_cast<QMouseEvent*>(event);
            drag_->MouseMove(HitTest(move->position().toPoint()));
            // While a button is held the entries move here, not the list's own selection.
            return drag_->ListButtonDown();
        }
        default:
            return false;
    }
}

}  // namespace app
