// The timeline of an animated join: frame boundaries, the chosen cycle, merging and loop counts.
#include <gtest/gtest.h>

#include <string>

#include "converter/convert_error.h"
#include "converter/timeline.h"

using converter::BuildTimeline;
using converter::CycleRule;
using converter::InputTiming;
using converter::Timeline;

namespace {

// One table row: the inputs' frame delays and play counts, whether the shorter animations hold
// their last frame, and every expected output field.
struct Case {
    const char* name;
    std::vector<InputTiming> inputs;
    // With holdLast the shorter animation stops rather than loops. In the hold_last row, the
    // 30-long input keeps its frame 2 from 20 until the 50-long input ends, giving the frame at 25
    // with delay 25.
    bool holdLast;
    // In the rows: Lcm when the common multiple is used (30 with 40 gives 120), and LongestStretch
    // when it is not. For example, 17 and 100 give 1700, past four times 100, so the cycle is 100.
    // Still appears when no input animates.
    CycleRule rule;
    std::int64_t cycle;
    // Changes close together share one boundary. In lcm_past_four_times_longest, the first input
    // restarts at 51 and the second changes at 50, and both appear in the single frame starting at
    // 50.
    std::vector<std::int64_t> starts;
    std::vector<std::int64_t> delays;
    // Indexed by output frame, then by input, so each entry has one index per input.
    std::vector<std::vector<int>> shown;  // by output frame, the frame of each input
    // The largest finite play count among the inputs. It is 0 in the rows where every input gives
    // 0.
    int plays;
};

std::vector<int> Repeat(int delay, int count) {
    return std::vector<int>(static_cast<std::size_t>(count), delay);
}

// First row traced: boundaries 0, 10, 20 and 0, 15 merge to 0, 10, 15, 20 within the cycle of 30.
// That gives delays 10, 5, 5, 10, and at 15 the first input is still on frame 1 while the second
// has moved to 1.
const Case kCases[] = {
    {"three_by_ten_and_two_by_fifteen",
     {{{10, 10, 10}, 0}, {{15, 15}, 0}},
     false,
     CycleRule::Lcm,
     30,
     {0, 10, 15, 20},
     {10, 5, 5, 10},
     {{0, 0}, {1, 0}, {1, 1}, {2, 1}},
     0},
    {"shorter_loops_in_common_cycle",
     {{{10, 10, 10}, 0}, {{20, 20}, 0}},
     false,
     CycleRule::Lcm,
     120,
     {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110},
     std::vector<std::int64_t>(12, 10),
     {{0, 0},
      {1, 0},
      {2, 1},
      {0, 1},
      {1, 0},
      {2, 0},
      {0, 1},
      {1, 1},
      {2, 0},
      {0, 0},
      {1, 1},
      {2, 1}},
     0},
    {"hold_last_stops_shorter",
     {{{10, 10, 10}, 0}, {{25, 25}, 0}},
     true,
     CycleRule::HoldLast,
     50,
     {0, 10, 20, 25},
     {10, 10, 5, 25},
     {{0, 0}, {1, 0}, {2, 0}, {2, 1}},
     0},
    {"still_beside_animation",
     {{{10, 10, 10}, 2}, {{40}, 1}},
     false,
     CycleRule::Lcm,
     30,
     {0, 10, 20},
     {10, 10, 10},
     {{0, 0}, {1, 0}, {2, 0}},
     2},
    {"only_stills", {{{5}, 1}, {{70}, 3}}, false, CycleRule::Still, 0, {0}, {0}, {{0, 0}}, 1},
    {"delays_0_and_1_play_as_10",
     {{{0, 1, 10}, 0}, {{15, 15}, 0}},
     false,
     CycleRule::Lcm,
     30,
     {0, 10, 15, 20},
     {10, 5, 5, 10},
     {{0, 0}, {1, 0}, {1, 1}, {2, 1}},
     0},
    {"lcm_past_four_times_longest",
     {{{7, 10}, 0}, {{50, 50}, 0}},
     false,
     CycleRule::LongestStretch,
     100,
     {0, 7, 17, 24, 34, 41, 50, 58, 68, 75, 85, 92},
     {7, 10, 7, 10, 7, 9, 8, 10, 7, 10, 7, 8},
     {{0, 0},
      {1, 0},
      {0, 0},
      {1, 0},
      {0, 0},
      {1, 0},
      {0, 1},
      {1, 1},
      {0, 1},
      {1, 1},
      {0, 1},
      {1, 1}},
     0},
    {"close_changes_merged_and_last_sliver_dropped",
     {{{10, 10, 10}, 0}, {{9, 20}, 0}},
     false,
     CycleRule::LongestStretch,
     30,
     {0, 9, 20},
     {9, 11, 10},
     {{0, 0}, {1, 1}, {2, 1}},
     0},
    {"finite_plays_take_the_largest",
     {{{10, 10}, 2}, {{10, 10, 10, 10}, 5}, {{3}, 1}},
     false,
     CycleRule::Lcm,
     40,
     {0, 10, 20, 30},
     {10, 10, 10, 10},
     {{0, 0, 0}, {1, 1, 0}, {0, 2, 0}, {1, 3, 0}},
     5},
};

class TimelineCases : public ::testing::TestWithParam<int> {};

TEST_P(TimelineCases, FramesCycleAndPlays) {
    const Case& c = kCases[GetParam()];
    // Each row is built afresh from its inputs, so rows do not depend on one another.
    const Timeline t = BuildTimeline(c.inputs, c.holdLast);
    EXPECT_EQ(t.rule, c.rule);
    EXPECT_EQ(t.cycle, c.cycle);
    EXPECT_EQ(t.plays, c.plays);
    std::vector<std::int64_t> starts, delays;
    std::vector<std::vector<int>> shown;
    std::int64_t total = 0;
    for (const auto& f : t.frames) {
        starts.push_back(f.start);
        delays.push_back(f.delay);
        shown.push_back(f.inputFrame);
        total += f.delay;
        // Every output frame must name one input frame per input, whatever the number of inputs.
        ASSERT_EQ(f.inputFrame.size(), c.inputs.size());
    }
    EXPECT_EQ(total, t.cycle) << "the delays fill the cycle";
    EXPECT_EQ(starts, c.starts);
    EXPECT_EQ(delays, c.delays);
    EXPECT_EQ(shown, c.shown);
    const std::string text = t.Describe();
    // Describe must mention the rule's key figure: the word "still" for stills, otherwise the
    // cycle length in digits.
    EXPECT_NE(text.find(c.rule == CycleRule::Still ? "still" : std::to_string(c.cycle)),
              std::string::npos)
        << text;
}

INSTANTIATE_TEST_SUITE_P(Table, TimelineCases,
                         ::testing::Range(0, static_cast<int>(std::size(kCases))),
                         [](const auto& info) { return std::string(kCases[info.param].name); });

// 400 frames of 2 hundredths beside a cycle of 600: the common multiple, 2400, is within four
// times the longest cycle (800) but would need 1200 frames.
TEST(TimelineCycle, CommonMultipleOfTooManyFramesFallsBackToLongest) {
    const Timeline t = BuildTimeline({{Repeat(2, 400), 0}, {{300, 300}, 0}}, false);
    EXPECT_EQ(t.rule, CycleRule::LongestFrames);
    EXPECT_EQ(t.lcm, 2400);
    EXPECT_EQ(t.cycle, 800);
    // With the cycle set to 800, the 2-hundredth frames give 800 / 2 = 400 frames. The 600-long
    // input's change at 600 falls on one of those boundaries.
    EXPECT_EQ(t.frames.size(), 400u);
    EXPECT_NE(t.Describe().find("2400"), std::string::npos) << t.Describe();
}

TEST(TimelineErrors, Refused) {
    struct Error {
        const char* name;
        std::vector<InputTiming> inputs;
        const char* message;
    };
    // Cases that must throw ConvertError with exactly this text.
    const Error errors[] = {
        {"no_input", {}, "no animation to lay out"},
        {"input_without_frames", {{{}, 1}}, "an animation has no frame"},
        {"too_many_frames",
         {{{2, 2}, 0}, {{65535, 65535, 65535, 65535}, 0}},
         "the animations need more than 100000 frames to play together"},
    };
    for (const Error& e : errors) {
        SCOPED_TRACE(e.name);
        try {
            // Reaching the next line means no exception was thrown, which is itself the failure.
            BuildTimeline(e.inputs, false);
            ADD_FAILURE() << "no error";
        } catch (const converter::ConvertError& error) {
            EXPECT_STREQ(error.what(), e.message);
        }
    }
}

}  // namespace
