#pragma once
// "Add All GIF File(s) In Folder" (PushButton4): asks for an extension and a folder, remembers
// both, and appends every matching file of the folder's tree, breadth-first, under the hourglass.
// Within a folder, files and sub-folders come in natural order (img2 before img10).

#include <QString>

#include "filelist/folder_services.h"
#include "filelist/list_control.h"
#include "filelist/window_pointer.h"
#include "platform/dialogs.h"
#include "platform/error_report.h"
#include "settings/settings_store.h"

namespace filelist {

// The input box prompt asking for the extension.
QString ExtensionPrompt();

// What one run of the command did.
struct FolderAddResult {
    bool listed = false;  // a folder was chosen and its tree listed
    QString extension;    // the extension answer, as typed
    QString folder;       // the chosen folder, as the picker gave it
    int added = 0;        // entries appended to the list
};

// Runs the command. An empty or cancelled extension answer, or a cancelled picker, ends it without
// touching the list; a non-empty answer is stored as "Extension" before the picker opens, and the
// chosen folder as "LastFolder". Failing steps are reported to `errors` and the command goes on,
// so the pointer is always put back to the default at the end.
FolderAddResult AddAllFilesInFolder(ListControl& list, settings::SettingsStore& settings,
                                    platform::Dialogs& dialogs, platform::ErrorSink& errors,
                                    WindowPointer& pointer,
                                    const FolderAccess& access = FolderAccess());

// The short note that ends a run which listed a folder: "N files added" ("1 file added"), or, when
// nothing was added, "No .<extension> files found in <folder>" with the extension as typed ("No
// files found in <folder>" for the answer "*"). Empty when nothing was listed.
QString FolderAddNote(const FolderAddResult& result);

// Appends the files of every folder of `folders` (entries ending in the separator) whose names
// match `pattern`, folder by folder and within a folder in natural order, as
// NormalizePath(folder + separator + name). Names beginning with "~" and files whose attribute
// value is exactly 34 (archive and hidden) are left out. Steps are numbered from `firstStep` and
// run through `report`. Returns the number of entries appended.
int AppendFolderFiles(ListControl& list, const FolderList& folders, const QString& pattern,
                      platform::ErrorReport& report, int firstStep);

}  // namespace filelist
