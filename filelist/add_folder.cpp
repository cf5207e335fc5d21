/*
 * Implements the folder-add command: it asks for an extension and a folder, stores each in
 * settings, lists the folder's tree with GetSubDirectories2016, and then AppendFolderFiles appends
 * the matching files of each listed folder. Every step carries a number and runs through the
 * ErrorReport. The busy pointer is set before the listing and reset after it. FolderAddNote turns
 * the returned result into the closing note.
 */
#include "filelist/add_folder.h"

#include "filelist/file_list.h"
#include "platform/file_attributes.h"
#include "platform/platform.h"
#include "settings/setting_keys.h"

namespace filelist {

namespace {

const QString kLocation = QStringLiteral("in Corvex2021/08/31.Form1.PushButton4_Click ");

// Archive and hidden: such files are temporary copies the shell hides.
constexpr int kSkippedFileAttributes = platform::kAttributeArchive | platform::kAttributeHidden;

}  // namespace

QString ExtensionPrompt() {
    return QStringLiteral("Enter file extension to load:") + QStringLiteral("\r\r") +
           QStringLiteral("(* for all files, txt for all txt files, doc for all doc files, etc.)");
}

// The steps use firstStep to firstStep + 10 in twos, so AddAllFilesInFolder's 116 gives 116 to 126
// and leaves 128 free for resetting the pointer.
int AppendFolderFiles(ListControl& list, const FolderList& folders, const QString& pattern,
                      platform::ErrorReport& report, int firstStep) {
    int added = 0;
    const QStringList entries = folders.Entries();
    for (const QString& entry : entries) {
        QString folder;
        // Entries end in the separator; it is dropped here and added back both by
        // GetFolderFileEntries and by the path built below, so "/a/b/" searches "/a/b/" and gives
        // "/a/b/x.gif".
        report.step(firstStep, [&] { folder = entry.chopped(1); });
        QList<platform::FoundFile> files;
        report.step(firstStep + 2, [&] { files = GetFolderFileEntries(folder, pattern); });
        for (const platform::FoundFile& file : files) {
            // Names beginning with "~" are skipped before any path is built.
            if (!report.test(firstStep + 4,
                             [&] { return !file.name.startsWith(QLatin1Char('~')); })) {
                continue;
            }
            QString path;
            report.step(firstStep + 6, [&] { path = folder + platform::kSeparator + file.name; });
            // The search found the file with IsExistingFile's test and read its attributes in the
            // same query, a moment ago: asking the file system again would double the cost of a
            // large tree for nothing.
            if (report.test(firstStep + 8,
                            [&] { return file.attributes != kSkippedFileAttributes; })) {
                report.step(firstStep + 10, [&] {
                    list.Append(NormalizePath(path));
                    ++added;
                });
            }
        }
    }
    return added;
}

// For example, added 0, extension "gif" and folder "/pics" give "No .gif files found in /pics",
// and the answer "*" gives "No files found in /pics".
QString FolderAddNote(const FolderAddResult& result) {
    if (!result.listed) {
        return QString();
    }
    if (result.added == 1) {
        return QStringLiteral("1 file added");
    }
    if (result.added > 1) {
        return QStringLiteral("%1 files added").arg(result.added);
    }
    const QString kind = result.extension == QLatin1String("*")
                             ? QString()
                             : QStringLiteral(".") + result.extension + QLatin1Char(' ');
    return QStringLiteral("No ") + kind + QStringLiteral("files found in ") + result.folder;
}

FolderAddResult AddAllFilesInFolder(ListControl& list, settings::SettingsStore& settings,
                                    platform::Dialogs& dialogs, platform::ErrorSink& errors,
                                    WindowPointer& pointer, const FolderAccess& access) {
    platform::ErrorReport report(errors, kLocation);
    FolderAddResult result;

    // These are references into the result, so the answers filled in by the steps are returned
    // even when the command ends early.
    QString& extension = result.extension;
    report.step(100, [&] {
        extension = dialogs.inputBox(ExtensionPrompt(),
                                     settings::ReadKey(settings, settings::kExtensionKey));
    });
    if (!extension.isEmpty()) {
        report.step(102, [&] { settings::WriteKey(settings, settings::kExtensionKey, extension); });
    }
    if (extension.isEmpty()) {
        return result;  // [104]
    }

    QString& folder = result.folder;
    report.step(106, [&] {
        folder = BrowseForFolder(dialogs, QStringLiteral("Please select folder:"),
                                 settings::ReadKey(settings, settings::kAddFolderKey));
    });
    // A cancelled picker ends before the folder is stored and before the pointer is changed.
    if (folder.isEmpty()) {
        return result;  // [108]
    }
    report.step(110, [&] { settings::WriteKey(settings, settings::kAddFolderKey, folder); });

    report.step(112, [&] { pointer.SetMousePointer(kWindowPointerBusy); });

    FolderList folderList;
    report.step(114, [&] {
        // The trailing separator is needed because the listing builds each sub-folder as parent +
        // name + separator.
        folderList.Append(folder + platform::kSeparator);
        GetSubDirectories2016(folderList, true, errors, access);
    });

    // Set before appending, so a tree with no matching file still gets a "No ... files found"
    // note.
    result.listed = true;
    result.added =
        AppendFolderFiles(list, folderList, QStringLiteral("*.") + extension, report, 116);

    report.step(128, [&] { pointer.SetMousePointer(kWindowPointerDefault); });
    return result;
}

}  // namespace filelist
