// Choosing a palette: a picture's own colours when they fit (a transparent entry counted among
// them), the heaviest colours kept exactly when there is one colour too many, well placed entries
// for clustered colours, one palette for several pictures, and the limits on the options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "converter/convert_error.h"
#include "converter/palette_choice.h"
#include "tests/converter/colour_fixtures.h"

namespace {

using converter::ChoosePalette;
using converter::ColourHistogram;
using converter::Palette;
using converter::Rgba;
using converter_test::ColourRun;
using converter_test::PictureOfRuns;
using converter_test::SpreadColours;

converter::PaletteOptions Entries(int maxColors) {
    converter::PaletteOptions options;
    options.maxColors = maxColors;
    return options;
}

std::uint32_t Key(const Rgba& c) {
    return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
}

std::set<std::uint32_t> OpaqueKeys(const Palette& palette) {
    std::set<std::uint32_t> keys;
    for (std::size_t i = 0; i < palette.colours.size(); ++i) {
        if (static_cast<int>(i) != palette.transparentIndex) {
            EXPECT_EQ(palette.colours[i].a, 255);
            keys.insert(Key(palette.colours[i]));
        }
    }
    return keys;
}

struct FitCase {
    int opaque;        // distinct opaque colours of the picture
    bool transparent;  // whether it also has transparent pixels
    int maxColors;
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.opaque << " colours" << (c.transparent ? " and transparency" : "") << " in "
        << c.maxColors;
}

class ColoursThatFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(ColoursThatFit, AreThePaletteExactly) {
    const FitCase c = GetParam();
    std::vector<ColourRun> runs;
    std::set<std::uint32_t> want;
    for (const Rgba& colour : SpreadColours(c.opaque)) {
        runs.push_back({colour, 3});
        want.insert(Key(colour));
    }
    if (c.transparent) {
        runs.push_back({Rgba{1, 2, 3, 0}, 5});
    }
    ColourHistogram histogram;
    histogram.Add(PictureOfRuns(runs, 1));
    const Palette palette = ChoosePalette(histogram, Entries(c.maxColors));
    EXPECT_EQ(OpaqueKeys(palette), want);
    EXPECT_EQ(palette.colours.size(), want.size() + (c.transparent ? 1 : 0));
    if (c.transparent) {
        ASSERT_GE(palette.transparentIndex, 0);
        EXPECT_EQ(palette.colours[static_cast<std::size_t>(palette.transparentIndex)].a, 0);
    } else {
        EXPECT_EQ(palette.transparentIndex, -1);
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, ColoursThatFit,
                         ::testing::Values(FitCase{256, false, 256}, FitCase{255, true, 256},
                                           FitCase{216, false, 216}, FitCase{127, true, 128},
                                           FitCase{8, false, 8}, FitCase{7, true, 8},
                                           FitCase{2, false, 2}, FitCase{1, true, 2},
                                           FitCase{0, true, 2}, FitCase{3, false, 256}));

// N + 1 colours for N entries: N - 1 heavy colours, many pixels each, and two of one pixel each.
// Whatever shares an entry with a light colour, the N - 1 heaviest keep their exact values.
class OneColourTooMany : public ::testing::TestWithParam<int> {};

TEST_P(OneColourTooMany, KeepsTheHeaviestExactly) {
    const int n = GetParam();
    const std::vector<Rgba> colours = SpreadColours(n + 1);
    std::vector<ColourRun> runs;
    for (int i = 0; i < n - 1; ++i) {
        runs.push_back({colours[static_cast<std::size_t>(i)], 1000 + i});
    }
    runs.push_back({colours[static_cast<std::size_t>(n - 1)], 1});
    runs.push_back({colours[static_cast<std::size_t>(n)], 1});
    ColourHistogram histogram;
    histogram.Add(PictureOfRuns(runs, 1));
    const Palette palette = ChoosePalette(histogram, Entries(n));
    EXPECT_LE(palette.colours.size(), static_cast<std::size_t>(n));
    const std::set<std::uint32_t> kept = OpaqueKeys(palette);
    for (int i = 0; i < n - 1; ++i) {
        EXPECT_TRUE(kept.count(Key(colours[static_cast<std::size_t>(i)])))
            << "heavy colour " << i << " lost";
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, OneColourTooMany, ::testing::Values(256, 216, 64, 8, 2));

TEST(PaletteChoice, OneColourTooManyWithTransparencyKeepsTheHeaviestExactly) {
    // Eight entries: seven for colours, one for transparency; eight opaque colours given.
    const std::vector<Rgba> colours = SpreadColours(8);
    std::vector<ColourRun> runs = {{Rgba{0, 0, 0, 0}, 50}};
    for (int i = 0; i < 7; ++i) {
        runs.push_back({colours[static_cast<std::size_t>(i)], 1000});
    }
    runs.push_back({colours[7], 1});
    ColourHistogram histogram;
    histogram.Add(PictureOfRuns(runs, 1));
    const Palette palette = ChoosePalette(histogram, Entries(8));
    EXPECT_EQ(palette.colours.size(), 8u);
    ASSERT_GE(palette.transparentIndex, 0);
    const std::set<std::uint32_t> kept = OpaqueKeys(palette);
    for (int i = 0; i < 6; ++i) {  // N - 2 heaviest of the opaque ones, at the least
        EXPECT_TRUE(kept.count(Key(colours[static_cast<std::size_t>(i)]))) << i;
    }
}

TEST(PaletteChoice, PutsOneEntryInEachClusterOfColours) {
    // Sixteen tight clusters far apart and sixteen entries: every pixel must land within its
    // cluster's spread of an entry, which a palette that split a cluster or merged two misses.
    const std::vector<Rgba> centres = {
        {20, 20, 20, 255},   {20, 20, 230, 255},   {20, 230, 20, 255},   {20, 230, 230, 255},
        {230, 20, 20, 255},  {230, 20, 230, 255},  {230, 230, 20, 255},  {230, 230, 230, 255},
        {125, 20, 125, 255}, {125, 230, 125, 255}, {20, 125, 125, 255},  {230, 125, 125, 255},
        {125, 125, 20, 255}, {125, 125, 230, 255}, {125, 125, 125, 255}, {70, 180, 70, 255}};
    std::mt19937 random(7);
    std::uniform_int_distribution<int> offset(-4, 4);
    std::vector<ColourRun> runs;
    for (int i = 0; i < 4000; ++i) {
        const Rgba& c = centres[static_cast<std::size_t>(i) % centres.size()];
        runs.push_back({Rgba{static_cast<std::uint8_t>(c.r + offset(random)),
                             static_cast<std::uint8_t>(c.g + offset(random)),
                             static_cast<std::uint8_t>(c.b + offset(random)), 255},
                        1 + i % 5});
    }
    ColourHistogram histogram;
    histogram.Add(PictureOfRuns(runs, 1));
    const Palette palette = ChoosePalette(histogram, Entries(16));
    ASSERT_EQ(palette.colours.size(), 16u);
    for (const ColourRun& run : runs) {
        int least = 1 << 30;
        for (const Rgba& p : palette.colours) {
            const int dr = p.r - run.colour.r, dg = p.g - run.colour.g, db = p.b - run.colour.b;
            least = std::min(least, dr * dr + dg * dg + db * db);
        }
        ASSERT_LE(least, 3 * 8 * 8) << "a colour far from every entry";
    }
}

TEST(PaletteChoice, OnePaletteFromSeveralPicturesHoldsAllTheirColours) {
    const std::vector<Rgba> colours = SpreadColours(12);
    ColourHistogram histogram;
    histogram.Add(PictureOfRuns({{colours[0], 5}, {colours[1], 5}, {colours[2], 5}}, 5));
    histogram.Add(PictureOfRuns({{colours[2], 4}, {colours[3], 4}, {Rgba{}, 4}}, 4));
    std::vector<ColourRun> third;
    for (std::size_t i = 4; i < colours.size(); ++i) {
        third.push_back({colours[i], 2});
    }
    histogram.Add(PictureOfRuns(third, 4));
    const Palette palette = ChoosePalette(histogram, Entries(16));
    std::set<std::uint32_t> want;
    for (const Rgba& c : colours) {
        want.insert(Key(c));
    }
    EXPECT_EQ(OpaqueKeys(palette), want);
    EXPECT_GE(palette.transparentIndex, 0);
}

// Colours in nine wide clusters of uneven weight, with some transparency: enough distinct colours
// that the k-means passes share them out over threads, and have a long way to go.
std::vector<ColourRun> ClusteredRuns() {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> offset(-30, 30);
    std::vector<ColourRun> runs{{Rgba{}, 500}};
    for (int i = 0; i < 40000; ++i) {
        const int centre = i % 9;
        auto near = [&](int v) {
            return static_cast<std::uint8_t>(std::clamp(v + offset(random), 0, 255));
        };
        runs.push_back(
            {Rgba{near(28 * centre), near(255 - 20 * centre), near(centre * centre * 3), 255},
             1 + i % 7});
    }
    return runs;
}

// The squared error of the opaque runs, each at its nearest opaque palette entry.
double SquaredError(const std::vector<ColourRun>& runs, const Palette& palette) {
    double total = 0;
    for (const ColourRun& run : runs) {
        if (run.colour.a == 0) {
            continue;
        }
        int least = 1 << 30;
        for (std::size_t i = 0; i < palette.colours.size(); ++i) {
            if (static_cast<int>(i) == palette.transparentIndex) {
                continue;
            }
            const Rgba& p = palette.colours[i];
            const int dr = p.r - run.colour.r, dg = p.g - run.colour.g, db = p.b - run.colour.b;
            least = std::min(least, dr * dr + dg * dg + db * db);
        }
        total += static_cast<double>(least) * run.count;
    }
    return total;
}

TEST(PaletteChoice, IsTheSameForAnyNumberOfThreads) {
    // Any difference in how the parts' sums or farthest distances are put together moves an
    // entry.
    ColourHistogram histogram;
    histogram.Add(PictureOfRuns(ClusteredRuns(), 512));
    for (const int colours : {256, 64, 8}) {
        converter::PaletteOptions options = Entries(colours);
        options.threads = 1;
        const Palette one = ChoosePalette(histogram, options);
        ASSERT_EQ(one.colours.size(), static_cast<std::size_t>(colours));
        for (const int threads : {2, 3, 5}) {
            options.threads = threads;
            const Palette many = ChoosePalette(histogram, options);
            EXPECT_EQ(many.transparentIndex, one.transparentIndex);
            ASSERT_EQ(many.colours.size(), one.colours.size());
            for (std::size_t i = 0; i < one.colours.size(); ++i) {
                EXPECT_EQ(Key(many.colours[i]), Key(one.colours[i]))
                    << colours << " colours, " << threads << " threads, entry " << i;
            }
        }
    }
}

TEST(PaletteChoice, AHistogramHandedOverGivesTheSamePalette) {
    // The overload that frees the histogram's table first must see the same colours, counts and
    // transparency. The picture's last row is transparent past the runs.
    converter::Image picture = PictureOfRuns(ClusteredRuns(), 512);
    for (const bool transparent : {true, false}) {
        if (!transparent) {
            std::replace_if(
                picture.Pixels(), picture.Pixels() + picture.PixelCount(),
                [](const Rgba& c) { return c.a == 0; }, Rgba{10, 20, 30, 255});
        }
        for (const int colours : {256, 8}) {
            ColourHistogram histogram;
            histogram.Add(picture);
            ASSERT_EQ(histogram.HasTransparency(), transparent);
            const ColourHistogram counted = histogram;
            const Palette kept = ChoosePalette(histogram, Entries(colours));
            const Palette handed = ChoosePalette(std::move(histogram), Entries(colours));
            // Left empty, and able to count again.
            EXPECT_TRUE(histogram.Entries().empty());
            histogram.Add(picture);
            EXPECT_EQ(histogram.Entries().size(), counted.Entries().size());
            EXPECT_EQ(handed.transparentIndex, kept.transparentIndex);
            ASSERT_EQ(handed.colours.size(), kept.colours.size());
            for (std::size_t i = 0; i < kept.colours.size(); ++i) {
                EXPECT_EQ(Key(handed.colours[i]), Key(kept.colours[i])) << colours << " " << i;
            }
            ASSERT_EQ(handed.known.size(), kept.known.size());
            for (std::size_t i = 0; i < kept.known.size(); ++i) {
                EXPECT_EQ(Key(handed.known[i].colour), Key(kept.known[i].colour));
                EXPECT_EQ(handed.known[i].entry, kept.known[i].entry);
            }
        }
    }
}

TEST(PaletteChoice, OverRelaxedPassesDoAtLeastWhatTwiceAsManyPlainOnesDo) {
    // Moving each colour past its entries' mean is what lets the default take few passes; a
    // step in the wrong direction or too short shows as more error than the plain passes leave.
    const std::vector<ColourRun> runs = ClusteredRuns();
    ColourHistogram histogram;
    histogram.Add(PictureOfRuns(runs, 512));
    for (const int colours : {256, 64, 8}) {
        const converter::PaletteOptions relaxed = Entries(colours);
        ASSERT_GT(relaxed.overRelaxation, 1);
        converter::PaletteOptions plain = relaxed;
        plain.overRelaxation = 1;
        plain.refineIterations = 2 * relaxed.refineIterations;
        EXPECT_LE(SquaredError(runs, ChoosePalette(histogram, relaxed)),
                  SquaredError(runs, ChoosePalette(histogram, plain)))
            << colours << " colours";
    }
}

// Every colour the palette says it knows the nearest opaque entry of has that entry: no other
// is nearer by the metric, and an entry as near has a higher index.
void ExpectKnownAreNearest(const Palette& palette, const converter::ColourMetric& metric) {
    for (const converter::KnownNearest& k : palette.known) {
        ASSERT_LT(k.entry, palette.colours.size());
        ASSERT_NE(static_cast<int>(k.entry), palette.transparentIndex);
        const int at = metric.Distance(k.colour, palette.colours[k.entry]);
        for (std::size_t i = 0; i < palette.colours.size(); ++i) {
            if (static_cast<int>(i) == palette.transparentIndex) {
                continue;
            }
            const int d = metric.Distance(k.colour, palette.colours[i]);
            ASSERT_TRUE(d > at || (d == at && i >= k.entry))
                << "colour " << int(k.colour.r) << "," << int(k.colour.g) << "," << int(k.colour.b)
                << " known at entry " << int(k.entry) << ", entry " << i << " as near or nearer";
        }
    }
}

TEST(PaletteChoice, KnowsTheNearestEntryOfEveryColourItSaw) {
    // Clustered colours through the k-means passes; every grey against a few entries, where
    // greys half way between two entries tie and must go to the lower; and colours that fit.
    std::vector<ColourRun> greys;
    for (int v = 0; v < 256; ++v) {
        const auto g = static_cast<std::uint8_t>(v);
        greys.push_back({Rgba{g, g, g, 255}, 1 + v % 3});
    }
    struct Case {
        const char* name;
        std::vector<ColourRun> runs;
        int colours;
    };
    const Case cases[] = {{"clustered", ClusteredRuns(), 256},
                          {"clustered", ClusteredRuns(), 8},
                          {"greys", greys, 7},
                          {"greys", greys, 16},
                          {"fitting", {{Rgba{1, 2, 3, 255}, 4}, {Rgba{200, 0, 9, 255}, 2}}, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.colours) + " colours");
        ColourHistogram histogram;
        histogram.Add(PictureOfRuns(c.runs, 1));
        for (const int weight : {0, 1, 3, 4}) {
            converter::PaletteOptions options = Entries(c.colours);
            options.metric.lumaWeight = weight;
            const Palette palette = ChoosePalette(histogram, options);
            std::set<std::uint32_t> seen;
            for (const ColourRun& run : c.runs) {
                if (run.colour.a != 0) {
                    seen.insert(Key(run.colour));
                }
            }
            std::set<std::uint32_t> known;
            for (const converter::KnownNearest& k : palette.known) {
                known.insert(Key(k.colour));
            }
            EXPECT_EQ(known, seen);
            EXPECT_EQ(palette.knownBy.lumaWeight, weight);
            ExpectKnownAreNearest(palette, options.metric);
        }
    }
}

TEST(PaletteChoice, RefusesCountsWeightsAndOverRelaxationsOutOfRange) {
    ColourHistogram histogram;
    histogram.Add(PictureOfRuns({{Rgba{1, 2, 3, 255}, 4}}, 2));
    for (const int count : {-1, 0, 1, 257}) {
        EXPECT_THROW(ChoosePalette(histogram, Entries(count)), converter::ConvertError) << count;
    }
    for (const int weight : {-1, converter::ColourMetric::kMaxLumaWeight + 1}) {
        EXPECT_THROW(ChoosePalette(histogram, {256, 20, converter::ColourMetric{weight}}),
                     converter::ConvertError)
            << weight;
    }
    for (const double relax : {0.5, 2.0, std::nan("")}) {
        converter::PaletteOptions options = Entries(256);
        options.overRelaxation = relax;
        EXPECT_THROW(ChoosePalette(histogram, options), converter::ConvertError) << relax;
    }
}

}  // namespace
