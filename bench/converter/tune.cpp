// tune picture.bmp COLOURS DITHER SPEED GAMMA BITS STEP ITERATIONS OWN_REMAP: runs the quantizer
// once in-process with the given settings and prints its time and the PSNR of the result, for
// tuning the defaults of QuantizeTuning.
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "converter/bmp_reader.h"
#include "converter/file_io.h"
#include "converter/quantizer.h"

int main(int argc, char** argv) {
    if (argc != 10) {
        std::fprintf(stderr,
                     "usage: tune picture.bmp COLOURS DITHER SPEED GAMMA BITS STEP ITER OWN\n");
        return 2;
    }
    converter::Image image = converter::DecodeBmp(converter::ReadWholeFile(argv[1], 1ull << 31));
    const converter::Image original = [&] {
        converter::Image copy(image.Width(), image.Height());
        std::memcpy(copy.Pixels(), image.Pixels(), image.PixelCount() * 4);
        return copy;
    }();
    converter::QuantizeOptions options;
    options.maxColors = std::atoi(argv[2]);
    options.dither = std::atoi(argv[3]) != 0;
    options.tuning.speed = std::atoi(argv[4]);
    options.tuning.ditherSpeed =
        std::getenv("DITHER_SPEED") ? std::atoi(std::getenv("DITHER_SPEED")) : 4;
    options.tuning.gamma = std::atof(argv[5]);
    options.tuning.histogramBits = std::atoi(argv[6]);
    options.tuning.sampleStep = std::atoi(argv[7]);
    options.tuning.refineIterations = std::atoi(argv[8]);
    options.tuning.ownRemap = std::atoi(argv[9]) != 0;
    if (const char* own = std::getenv("OWN_DITHER")) {
        options.tuning.ownDither = std::atoi(own) != 0;
    }
    if (const char* limit = std::getenv("DITHER_MAX_ERROR")) {
        options.tuning.ditherMaxError = std::atoi(limit);
    }
    const auto start = std::chrono::steady_clock::now();
    const converter::IndexedImage out = converter::Quantize(image, options);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    double squared = 0;
    for (std::size_t i = 0; i < original.PixelCount(); ++i) {
        const converter::Rgba a = original.Pixels()[i];
        const converter::Rgba b = out.palette[out.indices[i]];
        squared += double(a.r - b.r) * (a.r - b.r) + double(a.g - b.g) * (a.g - b.g) +
                   double(a.b - b.b) * (a.b - b.b);
    }
    const double mse = squared / (3.0 * original.PixelCount());
    if (const char* raw = std::getenv("TUNE_RGB_OUT")) {  // the result as raw RGB, for SSIM
        std::FILE* f = std::fopen(raw, "wb");
        for (std::size_t i = 0; f != nullptr && i < original.PixelCount(); ++i) {
            const converter::Rgba c = out.palette[out.indices[i]];
            const unsigned char rgb[3] = {c.r, c.g, c.b};
            std::fwrite(rgb, 1, 3, f);
        }
        if (f != nullptr) {
            std::fclose(f);
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 +
                       usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
    std::printf("%5.3f s wall, %5.3f s cpu (whole process)  PSNR %.2f dB  %zu colours\n",
                took.count(), cpu, 10 * std::log10(255.0 * 255.0 / mse), out.palette.size());
    return 0;
}
