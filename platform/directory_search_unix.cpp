/*
 * Linux listing of a folder's sub-folders and of its files matching a NamePattern, read through
 * one descriptor and a reused getdents64 buffer. SearchFiles builds the pattern and then opens the
 * folder. For each entry it rejects by d_type and name before paying for QueryFileAt on that same
 * descriptor. Entry pointers from next() point into the buffer and are used before the next call.
 */
#include "platform/directory_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <memory>

#include "platform/file_attributes.h"
#include "platform/file_query_unix.h"
#include "platform/name_pattern.h"
#include "platform/posix_error.h"

namespace platform {

namespace {

// An open folder read with getdents64 straight into a buffer: opendir() would add a stat of the
// folder that a listing of thousands of folders pays for in full. Closes however reading ends.
class OpenDirectory {
  public:
    explicit OpenDirectory(const QString& folder) {
        const QByteArray native = QFile::encodeName(folder);
        // O_DIRECTORY makes a path that names a file fail here too, and O_CLOEXEC keeps the
        // descriptor out of child processes.
        fd_ = native.isEmpty() ? -1 : open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) {
            throw ErrorFromErrno(native.isEmpty() ? ENOENT : errno, kPathNotFound);
        }
    }
    ~OpenDirectory() { close(fd_); }
    OpenDirectory(const OpenDirectory&) = delete;
    OpenDirectory& operator=(const OpenDirectory&) = delete;

    // The next entry other than "." and "..", or nullptr at the end. Throws when reading fails.
    const dirent64* next() {
        for (;;) {
            if (offset_ >= filled_) {
                const ssize_t read = getdents64(fd_, buffer_.get(), kBufferSize);
                if (read < 0) {
                    throw ErrorFromErrno(errno, kPathNotFound);
                }
                if (read == 0) {
                    return nullptr;
                }
                filled_ = static_cast<size_t>(read);
                offset_ = 0;
            }
            const auto* entry = reinterpret_cast<const dirent64*>(buffer_.get() + offset_);
            // d_reclen is the size of this record, so stepping by it reaches the next packed
            // entry.
            offset_ += entry->d_reclen;
            const char* n = entry->d_name;
            if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'))) {
                continue;
            }
            return entry;
        }
    }

    int fd() const { return fd_; }

  private:
    static constexpr size_t kBufferSize = 32768;
    int fd_ = -1;
    std::unique_ptr<char[]> buffer_{new char[kBufferSize]};
    size_t filled_ = 0;
    size_t offset_ = 0;
};

bool IsRealFolder(const OpenDirectory& dir, const dirent64* entry) {
    // DT_LNK differs from DT_DIR, so a symbolic link to a folder is left out; only DT_UNKNOWN
    // falls back to an fstatat that does not follow links.
    if (entry->d_type != DT_UNKNOWN) {
        return entry->d_type == DT_DIR;
    }
    struct stat info {};
    return fstatat(dir.fd(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(info.st_mode);
}

}  // namespace

void ReadSubFolders(const QString& folder, const std::function<void(const QString&)>& found) {
    OpenDirectory dir(folder);
    while (const dirent64* entry = dir.next()) {
        if (IsRealFolder(dir, entry)) {
            found(QFile::decodeName(entry->d_name));
        }
    }
}

QList<FoundFile> SearchFiles(const QString& folder, const QString& pattern) {
    const NamePattern compiled(pattern);
    OpenDirectory dir(folder);
    QList<FoundFile> found;
    while (const dirent64* entry = dir.next()) {
        // Folders are dropped by d_type before matching. Links and unknown types reach
        // QueryFileAt, which follows links, so only entries that resolve to a non-folder are kept.
        if (entry->d_type == DT_DIR || !compiled.MatchesUtf8(entry->d_name)) {
            continue;
        }
        const FileStatus status = QueryFileAt(dir.fd(), entry->d_name);
        if (status.existingFile) {
            found.append({QFile::decodeName(entry->d_name), status.attributes});
        }
    }
    return found;
}

}  // namespace platform
