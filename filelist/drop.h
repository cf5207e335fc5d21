#pragma once
// Dropping files and folders from the desktop's file manager onto the list: a file is appended as
// it is when its first bytes show a picture of a supported kind, and left out otherwise; folders
// are replaced by every file of their tree, breadth-first.

#include <QStringList>

#include "filelist/folder_services.h"
#include "filelist/list_control.h"
#include "platform/error_report.h"

class QMimeData;

namespace filelist {

// The local paths a drag carries, in the order given; empty when it carries no local files, in
// which case the list refuses the drop.
QStringList DroppedPaths(const QMimeData& data);

// A dropped file that was left out, and why.
struct LeftOutFile {
    QString path;
    QString reason;
};

// Appends the dropped `paths` in order. A folder is listed with GetSubDirectories2016 (whose
// reports go to `errors`) and replaced by its files matching "*.*", without names beginning with
// "~" and files whose attribute value is exactly 34; a file is appended unchanged when it holds a
// supported picture (NotAPictureReason), else left out. A path that has vanished or cannot be
// examined is skipped. Returns the files left out, in drop order.
QList<LeftOutFile> DropPaths(ListControl& list, const QStringList& paths,
                             platform::ErrorSink& errors,
                             const FolderAccess& access = FolderAccess());

// The one message that names every file a drop left out, each with its reason.
QString LeftOutMessage(const QList<LeftOutFile>& leftOut);

}  // namespace filelist
