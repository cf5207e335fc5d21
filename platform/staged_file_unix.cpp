#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>

#include "platform/posix_error.h"
#include "platform/staged_file.h"

namespace platform {

namespace {

// Attempts at a free temporary name before giving up.
constexpr int kNameAttempts = 64;

}  // namespace

ssize_t StagedFile::SystemWrite(int fd, const void* data, size_t size) {
    return ::write(fd, data, size);
}

StagedFile::StagedFile(QString finalPath) : finalPath_(std::move(finalPath)) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QString suffix =
            QString::number(QRandomGenerator::system()->generate() & 0xFFFFFF, 16);
        temporaryPath_ = finalPath_ + QLatin1Char('.') + suffix + QStringLiteral(".tmp");
        // Created with the usual permissions, as any file the user makes there.
        fd_ = ::open(QFile::encodeName(temporaryPath_).constData(),
                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ >= 0 || errno != EEXIST) {
            break;
        }
    }
    if (fd_ < 0) {
        // The folder itself is named when it is the folder that is missing or not a folder.
        const int error = errno;
        const QString folder = QFileInfo(finalPath_).path();
        if ((error == ENOENT || error == ENOTDIR) && !QFileInfo(folder).isDir()) {
            throw FileError(ENOTDIR, folder);
        }
        temporaryPath_.clear();
        throw FileError(error, finalPath_);
    }
}

StagedFile::~StagedFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (!committed_ && !temporaryPath_.isEmpty()) {
        ::unlink(QFile::encodeName(temporaryPath_).constData());
    }
}

void StagedFile::Finish() {
    if (::fsync(fd_) != 0) {
        Fail(errno);
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        Fail(errno);
    }
}

void StagedFile::Commit() {
    if (::rename(QFile::encodeName(temporaryPath_).constData(),
                 QFile::encodeName(finalPath_).constData()) != 0) {
        Fail(errno);
    }
    committed_ = true;
}

}  // namespace platform
