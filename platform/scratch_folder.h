#pragma once
// The scratch folder where join jobs keep the converter and their per-entry files.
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

// What the check of a private folder looks at, taken from lstat().
struct FolderStatus {
    bool exists = false;
    bool isLink = false;
    bool isDirectory = false;
    unsigned owner = 0;  // user id
    unsigned mode = 0;   // permission bits
};

// Returns why a folder with `status` is unfit as `user`'s private folder, or "" when it is fit.
QString PrivateFolderProblem(const FolderStatus& status, unsigned user);

// Creates `path` with mode 0700 when it is missing, then checks it. Throws platform::RuntimeError
// (permission denied, naming the folder and the reason) when the folder cannot be made or is unfit.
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
