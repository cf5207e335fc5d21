/*
 * Implements the Linux scratch folder. ScratchFolder derives a per-user path, and
 * EnsurePrivateFolder makes it with mode 0700 and then tests lstat's view of it with
 * PrivateFolderProblem. A JobFolder first clears job folders whose lock file no process holds,
 * then makes its own with mkdtemp and keeps an flock on its lock for its whole life, so a lock
 * nobody holds marks a folder left behind.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>

#include "platform/platform.h"
#include "platform/private_folder_unix.h"
#include "platform/runtime_error.h"
#include "platform/scratch_folder.h"

namespace platform {

namespace {

FolderStatus StatusOf(const QByteArray& path) {
    FolderStatus status;
    struct stat st {};
    // A failed lstat leaves exists false, so PrivateFolderProblem reports the folder missing.
    if (::lstat(path.constData(), &st) != 0) {
        return status;
    }
    status.exists = true;
    status.isLink = S_ISLNK(st.st_mode);
    status.isDirectory = S_ISDIR(st.st_mode);
    status.owner = st.st_uid;
    // Only the permission, setuid, setgid and sticky bits are kept; the file type bits are
    // dropped.
    status.mode = st.st_mode & 07777;
    return status;
}

QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

const QString kJobPrefix = QStringLiteral("job-");
const QString kLockName = QStringLiteral("lock");

// Removes the job folders in `parent` whose lock nobody holds: their job ended without removing
// them. A folder without a lock file is being made, or is nobody's, and stays.
void RemoveAbandonedJobs(const QString& parent) {
    const QStringList names =
        QDir(parent).entryList({kJobPrefix + QLatin1Char('*')},
                               QDir::Dirs | QDir::NoSymLinks | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString folder = parent + kSeparator + name;
        const QByteArray lock = QFile::encodeName(folder + kSeparator + kLockName);
        // O_NOFOLLOW refuses a lock that is a link; a folder whose lock cannot be opened, such as
        // one still being made, is left alone.
        const int fd = ::open(lock.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        // A non-blocking exclusive flock succeeds only when no live job holds the lock, so a
        // running job's folder is not removed.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            QDir(folder).removeRecursively();
        }
        ::close(fd);
    }
}

}  // namespace

QString ScratchFolder() {
    QString base = qEnvironmentVariable("TEMP");
    if (base.isEmpty()) {
        base = QDir::tempPath();
    }
    // Trailing separators are dropped, and a bare root becomes empty, so that for user id 1000 the
    // join gives "/brindlemark-1000" rather than a doubled separator.
    while (base.size() > 1 && base.endsWith(kSeparator)) {
        base.chop(1);
    }
    if (base == QString(kSeparator)) {
        base.clear();
    }
    return base + kSeparator + QStringLiteral("brindlemark-") + QString::number(::geteuid());
}

QString PrivateFolderProblem(const FolderStatus& status, unsigned user) {
    if (!status.exists) {
        return QStringLiteral("it does not exist");
    }
    if (status.isLink) {
        return QStringLiteral("it is a link");
    }
    if (!status.isDirectory) {
        return QStringLiteral("it is not a folder");
    }
    if (status.owner != user) {
        return QStringLiteral("it belongs to user %1").arg(status.owner);
    }
    // Any group or other bit fails: mode 0755 is reported as "others may use it (mode 0755)",
    // while 0700 passes.
    if ((status.mode & 077) != 0) {
        return QStringLiteral("others may use it (mode %1)")
            .arg(status.mode, 4, 8, QLatin1Char('0'));
    }
    return QString();
}

void EnsurePrivateFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    // EEXIST is accepted because the folder may already be there; the check below then decides
    // whether what exists is fit.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        throw RuntimeError(
            kPathNotFound,
            QStringLiteral("Path not found: %1 (%2)").arg(path, SystemReason(errno)));
    }
    const QString problem = PrivateFolderProblem(StatusOf(native), ::geteuid());
    if (!problem.isEmpty()) {
        throw RuntimeError(kPermissionDenied,
                           QStringLiteral("Permission denied: %1 (%2)").arg(path, problem));
    }
}

JobFolder::JobFolder(const QString& parent) {
    EnsurePrivateFolder(parent);
    RemoveAbandonedJobs(parent);
    QByteArray name =
        QFile::encodeName(parent + kSeparator + kJobPrefix + QStringLiteral("XXXXXX"));
    // mkdtemp replaces the six X's with a unique suffix and creates the folder with mode 0700,
    // failing rather than reusing a name.
    if (::mkdtemp(name.data()) == nullptr) {
        throw RuntimeError(
            kPathFileAccessError,
            QStringLiteral("Path/File access error: %1 (%2)").arg(parent, SystemReason(errno)));
    }
    path_ = QFile::decodeName(name);
    // The lock is taken under another name and then renamed, so that a job being made never shows
    // a "lock" that nobody holds.
    const QByteArray fresh = QFile::encodeName(File(kLockName + QStringLiteral(".new")));
    const QByteArray lock = QFile::encodeName(File(kLockName));
    lock_ = ::open(fresh.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock_ < 0 || ::flock(lock_, LOCK_EX | LOCK_NB) != 0 ||
        ::rename(fresh.constData(), lock.constData()) != 0) {
        // Each failing step sets errno, which is saved here before removal and close can change
        // it.
        const int error = errno;
        QDir(path_).removeRecursively();
        if (lock_ >= 0) {
            ::close(lock_);
        }
        throw RuntimeError(
            kPathFileAccessError,
            QStringLiteral("Path/File access error: %1 (%2)").arg(path_, SystemReason(error)));
    }
}

JobFolder::~JobFolder() {
    // Removed while the lock is held, so that no other job removes it at the same time.
    QDir(path_).removeRecursively();
    ::close(lock_);
}

QString JobFolder::File(const QString& name) const {
    return path_ + kSeparator + name;
}

}  // namespace platform
