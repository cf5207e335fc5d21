#include "join/picture.h"

#include <gtest/gtest.h>

#include "tests/join/picture_fixtures.h"

namespace {

using join::ArgbOf;
using join::Picture;
using jointest::Filled;
using jointest::kBlue;
using jointest::kGreen;
using jointest::kRed;

TEST(Picture, SmoothScalingAveragesTheAreaEachPixelCovers) {
    // Columns of red and blue: halving the width mixes each pair evenly, and a third of the
    // width gives each new pixel one and a half source pixels.
    Picture stripes(6, 2, false);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 6; ++x) {
            stripes.SetPixel(x, y, x % 2 == 0 ? kRed : kBlue);
        }
    }
    const Picture half = join::Smoothly(stripes, 3, 1);
    ASSERT_EQ(half.size(), QSize(3, 1));
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(half.Pixel(x, 0), ArgbOf(128, 0, 128)) << x;
    }
    const Picture four = join::Smoothly(stripes, 4, 2);
    // New pixel 0 covers source 0 and half of 1: red 1, blue 0.5 -> 170 and 85.
    EXPECT_EQ(four.Pixel(0, 0), ArgbOf(170, 0, 85));
    // New pixel 2 covers source 3 and half of 4.
    EXPECT_EQ(four.Pixel(2, 1), ArgbOf(85, 0, 170));
    // Growing keeps a one-colour picture one colour.
    const Picture grown = join::Smoothly(Filled(2, 2, kGreen), 5, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(grown.Pixel(x, y), kGreen) << x << "," << y;
        }
    }
}

TEST(Picture, SmoothScalingLendsNoColourFromTransparentPixels) {
    // A transparent pixel's own colour (black here) must not darken its opaque neighbour.
    Picture pair(2, 1, true);
    pair.SetPixel(0, 0, kRed);
    pair.SetPixel(1, 0, ArgbOf(0, 0, 0, 0));
    const Picture one = join::Smoothly(pair, 1, 1);
    ASSERT_TRUE(one.HasAlpha());
    EXPECT_EQ(one.Pixel(0, 0), ArgbOf(255, 0, 0, 128));
    EXPECT_EQ(join::Smoothly(Filled(3, 3, 0, true), 1, 1).Pixel(0, 0), 0u);
}

TEST(Picture, DrawingBlendsOverOrReplacesAndClips) {
    const join::Argb halfRed = ArgbOf(255, 0, 0, 128);
    const struct {
        bool targetAlpha;
        join::Drawing drawing;
        join::Argb expected;
    } cases[] = {
        {false, join::Drawing::Over, ArgbOf(128, 0, 127)},   // half red over blue
        {true, join::Drawing::Over, ArgbOf(128, 0, 127)},    // over opaque blue: opaque
        {true, join::Drawing::Replace, halfRed},             // kept as it is
        {false, join::Drawing::Replace, ArgbOf(128, 0, 0)},  // an opaque target stays opaque
    };
    for (const auto& c : cases) {
        Picture target = Filled(3, 3, kBlue, c.targetAlpha);
        Picture dot = Filled(2, 2, halfRed, true);
        dot.SetPixel(1, 1, 0);  // transparent
        join::Draw(target, dot, QPoint(1, 1), c.drawing);
        EXPECT_EQ(target.Pixel(1, 1), c.expected) << int(c.drawing) << c.targetAlpha;
        EXPECT_EQ(target.Pixel(0, 0), kBlue);
        // A transparent pixel: nothing drawn over, or itself (black on an opaque target).
        const join::Argb transparent = c.targetAlpha ? 0u : ArgbOf(0, 0, 0);
        EXPECT_EQ(target.Pixel(2, 2), c.drawing == join::Drawing::Over ? kBlue : transparent);
    }
    // Partly outside: only what lies inside is drawn.
    Picture target = Filled(2, 2, kBlue);
    join::Draw(target, Filled(3, 3, kRed), QPoint(-2, 1));
    EXPECT_EQ(target.Pixel(0, 1), kRed);
    EXPECT_EQ(target.Pixel(1, 1), kBlue);
    EXPECT_EQ(target.Pixel(0, 0), kBlue);
}

TEST(Picture, CopiesAreDeepAndViewsShareTheirStorage) {
    Picture original = Filled(2, 2, kRed);
    Picture copy = original;
    copy.SetPixel(0, 0, kBlue);
    EXPECT_EQ(original.Pixel(0, 0), kRed);
    join::Argb storage[6] = {kRed, kRed, 0, kRed, kRed, 0};  // two rows, three pixels apart
    Picture view = Picture::View(storage, 2, 2, 3, false);
    view.SetPixel(1, 1, kGreen);
    EXPECT_EQ(storage[4], kGreen);
    EXPECT_EQ(storage[2], 0u);
    EXPECT_EQ(view.Copy(QRect(1, 0, 5, 5)).size(), QSize(1, 2));
    EXPECT_EQ(Filled(1, 1, ArgbOf(200, 100, 50, 51), true).Opaque().Pixel(0, 0),
              ArgbOf(40, 20, 10));
}

}  // namespace
