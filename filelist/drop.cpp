/*
 * Turns a drag's URLs into local paths and appends them to the list. A file is checked with
 * NotAPictureReason; a folder is listed through the same tree listing and AppendFolderFiles as the
 * folder-add command, with the pattern "*.*". Files that fail the picture check are collected, and
 * LeftOutMessage joins them into one message.
 */
#include "filelist/drop.h"

#include <QMimeData>
#include <QUrl>

#include "filelist/add_folder.h"
#include "filelist/picture_check.h"
#include "platform/file_attributes.h"
#include "platform/platform.h"

namespace filelist {

namespace {

// The drop handler has no error report of its own: what fails while a dropped folder's files are
// read is left out silently.
class SilentSink : public platform::ErrorSink {
  public:
    void report(const QString&) override {}
};

}  // namespace

// URLs that are not local files are skipped without notice.
QStringList DroppedPaths(const QMimeData& data) {
    QStringList paths;
    if (!data.hasUrls()) {
        return paths;
    }
    const QList<QUrl> urls = data.urls();
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) {
            paths.append(platform::NativePath(url.toLocalFile()));
        }
    }
    return paths;
}

QList<LeftOutFile> DropPaths(ListControl& list, const QStringList& paths,
                             platform::ErrorSink& errors, const FolderAccess& access) {
    QList<LeftOutFile> leftOut;
    for (const QString& path : paths) {
        bool isFolder = false;
        try {
            // A failure to read the attributes means the path has gone or cannot be examined, and
            // the loop moves on to the next path.
            isFolder = (access.getAttr(path) & platform::kAttributeDirectory) != 0;
        } catch (const std::exception&) {
            continue;  // gone, or not examinable: nothing to add
        }
        if (!isFolder) {
            if (const std::optional<QString> reason = NotAPictureReason(path)) {
                leftOut.append({path, *reason});
            } else {
                // The path is appended unchanged, without NormalizePath.
                list.Append(path);
            }
            continue;
        }
        FolderList folderList;
        folderList.Append(path + platform::kSeparator);
        GetSubDirectories2016(folderList, true, errors, access);
        SilentSink silent;
        // Failures while appending go to the silent sink, while the listing above reports to
        // `errors`; step numbers start at 100.
        platform::ErrorReport report(silent, QString());
        // Files found in a folder get no picture check and never appear among the left-out files;
        // the count of appended files is not used.
        AppendFolderFiles(list, folderList, QStringLiteral("*.*"), report, 100);
    }
    return leftOut;
}

QString LeftOutMessage(const QList<LeftOutFile>& leftOut) {
    // Singular wording when exactly one file was left out.
    QString text = leftOut.size() == 1
                       ? QStringLiteral("1 dropped file was left out:")
                       : QStringLiteral("%1 dropped files were left out:").arg(leftOut.size());
    for (const LeftOutFile& file : leftOut) {
        // Each left-out file adds a CRLF line of the form "path: reason".
        text += QStringLiteral("\r\n") + file.path + QStringLiteral(": ") + file.reason;
    }
    return text;
}

}  // namespace filelist
