// File input and output of the converter on Linux.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "converter/convert_error.h"
#include "converter/file_io.h"
#include "converter/file_system.h"

namespace converter {

// Only "/" ends a folder name here, so a backslash stays part of a file name.
const char kPathSeparators[] = "/";

namespace {

std::string SystemReason(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

// The process's umask, read once: reading it means setting it, twice, and nothing here changes it.
mode_t ProcessUmask() {
    // A function-local static runs the lambda once, on first use; umask(0) returns the old mask,
    // which the second call puts back.
    static const mode_t mask = [] {
        const mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }();
    return mask;
}

struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

}  // namespace

FileSource::FileSource(const std::string& path) {
    // O_CLOEXEC keeps the descriptor from passing to programs this process starts.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // errno is copied before any other call can overwrite it; only a missing path gets the
        // short "file not found" reason.
        const int error = errno;
        throw ConvertError(error == ENOENT ? std::string("file not found")
                                           : SystemReason("cannot open file", error));
    }
    FdCloser closer{fd};  // closes the file when a check below throws
    struct stat info {};
    // fstat on the open descriptor checks the very file that was opened, and the folder test comes
    // before the regular-file test so a folder gets its own message.
    if (::fstat(fd, &info) != 0) {
        throw ConvertError(SystemReason("cannot read file", errno));
    }
    if (S_ISDIR(info.st_mode)) {
        throw ConvertError("is a folder, not a file");
    }
    if (!S_ISREG(info.st_mode)) {
        throw ConvertError("not a regular file");
    }
    if (info.st_size == 0) {
        throw ConvertError("file is empty");
    }
    size_ = static_cast<std::uint64_t>(info.st_size);
    handle_ = fd;
    // From here the object owns the descriptor, so the closer must not close it.
    closer.fd = -1;
}

FileSource::~FileSource() {
    ::close(static_cast<int>(handle_));
}

std::size_t ReadSome(std::intptr_t handle, std::uint8_t* out, std::size_t size) {
    for (;;) {
        // A read cut short by a signal (EINTR) is retried, any other failure throws, and 0 means
        // the end of the file.
        const ssize_t n = ::read(static_cast<int>(handle), out, size);
        if (n >= 0) {
            return static_cast<std::size_t>(n);
        }
        if (errno != EINTR) {
            throw ConvertError(SystemReason("cannot read file", errno));
        }
    }
}

NewFile CreateUniqueFile(const std::string& prefix) {
    std::string pattern = prefix + ".XXXXXX";
    // mkstemp replaces the six X's in place and creates the file only if that name is free, so the
    // path returned names a new file.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        throw ConvertError(SystemReason("cannot create output file", errno));
    }
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        // errno is kept before close and unlink, which may change it, and the empty file is
        // removed so no stray name is left.
        const int error = errno;
        ::close(fd);
        ::unlink(pattern.c_str());
        throw ConvertError(SystemReason("cannot create output file", error));
    }
    return {file, pattern};
}

// With a umask of 022, for example, the file gets 0666 & ~022 = 0644.
void GrantUsualPermissions(std::FILE* file) {
    // mkstemp makes the file private.
    ::fchmod(::fileno(file), 0666 & ~ProcessUmask());
}

void DeletePath(const std::string& path) {
    ::unlink(path.c_str());
}

void ReplaceWith(const std::string& from, const std::string& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        throw ConvertError(SystemReason("cannot replace output file", errno));
    }
}

bool PathExists(const std::string& path) {
    struct stat info {};
    // lstat looks at a symbolic link itself, so a dangling link still counts as present.
    return ::lstat(path.c_str(), &info) == 0;
}

std::string CreateUniqueFolder(const std::string& prefix) {
    std::string pattern = prefix + ".XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw ConvertError(SystemReason("cannot create output folder", errno));
    }
    return pattern;
}

// With a umask of 022 the folder gets 0777 & ~022 = 0755.
void GrantUsualFolderPermissions(const std::string& path) {
    // mkdtemp makes the folder private.
    ::chmod(path.c_str(), 0777 & ~ProcessUmask());
}

void DeleteFolderOfFiles(const std::string& path) {
    if (DIR* dir = ::opendir(path.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            // The "." and ".." entries are skipped; unlinkat with flags 0 removes only non-folder
            // entries, named relative to the open folder.
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                ::unlinkat(::dirfd(dir), entry->d_name, 0);
            }
        }
        ::closedir(dir);
    }
    ::rmdir(path.c_str());
}

void MoveFolder(const std::string& from, const std::string& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        throw ConvertError(SystemReason("cannot put the output folder in place", errno));
    }
}

}  // namespace converter
