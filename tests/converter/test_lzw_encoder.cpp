// The converter's own LZW encoder against giflib's: the GIF writer must write the same bytes as
// giflib's EGifPutLine for the same frames, and Qt's reader must decode them to the indices given.
#include <gtest/gtest.h>

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "converter/byte_sink.h"
#include "converter/convert_error.h"
#include "converter/gif_writer.h"
#include "converter/lzw_encoder.h"
#include "tests/converter/gif_fixture.h"

namespace {

using converter_test::Fixture;
using converter_test::FixtureFrame;

// A deterministic value per (x, y, seed), spread over all 32 bits.
std::uint32_t Noise(int x, int y, std::uint32_t seed) {
    std::uint32_t h = seed * 0x9E3779B9u ^ static_cast<std::uint32_t>(x) * 0x85EBCA6Bu ^
                      static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// Distinct colours for every entry, none black (the colour of the entries a table is padded with).
std::vector<converter::Rgba> Palette(int size) {
    std::vector<converter::Rgba> palette;
    for (int i = 0; i < size; ++i) {
        palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 37 + 11),
                           static_cast<std::uint8_t>(i * 101 + 7), 255});
    }
    return palette;
}

std::vector<QRgb> QtPalette(const std::vector<converter::Rgba>& palette) {
    std::vector<QRgb> out;
    for (const converter::Rgba& c : palette) {
        out.push_back(qRgb(c.r, c.g, c.b));
    }
    return out;
}

// The bits per pixel of a colour table of `size` entries, padded to a power of two, at least 2.
int TableBits(int size) {
    int bits = 1;
    while ((1 << bits) < size) {
        ++bits;
    }
    return bits;
}

QByteArray Bytes(const converter::MemorySink& sink) {
    return QByteArray(reinterpret_cast<const char*>(sink.bytes.data()),
                      static_cast<qsizetype>(sink.bytes.size()));
}

struct Picture {
    std::string name;
    int width = 0, height = 0;
    int paletteSize = 2;
    bool interlaced = false;
    std::function<int(int x, int y)> index;
};

