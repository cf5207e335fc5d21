#pragma once
// The fitted constants of the size estimate. Written by bench/plan/fit_estimate.py from
// real joins of its corpus; rerun it rather than editing these by hand.

namespace join {

struct SizeCoefficients {
    int colors;
    bool dither;
    double offset;      // log bytes per pixel at 1 input byte per pixel, full size
    double slope;       // of log bytes per pixel on the input's log bytes per pixel
    double curve;       // of log bytes per pixel on that log squared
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
    {256, false, -0.1100, 0.0743, -0.4814, -0.0430, 1.4491},
    {256, true, -0.0772, -0.0142, -0.5098, -0.0301, 1.4468},
    {216, false, -0.2886, -0.1519, -0.5374, 0.0741, 1.4282},
    {216, true, -0.2378, -0.3859, -0.6068, 0.1287, 1.4398},
    {128, false, -0.3965, 0.0576, -0.2907, 0.3392, 1.2384},
    {128, true, -0.2976, -0.3178, -0.4037, 0.4376, 1.2368},
    {64, false, -0.8191, 0.4196, -0.1481, -0.2064, 0.9977},
    {64, true, -0.6502, -0.0036, -0.2787, -0.0835, 1.0139},
    {32, false, -1.4675, 0.2927, -0.1067, -0.4790, 0.7801},
    {32, true, -1.2364, -0.1207, -0.2396, -0.3550, 0.8148},
    {16, false, -1.8980, 0.2160, -0.1005, -0.4811, 0.5556},
    {16, true, -1.5783, -0.1402, -0.2252, -0.3616, 0.6120},
    {8, false, -2.4021, 0.1120, -0.0974, -0.4892, 0.3993},
    {8, true, -1.9558, -0.0438, -0.1736, -0.3725, 0.4028},
};

inline constexpr KindCoefficient kKindFactors[] = {
    {"gif", 1.0000},
    {"jpeg", 2.0987},
    {"png", 0.4897},
};

}  // namespace join
