/*
 * Lays out the frames of several animations played together. Each input's delays become a Track of
 * frame start times over its own cycle. BuildTimeline chooses the output cycle, either the least
 * common multiple of the cycles or the longest one. Boundaries then collects every time in that
 * cycle at which some track changes frame, merging changes closer than kMinFrameDelay. Each merged
 * boundary becomes an output frame: its delay runs to the next boundary, and its input frames are
 * looked up with FrameAt at the boundary's shown time.
 */
#include "converter/timeline.h"

#include <algorithm>
#include <numeric>

#include "converter/convert_error.h"

namespace converter {
namespace {

// One input's frames as start times within its cycle.
struct Track {
    std::vector<std::int64_t> starts;  // starts[0] == 0
    std::int64_t cycle = 0;            // 0 for a still picture

    bool Animated() const { return cycle > 0; }

    // The frame showing at time t of the output.
    int FrameAt(std::int64_t t, bool holdLast) const {
        if (!Animated()) {
            return 0;
        }
        if (holdLast && t >= cycle) {
            return static_cast<int>(starts.size()) - 1;
        }
        const std::int64_t local = t % cycle;
        return static_cast<int>(std::upper_bound(starts.begin(), starts.end(), local) -
                                starts.begin()) -
               1;
    }
};

// A single frame is still whatever its delay, and its cycle stays 0. Otherwise each start is the
// sum of the played delays before it: delays {5, 0, 20} play as 5, 10 and 20, giving starts {0, 5,
// 15} and cycle 35.
Track MakeTrack(const InputTiming& input) {
    if (input.delays.empty()) {
        throw ConvertError("an animation has no frame");
    }
    Track track;
    if (input.delays.size() == 1) {
        track.starts = {0};
        return track;
    }
    for (const int delay : input.delays) {
        track.starts.push_back(track.cycle);
        track.cycle += PlayedDelay(delay);
    }
    return track;
}

// Every time in [0, cycle) at which some input changes frame, merged: each entry is a frame of
// the output, with the time it starts and the time its inputs are shown at.
struct Boundary {
    std::int64_t start;
    std::int64_t shown;
};

// Empty when the inputs change more often than a timeline may hold, which is found before the
// work is done: a hostile set of delays could ask for billions of changes.
std::vector<Boundary> Boundaries(const std::vector<Track>& tracks, std::int64_t cycle,
                                 bool holdLast) {
    // The estimate is an upper bound: cycle / track.cycle + 1 passes over every start, or one pass
    // under holdLast. Cycle 60 with a 20-hundredth track of 3 frames counts 4 × 3 = 12. The sum is
    // checked after each track, so it stops long before overflowing.
    std::int64_t estimate = 0;
    for (const Track& track : tracks) {
        if (track.Animated()) {
            const std::int64_t repeats = holdLast ? 1 : cycle / track.cycle + 1;
            estimate += repeats * static_cast<std::int64_t>(track.starts.size());
            if (estimate > std::int64_t{16} * kMaxTimelineFrames) {
                return {};
            }
        }
    }
    std::vector<std::int64_t> times;
    times.reserve(static_cast<std::size_t>(estimate) + 1);
    times.push_back(0);
    for (const Track& track : tracks) {
        if (!track.Animated()) {
            continue;
        }
        // Each track's starts are repeated every track.cycle up to the output cycle, and those at
        // or past it are dropped. With holdLast only the first pass is taken.
        for (std::int64_t base = 0; base < cycle; base += track.cycle) {
            for (const std::int64_t s : track.starts) {
                if (base + s < cycle) {
                    times.push_back(base + s);
                }
            }
            if (holdLast) {
                break;
            }
        }
    }
    // Sorting and removing duplicates leaves every change time once, with 0 always among them.
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());

    std::vector<Boundary> merged;
    for (const std::int64_t t : times) {
        // A time at least kMinFrameDelay after the current frame's start begins a new frame, and a
        // closer one only moves that frame's shown time. Times 0, 1 and 5 give frames starting at
        // 0 (shown at 1) and at 5.
        if (merged.empty() || t - merged.back().start >= kMinFrameDelay) {
            merged.push_back({t, t});
        } else {
            merged.back().shown = t;
        }
    }
    // A last frame shorter than the minimum would hardly show before the cycle starts again.
    if (merged.size() > 1 && cycle - merged.back().start < kMinFrameDelay) {
        // Its time goes to the frame before, whose delay then runs to the end of the cycle. The
        // size check keeps at least one frame.
        merged.pop_back();
    }
    return merged;
}

}  // namespace

