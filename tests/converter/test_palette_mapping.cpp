// Mapping pictures onto a given palette: transparent pixels to the transparent entry wherever it
// sits, the nearest entry otherwise, lossless dithering when every colour is in the palette, the
// mean colour of an area kept by dithering, and moving entries to the means of their pixels.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "converter/colour_histogram.h"
#include "converter/convert_error.h"
#include "converter/palette_choice.h"
#include "converter/palette_mapping.h"
#include "converter/palette_search.h"
#include "tests/converter/colour_fixtures.h"

namespace {

using converter::IndexedImage;
using converter::MapToPalette;
using converter::Palette;
using converter::Rgba;
using converter_test::PictureOfRuns;

// Fully transparent black; alpha 0 is what these tests treat as a transparent pixel.
constexpr Rgba kClear{0, 0, 0, 0};

// Only the dither flag is set, so the metric, run bias and the other options keep their defaults.
converter::MappingOptions Dithered(bool dither) {
    converter::MappingOptions options;
    options.dither = dither;
    return options;
}

TEST(PaletteMapping, TransparentPixelsTakeTheTransparentEntryWhereverItIs) {
    const Rgba red{250, 10, 10, 255}, blue{10, 10, 250, 255};
    // The transparent entry sits at index 0, ahead of the colours, so the test shows that the
    // mapper follows transparentIndex rather than a fixed position.
    const Palette palette{{kClear, red, blue}, 0};
    const converter::Image image =
        PictureOfRuns({{Rgba{240, 30, 20, 255}, 2}, {kClear, 3}, {Rgba{0, 40, 200, 128}, 1}}, 3);
    for (const bool dither : {false, true}) {
        SCOPED_TRACE(dither ? "dithered" : "nearest");
        const IndexedImage out = MapToPalette(image, palette, Dithered(dither));
        // With a width of 3 the six pixels form two rows: two reddish pixels go to red, three
        // clear ones go to entry 0, and the alpha 128 pixel goes to blue. Only alpha 0 is sent to
        // the transparent entry.
        EXPECT_EQ(out.indices, (std::vector<std::uint8_t>{1, 1, 0, 0, 0, 2}));
        EXPECT_EQ(out.transparentIndex, 0);
        EXPECT_EQ(out.palette, palette.colours);
        EXPECT_EQ(out.width, 3u);
        EXPECT_EQ(out.height, 2u);
    }
}

// Checks that undithered mapping agrees pixel for pixel with PaletteSearch::Nearest for several
// luma weights, so both paths rank entries the same way, ties included.
TEST(PaletteMapping, NearestFollowsTheMetric) {
    std::mt19937 random(3);
    std::uniform_int_distribution<int> channel(0, 255);
    std::vector<Rgba> colours;
    for (int i = 0; i < 40; ++i) {
        colours.push_back(Rgba{static_cast<std::uint8_t>(channel(random)),
                               static_cast<std::uint8_t>(channel(random)),
                               static_cast<std::uint8_t>(channel(random)), 255});
    }
    // Every seventh pixel gets green 0, so some colours sit at the edge of the channel range.
    converter::Image image(64, 64);
    for (std::size_t i = 0; i < image.PixelCount(); ++i) {
        image.Pixels()[i] = Rgba{static_cast<std::uint8_t>(channel(random)),
                                 static_cast<std::uint8_t>(i % 7 == 0 ? 0 : channel(random)),
                                 static_cast<std::uint8_t>(channel(random)), 255};
    }
    for (const int weight : {0, 1, 3}) {
        const converter::ColourMetric metric{weight};
        // The palette has no transparent entry (-1), which is allowed here because every pixel is
        // opaque.
        const IndexedImage out =
            MapToPalette(image, Palette{colours, -1}, {false, 16, metric, 0, 0});
        converter::PaletteSearch search(colours, metric);
        for (std::size_t i = 0; i < image.PixelCount(); ++i) {
            const Rgba c = image.Pixels()[i];
            ASSERT_EQ(out.indices[i], search.Nearest(c.r, c.g, c.b)) << "pixel " << i;
        }
    }
}

TEST(PaletteMapping, DitheringOntoAPaletteOfEveryColourIsLossless) {
    const std::vector<Rgba> colours = converter_test::SpreadColours(200);
    std::vector<converter_test::ColourRun> runs;
    // 7 shares no factor with 200, so stepping by 7 reaches each of the 200 colours, fifteen times
    // each over 3000 runs.
    for (std::size_t i = 0; i < 3000; ++i) {
        runs.push_back({colours[(i * 7) % colours.size()], 1 + static_cast<int>(i % 3)});
    }
    const converter::Image image = PictureOfRuns(runs, 97);
    const IndexedImage out = MapToPalette(image, Palette{colours, -1}, Dithered(true));
    for (std::size_t i = 0; i < image.PixelCount(); ++i) {
        // Each pixel is already a palette entry, so there is no error to diffuse and any carried
        // error would show as a changed pixel.
        ASSERT_EQ(out.palette[out.indices[i]], image.Pixels()[i]) << "pixel " << i;
    }
}

// Grey 100 lies half way between black and grey 200, so neither entry alone keeps the area's mean.
TEST(PaletteMapping, DitheringKeepsTheMeanOfAnAreaBetweenTwoEntries) {
    const Rgba grey{100, 100, 100, 255};
    const converter::Image image = PictureOfRuns({{grey, 64 * 64}}, 64);
    const Palette palette{{Rgba{0, 0, 0, 255}, Rgba{200, 200, 200, 255}}, -1};
    const IndexedImage plain = MapToPalette(image, palette, Dithered(false));
    const IndexedImage dithered = MapToPalette(image, palette, Dithered(true));
    double sum = 0;
    for (const std::uint8_t index : dithered.indices) {
        sum += palette.colours[index].r;
    }
    // Dithering must mix the two entries about evenly. For example, if half the pixels are 0 and
    // half are 200, the mean red is 100, and the test allows it to be off by 2.
    EXPECT_NEAR(sum / static_cast<double>(dithered.indices.size()), 100, 2);
    // Without dithering the whole area takes one entry.
    EXPECT_TRUE(std::all_of(plain.indices.begin(), plain.indices.end(),
                            [&](std::uint8_t i) { return i == plain.indices[0]; }));
}

TEST(PaletteMapping, APixelKeepsTheEntryBeforeItWithinTheRunBias) {
    // Grey 48 goes to black; 51 is nearer to grey 100 but only (51 / 49)^2 = 8 % further from
    // black, 60 is 125 % further, 49 is 8 % further from grey 100 than from black. A colour in the
    // palette always maps to itself.
    const Palette palette{{Rgba{0, 0, 0, 255}, Rgba{100, 100, 100, 255}}, -1};
    auto grey = [](std::uint8_t v) { return Rgba{v, v, v, 255}; };
    const converter::Image image = PictureOfRuns(
        {{grey(48), 1}, {grey(51), 1}, {grey(60), 1}, {grey(49), 1}, {grey(0), 1}}, 5);
    converter::MappingOptions options;
    options.metric = converter::ColourMetric{0};
    // The bias acts as a percentage by which a pixel may be further from the entry of the pixel
    // before it and still keep it. At bias 10, 51 keeps black (8 % < 10 %), 60 leaves for grey 100
    // (125 %), 49 keeps grey 100 (8 %), and 0 is exact, so it takes black.
    for (const int bias : {0, 10, 150}) {
        options.runBias = bias;
        SCOPED_TRACE(bias);
        // At bias 150 even 60 stays on black, because its 125 % is under the allowance, so the
        // whole row keeps entry 0.
        const std::vector<std::uint8_t> want =
            bias == 0 ? std::vector<std::uint8_t>{0, 1, 1, 0, 0}
                      : (bias == 10 ? std::vector<std::uint8_t>{0, 0, 1, 1, 0}
                                    : std::vector<std::uint8_t>{0, 0, 0, 0, 0});
        EXPECT_EQ(MapToPalette(image, palette, options).indices, want);
    }
}

TEST(PaletteMapping, ColoursThePaletteKnowsMapAsSearchedOnes) {
    // A palette chosen for a picture knows its colours' nearest entries; mapping that picture and
    // a dithered one, whose colours mostly are not known, gives what a palette without them does.
    std::mt19937 random(5);
    std::uniform_int_distribution<int> channel(0, 255);
    std::vector<converter_test::ColourRun> runs{{kClear, 7}};
    for (int i = 0; i < 3000; ++i) {
        // Coarse steps on red and green make colours repeat, so the histogram holds fewer colours
        // than there are pixels.
        runs.push_back({Rgba{static_cast<std::uint8_t>(channel(random) / 4 * 4),
                             static_cast<std::uint8_t>(channel(random) / 8 * 8),
                             static_cast<std::uint8_t>(channel(random)), 255},
                        1 + i % 4});
    }
    const converter::Image image = PictureOfRuns(runs, 97);
    converter::ColourHistogram histogram;
    histogram.Add(image);
    for (const int colours : {256, 31}) {
        converter::PaletteOptions choice;
        choice.maxColors = colours;
        const Palette known = converter::ChoosePalette(histogram, choice);
        // The chosen palette must carry nearest-entry results, or the comparison below would test
        // nothing.
        ASSERT_FALSE(known.known.empty());
        Palette searched = known;
        searched.known.clear();
        for (const bool dither : {false, true}) {
            SCOPED_TRACE(std::to_string(colours) + (dither ? " colours, dithered" : " colours"));
            // Clearing `known` forces every colour through the search, so equal indices show that
            // the stored answers match the searched ones.
            EXPECT_EQ(MapToPalette(image, known, Dithered(dither)).indices,
                      MapToPalette(image, searched, Dithered(dither)).indices);
        }
    }
}

TEST(PaletteMapping, ColoursKnownByAnotherMetricAreSearched) {
    // Entries said to be nearest by another metric are not taken: here they are wrong by any.
    const Rgba red{250, 10, 10, 255}, blue{10, 10, 250, 255};
    Palette palette{{red, blue}, -1};
    // This entry claims that the reddish colour is nearest to blue, and the claim was made under
    // luma weight 3.
    palette.known = {{Rgba{240, 20, 20, 255}, 1}};
    palette.knownBy.lumaWeight = 3;
    const converter::Image image = PictureOfRuns({{Rgba{240, 20, 20, 255}, 2}}, 2);
    converter::MappingOptions options;
    options.metric.lumaWeight = 1;
    // Mapping uses weight 1, which differs from knownBy, so the stale answer is ignored and the
    // reddish colour goes to red at index 0.
    EXPECT_EQ(MapToPalette(image, palette, options).indices, (std::vector<std::uint8_t>{0, 0}));
}

TEST(PaletteMapping, RefusesPalettesThatCannotHoldThePicture) {
    const converter::Image opaque = PictureOfRuns({{Rgba{5, 5, 5, 255}, 4}}, 2);
    const converter::Image holes = PictureOfRuns({{Rgba{5, 5, 5, 255}, 2}, {kClear, 2}}, 2);
    const converter::Image clear = PictureOfRuns({{kClear, 4}}, 2);
    // An empty palette cannot hold an opaque pixel.
    EXPECT_THROW(MapToPalette(opaque, Palette{}, Dithered(false)), converter::ConvertError);
    EXPECT_THROW(MapToPalette(holes, Palette{{Rgba{5, 5, 5, 255}}, -1}, Dithered(false)),
                 converter::ConvertError);
    // A palette whose only entry is transparent has no opaque entry for an opaque pixel.
    EXPECT_THROW(MapToPalette(opaque, Palette{{kClear}, 0}, Dithered(false)),
                 converter::ConvertError);
    // 257 entries is one more than an 8-bit index can address.
    EXPECT_THROW(MapToPalette(opaque, Palette{std::vector<Rgba>(257, Rgba{1, 1, 1, 255}), -1},
                              Dithered(false)),
                 converter::ConvertError);
    converter::MappingOptions heavy;
    // A luma weight above kMaxLumaWeight is rejected by mapping, just as it is by palette choice.
    heavy.metric = converter::ColourMetric{converter::ColourMetric::kMaxLumaWeight + 1};
    EXPECT_THROW(MapToPalette(opaque, Palette{{Rgba{5, 5, 5, 255}}, -1}, heavy),
                 converter::ConvertError);
    // A wholly transparent picture needs nothing but the transparent entry.
    const IndexedImage out = MapToPalette(clear, Palette{{kClear}, 0}, Dithered(false));
    EXPECT_EQ(out.indices, (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

TEST(PaletteMapping, EntriesMoveToTheMeansOfTheirPixels) {
    const converter::Image image = PictureOfRuns({{Rgba{10, 20, 30, 255}, 3},
                                                  {Rgba{14, 20, 30, 255}, 1},
                                                  {kClear, 2},
                                                  {Rgba{200, 0, 0, 255}, 2}},
                                                 4);
    const Palette palette{{Rgba{0, 0, 0, 255}, kClear, Rgba{255, 0, 0, 255}, Rgba{90, 90, 90, 255}},
                          1};
    // The mapping sends the two bluish-grey colours to black, the two 200-red pixels to pure red,
    // and the clear pixels to entry 1. Grey 90 receives no pixels.
    IndexedImage out = MapToPalette(image, palette, Dithered(false));
    // Updates out.palette in place, setting each used opaque entry to the rounded mean of the
    // source pixels mapped to it.
    converter::MoveEntriesToMeans(image, out);
    EXPECT_EQ(out.palette[0], (Rgba{11, 20, 30, 255}));  // (3 * 10 + 14) / 4 = 11
    EXPECT_EQ(out.palette[1], kClear);                   // the transparent entry stays
    // Both pixels on this entry are (200, 0, 0), so the entry moves from 255 down to exactly 200.
    EXPECT_EQ(out.palette[2], (Rgba{200, 0, 0, 255}));
    EXPECT_EQ(out.palette[3], (Rgba{90, 90, 90, 255}));  // unused: kept
}

}  // namespace
