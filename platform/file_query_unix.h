#pragma once
// The file query of file_attributes.h, made relative to an open folder (Linux only).

#include "platform/file_attributes.h"

namespace platform {

// Queries the entry `name` of the open folder `folderFd` (a file descriptor) as QueryFile does.
FileStatus QueryFileAt(int folderFd, const char* name);

}  // namespace platform
