#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "converter/byte_sink.h"
#include "converter/byte_source.h"

namespace converter {

/// The characters that end a folder name in a path: "/" on Linux; the backslash, "/" and the
/// drive's ":" on Windows.
extern const char kPathSeparators[];

/// Returns the input path without its last extension (the text after the last "." of the file
/// name; a name without one keeps its whole text), followed by "." and extension.
std::string OutputPathFor(std::string_view input, std::string_view extension);

/// Reads a whole file (its path in UTF-8). Throws ConvertError when it is missing, unreadable, a
/// folder, empty or larger than maxBytes.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path, std::uint64_t maxBytes);

/// Throws the ConvertError ReadWholeFile gives for a file of fileBytes bytes over maxBytes.
void CheckFileSize(std::uint64_t fileBytes, std::uint64_t maxBytes);

/// A file read as a stream, a buffer at a time.
class FileSource : public ByteSource {
  public:
    /// Opens the file. Throws ConvertError when it is missing, unreadable, a folder, not a regular
    /// file or empty.
    explicit FileSource(const std::string& path);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::size_t Read(std::uint8_t* out, std::size_t size) override;
    bool AtEnd() const override { return atEnd_; }
    /// The file's size when it was opened.
    std::uint64_t Size() const { return size_; }

  private:
    // The open file: a descriptor on Linux, a HANDLE on Windows.
    std::intptr_t handle_ = -1;
    std::uint64_t size_ = 0;
    std::uint64_t read_ = 0;
    bool atEnd_ = false;
};

/// A file written under a temporary name in the target's folder and renamed into place by
/// Commit(), so that a failed run leaves an earlier file of that name as it was. Without Commit()
/// the temporary file is removed.
class AtomicOutputFile : public ByteSink {
  public:
    /// Creates the temporary file. Throws ConvertError when the folder is not writable.
    explicit AtomicOutputFile(std::string path);
    ~AtomicOutputFile() override;
    AtomicOutputFile(const AtomicOutputFile&) = delete;
    AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;

    void Write(const void* data, std::size_t size) override;
    /// Flushes, closes and renames the file into place. Throws ConvertError on failure.
    void Commit();

  private:
    void Discard();
    std::string path_;
    std::string tempPath_;
    std::FILE* file_ = nullptr;
    std::unique_ptr<char[]> buffer_;  // stdio's buffer, not zeroed: every byte is written first
};

}  // namespace converter
