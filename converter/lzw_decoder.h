#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace converter {

/// Where an LzwDecoder takes its compressed bytes from: the data sub-blocks of one GIF frame.
class LzwBlocks {
  public:
    virtual ~LzwBlocks() = default;
    /// The next sub-block's bytes, without its length byte; size 0 at the block terminator. May
    /// throw, which the decoder passes on.
    virtual const std::uint8_t* Next(std::size_t& size) = 0;
};

/// Decodes the LZW code stream of one GIF frame into pixel indices, any number at a time (a row),
/// strings that straddle two calls carried over. Every stream decodes to the indices giflib's
/// decoder gives and fails where it fails, damaged ones and minimum code sizes 0 and 1 included: a
/// picture shows as it always did. The speed comes from what is kept for each entry: its length,
/// its first index and its first eight indices, so that most strings are written with one store
/// and the others in one pass down their chain; giflib walks each chain twice, through a stack.
class LzwDecoder {
  public:
    enum class Failure {
        None,
        EndTooSoon,  ///< the end code came before the pixels asked for
        Defect,      ///< a code's chain breaks off, or the sub-blocks end inside the stream
    };

    /// minCodeSize: 0 to 8, what the frame's data start with (giflib refuses larger ones).
    explicit LzwDecoder(int minCodeSize);

    /// Writes the next `count` indices to `out`. Returns Failure::None, or why the stream cannot
    /// give them; `out` then holds what was decoded. Throws what `blocks` throws.
    Failure Decode(LzwBlocks& blocks, std::uint8_t* out, std::size_t count);

    /// True once the block terminator was read: the frame's data hold nothing more.
    bool SawTerminator() const { return sawTerminator_; }

  private:
    static constexpr std::uint32_t kCodes = 4096;
    // giflib's mark of an entry not defined; as an index, cut to a byte, it shows as 2.
    static constexpr std::uint32_t kNoSuchCode = 4098;

    void Reset();
    bool Refill(LzwBlocks& blocks);
    // The first index of a code's string as giflib finds it, kNoSuchCode where the chain breaks.
    std::uint32_t FirstIndexOf(std::uint32_t code) const;
    // Appends `length` indices, carrying over what does not fit into the `count` asked for.
    void Put(const std::uint8_t* indices, std::size_t length, std::uint8_t* out,
             std::size_t& filled, std::size_t count);
    // Appends the string of a code whose length is known.
    void PutString(std::uint32_t code, std::uint8_t* out, std::size_t& filled, std::size_t count);
    // Appends the string of any other code as giflib traces it; false where giflib fails.
    bool PutTraced(std::uint32_t code, std::uint8_t* out, std::size_t& filled, std::size_t count);

    std::uint32_t clearCode_ = 0;
    std::uint32_t endCode_ = 0;
    std::uint32_t minBits_ = 0;
    // giflib's counting: `running_` goes up with every code read, and the code just read
    // defines entry running_ - 2; codes widen once running_ passes 1 << bits_.
    std::uint32_t running_ = 0;
    std::uint32_t bits_ = 0;
    std::uint32_t previous_ = kNoSuchCode;

    // The table as giflib keeps it (a clear empties the prefixes only), and for each entry whose
    // chain was whole when it was defined, which then never changes, its length and first index;
    // length 0 for the others.
    std::array<std::uint16_t, kCodes> prefix_{};
    std::array<std::uint8_t, kCodes> suffix_{};
    std::array<std::uint16_t, kCodes> length_{};
    std::array<std::uint8_t, kCodes> first_{};
    std::array<std::uint64_t, kCodes> packed_{};  ///< the first eight indices, the first lowest

    std::uint64_t bitBuffer_ = 0;
    std::uint32_t bitCount_ = 0;
    const std::uint8_t* at_ = nullptr;
    const std::uint8_t* end_ = nullptr;
    bool sawTerminator_ = false;

    std::array<std::uint8_t, kCodes> chain_{};  // a string too long for what is left of the row
    std::array<std::uint8_t, kCodes> stack_{};  // a traced string, last index first
    // The part of a string that did not fit into the last call's indices.
    std::array<std::uint8_t, kCodes> carried_{};
    std::size_t carriedAt_ = 0;
    std::size_t carriedEnd_ = 0;
};

}  // namespace converter
