/*
 * Computes Linux attribute values and file status with one fstatat that does not follow links,
 * plus a second, following call only for a symbolic link. Query fills a FileStatus and returns an
 * errno. QueryFile and QueryFileAt drop that errno, GetAttr throws it, and IsExistingFilePath uses
 * a single following stat instead.
 */
#include "platform/file_attributes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cstring>
#include <vector>

#include "platform/file_query_unix.h"
#include "platform/posix_error.h"

namespace platform {

namespace {

// The last name of `native` (trailing separators ignored) begins with ".".
bool NameIsHidden(const QByteArray& native) {
    // Example: "/a/.b//" trims to "/a/.b", whose last '/' is at 2, so the name starts at 3 with
    // '.'. A path made only of slashes leaves no name and is not hidden.
    qsizetype end = native.size();
    while (end > 0 && native[end - 1] == '/') {
        --end;
    }
    const qsizetype start = native.lastIndexOf('/', end - 1) + 1;
    return start < end && native[start] == '.';
}

// The groups of this process, read once: they do not change while it runs.
const std::vector<gid_t>& Groups() {
    static const std::vector<gid_t> groups = [] {
        // The first call only counts. The list is cut to what the second call filled, or to
        // nothing on failure. The effective group is then appended, since the supplementary list
        // need not hold it.
        std::vector<gid_t> list(static_cast<size_t>(getgroups(0, nullptr)) + 1);
        const int count = getgroups(static_cast<int>(list.size()), list.data());
        list.resize(count > 0 ? static_cast<size_t>(count) : 0);
        list.push_back(getegid());
        return list;
    }();
    return groups;
}

bool CannotWrite(const struct stat& info) {
    static const uid_t user = geteuid();
    if (user == 0) {
        return false;
    }
    // The first class the user belongs to decides: a file with mode 0466 owned by the user is
    // read-only, though group and others may write.
    if (info.st_uid == user) {
        return (info.st_mode & S_IWUSR) == 0;
    }
    for (gid_t group : Groups()) {
        if (info.st_gid == group) {
            return (info.st_mode & S_IWGRP) == 0;
        }
    }
    return (info.st_mode & S_IWOTH) == 0;
}

int Attributes(const QByteArray& native, const struct stat& own, const struct stat* target) {
    int attributes = 0;
    if (S_ISLNK(own.st_mode)) {
        attributes |= kAttributeReparsePoint;
    }
    // A resolved link reports its target's folder and write bits; a dangling link falls back to
    // the link itself, which is never a folder.
    const struct stat& seen = target != nullptr ? *target : own;
    if (S_ISDIR(seen.st_mode)) {
        attributes |= kAttributeDirectory;
    }
    if (NameIsHidden(native)) {
        attributes |= kAttributeHidden;
    }
    if (CannotWrite(seen)) {
        attributes |= kAttributeReadOnly;
    }
    return attributes;
}

// Fills `status` for `native`, relative to the open folder `folderFd` (or AT_FDCWD); returns 0,
// or the errno of a path that cannot be examined.
int Query(int folderFd, const QByteArray& native, FileStatus& status) {
    if (native.isEmpty()) {
        return ENOENT;
    }
    struct stat own {};
    if (fstatat(folderFd, native.constData(), &own, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno;
    }
    status.exists = true;
    if (!S_ISLNK(own.st_mode)) {
        status.existingFile = !S_ISDIR(own.st_mode);
        status.attributes = Attributes(native, own, nullptr);
        return 0;
    }
    struct stat target {};
    // If following the link fails, the link still exists, but it is not an existing file.
    const bool resolved = fstatat(folderFd, native.constData(), &target, 0) == 0;
    status.existingFile = resolved && !S_ISDIR(target.st_mode);
    status.attributes = Attributes(native, own, resolved ? &target : nullptr);
    return 0;
}

}  // namespace

FileStatus QueryFile(const QString& path) {
    FileStatus status;
    Query(AT_FDCWD, QFile::encodeName(path), status);
    return status;
}

FileStatus QueryFileAt(int folderFd, const char* name) {
    FileStatus status;
    Query(folderFd, QByteArray::fromRawData(name, static_cast<qsizetype>(std::strlen(name))),
          status);
    return status;
}

int GetAttr(const QString& path) {
    FileStatus status;
    if (const int error = Query(AT_FDCWD, QFile::encodeName(path), status); error != 0) {
        throw ErrorFromErrno(error, kFileNotFound);
    }
    return status.attributes;
}

bool IsExistingFilePath(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    return !native.isEmpty() && stat(native.constData(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace platform
