#pragma once
// The arrangement of a join: where each picture goes, and how the pictures are split into parts
// (separate composites) so that no composite passes its output format's size limits. Geometry
// only: reading, drawing and writing are the job's.
//
// Pictures run in lines: one line per part by default, or rows of `perLine` pictures stacked
// downwards (horizontal) and columns of `perLine` pictures set side by side (vertical). A line
// also ends before a picture that would make it longer than the limit along it. The lines of a
// part form a grid whose cells take the largest picture of their column and of their row; each
// picture is aligned inside its cell on both axes. A part holds whole lines: a line goes to the
// next part when adding it would take the part past a limit. A line too large for any part
// (a single picture too large, with the margins) gets a part of its own.
//
// With the default options the result is the classic join: one strip per part, pictures
// edge to edge from the top left corner, a side-by-side strip at most 16383 pixels wide and a
// stack at most 65535 high.

#include <QRect>
#include <QSize>
#include <span>
#include <vector>

#include "join/direction.h"

namespace join {

// Where a picture sits in its cell when the cell is larger, on both axes. Centring rounds the
// offset down: a slack of 3 pixels puts 1 before the picture and 2 after it.
enum class Alignment { Start, Center, End };

struct LayoutOptions {
    Direction direction = Direction::Horizontal;
    Alignment alignment = Alignment::Start;
    int gap = 0;       // pixels between neighbouring cells; none at the edges
    int margin = 0;    // pixels around the pictures of each part, on all four sides
    int perLine = 0;   // pictures per row (horizontal) or column (vertical); 0: one line per part
    bool png = false;  // PNG output: PNG's own size limits, far beyond GIF's
};

// The range of the gap and the margin, and of a picture's side. Within them no size or position
// of a layout passes the range of int.
inline constexpr int kMaxSpacing = 65535;
inline constexpr int kMaxPictureSide = 1 << 30;

// The largest side-by-side strip of a GIF part, the largest side of any GIF, and of a PNG.
inline constexpr int kGifStripWidth = 16383;
inline constexpr int kGifSide = 65535;
inline constexpr int kPngSide = 0x7fffffff;

// The largest composite a part may be.
struct SizeLimits {
    int width = 0;
    int height = 0;
};

// The limits for `options`: a GIF part at most kGifStripWidth wide side by side (kGifSide
// stacked) and kGifSide high; a PNG part kPngSide either way.
SizeLimits LimitsFor(const LayoutOptions& options);

// A picture to place: its list entry number and its final size (after any reduction).
struct LayoutPicture {
    int entry = 0;
    QSize size;
};

// A placed picture, in the pixels of its part.
struct Placement {
    int entry = 0;
    QRect rect;  // the picture at its own size
    QRect cell;  // the cell it is aligned in: its column's width by its row's height
};

// One composite: its size and its pictures in list order.
struct LayoutPart {
    QSize size;
    bool withinLimits = true;  // false only for a line too large on its own
    std::vector<Placement> pictures;
};

// Arranges `pictures` (in list order; unreadable entries simply left out) within
// LimitsFor(options). Every picture lands in exactly one part, parts in list order; no pictures,
// no parts. Throws std::invalid_argument, naming the value, when the gap or the margin lies
// outside 0 to kMaxSpacing, perLine is negative, or a side lies outside 0 to kMaxPictureSide.
std::vector<LayoutPart> PlanLayout(std::span<const LayoutPicture> pictures,
                                   const LayoutOptions& options);

// The same within `limits` instead of the format's own (a part never cut below them).
std::vector<LayoutPart> PlanLayout(std::span<const LayoutPicture> pictures,
                                   const LayoutOptions& options, SizeLimits limits);

}  // namespace join
