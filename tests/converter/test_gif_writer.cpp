// The GIF writer's failures: every giflib error becomes a reason in words, and a sink that fails
// part way is reported with its own reason, the writer's handle closed (no leak under ASan).
// A picture mapped and written with the compression on a second thread: the same bytes as
// mapping, then moving the entries, then writing, for any shape of picture and every setting; a
// mapping or a sink that fails is reported and stops the compressing thread; rows handed from one
// thread to the other without a lost wake-up.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

#include "converter/convert_error.h"
#include "converter/gif_writer.h"
#include "converter/helper_thread.h"
#include "converter/mapped_gif.h"
#include "converter/palette_mapping.h"
#include "converter/quantizer.h"
#include "converter/row_handoff.h"

namespace {

TEST(GifWriter, EveryGiflibCodeHasAText) {
    EXPECT_EQ(converter::GiflibErrorText(12345), "giflib error 12345");
    EXPECT_EQ(converter::GiflibErrorText(-1), "giflib error -1");
    EXPECT_EQ(converter::GiflibErrorText(E_GIF_ERR_WRITE_FAILED),
              GifErrorString(E_GIF_ERR_WRITE_FAILED));
}

// Takes `room` bytes, then fails as a full disk does.
class FillingSink : public converter::ByteSink {
  public:
    explicit FillingSink(std::size_t room) : room_(room) {}
    void Write(const void*, std::size_t size) override {
        if (size > room_) {
            throw converter::ConvertError("no space left");
        }
        room_ -= size;
    }

