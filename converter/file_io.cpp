#include "converter/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "converter/convert_error.h"

namespace converter {
namespace {

std::string SystemReason(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

}  // namespace

std::string OutputPathFor(std::string_view input, std::string_view extension) {
    const std::size_t nameStart =
        input.find_last_of('/') == std::string_view::npos ? 0 : input.find_last_of('/') + 1;
    const std::size_t dot = input.find_last_of('.');
    const std::string_view base =
        dot != std::string_view::npos && dot >= nameStart ? input.substr(0, dot) : input;
    std::string out(base);
    out += '.';
    out += extension;
    return out;
}

FileSource::FileSource(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        const int error = errno;
        throw ConvertError(error == ENOENT ? std::string("file not found")
                                           : SystemReason("cannot open file", error));
    }
    FdCloser closer{fd_};  // closes the file when a check below throws
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        throw ConvertError(SystemReason("cannot read file", errno));
    }
    if (S_ISDIR(info.st_mode)) {
        throw ConvertError("is a folder, not a file");
    }
    if (!S_ISREG(info.st_mode)) {
        throw ConvertError("not a regular file");
    }
    if (info.st_size == 0) {
        throw ConvertError("file is empty");
    }
    size_ = static_cast<std::uint64_t>(info.st_size);
    closer.fd = -1;
}

FileSource::~FileSource() {
    ::close(fd_);
}

std::size_t FileSource::Read(std::uint8_t* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd_, out + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw ConvertError(SystemReason("cannot read file", errno));
        }
        if (n == 0) {
            atEnd_ = true;  // the end, or the file shrank while being read
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    read_ += done;
    atEnd_ = atEnd_ || read_ >= size_;
    return done;
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path, std::uint64_t maxBytes) {
    FileSource file(path);
    CheckFileSize(file.Size(), maxBytes);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.Size()));
    bytes.resize(file.Read(bytes.data(), bytes.size()));
    return bytes;
}

void CheckFileSize(std::uint64_t fileBytes, std::uint64_t maxBytes) {
    if (fileBytes > maxBytes) {
        throw ConvertError("file too large (" + std::to_string(fileBytes >> 20) + " MiB)");
    }
}

AtomicOutputFile::AtomicOutputFile(std::string path) : path_(std::move(path)) {
    const std::size_t slash = path_.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : path_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    std::string pattern = folder + "." + name + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        throw ConvertError(SystemReason("cannot create output file", errno));
    }
    tempPath_ = pattern;
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
        const int error = errno;
        ::close(fd);
        ::unlink(tempPath_.c_str());
        throw ConvertError(SystemReason("cannot create output file", error));
    }
    buffer_.resize(1 << 16);
    std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
}

AtomicOutputFile::~AtomicOutputFile() {
    Discard();
}

void AtomicOutputFile::Discard() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
        ::unlink(tempPath_.c_str());
    }
}

void AtomicOutputFile::Write(const void* data, std::size_t size) {
    if (file_ == nullptr) {
        throw ConvertError("output file is closed");
    }
    if (std::fwrite(data, 1, size, file_) != size) {
        throw ConvertError(SystemReason("cannot write output file", errno));
    }
}

void AtomicOutputFile::Commit() {
    if (file_ == nullptr) {
        throw ConvertError("output file is closed");
    }
    // mkstemp makes the file private; give it the permissions a new file normally gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(::fileno(file_), 0666 & ~mask);
    const bool flushed = std::fflush(file_) == 0;
    const int flushError = errno;
    const bool closed = std::fclose(file_) == 0;
    const int closeError = errno;
    file_ = nullptr;
    if (!flushed || !closed) {
        ::unlink(tempPath_.c_str());
        throw ConvertError(
            SystemReason("cannot write output file", flushed ? closeError : flushError));
    }
    if (std::rename(tempPath_.c_str(), path_.c_str()) != 0) {
        const int error = errno;
        ::unlink(tempPath_.c_str());
        throw ConvertError(SystemReason("cannot replace output file", error));
    }
}

}  // namespace converter
