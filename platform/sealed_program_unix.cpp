#include "platform/sealed_program.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <atomic>
#include <cerrno>
#include <mutex>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace platform {

namespace {

std::atomic<bool> allowed{true};

#ifdef __linux__
// Asks for a runnable memory file where the kernel can make them unrunnable by default; older
// kernels do not know the flag and refuse it.
#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U
#endif

int MemoryFile(const char* name) {
    const unsigned flags = MFD_CLOEXEC | MFD_ALLOW_SEALING;
    const int fd = ::memfd_create(name, flags | MFD_EXEC);
    return fd >= 0 || errno != EINVAL ? fd : ::memfd_create(name, flags);
}

bool WriteAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}
#endif

}  // namespace

void SealedProgram::AllowForTesting(bool allow) {
    allowed = allow;
}

std::unique_ptr<SealedProgram> SealedProgram::Create(const QByteArray& bytes, const char* name) {
#ifdef __linux__
    if (!allowed || bytes.isEmpty()) {
        return nullptr;
    }
    const int fd = MemoryFile(name);
    if (fd < 0) {
        return nullptr;
    }
    const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    const QByteArray nativePath = QFile::encodeName(path);
    struct stat status {};
    const bool ready =
        WriteAll(fd, bytes.constData(), bytes.size()) &&
        ::fcntl(fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL) == 0 &&
        ::fstat(fd, &status) == 0 && status.st_size == bytes.size() &&
        // Starting by this path needs /proc, and a kernel that left the file runnable.
        ::access(nativePath.constData(), X_OK) == 0;
    if (!ready) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<SealedProgram>(new SealedProgram(fd, path));
#else
    (void)bytes;
    (void)name;
    (void)allowed;
    return nullptr;
#endif
}

std::shared_ptr<const SealedProgram> SealedProgram::Shared(const QByteArray& bytes,
                                                           const char* name) {
    static std::mutex mutex;
    static std::shared_ptr<const SealedProgram> kept;
    static const char* keptData = nullptr;
    static qsizetype keptSize = 0;
    if (!allowed) {
        return nullptr;
    }
    const std::lock_guard<std::mutex> lock(mutex);
    if (!kept || keptData != bytes.constData() || keptSize != bytes.size()) {
        kept = Create(bytes, name);
        keptData = bytes.constData();
        keptSize = bytes.size();
    }
    return kept;
}

SealedProgram::~SealedProgram() {
    ::close(fd_);
}

}  // namespace platform
