#pragma once
// Reading folders: the sub-folders of a folder, and the directory search for file names matching
// a wildcard pattern. Names come in the order the file system gives them (readdir order).

#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

// Calls `found` with the name of every sub-folder of `folder`, in the order read. Symbolic links
// are not sub-folders. Throws RuntimeError 70 (permission denied) or 76 (path not found) when the
// folder cannot be opened, and another RuntimeError when reading fails part-way; names read
// before the failure have been passed to `found`.
void ReadSubFolders(const QString& folder, const std::function<void(const QString&)>& found);

// A file found by SearchFiles, with its attribute value (see file_attributes.h) as read then.
struct FoundFile {
    QString name;
    int attributes = 0;
};

// The entries of `folder` that match `pattern` and are existing files, in the order read: hidden
// ones included, folders left out, a symbolic link counting as what it points to (the test of
// IsExistingFilePath, made on the open folder by the same query that reads the attributes).
// Throws like ReadSubFolders when the folder cannot be read.
QList<FoundFile> SearchFiles(const QString& folder, const QString& pattern);

// Wildcard match of a file name as the directory search does it: "*" matches any run of
// characters, "?" exactly one, letters match without regard to case, and a pattern ending in ".*"
// also matches the names that match it without that ending ("*.*" matches every name).
bool MatchesPattern(const QString& name, const QString& pattern);

}  // namespace platform
