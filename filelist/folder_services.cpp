#include "filelist/folder_services.h"

#include <QElapsedTimer>
#include <algorithm>
#include <optional>

#include "filelist/natural_order.h"
#include "platform/directory_search.h"
#include "platform/file_attributes.h"
#include "platform/platform.h"
#include "platform/runtime_error.h"

namespace filelist {

namespace {

const QString kLocation = QStringLiteral("in Pellinor2021/08/31.AddFolder.GetSubDirectories2016 ");

// Folders whose whole attribute value is one of these are not entered: directory, system and
// hidden (22), and the same as a reparse point (1046).
constexpr int kSkippedFolder = 22;
constexpr int kSkippedFolderLink = 1046;
constexpr qint64 kEventInterval = 5;  // milliseconds

bool IsDirectoryWith(const FolderAccess& access, const QString& path) {
    try {
        return (access.getAttr(path) & platform::kAttributeDirectory) != 0;
    } catch (...) {
        return false;
    }
}

bool IsRoot(const QString& folder) {
    if (folder.isEmpty()) {
        return false;
    }
    for (QChar c : folder) {
        if (c != platform::kSeparator) {
            return false;
        }
    }
    return true;
}

bool IsEntered(const FolderAccess& access, const QString& folder) {
    if (IsRoot(folder)) {
        return true;
    }
    const int attributes = access.getAttr(folder);
    return attributes != kSkippedFolder && attributes != kSkippedFolderLink;
}

// Lets window events run when the last time is a few milliseconds ago: often enough that the
// window answers at once, rarely enough that a listing of thousands of folders is not slowed.
void ThrottledDoEvents() {
    static QElapsedTimer last;
    if (!last.isValid() || last.hasExpired(kEventInterval)) {
        platform::DoEvents();
        last.start();
    }
}

// The attribute values read during one listing, each path queried once: the breadth-first rules
// look at a folder again at every level above it.
class AttributeMemo {
  public:
    explicit AttributeMemo(std::function<int(const QString&)> query) : query_(std::move(query)) {}

    int get(const QString& path) {
        auto known = values_.constFind(path);
        if (known == values_.constEnd()) {
            Value value;
            try {
                value.attributes = query_(path);
            } catch (const platform::RuntimeError& e) {
                value.error = e;
            }
            known = values_.insert(path, value);
        }
        if (known->error) {
            throw *known->error;
        }
        return known->attributes;
    }

