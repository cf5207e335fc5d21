#include "join/file_routines.h"

#include <QFile>
#include <QFileInfo>

#include "platform/platform.h"
#include "platform/runtime_error.h"

using platform::RuntimeError;

namespace join {

bool PathExists(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    return QFileInfo::exists(path);
}

bool IsDirectory(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    return QFileInfo(path).isDir();
}

void WriteBytesToFile(const QByteArray& bytes, const QString& path) {
    platform::DoEvents();
    if (PathExists(path)) {
        return;
    }
    QFile file(path);
    // NewOnly fails on anything already there, a dangling link included.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        throw RuntimeError(
            platform::kPathFileAccessError,
            QStringLiteral("Path/File access error: %1 (%2)").arg(path, file.errorString()));
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.close();
        file.remove();
        throw RuntimeError(platform::kPathFileAccessError,
                           QStringLiteral("Path/File access error: %1 (%2)").arg(path, reason));
    }
}

void RemoveFile(const QString& path) {
    platform::DoEvents();
    if (QFile::remove(path)) {
        return;
    }
    try {
        ForceDeleteFile(path);
    } catch (const RuntimeError&) {
        // Reported by nobody: a file that cannot be deleted stays.
    }
}

void ForceDeleteFile(const QString& path) {
    QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        throw RuntimeError(platform::kFileNotFound, QStringLiteral("File not found: %1").arg(path));
    }
    QFile file(path);
    if (!info.isSymLink()) {
        file.setPermissions(file.permissions() | QFile::WriteOwner | QFile::WriteUser);
    }
    if (!file.remove()) {
        throw RuntimeError(
            platform::kPermissionDenied,
            QStringLiteral("Permission denied: %1 (%2)").arg(path, file.errorString()));
    }
}

void CopyFileReplacing(const QString& source, const QString& target) {
    if (!QFileInfo(source).isFile()) {
        throw RuntimeError(platform::kFileNotFound,
                           QStringLiteral("File not found: %1").arg(source));
    }
    if (QFileInfo(target).exists() || QFileInfo(target).isSymLink()) {
        if (!QFile::remove(target)) {
            throw RuntimeError(platform::kPermissionDenied,
                               QStringLiteral("Permission denied: %1").arg(target));
        }
    }
    QFile file(source);
    if (!file.copy(target)) {
        throw RuntimeError(
            platform::kPathFileAccessError,
            QStringLiteral("Path/File access error: %1 (%2)").arg(target, file.errorString()));
    }
}

}  // namespace join
