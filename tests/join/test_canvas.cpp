#include <gtest/gtest.h>

#include "join/canvas.h"
#include "platform/runtime_error.h"
#include "tests/join/picture_fixtures.h"

namespace {

using join::ArgbOf;
using join::Picture;
using jointest::Filled;
using jointest::kBlue;
using jointest::kGreen;
using jointest::kRed;

constexpr join::Argb kBackground = ArgbOf(240, 240, 240);

TEST(Canvas, ReducedSideRoundsTheExactProductHalvesToEven) {
    const struct {
        int side;
        int percent;
        int expected;
    } cases[] = {
        {5, 50, 2},   // 2.5 -> 2
        {3, 50, 2},   // 1.5 -> 2
        {5, 30, 2},   // 0.3f lies above 0.3: 1.50000006 -> 2
        {5, 70, 3},   // 0.7f lies below 0.7: 3.49999994 -> 3
        {150, 1, 1},  // 1.49999997 -> 1
        {151, 1, 2},  // 1.50999997 -> 2
        {640, 33, 211}, {100, 100, 100},
        {50, 1, 1},  // 0.49999999 rounds to 0: a side never vanishes
        {1, 1, 1},      {0, 50, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(join::ReducedSide(c.side, c.percent), c.expected)
            << c.side << " at " << c.percent;
    }
}

TEST(Canvas, GrowingKeepsWhatIsDrawnAndShowsTheBackground) {
    join::Canvas canvas(kBackground, 16383, 65535);
    canvas.Clear(2, 2);
    const Picture red = Filled(3, 2, kRed);
    // Many small steps: the storage grows in large ones, the visible size exactly.
    for (int i = 0; i < 50; ++i) {
        canvas.Resize(3 * (i + 1), i < 10 ? 2 : 4);
        canvas.Draw(red, 3 * i, 0);
    }
    const Picture view = canvas.View();
    ASSERT_EQ(view.size(), QSize(150, 4));
    EXPECT_EQ(view.Pixel(0, 0), kRed);
    EXPECT_EQ(view.Pixel(149, 1), kRed);
    EXPECT_EQ(view.Pixel(0, 3), kBackground);  // below a shorter picture
    EXPECT_EQ(view.Pixel(149, 2), kBackground);

    // A cleared canvas shows nothing of what was drawn before when it grows again.
    canvas.Clear(2, 2);
    canvas.Resize(150, 4);
    EXPECT_EQ(canvas.View().Pixel(0, 0), kBackground);
    EXPECT_EQ(canvas.View().Pixel(149, 1), kBackground);
}

TEST(Canvas, ShrinkingThenGrowingAgainRevealsOnlyTheBackground) {
    const struct {
        QSize shrunk;
        QPoint revealed;  // a pixel outside the shrunk size, inside the full one
    } cases[] = {
        {{40, 2}, {39, 2}}, {{40, 2}, {10, 30}}, {{3, 50}, {39, 10}},
        {{3, 2}, {20, 20}}, {{0, 0}, {0, 0}},    {{1, 60}, {30, 55}},
    };
    for (const auto& c : cases) {
        join::Canvas canvas(kBackground, 16383, 65535);
        const Picture red = Filled(40, 60, kRed);
        canvas.Clear(40, 60);
        canvas.Draw(red, 0, 0);
        canvas.Resize(c.shrunk.width(), c.shrunk.height());
        // Growing past the first storage as well: what was drawn must not come back.
        canvas.Resize(400, 600);
        canvas.Resize(40, 60);
        const Picture view = canvas.View();
        ASSERT_EQ(view.size(), QSize(40, 60));
        EXPECT_EQ(view.Pixel(c.revealed.x(), c.revealed.y()), kBackground)
            << c.shrunk.width() << " x " << c.shrunk.height();
        if (c.shrunk.width() > 0 && c.shrunk.height() > 0) {
            EXPECT_EQ(view.Pixel(0, 0), kRed);
        }
    }
}

TEST(Canvas, TransparentPixelsShowTheBackgroundAndStretchingFillsExactly) {
    Picture picture = Filled(4, 4, 0, true);
    picture.SetPixel(0, 0, kBlue);
    join::Canvas canvas(kBackground, 16383, 65535);
    canvas.Clear(4, 4);
    canvas.Draw(picture, 0, 0);
    EXPECT_EQ(canvas.View().Pixel(0, 0), kBlue);
    EXPECT_EQ(canvas.View().Pixel(3, 3), kBackground);

    Picture reduced = join::BlankPicture(3, 1, kBackground);
    join::DrawStretched(reduced, Filled(10, 10, kGreen));
    ASSERT_EQ(reduced.size(), QSize(3, 1));
    EXPECT_EQ(reduced.Pixel(0, 0), kGreen);
    EXPECT_EQ(reduced.Pixel(2, 0), kGreen);
}

}  // namespace
