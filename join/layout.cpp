#include "join/layout.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace join {

namespace {

// Sizes are worked out along the lines ("main", the join direction) and across them ("cross"),
// then turned into x and y; 64-bit sums keep long lists of large pictures from overflowing.
struct Axes {
    bool vertical = false;

    qint64 Along(QSize size) const { return vertical ? size.height() : size.width(); }
    qint64 Across(QSize size) const { return vertical ? size.width() : size.height(); }
    qint64 Main(SizeLimits limits) const { return vertical ? limits.height : limits.width; }
    qint64 Cross(SizeLimits limits) const { return vertical ? limits.width : limits.height; }
    // Every value here lies within int: the callers keep parts within the limits, and a part
    // beyond them is one line whose sides are bounded by kMaxPictureSide and kMaxSpacing.
    QSize Size(qint64 main, qint64 cross) const {
        return vertical ? QSize(int(cross), int(main)) : QSize(int(main), int(cross));
    }
    QRect Rect(qint64 main, qint64 cross, qint64 mainLength, qint64 crossLength) const {
        return vertical ? QRect(int(cross), int(main), int(crossLength), int(mainLength))
                        : QRect(int(main), int(cross), int(mainLength), int(crossLength));
    }
};

// Pictures [begin, end) of the list, and the largest of them across the line.
struct Line {
    size_t begin = 0;
    size_t end = 0;
    qint64 cross = 0;
};

qint64 Offset(qint64 slack, Alignment alignment) {
    switch (alignment) {
        case Alignment::Start:
            return 0;
        case Alignment::Center:
            return slack / 2;  // slack is never negative: rounds down
        case Alignment::End:
            return slack;
    }
    return 0;
}

// Throws std::invalid_argument naming `what` when `value` lies outside 0 to `maximum`.
void CheckRange(const std::string& what, qint64 value, qint64 maximum) {
    if (value < 0 || value > maximum) {
        throw std::invalid_argument("layout: " + what + " of " + std::to_string(value) +
                                    " lies outside 0 to " + std::to_string(maximum));
    }
}

void Validate(std::span<const LayoutPicture> pictures, const LayoutOptions& options) {
    CheckRange("a gap", options.gap, kMaxSpacing);
    CheckRange("a margin", options.margin, kMaxSpacing);
    CheckRange("a count per line", options.perLine, kPngSide);
    for (const LayoutPicture& picture : pictures) {
        const int width = picture.size.width();
        const int height = picture.size.height();
        if (std::min(width, height) < 0 || std::max(width, height) > kMaxPictureSide) {
            const std::string side = "entry " + std::to_string(picture.entry) + ": a side";
            CheckRange(side, width, kMaxPictureSide);
            CheckRange(side, height, kMaxPictureSide);
        }
    }
}

// The column widths (horizontal) or row heights (vertical) of the grid a part's lines form, and
// how long the part is along the lines and across them, margins and gaps included.
class Grid {
  public:
    Grid(const Axes& axes, std::span<const LayoutPicture> pictures, qint64 margin, qint64 gap)
        : axes_(axes), pictures_(pictures), edges_(2 * margin), gap_(gap) {}

    bool Empty() const { return lines_ == 0; }

    // The part's lengths along and across the lines with `line` added.
    qint64 MainWith(const Line& line) const {
        qint64 sum = slotSum_;
        for (size_t i = line.begin; i < line.end; ++i) {
            const size_t slot = i - line.begin;
            const qint64 along = axes_.Along(pictures_[i].size);
            sum += slot < slots_.size() ? std::max<qint64>(along - slots_[slot], 0) : along;
        }
        const size_t count = std::max(slots_.size(), line.end - line.begin);
        return edges_ + sum + gap_ * (qint64(count) - 1);
    }
    qint64 CrossWith(const Line& line) const {
        return edges_ + crossSum_ + (lines_ > 0 ? gap_ : 0) + line.cross;
    }

    void Add(const Line& line) {
        for (size_t i = line.begin; i < line.end; ++i) {
            const size_t slot = i - line.begin;
            const qint64 along = axes_.Along(pictures_[i].size);
            if (slot == slots_.size()) {
                slots_.push_back(0);
            }
            if (along > slots_[slot]) {
                slotSum_ += along - slots_[slot];
                slots_[slot] = along;
            }
        }
        crossSum_ += (lines_ > 0 ? gap_ : 0) + line.cross;
        ++lines_;
    }

    void Clear() {
        slots_.clear();
        slotSum_ = 0;
        crossSum_ = 0;
        lines_ = 0;
    }

    const std::vector<qint64>& Slots() const { return slots_; }
    qint64 Main() const { return edges_ + slotSum_ + gap_ * (qint64(slots_.size()) - 1); }
    qint64 Cross() const { return edges_ + crossSum_; }

