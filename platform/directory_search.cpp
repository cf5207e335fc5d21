/*
 * Lists a folder through one descriptor and a reused getdents64 buffer, then filters the entries.
 * ReadSubFolders keeps real folders. SearchFiles keeps non-folders whose names pass a Pattern and
 * whose status query shows an existing file. Pattern folds the pattern once into one or two forms,
 * so an ASCII name against an ASCII form costs only a byte compare. An entry from next() points
 * into the buffer and is used before next() is called again.
 */
#include "platform/directory_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cstring>
#include <memory>

#include "platform/file_attributes.h"
#include "platform/posix_error.h"

namespace platform {

namespace {

// An open folder read with getdents64 straight into a buffer: opendir() would add a stat of the
// folder that a listing of thousands of folders pays for in full. Closes however reading ends.
class OpenDirectory {
  public:
    // An empty encoded name throws ENOENT without a system call. Every open failure throws here,
    // before the object is complete, so the destructor only ever closes a valid descriptor.
    explicit OpenDirectory(const QString& folder) {
        const QByteArray native = QFile::encodeName(folder);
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
        // Records are packed with varying lengths, and offset_ steps over them by d_reclen. The
        // buffer is refilled only once every record is used, which overwrites the entries returned
        // earlier. A return of 0 from getdents64 ends the folder.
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
            offset_ += entry->d_reclen;
            const char* n = entry->d_name;
            // Skips exactly "." and ".."; names such as ".hidden" and "..x" are returned.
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

// A known d_type decides alone, and DT_LNK is not DT_DIR, so a link to a folder never counts. Only
// DT_UNKNOWN costs an fstatat, which does not follow links either.
bool IsRealFolder(const OpenDirectory& dir, const dirent64* entry) {
    if (entry->d_type != DT_UNKNOWN) {
        return entry->d_type == DT_DIR;
    }
    struct stat info {};
    return fstatat(dir.fd(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(info.st_mode);
}

// Case-insensitive wildcard match over any sequence of characters.
template <typename C>
bool WildMatch(const C* name, qsizetype nameLength, const C* pattern, qsizetype patternLength) {
    // Greedy match with one backtrack point: starP remembers the last '*' and starN how much of
    // the name that star has taken. On a mismatch the star takes one more character and matching
    // resumes after it. Characters compare exactly, so callers pass folded text. Example: name
    // "ab.c" against "*.c". The star first takes nothing, then '.' fails against 'a' and against
    // 'b', so starN rises to 2. ".c" then matches and p reaches 3, the pattern length.
    qsizetype n = 0;
    qsizetype p = 0;
    qsizetype starP = -1;
    qsizetype starN = 0;
    while (n < nameLength) {
        if (p < patternLength && pattern[p] == C('*')) {
            starP = p++;
            starN = n;
        } else if (p < patternLength && (pattern[p] == C('?') || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < patternLength && pattern[p] == C('*')) {
        ++p;
    }
    return p == patternLength;
}

char AsciiFold(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool IsAscii(const char* text, qsizetype length) {
    for (qsizetype i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) {
            return false;
        }
    }
    return true;
}

// A pattern prepared once for a whole folder: names made only of ASCII are matched as bytes, the
// rest after Unicode case folding.
class Pattern {
  public:
    explicit Pattern(const QString& pattern) {
        addForm(pattern);
        // A second form without the ending is added, so "*.*" also becomes "*" and matches names
        // without a dot, and "a.*" matches "a" as well as "a.txt".
        if (pattern.endsWith(QLatin1String(".*"))) {
            addForm(pattern.chopped(2));
        }
    }

    bool matchesNative(const char* name) const {
        const qsizetype length = static_cast<qsizetype>(std::strlen(name));
        // Any byte of 0x80 or above sends the name through QFile::decodeName and Unicode case
        // folding against every form.
        if (!IsAscii(name, length)) {
            return matches(QFile::decodeName(name));
        }
        char folded[NAME_MAX + 1];
        for (qsizetype i = 0; i < length && i <= NAME_MAX; ++i) {
            folded[i] = AsciiFold(name[i]);
        }
        for (const Form& form : forms_) {
            if (form.ascii &&
                WildMatch(folded, length, form.bytes.constData(), form.bytes.size())) {
                return true;
            }
            if (!form.ascii && matchesWide(QString::fromLatin1(name, length), form)) {
                return true;
            }
        }
        return false;
    }

    bool matches(const QString& name) const {
        for (const Form& form : forms_) {
            if (matchesWide(name, form)) {
                return true;
            }
        }
        return false;
    }

  private:
    struct Form {
        QList<uint> wide;
        QByteArray bytes;
        bool ascii;
    };

    void addForm(const QString& pattern) {
        Form form;
        form.wide = pattern.toCaseFolded().toUcs4();
        const QByteArray utf8 = pattern.toUtf8();
        form.ascii = IsAscii(utf8.constData(), utf8.size());
        if (form.ascii) {
            for (char c : utf8) {
                form.bytes.append(AsciiFold(c));
            }
        }
        forms_.append(form);
    }

    static bool matchesWide(const QString& name, const Form& form) {
        const QList<uint> wide = name.toCaseFolded().toUcs4();
        return WildMatch(wide.constData(), wide.size(), form.wide.constData(), form.wide.size());
    }

    QList<Form> forms_;
};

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
    const Pattern compiled(pattern);
    OpenDirectory dir(folder);
    QList<FoundFile> found;
    while (const dirent64* entry = dir.next()) {
        // Entries already typed as folders are dropped before matching. Links and DT_UNKNOWN
        // entries reach QueryFileAt, which follows a link, so a link to a file is kept and one to
        // a folder or to nothing is not.
        if (entry->d_type == DT_DIR || !compiled.matchesNative(entry->d_name)) {
            continue;
        }
        const FileStatus status = QueryFileAt(dir.fd(), entry->d_name);
        if (status.existingFile) {
            found.append({QFile::decodeName(entry->d_name), status.attributes});
        }
    }
    return found;
}

// Builds a fresh Pattern per call; the name goes through matches, so it always takes the Unicode
// path.
bool MatchesPattern(const QString& name, const QString& pattern) {
    return Pattern(pattern).matches(name);
}

}  // namespace platform
