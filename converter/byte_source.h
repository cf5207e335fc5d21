#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace converter {

/// Where the readers that stream take their bytes from: a file being read, or memory.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    /// Copies up to size bytes to out and returns how many; fewer only at the end of the data.
    /// Throws ConvertError when the bytes cannot be read.
    virtual std::size_t Read(std::uint8_t* out, std::size_t size) = 0;
    /// True once every byte has been read.
    virtual bool AtEnd() const = 0;
};

/// A source over bytes already in memory, which must outlive it.
class MemorySource : public ByteSource {
  public:
    explicit MemorySource(std::span<const std::uint8_t> data) : data_(data) {}
    std::size_t Read(std::uint8_t* out, std::size_t size) override {
        const std::size_t n = std::min(size, data_.size() - offset_);
        if (n > 0) {
            std::memcpy(out, data_.data() + offset_, n);
        }
        offset_ += n;
        return n;
    }
    bool AtEnd() const override { return offset_ >= data_.size(); }

  private:
    std::span<const std::uint8_t> data_;
    std::size_t offset_ = 0;
};

/// Reads another source a large block at a time, for readers that ask for a few bytes at once
/// (giflib reads a GIF sub-block by sub-block); the other source must outlive it.
class BufferedSource : public ByteSource {
  public:
    explicit BufferedSource(ByteSource& inner, std::size_t bufferBytes = std::size_t{1} << 16)
        : inner_(inner), buffer_(bufferBytes) {}
    std::size_t Read(std::uint8_t* out, std::size_t size) override {
        std::size_t done = 0;
        while (done < size) {
            if (offset_ == filled_) {
                if (inner_.AtEnd()) {
                    break;
                }
                filled_ = inner_.Read(buffer_.data(), buffer_.size());
                offset_ = 0;
                if (filled_ == 0) {
                    break;
                }
            }
            const std::size_t n = std::min(size - done, filled_ - offset_);
            std::memcpy(out + done, buffer_.data() + offset_, n);
            offset_ += n;
            done += n;
        }
        return done;
    }
    bool AtEnd() const override { return offset_ == filled_ && inner_.AtEnd(); }

  private:
    ByteSource& inner_;
    std::vector<std::uint8_t> buffer_;
    std::size_t filled_ = 0;
    std::size_t offset_ = 0;
};

}  // namespace converter
