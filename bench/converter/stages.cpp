// stages picture.bmp COLOURS DITHER [RUNS]: converts a bitmap to a GIF in-process as nconvert does
// and prints where the time goes, in milliseconds (the median of RUNS runs, default 3): reading and
// decoding the bitmap, the colour histogram, choosing the palette, mapping the pixels (with moving
// the entries to their means when not dithering), encoding the GIF and writing it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "converter/bmp_reader.h"
#include "converter/colour_histogram.h"
#include "converter/file_io.h"
#include "converter/gif_writer.h"
#include "converter/palette_choice.h"
#include "converter/palette_mapping.h"

namespace {

constexpr const char* kStages[] = {"decode", "histogram", "palette", "mapping", "encode", "write"};
constexpr int kStageCount = 6;

struct VectorSink : converter::ByteSink {
    std::vector<std::uint8_t> bytes;
    void Write(const void* data, std::size_t size) override {
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: stages picture.bmp COLOURS DITHER [RUNS]\n");
        return 2;
    }
    const int colours = std::atoi(argv[2]);
    const bool dither = std::atoi(argv[3]) != 0;
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;
    const std::string out = std::string(argv[1]) + ".stages.gif";
    std::vector<std::vector<double>> ms(kStageCount);
    for (int run = 0; run < runs; ++run) {
        using Clock = std::chrono::steady_clock;
        auto last = Clock::now();
        int stage = 0;
        auto lap = [&] {
            const auto now = Clock::now();
            ms[static_cast<std::size_t>(stage++)].push_back(
                std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
        };
        converter::FileSource input(argv[1]);
        const converter::Image image = converter::ReadBmp(input, input.Size());
        lap();
        converter::ColourHistogram histogram;
        histogram.Add(image);
        lap();
        converter::PaletteOptions paletteOptions;
        paletteOptions.maxColors = colours;
        const converter::Palette palette = converter::ChoosePalette(histogram, paletteOptions);
        lap();
        converter::MappingOptions mappingOptions;
        mappingOptions.dither = dither;
        converter::IndexedImage indexed = converter::MapToPalette(image, palette, mappingOptions);
        if (!dither) {
            converter::MoveEntriesToMeans(image, indexed);
        }
        lap();
        VectorSink sink;
        converter::WriteGif(indexed, false, sink);
        lap();
        converter::AtomicOutputFile file(out);
        file.Write(sink.bytes.data(), sink.bytes.size());
        file.Commit();
        lap();
    }
    double total = 0;
    for (int s = 0; s < kStageCount; ++s) {
        auto& v = ms[static_cast<std::size_t>(s)];
        std::sort(v.begin(), v.end());
        const double median = v[v.size() / 2];
        total += median;
        std::printf("%s %.1f\n", kStages[s], median);
    }
    std::printf("total %.1f\n", total);
    std::remove(out.c_str());
    return 0;
}
