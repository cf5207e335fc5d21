#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace converter {

/// A conversion that cannot go on; what() is the reason in a few words, without the file name,
/// which the caller adds.
class ConvertError : public std::runtime_error {
  public:
    explicit ConvertError(const std::string& reason) : std::runtime_error(reason) {}
};

/// Throws ConvertError when a picture of width x height pixels at 4 bytes a pixel would take more
/// than maxBytes, so that the caller refuses it before allocating anything.
void CheckDecodedSize(std::uint64_t width, std::uint64_t height, std::uint64_t maxBytes);

}  // namespace converter
