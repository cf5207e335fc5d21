#pragma once
// Questions about paths that several folders ask. Paths are used as given; neither function
// throws.

#include <QString>

namespace platform {

// True when `path` names an existing file or folder (anything whose time stamp can be read);
// false for an empty or missing path.
bool PathExists(const QString& path);

// True when `path` names an existing folder; a trailing separator is accepted.
bool IsDirectory(const QString& path);

}  // namespace platform
