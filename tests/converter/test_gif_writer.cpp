// The GIF writer's failures: every giflib error becomes a reason in words, and a sink that fails
// part way is reported with its own reason, the writer's handle closed (no leak under ASan).
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "converter/convert_error.h"
#include "converter/gif_writer.h"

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

}  // namespace
