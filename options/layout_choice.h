#pragma once
// The arrangement the "Layout..." dialog edits: alignment, spacing, pictures per line, the
// background and the largest file wanted. It maps onto the join options; its defaults give
// today's join.

#include <QString>
#include <optional>

#include "join/join_options.h"
#include "join/layout.h"

namespace options {

// The background of gaps, margins, uncovered areas and transparent pixels.
enum class BackgroundKind { Window, Color, Transparent };

// The largest number of pictures per row or column the dialog offers.
inline constexpr int kMaxPerLine = 65535;

struct LayoutChoice {
    join::Alignment alignment = join::Alignment::Start;
    int gap = 0;      // 0 to join::kMaxSpacing
    int margin = 0;   // 0 to join::kMaxSpacing
    int perLine = 0;  // 0 (one line) to kMaxPerLine
    BackgroundKind background = BackgroundKind::Window;
    // The colour of BackgroundKind::Color; remembered while another background is chosen.
    join::Argb color = join::kDefaultBackground;
    // The largest file wanted in bytes, 0 for any size: the reduction and colour count are then
    // chosen to fit it, as the batch command's --max-bytes does.
    qint64 maxBytes = 0;

    bool operator==(const LayoutChoice&) const = default;
};

// Fills the arrangement, background and size target fields of `options` from `choice`; the window
// colour is join::kDefaultBackground.
void ApplyLayoutChoice(const LayoutChoice& choice, join::JoinOptions& options);

// The colour as "#rrggbb" (lower case), and back: "#rrggbb" or "rrggbb" in either case,
// surrounding blanks allowed; none for anything else.
QString ColorText(join::Argb color);
std::optional<join::Argb> ParseColorText(const QString& text);

// "start", "center" or "end", and back (any letter case); none for anything else.
QString AlignmentText(join::Alignment alignment);
std::optional<join::Alignment> ParseAlignment(const QString& text);

// "window", "color" or "transparent", and back (any letter case); none for anything else.
QString BackgroundText(BackgroundKind kind);
std::optional<BackgroundKind> ParseBackground(const QString& text);

}  // namespace options
