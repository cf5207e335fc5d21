// The converter's LZW decoder against giflib's: every stream, damaged ones included, must give
// the rows giflib gives and fail on the row where giflib fails, so that pictures read as before.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "converter/lzw_decoder.h"
#include "converter/lzw_encoder.h"

namespace {

using converter::LzwDecoder;

// A frame's code stream handed over in sub-blocks of `blockSize` bytes, then the terminator.
class VectorBlocks : public converter::LzwBlocks {
  public:
    VectorBlocks(const std::vector<std::uint8_t>& bytes, std::size_t blockSize)
        : bytes_(bytes), blockSize_(blockSize) {}
    const std::uint8_t* Next(std::size_t& size) override {
        size = std::min(blockSize_, bytes_.size() - at_);
        const std::uint8_t* block = bytes_.data() + at_;
        at_ += size;
        return block;
    }

  private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t blockSize_;
    std::size_t at_ = 0;
};

// Codes packed from the low bit up, widened as GIF decoders widen them: one bit more once the
// count of codes since the last clear, the first free code above the end code included, passes
// what the width holds; at most 12 bits.
std::vector<std::uint8_t> Pack(int minCodeSize, const std::vector<int>& codes) {
    const int clear = 1 << minCodeSize;
    std::vector<std::uint8_t> bytes;
    std::uint64_t buffer = 0;
    int buffered = 0;
    int bits = minCodeSize + 1;
    int running = clear + 2;
    for (const int code : codes) {
        buffer |= static_cast<std::uint64_t>(code) << buffered;
        buffered += bits;
        while (buffered >= 8) {
            bytes.push_back(static_cast<std::uint8_t>(buffer));
            buffer >>= 8;
            buffered -= 8;
        }
        if (running < 4097 && ++running > (1 << bits) && bits < 12) {
            ++bits;
        }
        if (code == clear) {
            bits = minCodeSize + 1;
            running = clear + 2;
        }
    }
    if (buffered > 0) {
        bytes.push_back(static_cast<std::uint8_t>(buffer));
    }
    return bytes;
}

// What decoding a frame gave: its rows up to the first that failed, and how it failed.
struct Decoded {
    std::vector<std::vector<std::uint8_t>> rows;
    std::string failure;  // "", "end too soon" or "defect"
};

std::string Describe(const Decoded& d) {
    return std::to_string(d.rows.size()) + " rows, failure \"" + d.failure + "\"";
}

Decoded DecodeOurs(int minCodeSize, const std::vector<std::uint8_t>& stream, int width, int height,
                   std::size_t blockSize = 255) {
    VectorBlocks blocks(stream, blockSize);
    LzwDecoder decoder(minCodeSize);
    Decoded out;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        const LzwDecoder::Failure failure = decoder.Decode(blocks, row.data(), row.size());
        if (failure != LzwDecoder::Failure::None) {
            out.failure = failure == LzwDecoder::Failure::EndTooSoon ? "end too soon" : "defect";
            break;
        }
        out.rows.push_back(row);
    }
    return out;
}

