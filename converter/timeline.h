#pragma once
// When the frames of an animated join change: a pure function of the inputs' timing.

#include <cstdint>
#include <string>
#include <vector>

namespace converter {

/// How long browsers show a frame whose delay is 0 or 1 hundredths of a second, in hundredths.
inline constexpr int kShortDelayShownFor = 10;

/// How long a frame with this delay shows, in hundredths, as browsers play it.
constexpr int PlayedDelay(int hundredths) {
    return hundredths <= 1 ? kShortDelayShownFor : hundredths;
}

/// Output cycles longer than this many times the longest input cycle, or with more frames than
/// kMaxLcmFrames, are not taken even though every animation would loop seamlessly in them.
inline constexpr int kMaxLcmStretch = 4;
inline constexpr int kMaxLcmFrames = 1000;
/// Frame changes closer than this many hundredths are merged into one.
inline constexpr int kMinFrameDelay = 2;
/// A timeline of more frames than this is refused: no viewer would play it as meant.
inline constexpr int kMaxTimelineFrames = 100000;

/// One input's timing.
struct InputTiming {
    std::vector<int> delays;  ///< hundredths each frame asks for; one frame is a still picture
    int plays = 1;            ///< how many times it plays; 0 for ever
};

/// Why the output's cycle has its length.
enum class CycleRule {
    Still,           ///< no input is animated: one frame, shown for ever
    Lcm,             ///< least common multiple of the cycles: every animation loops seamlessly
    LongestStretch,  ///< the longest cycle: the common multiple exceeds kMaxLcmStretch times it
    LongestFrames,   ///< the longest cycle: the common multiple needs more than kMaxLcmFrames
    HoldLast,        ///< the longest cycle: shorter animations stop on their last frame
};

/// One frame of the output.
struct TimelineFrame {
    std::int64_t start = 0;       ///< hundredths from the start of the cycle
    std::int64_t delay = 0;       ///< hundredths it shows; 0 for a still output
    std::vector<int> inputFrame;  ///< the frame of each input that shows, by input
};

/// The output's frames over one cycle, and how it loops.
struct Timeline {
    std::vector<TimelineFrame> frames;
    std::int64_t cycle = 0;  ///< hundredths; 0 for a still output
    int plays = 1;           ///< how many times the output plays; 0 for ever
    CycleRule rule = CycleRule::Still;
    std::int64_t longest = 0;  ///< the longest input cycle, hundredths
    std::int64_t lcm = 0;      ///< the inputs' least common multiple; 0 when past the stretch

    /// Which cycle was chosen and why, in a sentence.
    std::string Describe() const;
};

/// Lays out the output of inputs played side by side. Its frame boundaries are the union of the
/// times at which any input changes frame (delays of 0 and 1 count as kShortDelayShownFor), over a
/// cycle chosen by CycleRule; by default shorter animations loop inside it, with holdLast they
/// stop on their last frame. Boundaries closer than kMinFrameDelay to the frame's start are merged
/// into it, and the merged frame shows the inputs as they are at its last boundary. A still input
/// shows its one frame throughout. The output plays for ever unless every animated input plays a
/// finite number of times; then it plays as often as the one that plays most. Throws ConvertError
/// when there is no input, an input without frames, or more than kMaxTimelineFrames frames.
Timeline BuildTimeline(const std::vector<InputTiming>& inputs, bool holdLast);

}  // namespace converter
