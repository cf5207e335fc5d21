#pragma once
// Questions about paths that several folders ask, and the output folder as a job uses it. Paths
// are used as given unless a function says otherwise; none of these functions throws.

#include <QString>

namespace platform {

// True when `path` names an existing file or folder (anything whose time stamp can be read);
// false for an empty or missing path.
bool PathExists(const QString& path);

// True when `path` names an existing folder; a trailing separator is accepted.
bool IsDirectory(const QString& path);

// The folder that an output folder text names, ending in one separator so that a result's file
// name can be appended to it: blanks at either end are dropped, and a leading "~", alone or before
// a separator, stands for the home folder. "" for an empty or blank text.
QString OutputFolderPath(const QString& text);

// Why no file can be made in the existing folder `folder`: "" when a probe file could be created
// there exclusively and removed again, else the platform's reason ("Permission denied",
// "Read-only file system", ...).
QString FolderWriteProblem(const QString& folder);

// Creates `folder` and any missing folders above it. Returns "" on success, else the platform's
// reason.
QString MakeFolder(const QString& folder);

}  // namespace platform
