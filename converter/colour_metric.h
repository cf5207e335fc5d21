#pragma once

#include <cstdint>

#include "converter/image.h"

namespace converter {

/// The distance by which palettes are chosen and pixels mapped: the squared difference in R, G
/// and B plus lumaWeight times the squared difference in luma. Luma is what the eye, and SSIM,
/// judge structure by, so a weight above 0 spends the palette's precision there first, at a small
/// cost in R, G, B error. Distances are integers, scaled by 4096; with lumaWeight at most
/// kMaxLumaWeight they fit in 31 bits.
struct ColourMetric {
    /// Luma weights of R, G and B in 64ths (0.299, 0.587, 0.114 rounded).
    static constexpr int kLumaR = 19, kLumaG = 38, kLumaB = 7;
    static constexpr int kMaxLumaWeight = 4;
    /// The weight measured best on the benchmark corpora, the default.
    static constexpr int kTunedLumaWeight = 1;

    int lumaWeight = kTunedLumaWeight;

    /// 64 times the luma difference of a colour difference.
    static int Luma(int dr, int dg, int db) { return kLumaR * dr + kLumaG * dg + kLumaB * db; }
    int Distance(int dr, int dg, int db) const {
        const int y = Luma(dr, dg, db);
        return 4096 * (dr * dr + dg * dg + db * db) + lumaWeight * y * y;
    }
    int Distance(const Rgba& a, const Rgba& b) const {
        return Distance(a.r - b.r, a.g - b.g, a.b - b.b);
    }
};

}  // namespace converter
