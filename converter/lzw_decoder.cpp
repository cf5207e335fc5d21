#include "converter/lzw_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace converter {

LzwDecoder::LzwDecoder(int minCodeSize) {
    if (minCodeSize < 0 || minCodeSize > 8) {
        throw std::invalid_argument("LZW minimum code size out of range");
    }
    minBits_ = static_cast<std::uint32_t>(minCodeSize);
    clearCode_ = 1u << minBits_;
    endCode_ = clearCode_ + 1;
    for (std::uint32_t code = 0; code < clearCode_; ++code) {
        length_[code] = 1;
        suffix_[code] = static_cast<std::uint8_t>(code);
        first_[code] = static_cast<std::uint8_t>(code);
        packed_[code] = code;
    }
    Reset();
}

void LzwDecoder::Reset() {
    std::fill(prefix_.begin(), prefix_.end(), kNoSuchCode);
    std::fill(length_.begin() + endCode_ + 1, length_.end(), std::uint16_t{0});
    running_ = endCode_ + 1;
    bits_ = minBits_ + 1;
    previous_ = kNoSuchCode;
}

bool LzwDecoder::Refill(LzwBlocks& blocks) {
    if (sawTerminator_) {
        return false;
    }
    std::size_t size = 0;
    const std::uint8_t* block = blocks.Next(size);
    if (size == 0) {
        sawTerminator_ = true;
        return false;
    }
    at_ = block;
    end_ = block + size;
    return true;
}

std::uint32_t LzwDecoder::FirstIndexOf(std::uint32_t code) const {
    if (code < kCodes && length_[code] != 0) {
        return first_[code];
    }
    // Down the chain as far as it goes, a bounded number of steps as the chain may loop.
    for (std::uint32_t step = 0; code > clearCode_ && step <= kCodes - 1; ++step) {
        if (code >= kCodes) {
            return kNoSuchCode;
        }
        code = prefix_[code];
    }
    return code;
}

void LzwDecoder::Put(const std::uint8_t* indices, std::size_t length, std::uint8_t* out,
                     std::size_t& filled, std::size_t count) {
    const std::size_t fits = std::min(length, count - filled);
    std::copy_n(indices, fits, out + filled);
    filled += fits;
    if (fits < length) {
        std::copy(indices + fits, indices + length, carried_.begin());
        carriedAt_ = 0;
        carriedEnd_ = length - fits;
    }
}

inline void LzwDecoder::PutString(std::uint32_t code, std::uint8_t* out, std::size_t& filled,
                                  std::size_t count) {
    const std::size_t length = length_[code];
    std::uint8_t* to = length <= count - filled ? out + filled : chain_.data();
    std::uint8_t* last = to + length - 1;
    while (code > clearCode_) {
        *last-- = suffix_[code];
        code = prefix_[code];
    }
    *last = static_cast<std::uint8_t>(code);
    if (to == chain_.data()) {
        Put(chain_.data(), length, out, filled, count);
    } else {
        filled += length;
    }
}

bool LzwDecoder::PutTraced(std::uint32_t code, std::uint8_t* out, std::size_t& filled,
                           std::size_t count) {
    // giflib's way, for strings whose chain was not known whole when they were defined: the
    // chain followed from `code` now, failing where it breaks off or grows too long.
    std::size_t depth = 0;
    std::uint32_t at = code;
    if (prefix_[code] == kNoSuchCode) {
        // Not defined yet: the previous string, then the entry's own first index if this code
        // is the entry being defined, else giflib's "no such code" marker cut to a byte.
        const std::uint32_t last = FirstIndexOf(code == running_ - 2 ? previous_ : code);
        suffix_[running_ - 2] = static_cast<std::uint8_t>(last);
        stack_[depth++] = static_cast<std::uint8_t>(last);
        at = previous_;
    }
    while (depth < kCodes - 1 && at > clearCode_ && at < kCodes) {
        stack_[depth++] = suffix_[at];
        at = prefix_[at];
    }
    if (depth >= kCodes - 1 || at >= kCodes) {
        return false;
    }
    stack_[depth++] = static_cast<std::uint8_t>(at);
    std::reverse(stack_.begin(), stack_.begin() + static_cast<std::ptrdiff_t>(depth));
    Put(stack_.data(), depth, out, filled, count);
    return true;
}

