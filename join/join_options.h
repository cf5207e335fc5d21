#pragma once
// What one join job is asked to make. The job takes it by value when it starts, so every part of
// one result is made alike whatever changes meanwhile. Each default is the window's design state.

#include <QString>

#include "converter/colour_counts.h"
#include "join/direction.h"

namespace join {

// The range of the reduction percentage.
inline constexpr int kMinimumPercent = 1;
inline constexpr int kMaximumPercent = 100;

struct JoinOptions {
    Direction direction = Direction::Horizontal;
    bool reduced = false;  // each picture scaled to `percent` of its size
    int percent = 40;      // kMinimumPercent to kMaximumPercent; used only when `reduced`
    int colors = converter::kDefaultColourCount;  // one of converter::kColourCounts
    bool dither = false;
    bool interlace = false;
    // The output folder text: the result names are appended to it as they are.
    QString outputFolder;

    bool operator==(const JoinOptions&) const = default;
};

}  // namespace join
