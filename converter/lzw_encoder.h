#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace converter {

/// The LZW code stream of one GIF frame, code for code as giflib's compressor writes it, so that
/// files stay byte for byte what they were: a clear code first; a code's width grows once the
/// next free code no longer fits, checked after each code is written; when the next free code
/// would be 4095 a clear code is written instead of a new entry and the table starts afresh; the
/// last code and the end code close the stream, codes packed from the low bit up and the last
/// byte padded with zero bits. The pixels may come in pieces of any length (rows).
class LzwEncoder {
  public:
    /// minCodeSize: the frame's bits per pixel, 2 to 8 (GIF's minimum code size).
    explicit LzwEncoder(int minCodeSize);

    /// Appends pixels; each is masked to minCodeSize bits first, as giflib does.
    void Add(const std::uint8_t* pixels, std::size_t count);
    /// Ends the stream. A stream without pixels holds the clear and end codes only.
    void Finish();

    /// The bytes packed so far, not yet cut into sub-blocks; a code's bits that do not fill a
    /// byte yet stay inside until more codes or Finish.
    const std::uint8_t* Data() const { return bytes_.data(); }
    std::size_t Size() const { return size_; }
    /// Forgets the first count bytes of Data(), once they have been written out.
    void Consume(std::size_t count);

  private:
    void Clear();
    void Put(std::uint32_t code);
    void Reserve(std::size_t more);

    // Open addressing over (prefix code, pixel): an entry holds the key (prefix << 8 | pixel)
    // above its 12-bit code, 0 is empty (no entry has code 0). At most 4089 entries in 65536
    // slots keep probes rare; a reset empties only the slots it filled.
    static constexpr std::uint32_t kTableBits = 16;
    std::vector<std::uint32_t> table_;
    std::vector<std::uint32_t> filled_;  ///< the slots filled since the last reset
    std::size_t filledCount_ = 0;

    std::uint32_t minCodeSize_;
    std::uint32_t mask_;
    std::uint32_t clearCode_;
    std::uint32_t nextCode_ = 0;
    std::uint32_t codeBits_ = 0;
    std::uint32_t codeLimit_ = 0;  ///< 1 << codeBits_
    std::uint32_t prefix_ = 0;
    bool started_ = false;
    bool finished_ = false;

    std::uint64_t bitBuffer_ = 0;
    std::uint32_t bitCount_ = 0;
    std::vector<std::uint8_t> bytes_;
    std::size_t size_ = 0;
};

}  // namespace converter
