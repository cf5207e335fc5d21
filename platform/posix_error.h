#pragma once
// Turns a failed POSIX call's errno into the runtime error the program's rules expect.

#include <cerrno>

#include "platform/runtime_error.h"

namespace platform {

// `missingNumber` is the error number for a name that does not exist: 53 (file not found) for a
// file query, 76 (path not found) for a folder that is to be read.
inline RuntimeError ErrorFromErrno(int error, int missingNumber) {
    switch (error) {
        case EACCES:
        case EPERM:
            return RuntimeError(kPermissionDenied, QStringLiteral("Permission denied"));
        case ENOENT:
            return missingNumber == kFileNotFound
                       ? RuntimeError(kFileNotFound, QStringLiteral("File not found"))
                       : RuntimeError(kPathNotFound, QStringLiteral("Path not found"));
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return RuntimeError(kPathNotFound, QStringLiteral("Path not found"));
        default:
            return RuntimeError(kPathFileAccessError, QStringLiteral("Path/File access error"));
    }
}

}  // namespace platform
