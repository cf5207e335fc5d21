// decode_only FILE...: reads and decodes every GIF in one process with the converter's own
// reader and prints the seconds it took, the yardstick for the GIF-to-bitmap runs.
#include <chrono>
#include <cstdio>

#include "converter/file_io.h"
#include "converter/gif_reader.h"

int main(int argc, char** argv) {
    const auto start = std::chrono::steady_clock::now();
    std::size_t pixels = 0;
    for (int i = 1; i < argc; ++i) {
        const auto bytes = converter::ReadWholeFile(argv[i], std::uint64_t{1} << 30);
        pixels += converter::DecodeGif(bytes).PixelCount();
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.3f %zu\n", took.count(), pixels);
    return 0;
}
