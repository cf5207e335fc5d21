#pragma once
// The scratch folder where a join job keeps the converter and its per-entry files.
//
// On Windows it is "brindlemark" inside the user's temporary folder ("TEMP", or the system's
// temporary folder for the user when "TEMP" is unset), which lies in the user's profile where
// only the user may go. Before every use it is checked to be a real folder (not a junction or
// other reparse point that could redirect a copy) owned by the user. The converter file in it is
// named "nconvert.exe".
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

// Creates `path` when it is missing (with mode 0700 on Linux), then checks it. Throws
// platform::RuntimeError (permission denied, naming the folder and the reason) when the folder
// cannot be made or is unfit.
void EnsurePrivateFolder(const QString& path);

}  // namespace platform
