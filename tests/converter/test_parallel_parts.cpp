// Sharing a loop out over threads: the parts cover the range once each, in order, and an
// exception in any part reaches the caller.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "converter/parallel_parts.h"

namespace {

using converter::ForEachPart;
using converter::PartsFor;

// Each case records every part's begin and end by part index, then requires each item to be seen
// exactly once, the first part to start at 0, the last to end at count, and each part to begin
// where the one before ended: parts follow in index order with no gap. With count 0 the two ends
// also hold if the callback never runs, since begins and ends start at 0.
TEST(ParallelParts, CoverTheRangeOnceInOrder) {
    struct Case {
        std::size_t count, parts;
    };
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{10, 3}, Case{7, 7}, Case{1000, 4}}) {
        std::vector<int> seen(c.count, 0);
        std::vector<std::size_t> begins(c.parts), ends(c.parts);
        ForEachPart(c.count, c.parts, [&](std::size_t part, std::size_t begin, std::size_t end) {
            begins[part] = begin;
            ends[part] = end;
            for (std::size_t i = begin; i < end; ++i) {
                ++seen[i];
            }
        });
        for (std::size_t i = 0; i < c.count; ++i) {
            EXPECT_EQ(seen[i], 1) << c.count << " in " << c.parts << ", item " << i;
        }
        EXPECT_EQ(begins.front(), 0u);
        EXPECT_EQ(ends.back(), c.count);
        for (std::size_t part = 1; part < c.parts; ++part) {
            EXPECT_EQ(begins[part], ends[part - 1]) << c.count << " in " << c.parts;
        }
    }
}

TEST(ParallelParts, AnExceptionInAPartReachesTheCaller) {
    // Parts 0 and 2 are the first and last of three, so a throw from either end must get out of
    // ForEachPart.
    for (const std::size_t failing : {0u, 2u}) {
        EXPECT_THROW(ForEachPart(100, 3,
                                 [&](std::size_t part, std::size_t, std::size_t) {
                                     if (part == failing) {
                                         throw std::runtime_error("part failed");
                                     }
                                 }),
                     std::runtime_error)
            << failing;
    }
}

// The results fit count / 4096 parts kept between 1 and the second argument: 100 items give 1, 3 ×
// 4096 give 3 though 4 are allowed, and 1 << 20 give 4; with 0 as the second argument the count
// stays between 1 and 8.
TEST(ParallelParts, FewItemsGetFewerParts) {
    EXPECT_EQ(PartsFor(100, 4, 4096), 1u);
    EXPECT_EQ(PartsFor(0, 4, 4096), 1u);
    EXPECT_EQ(PartsFor(3 * 4096, 4, 4096), 3u);
    EXPECT_EQ(PartsFor(1 << 20, 4, 4096), 4u);
    EXPECT_EQ(PartsFor(1 << 20, 1, 4096), 1u);
    EXPECT_GE(PartsFor(1 << 20, 0, 4096), 1u);
    EXPECT_LE(PartsFor(1 << 20, 0, 4096), 8u);
}

}  // namespace
