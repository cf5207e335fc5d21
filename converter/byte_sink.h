#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace converter {

/// Where the writers put their bytes: a file being written, or memory.
class ByteSink {
  public:
    virtual ~ByteSink() = default;
    /// Appends size bytes. Throws ConvertError when they cannot be stored.
    virtual void Write(const void* data, std::size_t size) = 0;
};

/// A sink that keeps everything in memory.
class MemorySink : public ByteSink {
  public:
    void Write(const void* data, std::size_t size) override {
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    }
    std::vector<std::uint8_t> bytes;
};

}  // namespace converter
