#include <windows.h>

#include "platform/directory_search.h"
#include "platform/name_pattern.h"
#include "platform/windows_support.h"

namespace platform {

namespace {

// A directory search over every name of a folder ("*"), closed however reading ends. The
// program's own pattern rules decide what matches, so that the short 8.3 names the system search
// would also match play no part.
class FolderSearch {
  public:
    explicit FolderSearch(const QString& folder) {
        if (folder.isEmpty()) {
            throw ErrorFromWindows(ERROR_PATH_NOT_FOUND, kPathNotFound);
        }
        std::wstring pattern = WidePath(folder);
        if (pattern.back() != L'\\') {
            pattern += L'\\';
        }
        pattern += L'*';
        handle_ = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data_, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH);
        if (handle_ == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            // A drive root without any entry has no "." either: it is simply empty.
            if (error != ERROR_FILE_NOT_FOUND && error != ERROR_NO_MORE_FILES) {
                throw ErrorFromWindows(error, kPathNotFound);
            }
            done_ = true;
        }
    }
    ~FolderSearch() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            FindClose(handle_);
        }
    }
    FolderSearch(const FolderSearch&) = delete;
    FolderSearch& operator=(const FolderSearch&) = delete;

    // The next entry other than "." and "..", or nullptr at the end. Throws when reading fails.
    const WIN32_FIND_DATAW* next() {
        while (!done_) {
            if (!first_ && !FindNextFileW(handle_, &data_)) {
                const DWORD error = GetLastError();
                if (error != ERROR_NO_MORE_FILES) {
                    throw ErrorFromWindows(error, kPathNotFound);
                }
                done_ = true;
                break;
            }
            first_ = false;
            const wchar_t* n = data_.cFileName;
            if (n[0] == L'.' && (n[1] == L'\0' || (n[1] == L'.' && n[2] == L'\0'))) {
                continue;
            }
            return &data_;
        }
        return nullptr;
    }

  private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW data_{};
    bool first_ = true;
    bool done_ = false;
};

QString NameOf(const WIN32_FIND_DATAW& entry) {
    return QString::fromWCharArray(entry.cFileName);
}

}  // namespace

void ReadSubFolders(const QString& folder, const std::function<void(const QString&)>& found) {
    FolderSearch search(folder);
    while (const WIN32_FIND_DATAW* entry = search.next()) {
        const DWORD attributes = entry->dwFileAttributes;
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
            (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
            found(NameOf(*entry));
        }
    }
}

QList<FoundFile> SearchFiles(const QString& folder, const QString& pattern) {
    const NamePattern compiled(pattern);
    FolderSearch search(folder);
    QList<FoundFile> found;
    while (const WIN32_FIND_DATAW* entry = search.next()) {
        if ((entry->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            continue;
        }
        QString name = NameOf(*entry);
        if (compiled.Matches(name)) {
            found.append({std::move(name), AttributeValue(entry->dwFileAttributes)});
        }
    }
    return found;
}

}  // namespace platform