// giflib's decoding of the stream, wrapped in a GIF of one frame with a 256-colour table.
Decoded DecodeGiflib(int minCodeSize, const std::vector<std::uint8_t>& stream, int width,
                     int height) {
    std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a'};
    auto put16 = [&](int v) {
        gif.push_back(static_cast<std::uint8_t>(v & 0xFF));
        gif.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    put16(width);
    put16(height);
    gif.insert(gif.end(), {0xF7, 0, 0});
    gif.resize(gif.size() + 3 * 256, 0);
    gif.push_back(0x2C);
    put16(0);
    put16(0);
    put16(width);
    put16(height);
    gif.push_back(0);
    gif.push_back(static_cast<std::uint8_t>(minCodeSize));
    for (std::size_t at = 0; at < stream.size(); at += 255) {
        const std::size_t size = std::min<std::size_t>(255, stream.size() - at);
        gif.push_back(static_cast<std::uint8_t>(size));
        gif.insert(gif.end(), stream.begin() + static_cast<std::ptrdiff_t>(at),
                   stream.begin() + static_cast<std::ptrdiff_t>(at + size));
    }
    gif.push_back(0);
    gif.push_back(0x3B);

    struct Memory {
        const std::vector<std::uint8_t>* bytes;
        std::size_t at = 0;
    } memory{&gif};
    auto read = [](GifFileType* file, GifByteType* to, int length) -> int {
        auto* m = static_cast<Memory*>(file->UserData);
        const std::size_t n = std::min(static_cast<std::size_t>(length), m->bytes->size() - m->at);
        std::memcpy(to, m->bytes->data() + m->at, n);
        m->at += n;
        return static_cast<int>(n);
    };
    int error = 0;
    GifFileType* file = DGifOpen(&memory, read, &error);
    EXPECT_NE(file, nullptr);
    Decoded out;
    GifRecordType type;
    if (file == nullptr || DGifGetRecordType(file, &type) == GIF_ERROR ||
        DGifGetImageHeader(file) == GIF_ERROR) {
        ADD_FAILURE() << "giflib did not take the wrapped stream";
        out.failure = "not read";
    } else {
        std::vector<GifPixelType> row(static_cast<std::size_t>(width));
        for (int y = 0; y < height; ++y) {
            if (DGifGetLine(file, row.data(), width) == GIF_ERROR) {
                if (file->Error == D_GIF_ERR_EOF_TOO_SOON) {
                    out.failure = "end too soon";
                } else if (file->Error == D_GIF_ERR_IMAGE_DEFECT) {
                    out.failure = "defect";
                } else {
                    out.failure = "giflib error " + std::to_string(file->Error);
                }
                break;
            }
            out.rows.push_back(std::vector<std::uint8_t>(row.begin(), row.end()));
        }
    }
    if (file != nullptr) {
        DGifCloseFile(file, &error);
    }
    return out;
}

void ExpectSameAsGiflib(int minCodeSize, const std::vector<std::uint8_t>& stream, int width,
                        int height) {
    const Decoded theirs = DecodeGiflib(minCodeSize, stream, width, height);
    const Decoded ours = DecodeOurs(minCodeSize, stream, width, height);
    ASSERT_EQ(ours.failure, theirs.failure)
        << "ours " << Describe(ours) << ", giflib's " << Describe(theirs);
    ASSERT_EQ(ours.rows.size(), theirs.rows.size());
    for (std::size_t y = 0; y < ours.rows.size(); ++y) {
        ASSERT_EQ(ours.rows[y], theirs.rows[y]) << "row " << y;
    }
}

std::vector<std::uint8_t> Encode(int minCodeSize, const std::vector<std::uint8_t>& pixels) {
    converter::LzwEncoder encoder(minCodeSize);
    encoder.Add(pixels.data(), pixels.size());
    encoder.Finish();
    return std::vector<std::uint8_t>(encoder.Data(), encoder.Data() + encoder.Size());
}

// Pixels of `bits` bits: noise, long runs, or a repeating ramp.
std::vector<std::uint8_t> Pixels(const std::string& kind, int bits, std::size_t count,
                                 std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> pixels(count);
    const int values = 1 << bits;
    for (std::size_t i = 0; i < count; ++i) {
        if (kind == "noise") {
            pixels[i] = static_cast<std::uint8_t>(random() % static_cast<unsigned>(values));
        } else if (kind == "runs") {
            pixels[i] = static_cast<std::uint8_t>((i / 700) % static_cast<std::size_t>(values));
        } else {
            pixels[i] = static_cast<std::uint8_t>((i + i / 37) % static_cast<std::size_t>(values));
        }
    }
    return pixels;
}

TEST(LzwDecoder, DecodesWhatTheEncoderWrites) {
    struct Case {
        int bits;
        const char* kind;
        int width, height;
        std::size_t blockSize;
    };
    // Widths of 1 and 7 carry strings over from row to row; 5-byte blocks make the bit reader
    // refill between and within codes; noise over 8 bits fills the table many times.
    const Case cases[] = {
        {2, "noise", 64, 48, 255},   {2, "runs", 1, 3000, 255}, {4, "ramp", 7, 500, 5},
        {8, "noise", 300, 200, 255}, {8, "runs", 640, 100, 13}, {8, "ramp", 1, 5000, 255},
        {5, "noise", 33, 33, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, " + c.kind + ", width " +
                     std::to_string(c.width) + ", blocks of " + std::to_string(c.blockSize));
        const std::vector<std::uint8_t> pixels =
            Pixels(c.kind, c.bits, static_cast<std::size_t>(c.width * c.height), 5);
        const std::vector<std::uint8_t> stream = Encode(c.bits, pixels);
        const Decoded ours = DecodeOurs(c.bits, stream, c.width, c.height, c.blockSize);
        ASSERT_EQ(ours.failure, "");
        std::vector<std::uint8_t> all;
        for (const auto& row : ours.rows) {
            all.insert(all.end(), row.begin(), row.end());
        }
        EXPECT_EQ(all, pixels);
    }
}

TEST(LzwDecoder, ReadsOddStreamsAsGiflibDoes) {
    struct Case {
        const char* name;
        int minCodeSize;
        std::vector<int> codes;
        int width, height;
    };
    // min code size 2: clear 4, end 5, first free code 6.
    std::vector<int> full = {4};
    for (int i = 0; i < 4300; ++i) {
        full.push_back(i % 4);  // fills the table, then goes on without a clear
    }
    full.push_back(4095);  // the last entry, defined once the table is full: a pixel a row shows it
    full.push_back(300);
    full.push_back(5);
    const Case cases[] = {
        {"string of the entry being defined", 2, {4, 1, 6, 7, 5}, 6, 1},
        {"clear in the middle", 2, {4, 1, 2, 6, 4, 3, 3, 6, 5}, 7, 1},
        {"end code too soon", 2, {4, 1, 2, 5}, 4, 1},
        {"code past the next entry", 2, {4, 1, 2, 9, 0, 5}, 8, 1},
        {"past the next entry first", 2, {4, 9, 5}, 2, 1},
        {"entry defined through one used too early", 2, {4, 1, 8, 0, 0, 7, 7, 9, 5}, 3, 5},
        {"no clear at the start", 2, {3, 3, 6, 5}, 5, 1},
        {"table full without a clear", 2, full, 1, 4304},
        {"minimum code size 0", 0, {1, 0, 0, 3, 4, 2}, 7, 1},
        {"minimum code size 1", 1, {2, 1, 0, 4, 5, 3}, 7, 1},
        {"minimum code size 8", 8, {256, 255, 300, 258, 257}, 5, 1},
        {"stream without an end", 2, {4, 1, 2, 3}, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameAsGiflib(c.minCodeSize, Pack(c.minCodeSize, c.codes), c.width, c.height);
    }
}

TEST(LzwDecoder, ReadsDamagedStreamsAsGiflibDoes) {
    std::mt19937 random(2024);
    for (int bits : {2, 4, 8}) {
        for (const char* kind : {"noise", "ramp", "runs"}) {
            const int width = 40, height = 30;
            const std::vector<std::uint8_t> stream =
                Encode(bits, Pixels(kind, bits, width * height, 9));
            for (int damage = 0; damage < 60; ++damage) {
                std::vector<std::uint8_t> bad = stream;
                switch (damage % 3) {
                    case 0:  // a byte changed
                        bad[random() % bad.size()] = static_cast<std::uint8_t>(random());
                        break;
                    case 1:  // a bit flipped
                        bad[random() % bad.size()] ^= static_cast<std::uint8_t>(1u << random() % 8);
                        break;
                    default:  // cut short
                        bad.resize(random() % bad.size());
                }
                SCOPED_TRACE(std::string(kind) + ", " + std::to_string(bits) + " bits, damage " +
                             std::to_string(damage));
                ExpectSameAsGiflib(bits, bad, width, height);
            }
        }
    }
}

}  // namespace
