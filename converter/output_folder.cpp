/*
 * Builds an output folder under a hidden temporary name beside its target and renames it into
 * place on Commit. Commit and Discard both clear tempPath_, so the destructor's Discard removes
 * the temporary folder only when Commit never ran or failed before its end.
 */
#include "converter/output_folder.h"

#include "converter/convert_error.h"
#include "converter/file_io.h"
#include "converter/file_system.h"

namespace converter {

AtomicOutputFolder::AtomicOutputFolder(std::string path) : path_(std::move(path)) {
    if (PathExists(path_)) {
        throw ConvertError("output folder already exists");
    }
    const std::size_t separator = path_.find_last_of(kPathSeparators);
    // The temporary name puts a dot before the last path component: "out/frames" is based on
    // "out/.frames".
    const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    tempPath_ = CreateUniqueFolder(path_.substr(0, nameStart) + "." + path_.substr(nameStart));
}

AtomicOutputFolder::~AtomicOutputFolder() {
    Discard();
}

void AtomicOutputFolder::Discard() {
    if (tempPath_.empty()) {
        return;
    }
    // The folder is this run's own and holds only files it wrote; no sub-folders.
    DeleteFolderOfFiles(tempPath_);
    tempPath_.clear();
}

std::string AtomicOutputFolder::FilePath(std::string_view name) const {
    return tempPath_ + kPathSeparators[0] + std::string(name);
}

void AtomicOutputFolder::Commit() {
    GrantUsualFolderPermissions(tempPath_);
    MoveFolder(tempPath_, path_);
    tempPath_.clear();
}

}  // namespace converter