Timeline BuildTimeline(const std::vector<InputTiming>& inputs, bool holdLast) {
    if (inputs.empty()) {
        throw ConvertError("no animation to lay out");
    }
    std::vector<Track> tracks;
    Timeline timeline;
    bool allFinite = true;
    // mostPlays starts at 1 and only animated inputs count, so a still input never makes the
    // output play for ever. Plays of 2 and 3 give 3, and any animated input with 0 gives 0.
    int mostPlays = 1;
    for (const InputTiming& input : inputs) {
        tracks.push_back(MakeTrack(input));
        if (tracks.back().Animated()) {
            timeline.longest = std::max(timeline.longest, tracks.back().cycle);
            allFinite = allFinite && input.plays > 0;
            mostPlays = std::max(mostPlays, input.plays);
        }
    }
    // With no animated input there is one frame of delay 0 showing frame 0 of each input, with
    // rule Still and cycle 0.
    if (timeline.longest == 0) {
        timeline.frames.push_back({0, 0, std::vector<int>(inputs.size(), 0)});
        return timeline;
    }
    timeline.plays = allFinite ? mostPlays : 0;

    std::vector<Boundary> boundaries;
    if (holdLast) {
        timeline.rule = CycleRule::HoldLast;
    } else {
        // The common multiple, given up once it passes the stretch (which also keeps it from
        // overflowing).
        const std::int64_t limit = timeline.longest * kMaxLcmStretch;
        std::int64_t lcm = 1;
        for (const Track& track : tracks) {
            if (track.Animated() && lcm <= limit) {
                // Dividing before multiplying keeps the product small, and updating stops once lcm
                // passes the limit. Cycles 30 and 40 give limit 160 and lcm 120, so the rule is
                // Lcm. Cycles 70 and 60 give limit 280 and lcm 420, so the rule is LongestStretch
                // and timeline.lcm stays 0.
                lcm = lcm / std::gcd(lcm, track.cycle) * track.cycle;
            }
        }
        if (lcm > limit) {
            timeline.rule = CycleRule::LongestStretch;
        } else {
            timeline.lcm = lcm;
            // An empty result (too many changes) or more than kMaxLcmFrames frames falls back to
            // the longest cycle, and lcm is kept for Describe.
            boundaries = Boundaries(tracks, lcm, false);
            timeline.rule =
                boundaries.empty() || boundaries.size() > static_cast<std::size_t>(kMaxLcmFrames)
                    ? CycleRule::LongestFrames
                    : CycleRule::Lcm;
        }
    }
    timeline.cycle = timeline.rule == CycleRule::Lcm ? timeline.lcm : timeline.longest;
    if (timeline.rule != CycleRule::Lcm) {
        // Over the longest cycle, shorter tracks still loop inside it unless holdLast is set.
        boundaries = Boundaries(tracks, timeline.cycle, holdLast);
    }
    // Even the fallback cycle may need too many frames, and then the inputs cannot be joined.
    if (boundaries.empty() || boundaries.size() > static_cast<std::size_t>(kMaxTimelineFrames)) {
        throw ConvertError("the animations need more than " + std::to_string(kMaxTimelineFrames) +
                           " frames to play together");
    }
    for (std::size_t k = 0; k < boundaries.size(); ++k) {
        TimelineFrame frame;
        frame.start = boundaries[k].start;
        const std::int64_t end =
            k + 1 < boundaries.size() ? boundaries[k + 1].start : timeline.cycle;
        frame.delay = end - frame.start;
        for (const Track& track : tracks) {
            // Inputs are looked up at the boundary's shown time, which is the last change merged
            // into this frame.
            frame.inputFrame.push_back(track.FrameAt(boundaries[k].shown, holdLast));
        }
        timeline.frames.push_back(std::move(frame));
    }
    return timeline;
}

std::string Timeline::Describe() const {
    const std::string longestText = std::to_string(longest) + " hundredths";
    switch (rule) {
        case CycleRule::Still:
            return "every picture is still: one frame";
        case CycleRule::Lcm:
            return "cycle of " + std::to_string(cycle) +
                   " hundredths, the least common multiple of the animations' cycles: each loops "
                   "seamlessly";
        case CycleRule::LongestStretch:
            return "cycle of " + longestText +
                   ", the longest animation's: the least common multiple of the cycles is more "
                   "than " +
                   std::to_string(kMaxLcmStretch) + " times as long";
        case CycleRule::LongestFrames:
            return "cycle of " + longestText +
                   ", the longest animation's: the least common multiple of the cycles, " +
                   std::to_string(lcm) + " hundredths, needs more than " +
                   std::to_string(kMaxLcmFrames) + " frames";
        case CycleRule::HoldLast:
            return "cycle of " + longestText +
                   ", the longest animation's: shorter ones stop on their last frame";
    }
    // Reached only for a value outside the enumerators.
    return {};
}

}  // namespace converter
