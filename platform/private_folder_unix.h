#pragma once
// The check of a private folder on Linux, apart from the file system so that every case can be
// tested.

#include <QString>

namespace platform {

// What the check of a private folder looks at, taken from lstat().
struct FolderStatus {
    bool exists = false;
    bool isLink = false;
    bool isDirectory = false;
    unsigned owner = 0;  // user id
    unsigned mode = 0;   // permission bits
};

// Returns why a folder with `status` is unfit as `user`'s private folder, or "" when it is fit.
QString PrivateFolderProblem(const FolderStatus& status, unsigned user);

}  // namespace platform
