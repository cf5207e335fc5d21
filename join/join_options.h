#pragma once
// What one join job is asked to make. The job takes it by value when it starts, so every part of
// one result is made alike whatever changes meanwhile. Each default is the window's design state.

#include <QString>

#include "converter/colour_counts.h"
#include "join/direction.h"
#include "join/layout.h"
#include "join/picture.h"

namespace join {

// The range of the reduction percentage.
inline constexpr int kMinimumPercent = 1;
inline constexpr int kMaximumPercent = 100;

// The fill of gaps, margins, uncovered cells and the inputs' transparent pixels when the user
// chose none: light grey whatever the desktop's theme, so that the window and the batch command
// write the same file for the same job.
inline constexpr Argb kDefaultBackground = 0xfff0f0f0;

enum class OutputFormat { Gif, Png };

struct JoinOptions {
    Direction direction = Direction::Horizontal;
    bool reduced = false;  // each picture scaled to `percent` of its size
    int percent = 40;      // kMinimumPercent to kMaximumPercent; used only when `reduced`
    int colors = converter::kDefaultColourCount;  // one of converter::kColourCounts
    bool dither = false;
    bool interlace = false;
    // The output folder text: the result names are appended to it as they are.
    QString outputFolder;

    // Arrangement: alignment in each cell, spacing, and pictures per row or column (0: one line).
    Alignment alignment = Alignment::Start;
    int gap = 0;
    int margin = 0;
    int perLine = 0;
    // Gaps, margins, uncovered areas and transparent pixels: `background`, or transparent.
    bool transparentBackground = false;
    Argb background = kDefaultBackground;
    OutputFormat format = OutputFormat::Gif;
    // Animated inputs keep every frame, in sync; shorter ones loop, or stop on their last frame.
    bool keepAnimations = false;
    bool holdLast = false;
    // The largest result wanted in bytes (0: none); the reduction and colour count are chosen
    // to fit it.
    qint64 maxBytes = 0;

    bool operator==(const JoinOptions&) const = default;

    LayoutOptions layout() const {
        return {direction, alignment, gap, margin, perLine, format == OutputFormat::Png};
    }
};

}  // namespace join
