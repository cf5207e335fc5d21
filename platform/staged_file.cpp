// What staged files do alike on every platform: writing the bytes and reporting a failure.
#include <QString>
#include <cerrno>

#include "platform/posix_error.h"
#include "platform/staged_file.h"

namespace platform {

namespace {

StagedFile::WriteCall writeCall = nullptr;

}  // namespace

void StagedFile::SetWriteCallForTesting(WriteCall call) {
    writeCall = call;
}

void StagedFile::Fail(int error) const {
    throw FileError(error, finalPath_);
}

void StagedFile::Write(const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t written = writeCall != nullptr ? writeCall(fd_, data, size_t(size))
                                                     : SystemWrite(fd_, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail(errno);
        }
        if (written == 0) {
            Fail(ENOSPC);
        }
        data += written;
        size -= written;
    }
}

}  // namespace platform
