#pragma once
// The folder services: the folder picker, the breadth-first listing of a folder tree, the files of
// one folder that match a wildcard pattern, and the tests that a path is an existing file and that
// a name holds only supported characters. None of them touches the file list; callers add.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/dialogs.h"
#include "platform/directory_search.h"
#include "platform/error_report.h"

namespace filelist {

// What the tree listing reads of the file system and how it lets window events run; the defaults
// are the real ones (window events run at most every few milliseconds, so that a large tree is
// not slowed by the event loop), tests replace them to inject failures and attribute values.
struct FolderAccess {
    std::function<int(const QString&)> getAttr;
    std::function<void(const QString&, const std::function<void(const QString&)>&)> readSubFolders;
    std::function<void()> doEvents;

    FolderAccess();
};

// An ordered list of folder paths, each ending in the separator, compared as exact text. Appends
// are amortised O(1); removing the first entry equal to a text is O(1) after a one-time index.
class FolderList {
  public:
    FolderList() = default;
    explicit FolderList(const QStringList& folders);

    void Append(const QString& folder);
    // Removes the first entry equal to `folder`. Returns false when there is none.
    bool RemoveFirst(const QString& folder);
    int Count() const { return live_; }
    bool IsEmpty() const { return live_ == 0; }
    // The entries in order.
    QStringList Entries() const;

  private:
    friend struct TreeListing;
    // Slots hold removed entries until Compact(); iteration by slot stays valid while entries
    // are removed.
    int slotCount() const { return static_cast<int>(slots_.size()); }
    bool isRemoved(int slot) const { return !removed_.empty() && removed_[slot]; }
    const QString& slot(int slot) const { return slots_[slot]; }
    void Compact();

    std::vector<QString> slots_;
    std::vector<bool> removed_;             // empty until something is removed
    QHash<QString, QList<int>> liveSlots_;  // built at the first removal, then kept up to date
    int live_ = 0;
};

// Shows the folder picker titled `title`, opened at `startFolder` (may be empty). Returns the
// chosen folder without a trailing separator (the root keeps its own), or "" on cancel.
QString BrowseForFolder(platform::Dialogs& dialogs, const QString& title,
                        const QString& startFolder);

// Appends to `folderList` every folder below its entries, breadth-first by depth: the entries,
// then all folders one level below them grouped by parent, then two levels below, and so on; the
// sub-folders of one parent in natural order (natural_order.h). A
// folder whose sub-folders cannot be read for lack of permission or because it vanished is
// removed from the list it was in. `recursive` is true for every caller. Errors other than those
// of reading sub-folders are reported to `errors` with this procedure's location text.
void GetSubDirectories2016(FolderList& folderList, bool recursive, platform::ErrorSink& errors,
                           const FolderAccess& access = FolderAccess());

// The bare names of the files of `folder` (with or without a trailing separator) that match
// `pattern`, in natural order (natural_order.h), hidden ones included, folders left out.
// Throws platform::RuntimeError when the folder cannot be read.
QStringList GetFolderFiles(const QString& folder, const QString& pattern);

// GetFolderFiles with the attribute value of each file, read by the same query of the file that
// made it pass IsExistingFile.
QList<platform::FoundFile> GetFolderFileEntries(const QString& folder, const QString& pattern);

// True when `path` names an existing file, not a folder, whose attributes can be read. Never
// throws.
bool IsExistingFile(const QString& path);

// True when `name` holds a control character (codes below 32, or 127 to 159) or a question mark.
bool HasUnsupportedChars(const QString& name);

}  // namespace filelist