// Writes the picture with the converter's writer and with giflib; both must be the same bytes,
// and Qt must read the converter's back to the palette colour of each index (masked to the
// table's bits, as both encoders mask it).
void ExpectSameAsGiflib(const Picture& p) {
    SCOPED_TRACE(p.name);
    converter::IndexedImage image;
    image.width = static_cast<std::uint32_t>(p.width);
    image.height = static_cast<std::uint32_t>(p.height);
    image.palette = Palette(p.paletteSize);
    const FixtureFrame frame = converter_test::PatternFrame(0, 0, p.width, p.height, p.index);
    image.indices = frame.indices;
    converter::MemorySink sink;
    converter::WriteGif(image, p.interlaced, sink);
    const QByteArray ours = Bytes(sink);

    Fixture fixture;
    fixture.width = p.width;
    fixture.height = p.height;
    fixture.palette = QtPalette(image.palette);
    fixture.frames = {frame};
    fixture.frames[0].control = false;
    fixture.frames[0].interlaced = p.interlaced;
    const QByteArray giflib = converter_test::WriteFixture(fixture);
    ASSERT_FALSE(giflib.isEmpty());
    EXPECT_EQ(ours.size(), giflib.size());
    EXPECT_TRUE(ours == giflib)
        << "first difference at byte "
        << std::mismatch(ours.begin(), ours.end(), giflib.begin(), giflib.end()).first -
               ours.begin();

    // Qt's reader misplaces the rows of an interlaced frame 3 or 4 rows high (giflib's own files
    // as well): those are checked by their bytes only.
    if (p.interlaced && (p.height == 3 || p.height == 4)) {
        return;
    }
    const converter_test::QtAnimation decoded = converter_test::ReadWithQt(ours);
    ASSERT_TRUE(decoded.ok);
    ASSERT_EQ(decoded.frames.size(), 1u);
    const QImage& got = decoded.frames[0];
    ASSERT_EQ(got.width(), p.width);
    ASSERT_EQ(got.height(), p.height);
    std::vector<QRgb> table = fixture.palette;
    const int bits = std::max(TableBits(p.paletteSize), 2);
    table.resize(std::size_t{1} << bits, qRgb(0, 0, 0));
    int wrong = 0;
    for (int y = 0; y < p.height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(got.constScanLine(y));
        for (int x = 0; x < p.width; ++x) {
            const int index = image.indices[static_cast<std::size_t>(y) * p.width + x];
            const QRgb want = table[static_cast<std::size_t>(index & ((1 << bits) - 1))];
            if (qRgb(qRed(line[x]), qGreen(line[x]), qBlue(line[x])) != want && ++wrong <= 3) {
                ADD_FAILURE() << "pixel " << x << "," << y << " index " << index;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(LzwEncoder, WritesGiflibsBytesForEdgeCases) {
    std::vector<Picture> pictures = {
        {"one pixel, 2 colours", 1, 1, 2, false, [](int, int) { return 1; }},
        {"one pixel, 256 colours", 1, 1, 256, false, [](int, int) { return 200; }},
        // One colour: the k-th code stands for k pixels, so about 8.4 million pixels fill the
        // table with ever longer strings before the clear code.
        {"one colour long enough to fill the table", 4096, 2100, 2, false,
         [](int, int) { return 0; }},
        {"one colour, 256 colours", 3000, 40, 256, false, [](int, int) { return 255; }},
        {"5 colours, not a power of two", 300, 200, 5, false,
         [](int x, int y) { return static_cast<int>(Noise(x, y, 5) % 5); }},
        {"indices beyond the table are masked", 200, 100, 5, false,
         [](int x, int y) { return static_cast<int>(Noise(x, y, 6) & 0xFF); }},
        {"gradient with noise", 640, 480, 256, false,
         [](int x, int y) {
             const std::uint32_t n = Noise(x, y, 7);
             return (n & 15) == 0 ? static_cast<int>(n >> 24) : (x / 3 + y / 5) % 256;
         }},
        {"interlaced, 256 colours", 300, 203, 256, true,
         [](int x, int y) { return static_cast<int>(Noise(x, y, 8) & 0xFF); }},
        {"interlaced gradient", 97, 61, 16, true,
         [](int x, int y) { return (x + 2 * y) / 9 % 16; }},
    };
    // Random indices at every depth: the table fills and clears over and over.
    for (int bits = 1; bits <= 8; ++bits) {
        pictures.push_back({"random, " + std::to_string(bits) + " bits", 300, 200, 1 << bits, false,
                            [bits](int x, int y) {
                                return static_cast<int>(Noise(x, y, 100u + bits) >> (32 - bits));
                            }});
    }
    // Interlaced frames of every height up to two full groups of eight rows.
    for (int height = 1; height <= 17; ++height) {
        pictures.push_back({"interlaced, height " + std::to_string(height), 13, height, 16, true,
                            [](int x, int y) { return static_cast<int>(Noise(x, y, 9) % 16); }});
    }
    for (const Picture& p : pictures) {
        ExpectSameAsGiflib(p);
    }
}

// Rows of 1 to 700 random pixels: code streams from a few bytes to several sub-blocks, among
// them some that end exactly at the end of a sub-block.
TEST(LzwEncoder, WritesGiflibsBytesAcrossSubBlockBoundaries) {
    bool endsOnABlock = false;
    for (int width = 1; width <= 700; ++width) {
        const auto index = [width](int x, int y) {
            return static_cast<int>(Noise(x, y, 1000u + width) & 0xFF);
        };
        ExpectSameAsGiflib({"row of " + std::to_string(width), width, 1, 256, false, index});
        converter::LzwEncoder lzw(8);
        const FixtureFrame frame = converter_test::PatternFrame(0, 0, width, 1, index);
        lzw.Add(frame.indices.data(), frame.indices.size());
        lzw.Finish();
        endsOnABlock = endsOnABlock || lzw.Size() % 255 == 0;
        if (HasFailure()) {
            return;
        }
    }
    EXPECT_TRUE(endsOnABlock) << "no stream ended on a sub-block's end";
}

// Frames of several sizes and places, each with its own fresh code table, with loop and control
// extensions around them, as the animation writer uses the encoder.
TEST(LzwEncoder, WritesGiflibsBytesForEveryFrameOfAnAnimation) {
    for (const bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "progressive");
        const auto palette = Palette(16);
        std::vector<FixtureFrame> frames = {
            converter_test::PatternFrame(
                0, 0, 120, 90, [](int x, int y) { return static_cast<int>(Noise(x, y, 11) % 16); }),
            converter_test::PatternFrame(10, 20, 50, 30, [](int, int) { return 3; }),
            converter_test::PatternFrame(119, 89, 1, 1, [](int, int) { return 15; }),
            converter_test::PatternFrame(5, 0, 64, 80,
                                         [](int x, int y) { return (x / 4 + y) % 16; }),
        };
        frames[1].transparentIndex = 3;
        frames[1].disposal = 2;
        frames[1].delay = 7;
        frames[2].control = false;
        frames[3].disposal = 1;
        frames[3].delay = 250;

        converter::MemorySink sink;
        converter::GifEncoder gif(sink, 120, 90, palette, 0, interlaced);
        for (FixtureFrame& f : frames) {
            f.interlaced = interlaced;
            converter::GifFrameSettings settings;
            settings.left = static_cast<std::uint32_t>(f.left);
            settings.top = static_cast<std::uint32_t>(f.top);
            settings.width = static_cast<std::uint32_t>(f.width);
            settings.height = static_cast<std::uint32_t>(f.height);
            settings.transparentIndex = f.transparentIndex;
            settings.delay = f.delay;
            settings.disposal = f.disposal;
            settings.control = f.control;
            gif.AddFrame(settings, f.indices.data(), static_cast<std::size_t>(f.width));
        }
        gif.Finish();

        Fixture fixture;
        fixture.width = 120;
        fixture.height = 90;
        fixture.palette = QtPalette(palette);
        fixture.frames = frames;
        fixture.loopCount = 0;
        EXPECT_TRUE(Bytes(sink) == converter_test::WriteFixture(fixture));
        const converter_test::QtAnimation decoded = converter_test::ReadWithQt(Bytes(sink));
        EXPECT_TRUE(decoded.ok);
        EXPECT_EQ(decoded.frames.size(), frames.size());
    }
}

// The code stream may be handed over in pieces of any length: the same bytes as all at once.
TEST(LzwEncoder, PiecesOfAnyLengthMakeTheSameStream) {
    std::vector<std::uint8_t> pixels(50000);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] =
            static_cast<std::uint8_t>(Noise(static_cast<int>(i), 0, 12) % 7 + (i / 1000 % 3) * 40);
    }
    converter::LzwEncoder whole(7);
    whole.Add(pixels.data(), pixels.size());
    whole.Finish();
    const std::vector<std::uint8_t> expected(whole.Data(), whole.Data() + whole.Size());
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{2}, std::size_t{255}, std::size_t{4097}}) {
        converter::LzwEncoder pieces(7);
        std::vector<std::uint8_t> got;
        for (std::size_t at = 0; at < pixels.size(); at += piece) {
            pieces.Add(pixels.data() + at, std::min(piece, pixels.size() - at));
            // Taking the bytes out as they come must not change what follows.
            got.insert(got.end(), pieces.Data(), pieces.Data() + pieces.Size());
            pieces.Consume(pieces.Size());
        }
        pieces.Add(pixels.data(), 0);
        pieces.Finish();
        got.insert(got.end(), pieces.Data(), pieces.Data() + pieces.Size());
        EXPECT_TRUE(got == expected) << "pieces of " << piece;
    }
}

}  // namespace
