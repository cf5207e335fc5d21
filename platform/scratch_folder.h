#pragma once
// The scratch folder where join jobs keep the converter and their per-entry files.
//
// On Windows it is "brindlemark" inside the user's temporary folder ("TEMP", or the system's
// temporary folder for the user when "TEMP" is unset), which lies in the user's profile where
// only the user may go. Before every use it is checked to be a real folder (not a junction or
// other reparse point that could redirect a copy) owned by the user. The converter file in it is
// named "nconvert.exe". A job's lock is its lock file held open and shared with nobody; removing a
// job's folder removes a junction inside it without entering it.
//
// Mapping on Linux: the scratch folder is not the shared temporary folder itself but a private
// per-user folder inside it ("TEMP", or the system temporary folder when "TEMP" is unset), named
// "brindlemark-" + the user id. It is created with mode 0700 and, before every use, checked to be
// a real folder (not a link) owned by the user and closed to everybody else, so that another user
// can neither plant a converter in it nor redirect a copy through a link. Each job works in a
// folder of its own inside it (JobFolder), so that two jobs never see each other's files.

#include <QString>

namespace platform {

// The scratch folder's path, without a trailing separator. Touches nothing on disk.
QString ScratchFolder();

// Creates `path` when it is missing (with mode 0700 on Linux), then checks it. Throws
// platform::RuntimeError (permission denied, naming the folder and the reason) when the folder
// cannot be made or is unfit.
void EnsurePrivateFolder(const QString& path);

// One job's own scratch folder: made exclusively, as "job-" and a random suffix, inside the
// checked private folder, and removed with everything in it when the object goes, whichever way
// the job ends. While it lives it holds a lock on the file "lock" in it; making a new one removes
// the folders whose lock nobody holds, left behind by a job that was killed.
class JobFolder {
  public:
    // Throws platform::RuntimeError naming the folder and the reason when `parent` is unfit (see
    // EnsurePrivateFolder) or the folder cannot be made.
    explicit JobFolder(const QString& parent = ScratchFolder());
    ~JobFolder();
    JobFolder(const JobFolder&) = delete;
    JobFolder& operator=(const JobFolder&) = delete;

    // The folder's path, without a trailing separator.
    const QString& Path() const { return path_; }
    // The path of `name` inside the folder.
    QString File(const QString& name) const;

  private:
    QString path_;
    int lock_ = -1;  // descriptor holding the lock
};

}  // namespace platform
