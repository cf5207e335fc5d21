#pragma once
// Pictures for the colour reduction's tests, built in memory without Qt.

#include <cstdint>
#include <vector>

#include "converter/image.h"

namespace converter_test {

/// `n` (at most 4096) distinct opaque colours spread over the colour cube, always the same.
std::vector<converter::Rgba> SpreadColours(int n);

/// A run of pixels of one colour.
struct ColourRun {
    converter::Rgba colour;
    int count = 0;
};

/// A picture `width` pixels wide holding the runs one after another, row by row; the last row is
/// filled up with the first run's colour.
converter::Image PictureOfRuns(const std::vector<ColourRun>& runs, std::uint32_t width);

/// Copies a picture (Image has no copy constructor, its pixels are large).
converter::Image CopyOf(const converter::Image& image);

}  // namespace converter_test
