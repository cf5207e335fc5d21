// tune picture.bmp COLOURS DITHER [ITERATIONS [DITHER_MAX_ERROR]]: runs the colour reduction once
// in-process with the given settings (the defaults of QuantizeTuning where left out) and prints its
// time and the PSNR of the result, for tuning those defaults. LUMA_WEIGHT=n sets the luma weight,
// RUN_BIAS=n both run biases, OVER_RELAXATION=x the k-means over-relaxation; TUNE_RGB_OUT=file
// also writes the result as raw RGB, for SSIM.
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "converter/bmp_reader.h"
#include "converter/file_io.h"
#include "converter/quantizer.h"

int main(int argc, char** argv) {
    if (argc < 4 || argc > 6) {
        std::fprintf(stderr,
                     "usage: tune picture.bmp COLOURS DITHER [ITERATIONS [DITHER_MAX_ERROR]]\n");
        return 2;
    }
    const converter::Image image =
        converter::DecodeBmp(converter::ReadWholeFile(argv[1], 1ull << 31));
    converter::QuantizeOptions options;
    options.maxColors = std::atoi(argv[2]);
    options.dither = std::atoi(argv[3]) != 0;
    if (argc > 4) {
        options.tuning.refineIterations = std::atoi(argv[4]);
    }
    if (argc > 5) {
        options.tuning.ditherMaxError = std::atoi(argv[5]);
    }
    if (const char* weight = std::getenv("LUMA_WEIGHT")) {
        options.tuning.lumaWeight = std::atoi(weight);
    }
    if (const char* relax = std::getenv("OVER_RELAXATION")) {
        options.tuning.overRelaxation = std::atof(relax);
    }
    if (const char* bias = std::getenv("RUN_BIAS")) {
        options.tuning.runBias = std::atoi(bias);
        options.tuning.ditherRunBias = std::atoi(bias);
    }
    const auto start = std::chrono::steady_clock::now();
    const converter::IndexedImage out = converter::Quantize(image, options);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    double squared = 0;
    for (std::size_t i = 0; i < image.PixelCount(); ++i) {
        const converter::Rgba a = image.Pixels()[i];
        const converter::Rgba b = out.palette[out.indices[i]];
        squared += double(a.r - b.r) * (a.r - b.r) + double(a.g - b.g) * (a.g - b.g) +
                   double(a.b - b.b) * (a.b - b.b);
    }
    const double mse = squared / (3.0 * image.PixelCount());
    if (const char* raw = std::getenv("TUNE_RGB_OUT")) {
        std::FILE* f = std::fopen(raw, "wb");
        for (std::size_t i = 0; f != nullptr && i < image.PixelCount(); ++i) {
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
