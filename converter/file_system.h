#pragma once
// What the converter's file input and output need from the operating system, one file per
// platform (file_io_unix.cpp, file_io_windows.cpp). Paths are in UTF-8.

#include <cstdint>
#include <cstdio>
#include <string>

namespace converter {

/// A new file that nobody else has opened, for writing.
struct NewFile {
    std::FILE* file = nullptr;
    std::string path;
};

/// Reads at most `size` bytes of the file a FileSource opened; 0 at its end. Throws ConvertError
/// ("cannot read file: ...") on a read error.
std::size_t ReadSome(std::intptr_t handle, std::uint8_t* out, std::size_t size);

/// Creates a file with a fresh name that begins with `prefix` (a folder and the start of a name).
/// Throws ConvertError ("cannot create output file: ...") when it cannot.
NewFile CreateUniqueFile(const std::string& prefix);

/// Gives a file made by CreateUniqueFile the permissions a new file normally gets.
void GrantUsualPermissions(std::FILE* file);

/// Deletes `path`; a failure is ignored.
void DeletePath(const std::string& path);

/// Puts `from` in the place of `to`, replacing a file there in one step. Throws ConvertError
/// ("cannot replace output file: ...") when it cannot; `from` is left as it was.
void ReplaceWith(const std::string& from, const std::string& to);

/// True when something (a file, a folder, a link) is at `path`; a link is not followed.
bool PathExists(const std::string& path);

/// Creates a folder with a fresh name that begins with `prefix` and returns its path. Throws
/// ConvertError ("cannot create output folder: ...") when it cannot.
std::string CreateUniqueFolder(const std::string& prefix);

/// Gives a folder made by CreateUniqueFolder the permissions a new folder normally gets.
void GrantUsualFolderPermissions(const std::string& path);

/// Deletes the files in `path` (it holds no folders), then the folder; failures are ignored.
void DeleteFolderOfFiles(const std::string& path);

/// Renames the folder `from` to `to`. Throws ConvertError ("cannot put the output folder in
/// place: ...") when it cannot.
void MoveFolder(const std::string& from, const std::string& to);

}  // namespace converter
