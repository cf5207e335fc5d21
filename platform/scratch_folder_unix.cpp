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
    if (::lstat(path.constData(), &st) != 0) {
        return status;
    }
    status.exists = true;
    status.isLink = S_ISLNK(st.st_mode);
    status.isDirectory = S_ISDIR(st.st_mode);
    status.owner = st.st_uid;
    status.mode = st.st_mode & 07777;
    return status;
}

}  // namespace

QString ScratchFolder() {
    QString base = qEnvironmentVariable("TEMP");
    if (base.isEmpty()) {
        base = QDir::tempPath();
    }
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
    if ((status.mode & 077) != 0) {
        return QStringLiteral("others may use it (mode %1)")
            .arg(status.mode, 4, 8, QLatin1Char('0'));
    }
    return QString();
}

void EnsurePrivateFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        throw RuntimeError(kPathNotFound,
                           QStringLiteral("Path not found: %1 (%2)")
                               .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    const QString problem = PrivateFolderProblem(StatusOf(native), ::geteuid());
    if (!problem.isEmpty()) {
        throw RuntimeError(kPermissionDenied,
                           QStringLiteral("Permission denied: %1 (%2)").arg(path, problem));
    }
}

}  // namespace platform
