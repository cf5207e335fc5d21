#pragma once
// The scratch folder where a join job keeps the converter and its per-entry files.
//
// Mapping on Linux: the scratch folder is not the shared temporary folder itself but a private
// per-user folder inside it ("TEMP", or the system temporary folder when "TEMP" is unset), named
// "brindlemark-" + the user id. It is created with mode 0700 and, before every use, checked to be
// a real folder (not a link) owned by the user and closed to everybody else, so that another user
// can neither plant a converter in it nor redirect a copy through a link. The converter file in it
// is named "nconvert", without ".exe".

#include <QString>

namespace platform {

// The scratch folder's path, without a trailing separator. Touches nothing on disk.
QString ScratchFolder();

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

// Creates `path` with mode 0700 when it is missing, then checks it. Throws platform::RuntimeError
// (permission denied, naming the folder and the reason) when the folder cannot be made or is unfit.
void EnsurePrivateFolder(const QString& path);

}  // namespace platform
