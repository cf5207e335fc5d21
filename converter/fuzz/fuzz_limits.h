#pragma once

#include <cstdint>

#include "converter/byte_sink.h"

namespace converter::fuzz {

/// A smaller decoded-size cap than the tool's, so that the fuzzer spends its time on the parsing
/// rather than on allocating and filling large pictures.
inline constexpr std::uint64_t kMaxDecodedBytes = std::uint64_t{4} << 20;

/// A sink that only counts, to run the bitmap writer over every decoded picture.
class CountingSink : public ByteSink {
  public:
    void Write(const void*, std::size_t size) override { total += size; }
    std::uint64_t total = 0;
};

}  // namespace converter::fuzz