  private:
    const Axes& axes_;
    std::span<const LayoutPicture> pictures_;
    qint64 edges_;
    qint64 gap_;
    std::vector<qint64> slots_;  // the largest picture along the lines, per position in a line
    qint64 slotSum_ = 0;
    qint64 crossSum_ = 0;  // the lines' sizes across them, with the gaps between them
    int lines_ = 0;
};

// Splits the list into lines: `perLine` pictures each (0: no count), a line ending early before a
// picture that would make it longer than `mainLimit` with its margins.
std::vector<Line> SplitIntoLines(std::span<const LayoutPicture> pictures, const Axes& axes,
                                 const LayoutOptions& options, qint64 mainLimit) {
    std::vector<Line> lines;
    const qint64 edges = 2 * qint64(options.margin);
    Line line;
    qint64 length = 0;  // along the line, without the margins
    for (size_t i = 0; i < pictures.size(); ++i) {
        const qint64 along = axes.Along(pictures[i].size);
        const size_t count = i - line.begin;
        if (count > 0 && ((options.perLine > 0 && count == size_t(options.perLine)) ||
                          edges + length + options.gap + along > mainLimit)) {
            line.end = i;
            lines.push_back(line);
            line = Line{i, i, 0};
            length = 0;
        }
        length += (i > line.begin ? options.gap : 0) + along;
        line.cross = std::max(line.cross, axes.Across(pictures[i].size));
    }
    if (line.begin < pictures.size()) {
        line.end = pictures.size();
        lines.push_back(line);
    }
    return lines;
}

// Places the pictures of `lines` as one part.
LayoutPart Arrange(std::span<const LayoutPicture> pictures, std::span<const Line> lines,
                   const Axes& axes, const LayoutOptions& options, SizeLimits limits) {
    Grid grid(axes, pictures, options.margin, options.gap);
    for (const Line& line : lines) {
        grid.Add(line);
    }
    const std::vector<qint64>& lengths = grid.Slots();
    std::vector<qint64> slotStart(lengths.size());
    qint64 main = options.margin;
    for (size_t slot = 0; slot < lengths.size(); ++slot) {
        slotStart[slot] = main;
        main += lengths[slot] + options.gap;
    }

    LayoutPart part;
    part.size = axes.Size(grid.Main(), grid.Cross());
    part.withinLimits = grid.Main() <= axes.Main(limits) && grid.Cross() <= axes.Cross(limits);
    part.pictures.reserve(lines.back().end - lines.front().begin);
    qint64 cross = options.margin;
    for (const Line& line : lines) {
        for (size_t i = line.begin; i < line.end; ++i) {
            const size_t slot = i - line.begin;
            const QSize size = pictures[i].size;
            const qint64 along = axes.Along(size);
            const qint64 across = axes.Across(size);
            const qint64 mainAt =
                slotStart[slot] + Offset(lengths[slot] - along, options.alignment);
            const qint64 crossAt = cross + Offset(line.cross - across, options.alignment);
            part.pictures.push_back({pictures[i].entry, axes.Rect(mainAt, crossAt, along, across),
                                     axes.Rect(slotStart[slot], cross, lengths[slot], line.cross)});
        }
        cross += line.cross + options.gap;
    }
    return part;
}

}  // namespace

SizeLimits LimitsFor(const LayoutOptions& options) {
    if (options.png) {
        return {kPngSide, kPngSide};
    }
    return {options.direction == Direction::Vertical ? kGifSide : kGifStripWidth, kGifSide};
}

std::vector<LayoutPart> PlanLayout(std::span<const LayoutPicture> pictures,
                                   const LayoutOptions& options) {
    return PlanLayout(pictures, options, LimitsFor(options));
}

std::vector<LayoutPart> PlanLayout(std::span<const LayoutPicture> pictures,
                                   const LayoutOptions& options, SizeLimits limits) {
    Validate(pictures, options);
    const Axes axes{options.direction == Direction::Vertical};
    const std::vector<Line> lines = SplitIntoLines(pictures, axes, options, axes.Main(limits));
    const std::span<const Line> all(lines);

    std::vector<LayoutPart> parts;
    if (options.perLine > 0) {
        // Whole lines stacked while the part stays within both limits.
        size_t first = 0;
        Grid grid(axes, pictures, options.margin, options.gap);
        for (size_t l = 0; l < lines.size(); ++l) {
            if (!grid.Empty() && (grid.MainWith(lines[l]) > axes.Main(limits) ||
                                  grid.CrossWith(lines[l]) > axes.Cross(limits))) {
                parts.push_back(
                    Arrange(pictures, all.subspan(first, l - first), axes, options, limits));
                grid.Clear();
                first = l;
            }
            grid.Add(lines[l]);
        }
        if (first < lines.size()) {
            parts.push_back(Arrange(pictures, all.subspan(first), axes, options, limits));
        }
    } else {
        // One line per part, as the classic strip.
        parts.reserve(lines.size());
        for (size_t l = 0; l < lines.size(); ++l) {
            parts.push_back(Arrange(pictures, all.subspan(l, 1), axes, options, limits));
        }
    }
    return parts;
}

}  // namespace join
