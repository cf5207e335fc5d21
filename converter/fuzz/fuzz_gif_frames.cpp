// Feeds arbitrary bytes to the streaming GIF frame reader and lays the frames it finds out on a
// timeline, then reads the same bytes again skipping the frames' pixels: every frame must decode
// or the reader throw ConvertError, never crash, leak, read out of bounds or run away with memory.
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>

#include "converter/byte_source.h"
#include "converter/convert_error.h"
#include "converter/fuzz/fuzz_limits.h"
#include "converter/gif_frame_reader.h"
#include "converter/timeline.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        converter::MemorySource source(std::span(data, size));
        converter::GifFrameReader reader(source, converter::fuzz::kMaxDecodedBytes);
        converter::InputTiming timing;
        std::uint32_t seen = 0;
        while (timing.delays.size() < 1000 && reader.Next()) {
            const converter::Image& screen = reader.Screen();
            for (std::size_t i = 0; i < screen.PixelCount(); i += 61) {
                seen += screen.Pixels()[i].a;  // every frame's pixels are readable
            }
            timing.delays.push_back(reader.Delay());
        }
        timing.plays = reader.Plays();
        converter::BuildTimeline({timing, converter::InputTiming{{7, 3}, 0}}, seen % 2 == 0);
    } catch (const converter::ConvertError&) {
    } catch (const std::bad_alloc&) {
    }
    try {
        converter::MemorySource source(std::span(data, size));
        converter::GifFrameReader reader(source, converter::fuzz::kMaxDecodedBytes);
        while (reader.FrameCount() < 100000 && reader.SkipNext()) {
        }
    } catch (const converter::ConvertError&) {
    } catch (const std::bad_alloc&) {
    }
    return 0;
}
