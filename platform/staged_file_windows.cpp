// The staged file on Windows: the temporary file is made with _O_EXCL through the wide-character
// call, written and flushed to disk by the C runtime (so that the write seam is the same as on
// Linux), and put over the final name with MoveFileExW, which replaces a file in one step.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>

#include "platform/platform.h"
#include "platform/posix_error.h"
#include "platform/staged_file.h"
#include "platform/windows_support.h"

namespace platform {

namespace {

// Attempts at a free temporary name before giving up.
constexpr int kNameAttempts = 64;

}  // namespace

ssize_t StagedFile::SystemWrite(int fd, const void* data, size_t size) {
    return ::_write(fd, data, static_cast<unsigned>(std::min<size_t>(size, 1u << 30)));
}

StagedFile::StagedFile(QString finalPath) : finalPath_(std::move(finalPath)) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QString suffix =
            QString::number(QRandomGenerator::system()->generate() & 0xFFFFFF, 16);
        temporaryPath_ = finalPath_ + QLatin1Char('.') + suffix + QStringLiteral(".tmp");
        fd_ = ::_wopen(WidePath(temporaryPath_).c_str(),
                       _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                       _S_IREAD | _S_IWRITE);
        if (fd_ >= 0 || errno != EEXIST) {
            break;
        }
    }
    if (fd_ < 0) {
        // The folder itself is named when it is the folder that is missing or not a folder.
        const int error = errno;
        // Cut at the last separator of either kind, so that the folder reads as it was given.
        const qsizetype cut =
            std::max(finalPath_.lastIndexOf(QLatin1Char('/')), finalPath_.lastIndexOf(kSeparator));
        const QString folder = cut > 0 ? finalPath_.left(cut) : QStringLiteral(".");
        temporaryPath_.clear();
        if (error == ENOENT && !QFileInfo(folder).isDir()) {
            throw FileError(ENOTDIR, folder);
        }
        throw FileError(error, finalPath_);
    }
}

StagedFile::~StagedFile() {
    if (fd_ >= 0) {
        ::_close(fd_);
    }
    if (!committed_ && !temporaryPath_.isEmpty()) {
        DeleteFileW(WidePath(temporaryPath_).c_str());
    }
}

void StagedFile::Finish() {
    if (::_commit(fd_) != 0) {
        Fail(errno);
    }
    const int fd = fd_;
    fd_ = -1;
    if (::_close(fd) != 0) {
        Fail(errno);
    }
}

void StagedFile::Commit() {
    if (!MoveFileExW(WidePath(temporaryPath_).c_str(), WidePath(finalPath_).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        const RuntimeError base = ErrorFromWindows(error, kFileNotFound);
        throw RuntimeError(base.number(),
                           base.number() == kPathFileAccessError
                               ? WindowsMessage(error) + QStringLiteral(": ") + finalPath_
                               : base.description() + QStringLiteral(": ") + finalPath_);
    }
    committed_ = true;
}

}  // namespace platform
