/*
 * Tests join::PlanLayout, which splits a list of numbered picture sizes into parts and gives each
 * picture a cell and a rectangle, under its options for direction, alignment, gap, margin,
 * pictures per line, explicit size limits and the png flag. With default options its output is
 * compared with ClassicJoin, a small independent version of the strip-or-stack rule, both on
 * hand-worked lists and on thousands of random lists built around the cut limits. Further tables
 * give exact part sizes and rectangles worked out by hand. A random run checks the invariants
 * every layout must keep, and a last test checks the wording of the error for each out-of-range
 * value.
 */
#include <gtest/gtest.h>

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "join/layout.h"

// Readable sizes and rectangles in failure messages.
inline void PrintTo(const QSize& size, std::ostream* os) {
    *os << size.width() << "x" << size.height();
}
// Printed as width x height + x + y, so a failing rectangle comparison shows both its size and its
// place.
inline void PrintTo(const QRect& rect, std::ostream* os) {
    *os << rect.width() << "x" << rect.height() << "+" << rect.x() << "+" << rect.y();
}

namespace {

using join::Alignment;
using join::Direction;
using join::LayoutOptions;
using join::LayoutPart;
using join::LayoutPicture;
using join::SizeLimits;

// The pictures as entries 1, 2, 3, ...
std::vector<LayoutPicture> Numbered(const std::vector<QSize>& sizes) {
    std::vector<LayoutPicture> pictures;
    for (const QSize& size : sizes) {
        // The entry is the count pushed so far plus one, so sizes {a, b, c} become entries 1, 2
        // and 3; tests that need holes in the numbering build their lists by hand.
        pictures.push_back({int(pictures.size()) + 1, size});
    }
    return pictures;
}

// Flattens the picture rectangles of all parts in part order, so a whole layout compares against
// one expected list; which part a rectangle came from is lost.
std::vector<QRect> Rects(const std::vector<LayoutPart>& parts) {
    std::vector<QRect> rects;
    for (const LayoutPart& part : parts) {
        for (const join::Placement& placed : part.pictures) {
            rects.push_back(placed.rect);
        }
    }
    return rects;
}

// Same flattening as Rects but for cells, the space each picture was given, which in a grid can be
// larger than the picture.
std::vector<QRect> Cells(const std::vector<LayoutPart>& parts) {
    std::vector<QRect> cells;
    for (const LayoutPart& part : parts) {
        for (const join::Placement& placed : part.pictures) {
            cells.push_back(placed.cell);
        }
    }
    return cells;
}

// The classic join, written from its rule: each picture goes right after the ones before it
// (side by side, top edges together) or right below them (stacked, left edges together). Before a
// picture that would make the strip wider than 16383 pixels, or the stack higher than 65535, the
// composite so far becomes a part and the picture starts the next one, even when it is larger
// than that on its own. Nothing else ever cuts.
struct ClassicPart {
    // Running size of the composite: the sum along the join and the largest side across it.
    QSize size;
    // Entry numbers in the order placed, compared with the Placement entries of the matching part.
    std::vector<int> entries;
    // Each rectangle is relative to the part's own top-left corner, which restarts at 0,0 after
    // every cut.
    std::vector<QRect> rects;
};

// Has no gap, margin, alignment or grid, only the running width and height of the current part, so
// its output is easy to check by eye against the rule above.
std::vector<ClassicPart> ClassicJoin(const std::vector<LayoutPicture>& pictures, bool vertical) {
    std::vector<ClassicPart> parts;
    int width = 0;
    int height = 0;
    for (const LayoutPicture& picture : pictures) {
        const int w = picture.size.width();
        const int h = picture.size.height();
        // The test is made before the picture is added and in 64 bits, so the sum cannot overflow
        // int. Example: with 16000 already placed, a 384-wide picture gives 16384 > 16383 and
        // cuts, while 383 gives exactly 16383 and joins.
        const bool tooLarge = vertical ? qint64(height) + h > 65535 : qint64(width) + w > 16383;
        // A new part opens for the first picture, or when adding this one would cross the limit;
        // the entries check is never false here, since each pass leaves an entry in the last part.
        // A picture larger than the limit alone still gets a part, and the next one is cut off it
        // again: widths 10, 16384, 10 give three parts.
        if (parts.empty() || (!parts.back().entries.empty() && tooLarge)) {
            parts.emplace_back();
            // Running sizes restart so the new part's rectangles begin at 0.
            width = 0;
            height = 0;
        }
        ClassicPart& part = parts.back();
        if (vertical) {
            // Stacked: each top edge sits at the height so far, left edge at 0, and the part is as
            // wide as its widest picture.
            part.rects.emplace_back(0, height, w, h);
            height += h;
            width = std::max(width, w);
        } else {
            // Side by side: the mirror of the stacked case, top edges at 0 and the height taken
            // from the tallest picture.
            part.rects.emplace_back(width, 0, w, h);
            width += w;
            height = std::max(height, h);
        }
        part.entries.push_back(picture.entry);
        // Rewritten after each picture so the size always matches the rectangles placed so far.
        part.size = QSize(width, height);
    }
    return parts;
}

// Runs PlanLayout with default options apart from the direction and compares part count, part
// sizes, entries and rectangles with ClassicJoin. The ASSERTs here end only this helper, so a
// caller looping over cases goes on to the next case.
void ExpectClassic(const std::vector<LayoutPicture>& pictures, Direction direction) {
    const std::vector<ClassicPart> expected =
        ClassicJoin(pictures, direction == Direction::Vertical);
    const std::vector<LayoutPart> parts = join::PlanLayout(pictures, {.direction = direction});
    // Asserted rather than expected because expected[p] is indexed by the layout's part count
    // below.
    ASSERT_EQ(parts.size(), expected.size());
    for (size_t p = 0; p < parts.size(); ++p) {
        SCOPED_TRACE("part " + std::to_string(p + 1));
        EXPECT_EQ(parts[p].size, expected[p].size);
        // Asserted because entries[i] and rects[i] are indexed by the layout's picture count.
        ASSERT_EQ(parts[p].pictures.size(), expected[p].entries.size());
        for (size_t i = 0; i < parts[p].pictures.size(); ++i) {
            EXPECT_EQ(parts[p].pictures[i].entry, expected[p].entries[i]);
            EXPECT_EQ(parts[p].pictures[i].rect, expected[p].rects[i]) << "picture " << i + 1;
        }
    }
}

// Each case is checked twice, against ClassicJoin and against part sizes worked out by hand, so
// the two cannot agree on a wrong answer unnoticed.
TEST(Layout, DefaultsGiveTheClassicJoin) {
    // Worked example for "empty pictures after a picture too wide": 20000 alone is a part; the 0x0
    // picture gives 20000 + 0 > 16383 and cuts, and 0x5 joins it because 0 + 0 does not exceed the
    // limit, so the parts are 20000x1 and 0x5. In "cut again and again", 8000 + 8000 = 16000 fits
    // and a third would make 24000, so five pictures pair up as 16000x2, 16000x4 and 8000x5.
    const struct {
        const char* name;
        Direction direction;
        std::vector<QSize> sizes;
        std::vector<QSize> partSizes;            // worked out by hand
        std::vector<QPoint> firstPartPositions;  // where given
    } cases[] = {
        {"three side by side",
         Direction::Horizontal,
         {{100, 50}, {80, 70}, {120, 40}},
         {{300, 70}},
         {{0, 0}, {100, 0}, {180, 0}}},
        {"three stacked",
         Direction::Vertical,
         {{100, 50}, {80, 70}, {120, 40}},
         {{120, 160}},
         {{0, 0}, {0, 50}, {0, 120}}},
        {"exactly 16383 wide", Direction::Horizontal, {{16000, 10}, {383, 20}}, {{16383, 20}}, {}},
        {"one pixel wider",
         Direction::Horizontal,
         {{16000, 10}, {384, 20}},
         {{16000, 10}, {384, 20}},
         {}},
        {"16384 wide alone",
         Direction::Horizontal,
         {{10, 10}, {16384, 5}, {10, 10}},
         {{10, 10}, {16384, 5}, {10, 10}},
         {}},
        {"cut again and again",
         Direction::Horizontal,
         {{8000, 1}, {8000, 2}, {8000, 3}, {8000, 4}, {8000, 5}},
         {{16000, 2}, {16000, 4}, {8000, 5}},
         {}},
        {"stack exactly 65535 high",
         Direction::Vertical,
         {{100, 30000}, {50, 35535}},
         {{100, 65535}},
         {}},
        {"stack one pixel higher",
         Direction::Vertical,
         {{100, 30000}, {50, 35535}, {1, 1}},
         {{100, 65535}, {1, 1}},
         {}},
        {"tall pictures never cut a strip",
         Direction::Horizontal,
         {{10, 70000}, {10, 5}},
         {{20, 70000}},
         {}},
        {"wide pictures never cut a stack",
         Direction::Vertical,
         {{70000, 10}, {5, 10}},
         {{70000, 20}},
         {}},
        {"empty pictures",
         Direction::Horizontal,
         {{0, 0}, {16383, 1}, {0, 0}},
         {{16383, 1}},
         {{0, 0}, {0, 0}, {16383, 0}}},
        {"empty pictures after a picture too wide",
         Direction::Horizontal,
         {{20000, 1}, {0, 0}, {0, 5}},
         {{20000, 1}, {0, 5}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<LayoutPicture> pictures = Numbered(c.sizes);
        ExpectClassic(pictures, c.direction);
        const std::vector<LayoutPart> parts =
            join::PlanLayout(pictures, {.direction = c.direction});
        std::vector<QSize> sizes;
        for (const LayoutPart& part : parts) {
            sizes.push_back(part.size);
        }
        EXPECT_EQ(sizes, c.partSizes);
        // Positions are checked only in the first part and only for as many pictures as the case
        // lists; an empty list skips the check.
        for (size_t i = 0; i < c.firstPartPositions.size(); ++i) {
            EXPECT_EQ(parts.front().pictures.at(i).rect.topLeft(), c.firstPartPositions[i]);
        }
    }
}

TEST(Layout, DefaultsGiveTheClassicJoinForRandomListsAroundTheLimits) {
    // A fixed seed keeps every run on the same lists, so a failure reported by round number can be
    // reproduced.
    std::mt19937 random(20240611);
    const auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int round = 0; round < 4000; ++round) {
        // Rounds alternate direction; limit is the cut threshold along the join in that direction.
        const Direction direction = round % 2 ? Direction::Vertical : Direction::Horizontal;
        const int limit = direction == Direction::Vertical ? 65535 : 16383;
        std::vector<QSize> sizes;
        // Zero pictures can be drawn, so the empty list must also match.
        const int count = uniform(0, 40);
        for (int i = 0; i < count; ++i) {
            // along is the side in the join direction, the only one the cut depends on.
            int along = 0;
            // A ten-way draw weights the sizes: four tenths small, one tenth within a few pixels
            // of the limit, one tenth near half the limit so two land just under or over it, two
            // tenths anywhere up to the limit, one tenth larger than the limit alone, one tenth
            // zero.
            switch (uniform(0, 9)) {
                case 0:
                case 1:
                case 2:
                case 3:
                    along = uniform(0, 300);
                    break;
                case 4:
                    along = limit + uniform(-3, 1);
                    break;
                case 5:
                    along = limit / 2 + uniform(-1, 1);
                    break;
                case 6:
                case 7:
                    along = uniform(limit / 8, limit);
                    break;
                case 8:
                    along = uniform(limit + 1, 2 * limit);
                    break;
                case 9:
                    along = 0;
                    break;
            }
            // The cross side is usually small but a tenth of the time reaches 70000, beyond either
            // limit, to confirm it never causes a cut.
            const int across = uniform(0, 9) == 0 ? uniform(0, 70000) : uniform(0, 300);
            sizes.push_back(direction == Direction::Vertical ? QSize(across, along)
                                                             : QSize(along, across));
        }
        SCOPED_TRACE("round " + std::to_string(round));
        ExpectClassic(Numbered(sizes), direction);
        if (HasFailure()) {
            // Stops after the first failing round so its trace is not buried under later ones.
            return;  // one failing list is enough to read
        }
    }
}

TEST(Layout, EntryNumbersAreCarriedAsGiven) {
    // Entry 3 could not be read: it is simply not in the list.
    const std::vector<LayoutPicture> pictures = {{1, {5, 5}}, {2, {5, 5}}, {4, {5, 5}}};
    // Default options place side by side, so entry 4 follows two 5-wide pictures at x 10; the
    // missing entry leaves no space in the layout.
    const std::vector<LayoutPart> parts = join::PlanLayout(pictures, {});
    ASSERT_EQ(parts.size(), 1u);
    ASSERT_EQ(parts[0].pictures.size(), 3u);
    EXPECT_EQ(parts[0].pictures[2].entry, 4);
    EXPECT_EQ(parts[0].pictures[2].rect, QRect(10, 0, 5, 5));
}

TEST(Layout, AlignmentAcrossTheLineRoundsCentringDown) {
    const std::vector<LayoutPicture> pictures = Numbered({{10, 4}, {7, 10}, {8, 7}});
    // The line is as high (side by side) or as wide (stacked) as its largest picture, and the
    // others are placed in that slack. Side by side, line height 10: Center puts the 4-high
    // picture at (10 - 4) / 2 = 3 and the 7-high one at 1.5, rounded down to 1; End puts them at 6
    // and 3. Stacked, line width 10: Center gives 1 for both the 7-wide (1.5) and 8-wide pictures.
    const struct {
        Direction direction;
        Alignment alignment;
        QSize size;
        std::vector<QRect> rects;
    } cases[] = {
        {Direction::Horizontal,
         Alignment::Start,
         {25, 10},
         {{0, 0, 10, 4}, {10, 0, 7, 10}, {17, 0, 8, 7}}},
        {Direction::Horizontal,
         Alignment::Center,
         {25, 10},
         {{0, 3, 10, 4}, {10, 0, 7, 10}, {17, 1, 8, 7}}},
        {Direction::Horizontal,
         Alignment::End,
         {25, 10},
         {{0, 6, 10, 4}, {10, 0, 7, 10}, {17, 3, 8, 7}}},
        {Direction::Vertical,
         Alignment::Start,
         {10, 21},
         {{0, 0, 10, 4}, {0, 4, 7, 10}, {0, 14, 8, 7}}},
        {Direction::Vertical,
         Alignment::Center,
         {10, 21},
         {{0, 0, 10, 4}, {1, 4, 7, 10}, {1, 14, 8, 7}}},
        {Direction::Vertical,
         Alignment::End,
         {10, 21},
         {{0, 0, 10, 4}, {3, 4, 7, 10}, {2, 14, 8, 7}}},
    };
    for (const auto& c : cases) {
        // The trace shows direction and alignment by their underlying numbers.
        SCOPED_TRACE(std::to_string(int(c.direction)) + "/" + std::to_string(int(c.alignment)));
        const std::vector<LayoutPart> parts =
            join::PlanLayout(pictures, {.direction = c.direction, .alignment = c.alignment});
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0].size, c.size);
        EXPECT_EQ(Rects(parts), c.rects);
    }
}

