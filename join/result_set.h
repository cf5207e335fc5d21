#pragma once
// The result files of one job. Each GIF is copied from the job's folder to a temporary file beside
// its final name as soon as it is made; only when the whole set is there are they renamed into
// place, one after the other, and the files of an earlier set with the same base name that the new
// set does not replace are removed, so that the folder never holds a mixture of two jobs' parts.
// A set that is never committed leaves nothing behind and the earlier result as it was.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/staged_file.h"

namespace join {

class ResultSet {
  public:
    ResultSet() = default;
    ~ResultSet();
    ResultSet(const ResultSet&) = delete;
    ResultSet& operator=(const ResultSet&) = delete;

    // Copies the finished GIF `gif` to a temporary file beside `finalPath`, flushed to disk.
    // Throws platform::RuntimeError naming `finalPath` and the reason ("No space left on device:
    // ..."); the temporary file is then gone.
    void Add(const QString& gif, const QString& finalPath);

    // Renames every added file into place, in the order added, then removes the stale members of
    // an earlier set: "<base>.gif" and "<base>-N.gif" (N = 1, 2, ...) that the new set does not
    // hold, `base` being the results' path without ".gif" and the part number. Folders and files
    // of other names are never touched; a link is removed, never followed. Throws
    // platform::RuntimeError naming the file that could not be renamed or removed.
    void Commit(const QString& base);

    // The number of files added and not yet committed.
    int Staged() const { return int(staged_.size()); }
    // The final paths of the files renamed into place so far.
    const QStringList& Written() const { return written_; }

  private:
    std::vector<std::unique_ptr<platform::StagedFile>> staged_;
    QStringList written_;
};

}  // namespace join
