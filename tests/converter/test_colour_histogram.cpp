// The colour histogram: exact counts while colours are few, bins that keep a heavy colour's value
// once they are many, and transparent pixels noted but not counted.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "converter/colour_histogram.h"
#include "tests/converter/colour_fixtures.h"

namespace {

using converter::ColourHistogram;
using converter::HistogramEntry;
using converter::Rgba;
using converter_test::ColourRun;
using converter_test::PictureOfRuns;

std::uint32_t Key(const Rgba& c) {
    return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
}

std::map<std::uint32_t, std::uint64_t> Counts(const ColourHistogram& histogram) {
    std::map<std::uint32_t, std::uint64_t> counts;
    for (const HistogramEntry& e : histogram.Entries()) {
        EXPECT_EQ(e.colour.a, 255);
        EXPECT_TRUE(counts.emplace(Key(e.colour), e.count).second) << "colour listed twice";
    }
    return counts;
}

TEST(ColourHistogram, CountsOpaqueColoursExactlyAndOnlyNotesTransparency) {
    const Rgba red{255, 0, 0, 255}, grey{128, 128, 128, 255}, clear{9, 9, 9, 0};
    const Rgba halfRed{255, 0, 0, 128};  // partly transparent: counts as opaque red
    ColourHistogram histogram;
    histogram.Add(PictureOfRuns({{red, 5}, {clear, 3}, {grey, 7}, {halfRed, 2}, {red, 1}}, 6));
    EXPECT_TRUE(histogram.HasTransparency());
    EXPECT_TRUE(histogram.Exact());
    // 18 pixels in rows of 6, so no filling; red's count has the two partly transparent ones.
    EXPECT_EQ(Counts(histogram),
              (std::map<std::uint32_t, std::uint64_t>{{Key(red), 5 + 2 + 1}, {Key(grey), 7}}));
}

TEST(ColourHistogram, AddsUpSeveralPictures) {
    const auto colours = converter_test::SpreadColours(3);
    ColourHistogram histogram;
    histogram.Add(PictureOfRuns({{colours[0], 4}, {colours[1], 4}}, 4));
    histogram.Add(PictureOfRuns({{colours[1], 2}, {colours[2], 2}}, 2));
    EXPECT_FALSE(histogram.HasTransparency());
    EXPECT_EQ(Counts(histogram),
              (std::map<std::uint32_t, std::uint64_t>{
                  {Key(colours[0]), 4}, {Key(colours[1]), 6}, {Key(colours[2]), 2}}));
}

TEST(ColourHistogram, CountsExactlyWhileItsTableGrowsBlackAndWhiteIncluded) {
    // Enough colours for the table to grow several times; black and white are the smallest and
    // largest keys, each with a count far above the others.
    converter::Image image(1000, 100);
    Rgba* p = image.Pixels();
    std::map<std::uint32_t, std::uint64_t> expected;
    for (std::size_t i = 0; i < image.PixelCount(); ++i) {
        const std::uint32_t k = i % 7 == 0 ? 0
                                : i % 7 == 1
                                    ? 0xFFFFFF
                                    : static_cast<std::uint32_t>((i / 3) * 2654435761u) & 0xFFFFFF;
        p[i] = Rgba{static_cast<std::uint8_t>(k >> 16), static_cast<std::uint8_t>(k >> 8),
                    static_cast<std::uint8_t>(k), 255};
        ++expected[k];
    }
    ASSERT_GT(expected.size(), 20000u);
    ColourHistogram histogram;
    histogram.Add(image);
    histogram.Add(image);
    for (auto& [key, count] : expected) {
        count *= 2;
    }
    EXPECT_TRUE(histogram.Exact());
    EXPECT_EQ(Counts(histogram), expected);
}

TEST(ColourHistogram, PastTheExactLimitKeepsEveryPixelAndTheHeavyColours) {
    // One pixel each of more distinct colours than are counted exactly, then two heavy colours.
    const std::size_t many = ColourHistogram::kExactLimit + 5000;
    const Rgba heavyA{200, 30, 60, 255}, heavyB{17, 99, 181, 255};
    converter::Image image(1024, static_cast<std::uint32_t>((many + 2 * 100000) / 1024 + 1));
    Rgba* p = image.Pixels();
    std::size_t at = 0;
    for (std::uint32_t k = 0; k < many; ++k) {
        // k spread over all 24 bits (an odd multiplier is a bijection), skipping the heavy ones.
        const std::uint32_t v = (k * 2654435761u) & 0xFFFFFF;
        p[at++] = Rgba{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                       static_cast<std::uint8_t>(v), 255};
    }
    for (; at < many + 100000; ++at) {
        p[at] = heavyA;
    }
    for (; at < image.PixelCount(); ++at) {
        p[at] = heavyB;
    }
    ColourHistogram histogram;
    histogram.Add(image);
    EXPECT_FALSE(histogram.Exact());
    const std::vector<HistogramEntry> entries = histogram.Entries();
    std::uint64_t total = 0;
    for (const HistogramEntry& e : entries) {
        total += e.count;
    }
    EXPECT_EQ(total, image.PixelCount());
    EXPECT_LT(entries.size(), many);
    // The bins holding the heavy colours are nearly all theirs, so their means are theirs.
    for (const Rgba& heavy : {heavyA, heavyB}) {
        EXPECT_TRUE(std::any_of(
            entries.begin(), entries.end(),
            [&](const HistogramEntry& e) { return e.colour == heavy && e.count >= 100000; }))
            << "heavy colour " << int(heavy.r) << "," << int(heavy.g) << "," << int(heavy.b);
    }
}

}  // namespace