TEST(Layout, GapsLieBetweenPicturesAndMarginsAroundThem) {
    // Worked: gap 5 between widths 10 and 20 gives 35; margin 3 adds 6 to each dimension, 36x12,
    // and shifts every picture by 3. With both and End the 4-high picture sits at 3 + (6 - 4) = 5.
    // Stacked with both: 4 + 5 + 6 + 2 * 3 = 21 high, the second picture at y 3 + 4 + 5 = 12. One
    // picture with margin 2 is 10 + 4 = 14 wide.
    const struct {
        const char* name;
        LayoutOptions options;
        std::vector<QSize> sizes;
        QSize size;
        std::vector<QRect> rects;
    } cases[] = {
        {"gap", {.gap = 5}, {{10, 4}, {20, 6}}, {35, 6}, {{0, 0, 10, 4}, {15, 0, 20, 6}}},
        {"margin", {.margin = 3}, {{10, 4}, {20, 6}}, {36, 12}, {{3, 3, 10, 4}, {13, 3, 20, 6}}},
        {"both",
         {.gap = 5, .margin = 3},
         {{10, 4}, {20, 6}},
         {41, 12},
         {{3, 3, 10, 4}, {18, 3, 20, 6}}},
        {"both, aligned to the end",
         {.alignment = Alignment::End, .gap = 5, .margin = 3},
         {{10, 4}, {20, 6}},
         {41, 12},
         {{3, 5, 10, 4}, {18, 3, 20, 6}}},
        {"both, stacked",
         {.direction = Direction::Vertical, .gap = 5, .margin = 3},
         {{10, 4}, {20, 6}},
         {26, 21},
         {{3, 3, 10, 4}, {3, 12, 20, 6}}},
        {"both, stacked and centred",
         {.direction = Direction::Vertical, .alignment = Alignment::Center, .gap = 5, .margin = 3},
         {{10, 4}, {20, 6}},
         {26, 21},
         {{8, 3, 10, 4}, {3, 12, 20, 6}}},
        {"a single picture has no gap",
         {.gap = 5, .margin = 2},
         {{10, 4}},
         {14, 8},
         {{2, 2, 10, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<LayoutPart> parts = join::PlanLayout(Numbered(c.sizes), c.options);
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0].size, c.size);
        EXPECT_EQ(Rects(parts), c.rects);
    }
}

TEST(Layout, GridCellsTakeTheLargestPictureOfTheirColumnAndRow) {
    // Five pictures, two per line, a gap of 2 and a margin of 1.
    const std::vector<LayoutPicture> pictures =
        Numbered({{10, 5}, {20, 8}, {15, 12}, {5, 3}, {7, 7}});
    // Side by side: rows (1 2) (3 4) (5); columns 15 and 20 wide, rows 8, 12 and 7 high.
    const std::vector<QRect> rowCells = {
        {1, 1, 15, 8}, {18, 1, 20, 8}, {1, 11, 15, 12}, {18, 11, 20, 12}, {1, 25, 15, 7}};
    // Stacked: columns (1 2) (3 4) (5); columns 20, 15 and 7 wide, rows 12 and 8 high.
    const std::vector<QRect> columnCells = {
        {1, 1, 20, 12}, {1, 15, 20, 8}, {23, 1, 15, 12}, {23, 15, 15, 8}, {40, 1, 7, 12}};
    // In a grid, alignment applies on both axes inside each cell. Side by side, Center puts
    // picture 1 (10x5) in its 15x8 cell at 1 + 5 / 2 = 3 and 1 + 3 / 2 = 2, and picture 4 (5x3) in
    // its 20x12 cell at 18 + 7 = 25 and 11 + 4 = 15, halves rounded down.
    const struct {
        Direction direction;
        Alignment alignment;
        std::vector<QRect> rects;
    } cases[] = {
        {Direction::Horizontal,
         Alignment::Start,
         {{1, 1, 10, 5}, {18, 1, 20, 8}, {1, 11, 15, 12}, {18, 11, 5, 3}, {1, 25, 7, 7}}},
        {Direction::Horizontal,
         Alignment::Center,
         {{3, 2, 10, 5}, {18, 1, 20, 8}, {1, 11, 15, 12}, {25, 15, 5, 3}, {5, 25, 7, 7}}},
        {Direction::Horizontal,
         Alignment::End,
         {{6, 4, 10, 5}, {18, 1, 20, 8}, {1, 11, 15, 12}, {33, 20, 5, 3}, {9, 25, 7, 7}}},
        {Direction::Vertical,
         Alignment::Start,
         {{1, 1, 10, 5}, {1, 15, 20, 8}, {23, 1, 15, 12}, {23, 15, 5, 3}, {40, 1, 7, 7}}},
        {Direction::Vertical,
         Alignment::Center,
         {{6, 4, 10, 5}, {1, 15, 20, 8}, {23, 1, 15, 12}, {28, 17, 5, 3}, {40, 3, 7, 7}}},
        {Direction::Vertical,
         Alignment::End,
         {{11, 8, 10, 5}, {1, 15, 20, 8}, {23, 1, 15, 12}, {33, 20, 5, 3}, {40, 6, 7, 7}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.direction)) + "/" + std::to_string(int(c.alignment)));
        const bool vertical = c.direction == Direction::Vertical;
        const std::vector<LayoutPart> parts = join::PlanLayout(pictures, {.direction = c.direction,
                                                                          .alignment = c.alignment,
                                                                          .gap = 2,
                                                                          .margin = 1,
                                                                          .perLine = 2});
        ASSERT_EQ(parts.size(), 1u);
        // Side by side: 1 + 15 + 2 + 20 + 1 = 39 wide and 1 + 8 + 2 + 12 + 2 + 7 + 1 = 33 high;
        // stacked: 1 + 20 + 2 + 15 + 2 + 7 + 1 = 48 wide and 1 + 12 + 2 + 8 + 1 = 24 high.
        EXPECT_EQ(parts[0].size, vertical ? QSize(48, 24) : QSize(39, 33));
        EXPECT_EQ(Cells(parts), vertical ? columnCells : rowCells);
        EXPECT_EQ(Rects(parts), c.rects);
    }
}

