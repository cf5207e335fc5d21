#pragma once
// A file written under a temporary name beside its final name and put in place by a rename, so
// that nobody ever sees it half written and a failed job leaves the earlier file as it was.
//
// Mapping on Linux: the temporary file is made with O_EXCL (a link planted under its name is never
// followed), written, flushed to disk with fsync, and renamed over the final name with rename(2),
// which replaces a file or a link of that name atomically and never follows a link.
//
// On Windows the temporary file is made with _O_EXCL, written and flushed (_commit) through the C
// runtime, and put in place with MoveFileExW(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH).

#include <sys/types.h>
#include <QString>

namespace platform {

class StagedFile {
  public:
    // Creates the temporary file "<final name>.<random>.tmp" in the final name's folder. Throws
    // platform::RuntimeError naming `finalPath` and the reason when it cannot.
    explicit StagedFile(QString finalPath);
    // Removes the temporary file unless it was committed.
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Appends `size` bytes. Throws platform::RuntimeError naming the final path and the reason
    // ("No space left on device: /out/joined.gif").
    void Write(const char* data, qint64 size);
    // Flushes the file to disk and closes it. Throws like Write.
    void Finish();
    // Renames the finished file over the final name. Throws like Write.
    void Commit();

    const QString& FinalPath() const { return finalPath_; }
    const QString& TemporaryPath() const { return temporaryPath_; }

    // Test seam: the call that writes the bytes (write(2) unless replaced; nullptr restores it), so
    // that a test can make a write fail as a full disk does.
    using WriteCall = ssize_t (*)(int fd, const void* data, size_t size);
    static void SetWriteCallForTesting(WriteCall call);

  private:
    [[noreturn]] void Fail(int error) const;
    // The platform's own write call (write(2), _write).
    static ssize_t SystemWrite(int fd, const void* data, size_t size);

    QString finalPath_;
    QString temporaryPath_;
    int fd_ = -1;
    bool committed_ = false;
};

}  // namespace platform