  private:
    std::size_t room_;
};

TEST(GifWriter, ASinkThatFillsUpIsReportedAtTheStepItHappened) {
    converter::IndexedImage image;
    image.width = 64;
    image.height = 64;
    image.palette = {{0, 0, 0, 255}, {255, 255, 255, 255}};
    image.indices.resize(64 * 64);
    for (std::size_t i = 0; i < image.indices.size(); ++i) {
        image.indices[i] = static_cast<std::uint8_t>((i * 7 / 3) % 2);
    }
    const struct {
        std::size_t room;
        const char* message;
    } cases[] = {
        {0, "cannot write the GIF header (no space left)"},
        {40, "cannot write the GIF pixels (no space left)"},
    };
    for (const auto& c : cases) {
        FillingSink sink(c.room);
        try {
            converter::WriteGif(image, false, sink);
            ADD_FAILURE() << "written into " << c.room << " bytes";
        } catch (const converter::ConvertError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// A frame's codes go out while its rows are still being compressed: a sink that fills up part
// way through a large frame is reported at the pixels, once.
TEST(GifWriter, ASinkThatFillsUpInsideAFrameIsReportedAtThePixels) {
    converter::IndexedImage image;
    image.width = 300;
    image.height = 200;
    for (int i = 0; i < 256; ++i) {
        image.palette.push_back({static_cast<std::uint8_t>(i), 0, 0, 255});
    }
    image.indices.resize(300 * 200);
    std::uint32_t x = 12345;
    for (auto& index : image.indices) {
        x = x * 1103515245u + 12345u;
        index = static_cast<std::uint8_t>(x >> 24);
    }
    converter::MemorySink whole;
    converter::WriteGif(image, false, whole);
    ASSERT_GT(whole.bytes.size(), 60000u);
    FillingSink sink(whole.bytes.size() / 2);
    try {
        converter::WriteGif(image, false, sink);
        ADD_FAILURE() << "written into half the room";
    } catch (const converter::ConvertError& e) {
        EXPECT_STREQ(e.what(), "cannot write the GIF pixels (no space left)");
    }
}

using converter::Image;
using converter::Rgba;

// A picture of smooth ramps and noise, so that the palette cannot hold it, with a transparent
// band when asked.
Image Ramps(std::uint32_t width, std::uint32_t height, bool transparentBand) {
    Image image(width, height);
    std::uint32_t noise = 2463534242u;
    for (std::uint32_t y = 0; y < height; ++y) {
        Rgba* row = image.Row(y);
        for (std::uint32_t x = 0; x < width; ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            row[x] = Rgba{static_cast<std::uint8_t>(x * 255 / width),
                          static_cast<std::uint8_t>(y * 255 / height),
                          static_cast<std::uint8_t>((x + y + (noise & 31)) & 0xFF), 255};
            if (transparentBand && y % 97 < 9) {
                row[x] = Rgba{0, 0, 0, 0};
            }
        }
    }
    return image;
}

Image Copy(const Image& image) {
    Image copy(image.Width(), image.Height());
    std::copy(image.Pixels(), image.Pixels() + image.PixelCount(), copy.Pixels());
    return copy;
}

// What the one-thread path writes: mapping, moving the entries, then the GIF.
std::vector<std::uint8_t> MappedThenWritten(const Image& image, const converter::Palette& palette,
                                            const converter::MappingOptions& options,
                                            bool moveToMeans, bool interlace) {
    converter::IndexedImage indexed = converter::MapToPalette(image, palette, options);
    if (moveToMeans) {
        converter::MoveEntriesToMeans(image, indexed);
    }
    converter::MemorySink sink;
    converter::WriteGif(indexed, interlace, sink);
    return sink.bytes;
}

// Every case in both ways, one thread and two.
void ExpectSameBytesInEveryCase() {
    const struct {
        std::uint32_t width, height;
        bool dither, interlace, transparency;
        int colours;
    } cases[] = {
        {400, 200, false, false, false, 256},  // rows of a few hundred pixels
        {400, 200, true, true, true, 64},
        {7, 12000, false, true, false, 16},  // many short rows, many hand-overs
        {7, 12000, true, false, true, 8},
        {30000, 3, false, false, true, 256},  // rows longer than a hand-over
        {30000, 3, true, true, false, 32},
        {200, 200, false, false, false, 256},  // too small to share: one thread
        {700, 400, true, false, false, 256},   // codes of several pieces
    };
    for (const auto& c : cases) {
        const Image image = Ramps(c.width, c.height, c.transparency);
        converter::QuantizeOptions quantize;
        quantize.maxColors = c.colours;
        quantize.dither = c.dither;
        const converter::Palette palette = converter::ChoosePaletteFor(image, quantize);
        const converter::MappingOptions options = converter::MappingOptionsFor(quantize);
        const bool moveToMeans = !c.dither;
        const std::vector<std::uint8_t> expected =
            MappedThenWritten(image, palette, options, moveToMeans, c.interlace);
        for (const int threads : {2, 1}) {
            converter::MemorySink sink;
            converter::WriteMappedGif(Copy(image), palette, options, moveToMeans, c.interlace, sink,
                                      threads);
            EXPECT_EQ(sink.bytes, expected)
                << c.width << " x " << c.height << ", " << c.colours << " colours, dither "
                << c.dither << ", interlace " << c.interlace << ", " << threads << " threads";
        }
    }
}

TEST(MappedGif, WritesTheSameBytesAsMappingThenWriting) {
    ExpectSameBytesInEveryCase();
}

// A taker asleep on a row is woken by the batch that holds it, by the last row although it ends
// no batch, and by the maker stopping; a row already done is handed at once.
TEST(RowHandOff, ATakerWaitingForARowIsWokenWhenItIsDone) {
    const std::uint32_t width = 100, height = 250;  // batches of 81 rows: 250 ends none
    const std::vector<std::uint8_t> indices(std::size_t{width} * height);
    const struct {
        std::uint32_t row;  // the row waited for
        bool stop;          // the maker stops just before that row instead
    } cases[] = {{0, false}, {80, false}, {81, false}, {height - 1, false}, {200, true}};
    for (const auto& c : cases) {
        converter::RowHandOff handOff(width);
        std::atomic<bool> handed{false};
        const std::uint8_t* got = indices.data();
        converter::HelperThread taker([&] {
            got = handOff.WaitFor(c.row, false);
            handed = true;
        });
        for (std::uint32_t rows = 1; rows <= c.row; ++rows) {
            handOff.Done(indices.data(), rows, height);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(handed) << "row " << c.row << " handed before it was done";
        if (c.stop) {
            handOff.Stop();
        } else {
            for (std::uint32_t rows = c.row + 1; rows <= height; ++rows) {
                handOff.Done(indices.data(), rows, height);
            }
        }
        taker.Join();  // hangs, and the test times out, when a wake-up is lost
        EXPECT_EQ(got, c.stop ? nullptr : indices.data()) << "row " << c.row;
    }
    converter::RowHandOff done(width);
    done.Done(indices.data(), 5, height);
    EXPECT_EQ(done.WaitFor(4, false), indices.data());
    EXPECT_EQ(done.WaitFor(4, true), indices.data());
}

TEST(MappedGif, AMappingThatFailsStopsTheCompression) {
    // Transparent pixels and no transparent entry: the mapping refuses, and the compressing
    // thread, waiting for rows, must not be left waiting.
    const Image image = Ramps(400, 300, true);
    converter::Palette palette;
    palette.colours = {{0, 0, 0, 255}, {255, 255, 255, 255}};
    for (const int threads : {2, 1}) {
        converter::MemorySink sink;
        try {
            converter::WriteMappedGif(Copy(image), palette, converter::MappingOptions(), true,
                                      false, sink, threads);
            ADD_FAILURE() << "mapped with " << threads << " threads";
        } catch (const converter::ConvertError& e) {
            EXPECT_STREQ(e.what(),
                         "the picture has transparent pixels and the palette no entry for them");
        }
        EXPECT_TRUE(sink.bytes.empty());
    }
}

TEST(MappedGif, ASinkThatFillsUpIsReportedAtThePixels) {
    const Image image = Ramps(400, 200, false);
    converter::QuantizeOptions quantize;
    const converter::Palette palette = converter::ChoosePaletteFor(image, quantize);
    for (const int threads : {2, 1}) {
        FillingSink sink(2000);
        try {
            converter::WriteMappedGif(Copy(image), palette, converter::MappingOptionsFor(quantize),
                                      true, false, sink, threads);
            ADD_FAILURE() << "written with " << threads << " threads";
        } catch (const converter::ConvertError& e) {
            EXPECT_STREQ(e.what(), "cannot write the GIF pixels (no space left)");
        }
    }
}

TEST(HelperThread, RunsItsWorkAndIsJoinedOnce) {
    int runs = 0;
    {
        converter::HelperThread helper([&] { ++runs; });
        helper.Join();
        EXPECT_EQ(runs, 1);
        helper.Join();  // a second join does nothing
    }
    EXPECT_EQ(runs, 1);
    {
        converter::HelperThread helper([&] { ++runs; });
    }  // joined by the destructor
    EXPECT_EQ(runs, 2);
}

}  // namespace