// A part is cut only between whole lines: with two per line, rows 8 high under a limit of 20 give
// 8 + 8 = 16, a third row would make 24, so the parts hold four pictures and one.
TEST(Layout, PartsAreCutAlongWholeLinesWithinTheLimits) {
    struct Part {
        std::vector<int> entries;
        QSize size;
        // False where a single line alone already exceeds the limits and goes out as a part of its
        // own anyway.
        bool withinLimits = true;
    };
    // The largest accepted picture side and spacing, so the expected sums below are the largest a
    // part can reach.
    const int huge = join::kMaxPictureSide;
    const int spacing = join::kMaxSpacing;
    // Worked: "gap and margins exactly at the limit" is 4 + 10 + 2 + 10 + 4 = 30. In "a row
    // wraps", the first row takes two pictures since 10 + 15 + 10 = 35 > 30, the second takes
    // three as columns of 10, 15 and 5 make 30, and picture 6 starts a third row. Rows 20,5 and
    // 5,20 together would need columns 20 + 20 = 40, so each row is its own part. With margin 10,
    // 10 + 32000 + 33516 + 10 = 65536 is one over, so the second row cuts.
    const struct {
        const char* name;
        LayoutOptions options;
        std::optional<SizeLimits> limits;  // none: the format's own
        std::vector<QSize> sizes;
        std::vector<Part> parts;
        std::vector<QRect> rects;  // where given
    } cases[] = {
        {"no pictures", {}, std::nullopt, {}, {}, {}},
        {"strip at the width",
         {},
         SizeLimits{30, 1000},
         {{10, 5}, {10, 5}, {10, 5}, {10, 5}},
         {{{1, 2, 3}, {30, 5}}, {{4}, {10, 5}}},
         {}},
        {"gaps count",
         {.gap = 2},
         SizeLimits{30, 1000},
         {{10, 5}, {10, 5}, {10, 5}, {10, 5}},
         {{{1, 2}, {22, 5}}, {{3, 4}, {22, 5}}},
         {}},
        {"margins count",
         {.margin = 2},
         SizeLimits{30, 1000},
         {{10, 5}, {10, 5}, {10, 5}, {10, 5}},
         {{{1, 2}, {24, 9}}, {{3, 4}, {24, 9}}},
         {}},
        {"gap and margins exactly at the limit",
         {.gap = 2, .margin = 4},
         SizeLimits{30, 1000},
         {{10, 5}, {10, 5}, {10, 5}},
         {{{1, 2}, {30, 13}}, {{3}, {18, 13}}},
         {}},
        {"stack at the height",
         {.direction = Direction::Vertical},
         SizeLimits{1000, 30},
         {{5, 10}, {5, 10}, {5, 10}, {5, 10}},
         {{{1, 2, 3}, {5, 30}}, {{4}, {5, 10}}},
         {}},
        {"a picture too large alone",
         {},
         SizeLimits{30, 1000},
         {{10, 5}, {40, 5}, {10, 5}},
         {{{1}, {10, 5}}, {{2}, {40, 5}, false}, {{3}, {10, 5}}},
         {}},
        {"a picture too large with its margins",
         {.margin = 1},
         SizeLimits{30, 1000},
         {{29, 5}, {28, 5}},
         {{{1}, {31, 7}, false}, {{2}, {30, 7}}},
         {}},
        {"rows stacked to the height",
         {.perLine = 2},
         SizeLimits{100, 20},
         {{10, 8}, {10, 8}, {10, 8}, {10, 8}, {10, 8}},
         {{{1, 2, 3, 4}, {20, 16}}, {{5}, {10, 8}}},
         {}},
        {"the gap between rows counts: fits",
         {.gap = 2, .perLine = 2},
         SizeLimits{100, 18},
         {{10, 8}, {10, 8}, {10, 8}, {10, 8}, {10, 8}},
         {{{1, 2, 3, 4}, {22, 18}}, {{5}, {10, 8}}},
         {}},
        {"the gap between rows counts: one pixel short",
         {.gap = 2, .perLine = 2},
         SizeLimits{100, 17},
         {{10, 8}, {10, 8}, {10, 8}, {10, 8}, {10, 8}},
         {{{1, 2}, {22, 8}}, {{3, 4}, {22, 8}}, {{5}, {10, 8}}},
         {}},
        {"columns as wide as their widest picture keep rows apart",
         {.perLine = 2},
         SizeLimits{30, 1000},
         {{20, 5}, {5, 5}, {5, 5}, {20, 5}},
         {{{1, 2}, {25, 5}}, {{3, 4}, {25, 5}}},
         {}},
        {"a row wraps before it gets too wide",
         {.perLine = 3},
         SizeLimits{30, 1000},
         {{10, 5}, {15, 5}, {10, 5}, {5, 5}, {5, 5}, {5, 5}},
         {{{1, 2, 3, 4, 5, 6}, {30, 15}}},
         {{0, 0, 10, 5},
          {10, 0, 15, 5},
          {0, 5, 10, 5},
          {10, 5, 5, 5},
          {25, 5, 5, 5},
          {0, 10, 5, 5}}},
        {"a column wraps before it gets too high",
         {.direction = Direction::Vertical, .perLine = 3},
         SizeLimits{1000, 30},
         {{5, 20}, {5, 20}, {5, 5}},
         {{{1, 2, 3}, {10, 25}}},
         {{0, 0, 5, 20}, {5, 0, 5, 20}, {5, 20, 5, 5}}},
        {"columns set side by side to the width",
         {.direction = Direction::Vertical, .perLine = 2},
         SizeLimits{20, 100},
         {{8, 10}, {8, 10}, {8, 10}, {8, 10}, {8, 10}},
         {{{1, 2, 3, 4}, {16, 20}}, {{5}, {8, 10}}},
         {}},
        {"a row too high alone",
         {.perLine = 2},
         SizeLimits{100, 20},
         {{10, 25}, {10, 25}, {10, 5}},
         {{{1, 2}, {20, 25}, false}, {{3}, {10, 5}}},
         {}},
        {"GIF: a strip at 16383 wide, however high",
         {},
         std::nullopt,
         {{10000, 70000}, {10000, 70000}, {6383, 1}},
         {{{1}, {10000, 70000}, false}, {{2, 3}, {16383, 70000}, false}},
         {}},
        {"PNG: no cut below its own limits",
         {.png = true},
         std::nullopt,
         {{10000, 70000}, {10000, 70000}, {6383, 1}},
         {{{1, 2, 3}, {26383, 70000}}},
         {}},
        {"GIF: grid rows of a part 65535 high at most, margins included",
         {.margin = 10, .perLine = 2},
         std::nullopt,
         {{8000, 32000}, {8000, 32000}, {8000, 33516}, {8000, 1}},
         {{{1, 2}, {16020, 32020}}, {{3, 4}, {16020, 33536}}},
         {}},
        {"GIF: a stack of columns is 65535 wide at most",
         {.direction = Direction::Vertical, .perLine = 2},
         std::nullopt,
         {{40000, 30000}, {40000, 30000}, {25535, 1}, {1, 1}},
         {{{1, 2, 3, 4}, {65535, 60000}}},
         {}},
        {"GIF: a stack of columns one pixel wider",
         {.direction = Direction::Vertical, .perLine = 2},
         std::nullopt,
         {{40000, 30000}, {40000, 30000}, {25536, 1}, {1, 1}},
         {{{1, 2}, {40000, 60000}}, {{3, 4}, {25536, 2}}},
         {}},
        {"PNG: the largest pictures and spacing stay within range",
         {.gap = spacing, .margin = spacing, .perLine = 2, .png = true},
         std::nullopt,
         {{huge, huge}, {huge, huge}, {1, 1}},
         {{{1}, {huge + 2 * spacing, huge + 2 * spacing}},
          {{2, 3}, {huge + 1 + 3 * spacing, huge + 2 * spacing}}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<LayoutPicture> pictures = Numbered(c.sizes);
        // Without limits the two-argument overload is used; the GIF and PNG cases show its limits
        // depend on the png option.
        const std::vector<LayoutPart> parts = c.limits
                                                  ? join::PlanLayout(pictures, c.options, *c.limits)
                                                  : join::PlanLayout(pictures, c.options);
        ASSERT_EQ(parts.size(), c.parts.size());
        for (size_t p = 0; p < parts.size(); ++p) {
            SCOPED_TRACE("part " + std::to_string(p + 1));
            std::vector<int> entries;
            for (const join::Placement& placed : parts[p].pictures) {
                entries.push_back(placed.entry);
            }
            EXPECT_EQ(entries, c.parts[p].entries);
            EXPECT_EQ(parts[p].size, c.parts[p].size);
            // Checks that only oversized single lines are marked outside the limits.
            EXPECT_EQ(parts[p].withinLimits, c.parts[p].withinLimits);
        }
        // Rectangles are compared only where a case gives them.
        if (!c.rects.empty()) {
            EXPECT_EQ(Rects(parts), c.rects);
        }
    }
}

// The far side of a rectangle along x and y, for empty rectangles too.
int Right(const QRect& r) {
    // QRect::right() is x + width - 1, which for a zero-width rectangle lies left of x; this gives
    // the exclusive edge instead.
    return r.x() + r.width();
}
int Bottom(const QRect& r) {
    return r.y() + r.height();
}

// Random options, limits of 20 to 120 and pictures up to 50 on a side make cuts and oversized
// single lines frequent, and every layout is checked against invariants rather than exact
// positions.
TEST(Layout, EveryPictureLandsOnceInsideItsCellAndCellsNeverOverlap) {
    std::mt19937 random(7);
    const auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const Alignment alignments[] = {Alignment::Start, Alignment::Center, Alignment::End};
    for (int round = 0; round < 3000; ++round) {
        LayoutOptions options;
        options.direction = uniform(0, 1) ? Direction::Vertical : Direction::Horizontal;
        options.alignment = alignments[uniform(0, 2)];
        options.gap = uniform(0, 2) ? uniform(0, 6) : 0;
        options.margin = uniform(0, 2) ? uniform(0, 6) : 0;
        // perLine ranges 0 to 4, so layouts with and without several lines both occur.
        options.perLine = uniform(0, 4);
        const SizeLimits limits{uniform(20, 120), uniform(20, 120)};
        std::vector<LayoutPicture> pictures;
        const int count = uniform(0, 30);
        for (int i = 0; i < count; ++i) {
            // Entry numbers with holes, as when entries cannot be read.
            const int entry = (pictures.empty() ? 0 : pictures.back().entry) + uniform(1, 2);
            pictures.push_back({entry, QSize(uniform(0, 50), uniform(0, 50))});
        }
        SCOPED_TRACE("round " + std::to_string(round));
        const bool vertical = options.direction == Direction::Vertical;
        const std::vector<LayoutPart> parts = join::PlanLayout(pictures, options, limits);

        // next walks the input list across all parts, so pictures must come out in input order,
        // each exactly once.
        size_t next = 0;
        for (const LayoutPart& part : parts) {
            ASSERT_FALSE(part.pictures.empty());
            // withinLimits must match the size test exactly in both directions.
            EXPECT_EQ(part.withinLimits,
                      part.size.width() <= limits.width && part.size.height() <= limits.height);
            // Bounds start at opposite extremes so the first cell sets them; they end as the box
            // around all cells.
            int left = part.size.width();
            int top = part.size.height();
            int right = 0;
            int bottom = 0;
            for (size_t i = 0; i < part.pictures.size(); ++i) {
                const join::Placement& placed = part.pictures[i];
                ASSERT_LT(next, pictures.size());
                EXPECT_EQ(placed.entry, pictures[next].entry);
                EXPECT_EQ(placed.rect.size(), pictures[next].size);
                ++next;
                const QRect& cell = placed.cell;
                // The picture must lie inside its cell; equal edges are allowed.
                EXPECT_TRUE(placed.rect.x() >= cell.x() && placed.rect.y() >= cell.y() &&
                            Right(placed.rect) <= Right(cell) &&
                            Bottom(placed.rect) <= Bottom(cell));
                left = std::min(left, cell.x());
                top = std::min(top, cell.y());
                right = std::max(right, Right(cell));
                bottom = std::max(bottom, Bottom(cell));
                for (size_t j = 0; j < i; ++j) {
                    const QRect& other = part.pictures[j].cell;
                    // Touching edges count as apart, since the far edges are exclusive.
                    const bool apart = Right(cell) <= other.x() || Right(other) <= cell.x() ||
                                       Bottom(cell) <= other.y() || Bottom(other) <= cell.y();
                    EXPECT_TRUE(apart) << "cells of pictures " << j + 1 << " and " << i + 1;
                }
                // The next cell along a line starts one gap after this one.
                if (i > 0) {
                    const QRect& before = part.pictures[i - 1].cell;
                    // Only consecutive cells on the same line are spaced; at a line break the
                    // condition fails and no gap is checked.
                    if (vertical ? before.x() == cell.x() && before.y() < cell.y()
                                 : before.y() == cell.y() && before.x() < cell.x()) {
                        EXPECT_EQ(vertical ? cell.y() - Bottom(before) : cell.x() - Right(before),
                                  options.gap);
                    }
                }
                // A part beyond the limits holds one line only.
                if (!part.withinLimits) {
                    const QRect& first = part.pictures.front().cell;
                    // One line means every cell shares the first cell's y side by side, or its x
                    // stacked.
                    EXPECT_EQ(vertical ? cell.x() : cell.y(), vertical ? first.x() : first.y());
                }
            }
            // The margins surround the cells exactly.
            EXPECT_EQ(left, options.margin);
            EXPECT_EQ(top, options.margin);
            // The far margins are the part size minus the furthest cell edge.
            EXPECT_EQ(part.size.width() - right, options.margin);
            EXPECT_EQ(part.size.height() - bottom, options.margin);
        }
        // Catches pictures dropped after the last part.
        EXPECT_EQ(next, pictures.size());
        if (HasFailure()) {
            return;
        }
    }
}

// Each bad value is refused with std::invalid_argument naming the field, the value and its range;
// for a picture it names the entry number, 7 here, not its position in the list.
TEST(Layout, ValuesOutOfRangeAreRefusedByName) {
    const struct {
        LayoutOptions options;
        std::vector<LayoutPicture> pictures;
        const char* message;
    } cases[] = {
        {{.gap = -1}, {}, "layout: a gap of -1 lies outside 0 to 65535"},
        {{.margin = 65536}, {}, "layout: a margin of 65536 lies outside 0 to 65535"},
        {{.perLine = -2}, {}, "layout: a count per line of -2 lies outside 0 to 2147483647"},
        {{},
         {{1, {5, 5}}, {7, {-1, 5}}},
         "layout: entry 7: a side of -1 lies outside 0 to 1073741824"},
        {{},
         {{3, {5, (1 << 30) + 1}}},
         "layout: entry 3: a side of 1073741825 lies outside 0 to 1073741824"},
    };
    for (const auto& c : cases) {
        try {
            join::PlanLayout(c.pictures, c.options);
            // Reached only when no exception was thrown.
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const std::invalid_argument& error) {
            // Compared exactly, so the wording itself is under test.
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

}  // namespace
