// The nearest-entry search against a plain scan of the whole palette, for palettes of every size
// and every luma weight: the search skips entries by bounds, and a bound that is off shows here.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <ostream>
#include <random>
#include <vector>

#include "converter/palette_search.h"

namespace {

using converter::ColourMetric;
using converter::PaletteSearch;
using converter::Rgba;

int ScanNearest(const std::vector<Rgba>& palette, const ColourMetric& metric, int r, int g, int b) {
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const int d = metric.Distance(palette[i].r - r, palette[i].g - g, palette[i].b - b);
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

struct SearchCase {
    int entries;
    int lumaWeight;
    int spread;  // entries lie within this distance of a few centres: dense, hard cells
    // Queries lie within this distance of the centres too (255: anywhere). Close queries fill
    // the large cells with enough queries that the search moves on to the small ones.
    int askedSpread = 255;
};

void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.entries << " entries, luma weight " << c.lumaWeight << ", spread " << c.spread
        << ", queries' spread " << c.askedSpread;
}

class NearestEntry : public ::testing::TestWithParam<SearchCase> {};

TEST_P(NearestEntry, MatchesAScanOfEveryEntry) {
    const SearchCase c = GetParam();
    std::mt19937 random(static_cast<unsigned>(c.entries * 7 + c.lumaWeight));
    std::uniform_int_distribution<int> channel(0, 255);
    std::uniform_int_distribution<int> offset(-c.spread, c.spread);
    const Rgba centres[3] = {{40, 200, 90, 255}, {250, 250, 250, 255}, {0, 0, 0, 255}};
    std::vector<Rgba> palette;
    for (int i = 0; i < c.entries; ++i) {
        const Rgba& centre = centres[i % 3];
        auto near = [&](int v) {
            return static_cast<std::uint8_t>(std::clamp(v + offset(random), 0, 255));
        };
        palette.push_back(Rgba{near(centre.r), near(centre.g), near(centre.b), 255});
    }
    if (c.entries > 3) {
        palette[3] = palette[1];  // a repeated entry: the lower index must win
    }
    const ColourMetric metric{c.lumaWeight};
    PaletteSearch search(palette, metric);
    std::vector<Rgba> asked;
    std::uniform_int_distribution<int> askedOffset(-c.askedSpread, c.askedSpread);
    for (int i = 0; i < 30000; ++i) {
        int r = channel(random), g = channel(random), b = channel(random);
        if (c.askedSpread < 255) {
            const Rgba& centre = centres[i % 3];
            r = std::clamp(centre.r + askedOffset(random), 0, 255);
            g = std::clamp(centre.g + askedOffset(random), 0, 255);
            b = std::clamp(centre.b + askedOffset(random), 0, 255);
        }
        ASSERT_EQ(search.Nearest(r, g, b), ScanNearest(palette, metric, r, g, b))
            << "colour " << r << "," << g << "," << b;
        asked.push_back(Rgba{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                             static_cast<std::uint8_t>(b), 255});
    }
    // Asked again, last first: answers remembered, and colours whose memory another took, agree.
    for (auto c = asked.rbegin(); c != asked.rend(); ++c) {
        ASSERT_EQ(search.Nearest(c->r, c->g, c->b), ScanNearest(palette, metric, c->r, c->g, c->b))
            << "colour " << int(c->r) << "," << int(c->g) << "," << int(c->b) << " again";
    }
    for (const Rgba& entry : palette) {
        ASSERT_EQ(search.Nearest(entry.r, entry.g, entry.b),
                  ScanNearest(palette, metric, entry.r, entry.g, entry.b));
    }
}

INSTANTIATE_TEST_SUITE_P(Palettes, NearestEntry,
                         ::testing::Values(SearchCase{1, 0, 255}, SearchCase{2, 1, 255},
                                           SearchCase{16, 0, 255}, SearchCase{16, 4, 20},
                                           SearchCase{256, 0, 255}, SearchCase{256, 1, 255},
                                           SearchCase{256, 1, 12}, SearchCase{256, 4, 40},
                                           SearchCase{255, 2, 3}, SearchCase{16, 4, 20, 6},
                                           SearchCase{256, 0, 255, 10}, SearchCase{256, 1, 12, 8},
                                           SearchCase{256, 4, 40, 30}));

// Greys a fixed step apart, with the palette's order shuffled: a grey halfway between two entries
// is as near to both, and the lower index must win. Each cell's list comes from the larger cell
// around it, so an entry dropped on a tie anywhere in that chain shows here. Every grey is asked,
// and enough colours around each that its cells' smallest size answers as well.
struct RampCase {
    int step;
    int lumaWeight;
};

void PrintTo(const RampCase& c, std::ostream* os) {
    *os << "step " << c.step << ", luma weight " << c.lumaWeight;
}

class NearestOnTies : public ::testing::TestWithParam<RampCase> {};

TEST_P(NearestOnTies, GoesToTheLowerIndex) {
    const RampCase c = GetParam();
    std::vector<Rgba> palette;
    for (int v = 0; v <= 255; v += c.step) {
        const auto u = static_cast<std::uint8_t>(v);
        palette.push_back(Rgba{u, u, u, 255});
    }
    std::mt19937 random(static_cast<unsigned>(c.step));
    std::shuffle(palette.begin(), palette.end(), random);
    const ColourMetric metric{c.lumaWeight};
    PaletteSearch search(palette, metric);
    std::uniform_int_distribution<int> offset(-3, 3);
    for (int round = 0; round < 80; ++round) {
        for (int v = 0; v <= 255; ++v) {
            const int r = round == 0 ? v : std::clamp(v + offset(random), 0, 255);
            const int g = round == 0 ? v : std::clamp(v + offset(random), 0, 255);
            const int b = round == 0 ? v : std::clamp(v + offset(random), 0, 255);
            ASSERT_EQ(search.Nearest(r, g, b), ScanNearest(palette, metric, r, g, b))
                << "colour " << r << "," << g << "," << b << ", round " << round;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ramps, NearestOnTies,
                         ::testing::Values(RampCase{2, 0}, RampCase{2, 1}, RampCase{4, 4},
                                           RampCase{16, 1}, RampCase{17, 2}, RampCase{64, 0},
                                           RampCase{255, 3}));

TEST(ColourMetric, WeighsLumaOnTopOfTheChannels) {
    const ColourMetric plain{0};
    const ColourMetric weighted{1};
    // Green carries most luma, blue least: with the weight, a step in green costs more.
    EXPECT_EQ(plain.Distance(0, 10, 0), plain.Distance(0, 0, 10));
    EXPECT_GT(weighted.Distance(0, 10, 0), weighted.Distance(0, 0, 10));
    // A change of hue at equal luma costs no more than without the weight.
    EXPECT_EQ(weighted.Distance(38, -19, 0), plain.Distance(38, -19, 0));
    // The largest distance still fits in an int.
    const ColourMetric heaviest{ColourMetric::kMaxLumaWeight};
    EXPECT_GT(heaviest.Distance(255, 255, 255), heaviest.Distance(255, 255, 254));
    EXPECT_GT(heaviest.Distance(-255, -255, -255), 0);
}

}  // namespace
