#include "converter/output_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "converter/convert_error.h"

namespace converter {
namespace {

std::string SystemReason(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

}  // namespace

AtomicOutputFolder::AtomicOutputFolder(std::string path) : path_(std::move(path)) {
    struct stat info {};
    if (::lstat(path_.c_str(), &info) == 0) {
        throw ConvertError("output folder already exists");
    }
    const std::size_t slash = path_.find_last_of('/');
    const std::string parent =
        slash == std::string::npos ? std::string() : path_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    std::string pattern = parent + "." + name + ".XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw ConvertError(SystemReason("cannot create output folder", errno));
    }
    tempPath_ = pattern;
}

AtomicOutputFolder::~AtomicOutputFolder() {
    Discard();
}

void AtomicOutputFolder::Discard() {
    if (tempPath_.empty()) {
        return;
    }
    // The folder is this run's own and holds only files it wrote; no sub-folders.
    if (DIR* dir = ::opendir(tempPath_.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                ::unlinkat(::dirfd(dir), entry->d_name, 0);
            }
        }
        ::closedir(dir);
    }
    ::rmdir(tempPath_.c_str());
    tempPath_.clear();
}

std::string AtomicOutputFolder::FilePath(std::string_view name) const {
    return tempPath_ + "/" + std::string(name);
}

void AtomicOutputFolder::Commit() {
    // mkdtemp makes the folder private; give it the permissions a new folder normally gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(tempPath_.c_str(), 0777 & ~mask);
    if (std::rename(tempPath_.c_str(), path_.c_str()) != 0) {
        throw ConvertError(SystemReason("cannot put the output folder in place", errno));
    }
    tempPath_.clear();
}

}  // namespace converter
