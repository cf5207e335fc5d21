// quality WIDTH HEIGHT reference.rgb candidate.rgb: prints the PSNR (dB, over R, G and B) and the
// mean SSIM (luma, 8 x 8 windows every 4 pixels) of a candidate picture against its reference,
// both given as raw 8-bit RGB.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Reads the whole file into memory. Any size other than the expected width × height × 3 bytes
// prints both sizes and ends the program with status 1, so a file that cannot be opened (read as
// empty) is also rejected unless zero bytes are expected.
std::vector<unsigned char> ReadRaw(const char* path, std::size_t expected) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    if (bytes.size() != expected) {
        std::fprintf(stderr, "quality: %s: %zu bytes, expected %zu\n", path, bytes.size(),
                     expected);
        std::exit(1);
    }
    return bytes;
}

// Gives one float luma per pixel with the BT.601 weights 0.299, 0.587 and 0.114, so white (255,
// 255, 255) gives 255.
std::vector<float> Luma(const std::vector<unsigned char>& rgb) {
    std::vector<float> y(rgb.size() / 3);
    for (std::size_t i = 0; i < y.size(); ++i) {
        y[i] = 0.299f * rgb[3 * i] + 0.587f * rgb[3 * i + 1] + 0.114f * rgb[3 * i + 2];
    }
    return y;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: quality WIDTH HEIGHT reference.rgb candidate.rgb\n");
        return 2;
    }
    const int width = std::atoi(argv[1]);
    const int height = std::atoi(argv[2]);
    // The size is computed in std::size_t so a large picture cannot overflow int, e.g. 4000 × 3000
    // × 3 = 36,000,000 bytes.
    const std::size_t size = std::size_t(width) * height * 3;
    const std::vector<unsigned char> a = ReadRaw(argv[3], size);
    const std::vector<unsigned char> b = ReadRaw(argv[4], size);

    double squared = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const double d = double(a[i]) - b[i];
        squared += d * d;
    }
    const double mse = squared / size;
    // Identical pictures give an MSE of 0, where the logarithm would be infinite, so 99 dB is
    // printed instead. An MSE of 1 gives 10 × log10(65025) ≈ 48.13 dB.
    const double psnr = mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);

    const std::vector<float> ya = Luma(a);
    const std::vector<float> yb = Luma(b);
    // These are the SSIM stabilising constants for an 8-bit range: c1 = 2.55² = 6.5025 and c2 =
    // 7.65² = 58.5225.
    const double c1 = (0.01 * 255) * (0.01 * 255);
    const double c2 = (0.03 * 255) * (0.03 * 255);
    double ssimSum = 0;
    long windows = 0;
    // The windows step 4 pixels but span 8, so neighbours overlap by half. A width of 16 gives x0
    // = 0, 4 and 8, which is three windows per band. A picture under 8 pixels in either direction
    // yields no windows.
    for (int y0 = 0; y0 + 8 <= height; y0 += 4) {
        for (int x0 = 0; x0 + 8 <= width; x0 += 4) {
            double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
            for (int y = y0; y < y0 + 8; ++y) {
                const float* pa = &ya[std::size_t(y) * width + x0];
                const float* pb = &yb[std::size_t(y) * width + x0];
                for (int x = 0; x < 8; ++x) {
                    sa += pa[x];
                    sb += pb[x];
                    saa += double(pa[x]) * pa[x];
                    sbb += double(pb[x]) * pb[x];
                    sab += double(pa[x]) * pb[x];
                }
            }
            const double n = 64;
            const double ma = sa / n, mb = sb / n;
            // Variance and covariance are population values, E[x²] − mean² over the 64 samples.
            const double va = saa / n - ma * ma, vb = sbb / n - mb * mb, cov = sab / n - ma * mb;
            ssimSum +=
                ((2 * ma * mb + c1) * (2 * cov + c2)) / ((ma * ma + mb * mb + c1) * (va + vb + c2));
            ++windows;
        }
    }
    // With no windows at all, the mean SSIM is reported as 1.0 rather than dividing by zero.
    std::printf("%.2f %.4f\n", psnr, windows ? ssimSum / windows : 1.0);
    return 0;
}
