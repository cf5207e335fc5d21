#pragma once
// File attribute values as the program's rules know them.
//
// On Windows they are the file system's own attribute bits (FILE_ATTRIBUTE_NORMAL alone reads as
// 0), and a reparse point (a junction or symbolic link) to a folder is not a sub-folder of the
// folder holding it, as a symbolic link is not on Linux.
//
// Mapping on Linux:
// - directory 16: the path, after following a symbolic link, is a directory;
// - hidden 2: the last name of the path begins with ".";
// - read-only 1: the permission bits deny the user writing (the superuser may write anything;
//   ACLs and read-only mounts are not looked at, which spares a second system call per file);
// - reparse point 1024: the path itself is a symbolic link;
// - system 4 and archive 32 do not exist here and are never set, so rules that look for them
//   (the folder values 22 and 1046, the file value 34) never match on Linux.
// A symbolic link to a folder is not a sub-folder of the folder holding it (ReadSubFolders leaves
// it out), so the tree listing never enters one and link cycles cannot make it loop.

#include <QString>

namespace platform {

enum FileAttribute : int {
    kAttributeReadOnly = 1,
    kAttributeHidden = 2,
    kAttributeSystem = 4,
    kAttributeDirectory = 16,
    kAttributeArchive = 32,
    kAttributeReparsePoint = 1024,
};

// Returns the attribute value of `path` (a trailing separator is accepted). Throws RuntimeError
// 53 (file not found), 76 (path not found) or 70 (permission denied) when the path cannot be
// examined.
int GetAttr(const QString& path);

// What one query of a path tells: whether it is an existing file (not a folder, a link counting as
// what it points to) and, when the path itself exists, its attribute value.
struct FileStatus {
    bool existingFile = false;
    bool exists = false;  // the path itself (a link, even a dangling one) exists
    int attributes = 0;   // valid when `exists`
};

// Queries `path` once (twice for a symbolic link). Never throws.
FileStatus QueryFile(const QString& path);

// True when `path` names an existing file that is not a folder and whose attributes can be read.
// Never throws.
bool IsExistingFilePath(const QString& path);

}  // namespace platform
