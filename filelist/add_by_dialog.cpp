/*
 * Lets the user pick files in a multi-selection open dialog and appends them to the list. The
 * chosen paths are first rebuilt into the dialog's own result text by Describe, so that a
 * selection too long for the dialog's buffer is refused with a message before anything is added.
 * Each list change runs as a numbered step of the ErrorReport.
 */
#include <QFileInfo>

#include "filelist/file_list.h"
#include "platform/platform.h"

namespace filelist {

namespace {

const QString kLocation = QStringLiteral("in Corvex2021/08/31.Form1.PushButton1_Click ");

// The selection in the dialog's own result form: one path, or the folder and the names, each
// part separated by NUL.
struct Selection {
    QString folder;
    QStringList names;
    QString text;
};

// One path gives only the text, with an empty folder and no names. Several paths take the folder
// of the first path and the bare name of each, so "/a/x.gif" and "/a/y.gif" give "/a", NUL,
// "x.gif", NUL, "y.gif": 14 characters.
Selection Describe(const QStringList& paths) {
    Selection selection;
    if (paths.size() == 1) {
        selection.text = paths.first();
        return selection;
    }
    selection.folder = platform::NativePath(QFileInfo(paths.first()).path());
    for (const QString& path : paths) {
        selection.names.append(QFileInfo(path).fileName());
    }
    selection.text = selection.folder + QChar(0) + selection.names.join(QChar(0));
    return selection;
}

}  // namespace

void AddFilesByDialog(ListControl& list, platform::Dialogs& dialogs, platform::ErrorSink& errors) {
    platform::ErrorReport report(errors, kLocation);
    QStringList paths;
    report.step(100, [&] {
        paths = dialogs
                    .openFiles({QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"),
                                kAddFilesFilter})
                    .paths;
    });
    // A cancelled dialog or an empty selection ends here, with no message.
    if (paths.isEmpty()) {
        return;
    }
    const Selection selection = Describe(paths);
    // Counted in UTF-16 units: a text of exactly 30000 still passes.
    if (selection.text.size() > kOpenDialogBufferLength) {
        dialogs.messageBox(QStringLiteral("You've selected too many files to add.") +
                               QStringLiteral("\r\r") +
                               QStringLiteral("Please try adding via the \"Add All\" button."),
                           platform::kOkOnly);
        return;
    }
    // A single file keeps the path the dialog returned, without NormalizePath.
    if (paths.size() == 1) {
        report.step(102, [&] { list.Append(paths.first()); });
        return;
    }
    // Every name is placed under the first path's folder, since that is the only folder Describe
    // keeps.
    for (const QString& name : selection.names) {
        report.step(104, [&] {
            list.Append(NormalizePath(selection.folder + platform::kSeparator + name));
        });
    }
}

}  // namespace filelist