  private:
    struct Value {
        int attributes = 0;
        std::optional<platform::RuntimeError> error;
    };
    std::function<int(const QString&)> query_;
    QHash<QString, Value> values_;
};

}  // namespace

FolderAccess::FolderAccess()
    : getAttr(&platform::GetAttr),
      readSubFolders(&platform::ReadSubFolders),
      doEvents(&ThrottledDoEvents) {}

FolderList::FolderList(const QStringList& folders) {
    for (const QString& folder : folders) {
        Append(folder);
    }
}

void FolderList::Append(const QString& folder) {
    if (!liveSlots_.isEmpty()) {
        liveSlots_[folder].append(slotCount());
    }
    slots_.push_back(folder);
    if (!removed_.empty()) {
        removed_.push_back(false);
    }
    ++live_;
}

bool FolderList::RemoveFirst(const QString& folder) {
    if (liveSlots_.isEmpty()) {
        for (int i = 0; i < slotCount(); ++i) {
            if (!isRemoved(i)) {
                liveSlots_[slots_[i]].append(i);
            }
        }
    }
    auto found = liveSlots_.find(folder);
    if (found == liveSlots_.end() || found->isEmpty()) {
        return false;
    }
    const int slot = found->takeFirst();
    if (removed_.empty()) {
        removed_.assign(slots_.size(), false);
    }
    removed_[slot] = true;
    --live_;
    return true;
}

QStringList FolderList::Entries() const {
    QStringList entries;
    entries.reserve(live_);
    for (int i = 0; i < slotCount(); ++i) {
        if (!isRemoved(i)) {
            entries.append(slots_[i]);
        }
    }
    return entries;
}

void FolderList::Compact() {
    if (removed_.empty()) {
        return;
    }
    std::vector<QString> kept;
    kept.reserve(live_);
    for (int i = 0; i < slotCount(); ++i) {
        if (!removed_[i]) {
            kept.push_back(std::move(slots_[i]));
        }
    }
    slots_ = std::move(kept);
    removed_.clear();
    liveSlots_.clear();
}

QString BrowseForFolder(platform::Dialogs& dialogs, const QString& title,
                        const QString& startFolder) {
    return dialogs.browseForFolder(title, startFolder);
}

struct TreeListing {
    static void List(FolderList& folderList, bool recursive, platform::ErrorSink& errors,
                     const FolderAccess& access);
};

void GetSubDirectories2016(FolderList& folderList, bool recursive, platform::ErrorSink& errors,
                           const FolderAccess& access) {
    AttributeMemo memo(access.getAttr);
    FolderAccess remembering = access;
    remembering.getAttr = [&memo](const QString& path) { return memo.get(path); };
    TreeListing::List(folderList, recursive, errors, remembering);
}

void TreeListing::List(FolderList& folderList, bool recursive, platform::ErrorSink& errors,
                       const FolderAccess& access) {
    platform::ErrorReport report(errors, kLocation);
    FolderList newList;

    for (int i = 0; i < folderList.slotCount(); ++i) {
        if (folderList.isRemoved(i)) {
            continue;
        }
        const QString v = folderList.slot(i);
        // No length limit of its own: a path too long for the platform fails to be read below.
        if (!report.test(100, [&] { return IsDirectoryWith(access, v); })) {
            continue;
        }
        report.step(102, [&] { access.doEvents(); });
        if (!report.test(104, [&] { return IsEntered(access, v); })) {
            continue;
        }
        // [106] Reading the sub-folders has its own handling: a failure skips the rest of them
        // without a report, and a folder that denies access or has gone is left out of the listing.
        // The sub-folders read before a failure are kept.
        QStringList names;
        try {
            access.readSubFolders(v, [&](const QString& name) {
                access.doEvents();
                if (!HasUnsupportedChars(name) && !name.contains(QLatin1Char('?')) &&
                    name != QLatin1String(".") && name != QLatin1String("..")) {
                    names.append(name);
                }
            });
        } catch (const platform::RuntimeError& e) {
            if (e.number() == platform::kPermissionDenied ||
                e.number() == platform::kPathNotFound) {
                folderList.RemoveFirst(v);
            }
        } catch (const std::exception&) {
        }
        SortNatural(names);
        for (const QString& name : names) {
            newList.Append(v + name + platform::kSeparator);
        }
    }

    if (recursive && !newList.IsEmpty()) {
        report.step(108, [&] { List(newList, true, errors, access); });
    }

    for (int i = 0; i < newList.slotCount(); ++i) {
        if (newList.isRemoved(i)) {
            continue;
        }
        const QString& w = newList.slot(i);
        if (!report.test(110, [&] { return IsDirectoryWith(access, w); })) {
            continue;
        }
        report.step(112, [&] { access.doEvents(); });
        if (report.test(114, [&] { return IsEntered(access, w); })) {
            report.step(116, [&] { folderList.Append(w); });
        }
    }
    folderList.Compact();
}

QList<platform::FoundFile> GetFolderFileEntries(const QString& folder, const QString& pattern) {
    QString path = folder;
    if (!path.endsWith(platform::kSeparator)) {
        path += platform::kSeparator;
    }
    // The search keeps only the names that IsExistingFile accepts, testing each on the open
    // folder instead of by its full path.
    QList<platform::FoundFile> found = platform::SearchFiles(path, pattern);
    std::sort(found.begin(), found.end(),
              [](const platform::FoundFile& a, const platform::FoundFile& b) {
                  return NaturalLess(a.name, b.name);
              });
    return found;
}

QStringList GetFolderFiles(const QString& folder, const QString& pattern) {
    const QList<platform::FoundFile> found = GetFolderFileEntries(folder, pattern);
    QStringList names;
    names.reserve(found.size());
    for (const platform::FoundFile& file : found) {
        names.append(file.name);
    }
    return names;
}

bool IsExistingFile(const QString& path) {
    return platform::IsExistingFilePath(path);
}

bool HasUnsupportedChars(const QString& name) {
    for (QChar c : name) {
        const char16_t code = c.unicode();
        if (code < 32 || (code >= 127 && code <= 159) || code == u'?') {
            return true;
        }
    }
    return false;
}

}  // namespace filelist
