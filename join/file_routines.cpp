#include "join/file_routines.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>

#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/runtime_error.h"

using platform::RuntimeError;

namespace join {

namespace {
// A copy moves the bytes in blocks of at most this size, and of at least the smaller.
constexpr qint64 kCopyBlockBytes = 1 << 20;
constexpr qint64 kLeastBlockBytes = 4096;
}  // namespace

void WriteBytesToFile(const QByteArray& bytes, const QString& path) {
    if (platform::PathExists(path)) {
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

void CheckListedFile(const QString& source) {
    const QFileInfo info(source);
    if (!info.exists()) {
        throw RuntimeError(platform::kFileNotFound,
                           QStringLiteral("File not found: %1").arg(source));
    }
    if (info.isDir()) {
        throw RuntimeError(platform::kPathFileAccessError,
                           QStringLiteral("Is a folder: %1").arg(source));
    }
    if (!info.isFile()) {
        throw RuntimeError(platform::kPathFileAccessError,
                           QStringLiteral("Not a plain file: %1").arg(source));
    }
}

void CopyEntry(const QString& source, const QString& target) {
    CheckListedFile(source);
    const QFileInfo info(source);
    QFile in(source);
    // Unbuffered both ways: the blocks go straight from one file to the other.
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        throw in.error() == QFileDevice::OpenError && !info.isReadable()
            ? RuntimeError(platform::kPermissionDenied,
                           QStringLiteral("Permission denied: %1").arg(source))
            : RuntimeError(platform::kPathFileAccessError,
                           QStringLiteral("%1: %2").arg(in.errorString(), source));
    }
    QFile out(target);
    auto fail = [&](const QFile& culprit, const QString& path) {
        const QString reason = culprit.errorString();
        out.close();
        out.remove();
        throw RuntimeError(platform::kPathFileAccessError,
                           QStringLiteral("%1: %2").arg(reason, path));
    };
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        throw RuntimeError(platform::kPathFileAccessError,
                           QStringLiteral("%1: %2").arg(out.errorString(), target));
    }
    // A block a byte longer than the file takes it in one read; a small one comes from the heap
    // instead of being mapped and unmapped for each entry.
    QByteArray block(std::clamp<qint64>(info.size() + 1, kLeastBlockBytes, kCopyBlockBytes),
                     Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(block.data(), block.size());
        if (got < 0) {
            fail(in, source);
        }
        if (got == 0) {
            break;
        }
        if (out.write(block.constData(), got) != got) {
            fail(out, target);
        }
        if (got < block.size()) {
            break;  // a file's read comes up short only at its end
        }
    }
    if (!out.flush()) {
        fail(out, target);
    }
}

}  // namespace join
