#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "converter/byte_sink.h"

namespace converter {

/// Returns the input path without its last extension (the text after the last "." of the file
/// name; a name without one keeps its whole text), followed by "." and extension.
std::string OutputPathFor(std::string_view input, std::string_view extension);

/// A file opened for reading piece by piece, so that a large input need not be held whole.
class InputFile {
  public:
    /// Opens the file. Throws ConvertError when it is missing, unreadable, a folder, empty or
    /// larger than maxBytes.
    InputFile(const std::string& path, std::uint64_t maxBytes);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    /// The size the file had when opened.
    std::uint64_t Size() const { return size_; }
    /// Reads up to `size` bytes from `offset`; fewer only where the file ends (it may have shrunk
    /// since it was opened). Throws ConvertError when reading fails.
    std::size_t ReadAt(std::uint64_t offset, void* data, std::size_t size);

  private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

/// Reads a whole file. Throws ConvertError as InputFile does.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path, std::uint64_t maxBytes);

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
    std::vector<char> buffer_;
};

}  // namespace converter
