#include "converter/lzw_encoder.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace converter {
namespace {

constexpr std::uint32_t kLastCode = 4095;  // 12-bit codes
constexpr std::uint32_t kCodeMask = 0xFFF;

// A fixed random offset per pixel value; a slot is the offset xor the prefix code. Entries that
// share a pixel keep their prefixes' nearness (recent codes, neighbouring slots), and the hash
// costs a single xor on the chain of lookups, each of which waits for the code found before it.
template <std::uint32_t Bits>
constexpr std::array<std::uint32_t, 256> PixelOffsets() {
    std::array<std::uint32_t, 256> offsets{};
    std::uint32_t x = 2463534242u;
    for (auto& offset : offsets) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        offset = x >> (32 - Bits);
    }
    return offsets;
}

}  // namespace

LzwEncoder::LzwEncoder(int minCodeSize)
    : table_(std::size_t{1} << kTableBits),
      filled_(kLastCode + 1),
      minCodeSize_(static_cast<std::uint32_t>(std::clamp(minCodeSize, 2, 8))),
      mask_((1u << minCodeSize_) - 1),
      clearCode_(1u << minCodeSize_) {
    Reserve(64);
    Clear();
    Put(clearCode_);
}

void LzwEncoder::Clear() {
    for (std::size_t i = 0; i < filledCount_; ++i) {
        table_[filled_[i]] = 0;
    }
    filledCount_ = 0;
    nextCode_ = clearCode_ + 2;
    codeBits_ = minCodeSize_ + 1;
    codeLimit_ = 1u << codeBits_;
}

void LzwEncoder::Reserve(std::size_t more) {
    if (bytes_.size() - size_ < more) {
        bytes_.resize(std::max(size_ + more, bytes_.size() * 2));
    }
}

// Codes go out 32 bits at a time; the width grows after a code, as giflib does it.
void LzwEncoder::Put(std::uint32_t code) {
    bitBuffer_ |= std::uint64_t{code} << bitCount_;
    bitCount_ += codeBits_;
    if (bitCount_ >= 32) {
        std::uint8_t* out = bytes_.data() + size_;
        for (int i = 0; i < 4; ++i) {
            out[i] = static_cast<std::uint8_t>(bitBuffer_ >> (8 * i));
        }
        size_ += 4;
        bitBuffer_ >>= 32;
        bitCount_ -= 32;
    }
    if (nextCode_ >= codeLimit_) {
        ++codeBits_;
        codeLimit_ <<= 1;
    }
}

void LzwEncoder::Add(const std::uint8_t* pixels, std::size_t count) {
    if (count == 0 || finished_) {
        return;
    }
    // At most one code and one clear code per pixel, 12 bits each, and the 4 bytes a write adds.
    Reserve(count * 3 + 8);
    std::size_t i = 0;
    if (!started_) {
        prefix_ = pixels[0] & mask_;
        started_ = true;
        i = 1;
    }
    static constexpr std::array<std::uint32_t, 256> kOffsets = PixelOffsets<kTableBits>();
    constexpr std::uint32_t kSlotMask = (1u << kTableBits) - 1;
    // The state in locals, so that the loop keeps it in registers.
    std::uint32_t* const table = table_.data();
    std::uint32_t* const filled = filled_.data();
    std::size_t filledCount = filledCount_;
    const std::uint32_t mask = mask_;
    std::uint32_t prefix = prefix_;
    std::uint32_t nextCode = nextCode_;
    std::uint32_t codeBits = codeBits_;
    std::uint32_t codeLimit = codeLimit_;
    std::uint64_t bitBuffer = bitBuffer_;
    std::uint32_t bitCount = bitCount_;
    std::uint8_t* out = bytes_.data() + size_;
    auto put = [&](std::uint32_t code) {
        bitBuffer |= std::uint64_t{code} << bitCount;
        bitCount += codeBits;
        if (bitCount >= 32) {
            for (int b = 0; b < 4; ++b) {
                out[b] = static_cast<std::uint8_t>(bitBuffer >> (8 * b));
            }
            out += 4;
            bitBuffer >>= 32;
            bitCount -= 32;
        }
    };
    for (; i < count; ++i) {
        const std::uint32_t pixel = pixels[i] & mask;
        const std::uint32_t key = prefix << 8 | pixel;
        std::uint32_t slot = kOffsets[pixel] ^ prefix;
        std::uint32_t entry;
        while ((entry = table[slot]) != 0 && (entry >> 12) != key) {
            slot = (slot + 1) & kSlotMask;
        }
        if (entry != 0) {
            prefix = entry & kCodeMask;
            continue;
        }
        put(prefix);
        if (nextCode >= codeLimit) {
            ++codeBits;
            codeLimit <<= 1;
        }
        if (nextCode >= kLastCode) {
            // The table is full: a clear code instead of a new entry (its width never grows).
            put(clearCode_);
            for (std::size_t f = 0; f < filledCount; ++f) {
                table[filled[f]] = 0;
            }
            filledCount = 0;
            nextCode = clearCode_ + 2;
            codeBits = minCodeSize_ + 1;
            codeLimit = 1u << codeBits;
        } else {
            table[slot] = key << 12 | nextCode++;
            filled[filledCount++] = slot;
        }
        prefix = pixel;
    }
    filledCount_ = filledCount;
    prefix_ = prefix;
    nextCode_ = nextCode;
    codeBits_ = codeBits;
    codeLimit_ = codeLimit;
    bitBuffer_ = bitBuffer;
    bitCount_ = bitCount;
    size_ = static_cast<std::size_t>(out - bytes_.data());
}

void LzwEncoder::Finish() {
    if (finished_) {
        return;
    }
    finished_ = true;
    Reserve(16);
    if (started_) {
        Put(prefix_);
    }
    Put(clearCode_ + 1);
    while (bitCount_ > 0) {
        bytes_[size_++] = static_cast<std::uint8_t>(bitBuffer_);
        bitBuffer_ >>= 8;
        bitCount_ = bitCount_ > 8 ? bitCount_ - 8 : 0;
    }
}

void LzwEncoder::Consume(std::size_t count) {
    count = std::min(count, size_);
    std::memmove(bytes_.data(), bytes_.data() + count, size_ - count);
    size_ -= count;
}

}  // namespace converter
