#pragma once
// Turns a failed POSIX call's errno into the runtime error the program's rules expect.

#include <QString>
#include <cerrno>
#include <cstring>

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

// A failed operation on `path` with `error`, described as the platform's reason followed by the
// path ("No space left on device: /out/joined.gif"). The runtime's own texts stay where it has one
// ("File not found: ...", "Permission denied: ..."), and a path below something that is not a
// folder reads "Not a folder: ...".
inline RuntimeError FileError(int error, const QString& path) {
    const QString reason = QString::fromLocal8Bit(std::strerror(error));
    switch (error) {
        case ENOENT:
            return RuntimeError(kFileNotFound, QStringLiteral("File not found: ") + path);
        case EACCES:
        case EPERM:
            return RuntimeError(kPermissionDenied, QStringLiteral("Permission denied: ") + path);
        case ENOSPC:
#ifdef EDQUOT  // the Windows C runtime has no quotas
        case EDQUOT:
#endif
            return RuntimeError(kDiskFull, reason + QStringLiteral(": ") + path);
        case ENOTDIR:
            return RuntimeError(kPathNotFound, QStringLiteral("Not a folder: ") + path);
        default:
            return RuntimeError(kPathFileAccessError, reason + QStringLiteral(": ") + path);
    }
}

}  // namespace platform