LzwDecoder::Failure LzwDecoder::Decode(LzwBlocks& blocks, std::uint8_t* out, std::size_t count) {
    std::size_t filled = std::min(count, carriedEnd_ - carriedAt_);
    std::copy_n(carried_.data() + carriedAt_, filled, out);
    carriedAt_ += filled;
    // The state the loop changes on every code, kept in locals and stored back before anything
    // else reads it.
    std::uint64_t buffer = bitBuffer_;
    std::uint32_t buffered = bitCount_;
    const std::uint8_t* at = at_;
    const std::uint8_t* end = end_;
    std::uint32_t bits = bits_;
    std::uint32_t running = running_;
    std::uint32_t previous = previous_;
    auto store = [&] {
        bitBuffer_ = buffer;
        bitCount_ = buffered;
        at_ = at;
        bits_ = bits;
        running_ = running;
        previous_ = previous;
    };
    auto load = [&] {
        at = at_;
        end = end_;
        bits = bits_;
        running = running_;
        previous = previous_;
    };
    while (filled < count) {
        if (buffered < bits) {
            if (end - at >= 8) {
                // Eight bytes at once, as many whole ones taken as fit into the buffer.
                std::uint64_t bytes = 0;
                if constexpr (std::endian::native == std::endian::little) {
                    std::memcpy(&bytes, at, sizeof bytes);
                } else {
                    for (int i = 7; i >= 0; --i) {
                        bytes = bytes << 8 | at[i];
                    }
                }
                buffer |= bytes << buffered;
                const std::uint32_t taken = (63 - buffered) >> 3;
                at += taken;
                buffered += taken * 8;
            } else {
                while (buffered < bits) {
                    if (at == end) {
                        store();
                        if (!Refill(blocks)) {
                            // The terminator, or a read past it: the stream ended without its
                            // end code.
                            return Failure::Defect;
                        }
                        load();
                    }
                    buffer |= std::uint64_t{*at++} << buffered;
                    buffered += 8;
                }
            }
        }
        const auto code = static_cast<std::uint32_t>(buffer & ((1u << bits) - 1));
        buffer >>= bits;
        buffered -= bits;
        // Counted as giflib counts, the clear and end codes included; once the table is full
        // the width stays at 12 bits.
        if (running < kCodes + 1 && ++running > (1u << bits) && bits < 12) {
            ++bits;
        }
        const std::uint32_t slot = running - 2;
        // The entry this code defines, the previous string and this string's first index, is
        // still open in all but damaged streams; it is known whole when the previous one is.
        const bool defines =
            previous != kNoSuchCode && slot < kCodes && prefix_[slot] == kNoSuchCode;
        auto define = [&](std::uint32_t firstIndex) {
            // giflib's "no such code" first index is kept as the byte it is cut to.
            const auto first = static_cast<std::uint8_t>(firstIndex);
            const std::uint32_t previousLength = length_[previous];
            prefix_[slot] = static_cast<std::uint16_t>(previous);
            suffix_[slot] = first;
            length_[slot] =
                previousLength != 0 ? static_cast<std::uint16_t>(previousLength + 1) : 0;
            first_[slot] = first_[previous];
            packed_[slot] = previousLength < 8
                                ? packed_[previous] | std::uint64_t{first} << (8 * previousLength)
                                : packed_[previous];
        };
        // Literals and strings known whole alike; most fit in eight indices, written at once.
        auto put = [&](std::uint32_t known) {
            if (std::endian::native == std::endian::little && length_[known] <= 8 &&
                count - filled >= 8) {
                std::memcpy(out + filled, &packed_[known], 8);
                filled += length_[known];
            } else {
                PutString(known, out, filled, count);
            }
        };
        if (length_[code] != 0) {
            if (defines) {
                define(first_[code]);
            }
            put(code);
        } else if (code == slot && defines && length_[previous] != 0) {
            // The entry being defined, used at once: the previous string and its first index.
            define(first_[previous]);
            put(code);
        } else if (code == clearCode_) {
            store();
            Reset();
            load();
            continue;
        } else if (code == endCode_) {
            store();
            return Failure::EndTooSoon;
        } else {
            store();
            if (!PutTraced(code, out, filled, count)) {
                return Failure::Defect;
            }
            if (defines) {
                define(FirstIndexOf(code == slot ? previous : code));
            }
        }
        previous = code;
    }
    store();
    return Failure::None;
}

}  // namespace converter
