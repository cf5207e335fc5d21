#pragma once
// The fitted constants of the size estimate. Written by bench/plan/fit_estimate.py from
// real joins of its corpus; rerun it rather than editing these by hand.

namespace join {

struct SizeCoefficients {
    int colors;
    bool dither;
    double offset;      // log bytes per pixel at 1 input byte per pixel, full size
    double slope;       // exponent of the input's bytes per pixel
    double scaleSlope;  // exponent of the reduction factor
    double ceiling;     // bytes per pixel never passed
};

struct KindCoefficient {
    const char* kind;
    double factor;  // on the input's bytes, to compare them with a GIF's
};

inline constexpr double kMinInputBytesPerPixel = 0.001;
inline constexpr double kFileOverheadBytes = 30;
inline constexpr double kFrameOverheadBytes = 20;
inline constexpr double kBackgroundBytesPerPixel = 0.002;

inline constexpr SizeCoefficients kSizeCoefficients[] = {
    {256, false, 0.7743, 1.5938, 0.7100, 1.4410},  {256, true, 0.8354, 1.6022, 0.7162, 1.4402},
    {216, false, 0.6689, 1.5731, 0.7815, 1.4340},  {216, true, 0.7926, 1.5802, 0.8209, 1.4325},
    {128, false, -0.0153, 1.0543, 0.2510, 1.2500}, {128, true, 0.1945, 1.0704, 0.3276, 1.2644},
    {64, false, -0.6090, 0.9240, -0.1616, 1.0938}, {64, true, -0.3139, 0.9498, -0.0618, 1.0938},
    {32, false, -1.3862, 0.6609, -0.4723, 0.8906}, {32, true, -1.0048, 0.7067, -0.3712, 0.8906},
    {16, false, -1.8607, 0.5605, -0.4788, 0.6562}, {16, true, -1.3850, 0.6330, -0.3745, 0.6719},
    {8, false, -2.4081, 0.4434, -0.4932, 0.4688},  {8, true, -1.8363, 0.5585, -0.4111, 0.4688},
};

inline constexpr KindCoefficient kKindFactors[] = {
    {"gif", 1.0000},
    {"jpeg", 3.7663},
    {"png", 0.1590},
};

}  // namespace join
