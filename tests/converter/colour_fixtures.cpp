/*
 * Builds in-memory test inputs for the colour reduction: a fixed sequence of distinct opaque
 * colours, a picture laid out from runs of colours, and a pixel-for-pixel copy of an image. The
 * functions share no state; PictureOfRuns and CopyOf each allocate a converter::Image and fill its
 * pixel buffer directly.
 */
#include "tests/converter/colour_fixtures.h"

#include <cstring>
#include <set>

namespace converter_test {

std::vector<converter::Rgba> SpreadColours(int n) {
    std::vector<converter::Rgba> colours;
    std::set<std::uint32_t> seen;
    // Odd multipliers walk each channel through all 256 values; the set drops the rare repeat.
    for (std::uint32_t k = 0; static_cast<int>(colours.size()) < n; ++k) {
        // The casts wrap each channel to 8 bits. k = 0 gives (11, 17, 43) and k = 1 gives (48,
        // 108, 216), and alpha is always 255.
        const converter::Rgba c{static_cast<std::uint8_t>(k * 37 + 11),
                                static_cast<std::uint8_t>(k * 91 + 17 + k / 256),
                                static_cast<std::uint8_t>(k * 173 + 43 + k / 16), 255};
        // Uniqueness is keyed on red, green and blue packed into 24 bits, so the alpha byte plays
        // no part.
        if (seen.insert(std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b).second) {
            colours.push_back(c);
        }
    }
    return colours;
}

converter::Image PictureOfRuns(const std::vector<ColourRun>& runs, std::uint32_t width) {
    std::size_t total = 0;
    for (const ColourRun& run : runs) {
        total += static_cast<std::size_t>(run.count);
    }
    // Height rounds up. 10 pixels at width 4 give 3 rows, or 12 pixels, and the 2 pixels left
    // after the runs take the first run's colour.
    const auto height = static_cast<std::uint32_t>((total + width - 1) / width);
    converter::Image image(width, height);
    converter::Rgba* p = image.Pixels();
    std::size_t at = 0;
    for (const ColourRun& run : runs) {
        for (int i = 0; i < run.count; ++i) {
            p[at++] = run.colour;
        }
    }
    for (; at < image.PixelCount(); ++at) {
        p[at] = runs.front().colour;
    }
    return image;
}

converter::Image CopyOf(const converter::Image& image) {
    converter::Image copy(image.Width(), image.Height());
    // The copy runs only when there are pixels, so an empty image never reaches memcpy.
    if (image.PixelCount() > 0) {
        std::memcpy(copy.Pixels(), image.Pixels(), image.PixelCount() * sizeof(converter::Rgba));
    }
    return copy;
}

}  // namespace converter_test
