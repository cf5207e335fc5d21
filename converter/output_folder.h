#pragma once

#include <string>
#include <string_view>

namespace converter {

/// A folder filled under a temporary name beside its target and renamed into place by Commit(),
/// so that a failed run leaves nothing behind. Without Commit() the temporary folder and all
/// that was written into it are removed.
class AtomicOutputFolder {
  public:
    /// Creates the temporary folder. Throws ConvertError when the target already exists or its
    /// parent folder is not writable.
    explicit AtomicOutputFolder(std::string path);
    ~AtomicOutputFolder();
    AtomicOutputFolder(const AtomicOutputFolder&) = delete;
    AtomicOutputFolder& operator=(const AtomicOutputFolder&) = delete;

    /// The path under which a file named `name` is written into the folder.
    std::string FilePath(std::string_view name) const;
    /// Renames the folder into place. Throws ConvertError on failure.
    void Commit();

  private:
    void Discard();
    std::string path_;
    std::string tempPath_;
};

}  // namespace converter
