#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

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

}  // namespace converter
