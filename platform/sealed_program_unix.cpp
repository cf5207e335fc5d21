#include "platform/sealed_program.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <atomic>
#include <cerrno>
#include <mutex>

#ifdef __linux__
#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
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

// Where bytes of the running program lie in its file: they must sit in a read-only segment of
// the program itself (not of a library), where the file's bytes are exactly those in memory.
struct FileOffset {
    const char* data = nullptr;
    qint64 size = 0;
    qint64 offset = -1;
};

int FindInProgram(dl_phdr_info* info, size_t, void* wanted) {
    auto* found = static_cast<FileOffset*>(wanted);
    if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
        return 0;  // a library; the program is the object without a name
    }
    const auto address = reinterpret_cast<ElfW(Addr)>(found->data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        const ElfW(Addr) start = info->dlpi_addr + segment.p_vaddr;
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) != 0 || address < start ||
            address + ElfW(Addr)(found->size) > start + segment.p_filesz) {
            continue;
        }
        found->offset = qint64(segment.p_offset + (address - start));
        return 1;
    }
    return 1;
}

// Copies bytes of the running program from its file into `fd` inside the kernel, so that they
// are neither read into this process's memory nor copied through it. False when they do not lie
// in the program's file or the copy failed; `fd` may then hold part of them.
bool SendFromProgramFile(int fd, const char* data, qint64 size) {
    FileOffset where{data, size, -1};
    ::dl_iterate_phdr(FindInProgram, &where);
    if (where.offset < 0) {
        return false;
    }
    const int program = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (program < 0) {
        return false;
    }
    off_t at = off_t(where.offset);
    qint64 left = size;
    while (left > 0) {
        const ssize_t sent = ::sendfile(fd, program, &at, size_t(left));
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            break;
        }
        left -= sent;
    }
    ::close(program);
    return left == 0;
}

// The bytes into the new memory file: from the program's file where they lie in it, else
// written from memory.
bool Fill(int fd, const QByteArray& bytes) {
    if (SendFromProgramFile(fd, bytes.constData(), bytes.size())) {
        return true;
    }
    return ::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0 &&
           WriteAll(fd, bytes.constData(), bytes.size());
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
        Fill(fd, bytes) &&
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
