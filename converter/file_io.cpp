/*
 * File helpers: output naming, a reading FileSource, whole-file reads with a size cap, and
 * AtomicOutputFile. AtomicOutputFile writes a temporary file beside the target and puts it in
 * place only on Commit. On failure, Discard or destruction it deletes the temporary file instead.
 */
#include "converter/file_io.h"

#include <cerrno>
#include <cstring>

#include "converter/convert_error.h"
#include "converter/file_system.h"

namespace converter {

namespace {

std::string ErrnoText(int error) {
    return std::strerror(error);
}

}  // namespace

// Only a dot inside the last path component starts the extension. "dir.v2/pic" gives
// "dir.v2/pic.gif", "dir/pic.bmp" gives "dir/pic.gif", and ".hidden" gives ".gif".
std::string OutputPathFor(std::string_view input, std::string_view extension) {
    const std::size_t separator = input.find_last_of(kPathSeparators);
    const std::size_t nameStart = separator == std::string_view::npos ? 0 : separator + 1;
    const std::size_t dot = input.find_last_of('.');
    const std::string_view base =
        dot != std::string_view::npos && dot >= nameStart ? input.substr(0, dot) : input;
    std::string out(base);
    out += '.';
    out += extension;
    return out;
}

std::size_t FileSource::Read(std::uint8_t* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        // ReadSome may return fewer bytes than asked for, so it is called again until the request
        // is filled or it returns 0.
        const std::size_t n = ReadSome(handle_, out + done, size - done);
        if (n == 0) {
            atEnd_ = true;  // the end, or the file shrank while being read
            break;
        }
        done += n;
    }
    read_ += done;
    // AtEnd becomes true once the size recorded for the file has been read, without waiting for a
    // read that returns 0.
    atEnd_ = atEnd_ || read_ >= size_;
    return done;
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path, std::uint64_t maxBytes) {
    FileSource file(path);
    // The size is checked before any allocation.
    CheckFileSize(file.Size(), maxBytes);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.Size()));
    // Trimmed to what was read, so a file that shrank yields fewer bytes, and one that grew is cut
    // at its earlier size.
    bytes.resize(file.Read(bytes.data(), bytes.size()));
    return bytes;
}

void CheckFileSize(std::uint64_t fileBytes, std::uint64_t maxBytes) {
    if (fileBytes > maxBytes) {
        throw ConvertError("file too large (" + std::to_string(fileBytes >> 20) + " MiB)");
    }
}

AtomicOutputFile::AtomicOutputFile(std::string path) : path_(std::move(path)) {
    const std::size_t separator = path_.find_last_of(kPathSeparators);
    const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    // The name for the temporary file is the target's name with a leading dot, in the same
    // directory: "out/pic.gif" gives "out/.pic.gif".
    NewFile created = CreateUniqueFile(path_.substr(0, nameStart) + "." + path_.substr(nameStart));
    file_ = created.file;
    tempPath_ = std::move(created.path);
    constexpr std::size_t kBufferBytes = std::size_t{1} << 16;
    // The stream buffer must outlive the stream; the destructor's Discard closes the stream before
    // the member buffer is freed.
    buffer_.reset(new char[kBufferBytes]);
    std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferBytes);
}

AtomicOutputFile::~AtomicOutputFile() {
    Discard();
}

// Setting file_ to null makes a second call, or the destructor after Commit, do nothing.
void AtomicOutputFile::Discard() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
        DeletePath(tempPath_);
    }
}

void AtomicOutputFile::Write(const void* data, std::size_t size) {
    if (file_ == nullptr) {
        throw ConvertError("output file is closed");
    }
    // A failed write can show up only when buffered data is flushed, which is why Commit checks
    // fflush and fclose too.
    if (std::fwrite(data, 1, size, file_) != size) {
        throw ConvertError("cannot write output file: " + ErrnoText(errno));
    }
}

void AtomicOutputFile::Commit() {
    if (file_ == nullptr) {
        throw ConvertError("output file is closed");
    }
    GrantUsualPermissions(file_);
    const bool flushed = std::fflush(file_) == 0;
    // errno is saved right after each call, since fclose may overwrite what fflush set.
    const int flushError = errno;
    const bool closed = std::fclose(file_) == 0;
    const int closeError = errno;
    // Cleared before anything can throw, so the destructor does not close the stream a second
    // time.
    file_ = nullptr;
    if (!flushed || !closed) {
        DeletePath(tempPath_);
        throw ConvertError("cannot write output file: " +
                           ErrnoText(flushed ? closeError : flushError));
    }
    try {
        ReplaceWith(tempPath_, path_);
    } catch (const ConvertError&) {
        // The temporary file is removed before the error goes on to the caller.
        DeletePath(tempPath_);
        throw;
    }
}

}  // namespace converter
