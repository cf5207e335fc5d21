/*
 * Maps pictures onto a palette, either exactly with a per-colour cache or with error diffusion
 * limited to masked pixels through a coarse colour-cell cache. It also estimates what later
 * animation frames cost. DifferenceOf measures one frame change and ChangesOf lists the distinct
 * changes of one input. SampledDifferences measures only an even sample of them and lends each
 * change its nearest sample. LaterFramesBytes then prices every frame after the first from those
 * differences, placed on the composite, using ChangeBytes.
 */
#include "join/later_frames.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <set>

#include "converter/colour_metric.h"

namespace join {

Argb NearestColours::Nearest(int r, int g, int b) const {
    const converter::ColourMetric metric;
    // front() needs a non-empty palette; DitheredWhere and Mapped return early when it is empty.
    // Results are always forced opaque.
    Argb best = palette_.front() | 0xff000000u;
    int bestDistance = std::numeric_limits<int>::max();
    for (const Argb entry : palette_) {
        const int distance =
            metric.Distance(r - RedOf(entry), g - GreenOf(entry), b - BlueOf(entry));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = entry | 0xff000000u;
        }
    }
    return best;
}

// `where` holds one flag per pixel, row by row (width × height). Only flagged pixels are
// recoloured, and error passes only between flagged pixels with the weights 7/16 right, 3/16
// below-left, 5/16 below and 1/16 below-right.
Picture NearestColours::DitheredWhere(const Picture& picture, const std::vector<char>& where) {
    Picture dithered = picture.HasAlpha() ? picture.Opaque() : picture;
    if (palette_.empty()) {
        return dithered;
    }
    // The cache of 64×64×64 cells is built on first use and kept for later calls. A zero cell
    // means not yet computed; chosen colours carry alpha 0xff and so are never zero.
    if (cells_.empty()) {
        cells_.assign(size_t(64 * 64 * 64), 0);
    }
    const int width = dithered.width();
    // The error carried to this row and the next, three channels a pixel.
    std::vector<double> here(size_t(width + 2) * 3, 0.0), next(here.size(), 0.0);
    for (int y = 0; y < dithered.height(); ++y) {
        Argb* line = dithered.Line(y);
        const char* in = where.data() + size_t(y) * size_t(width);
        std::fill(next.begin(), next.end(), 0.0);
        for (int x = 0; x < width; ++x) {
            if (!in[x]) {
                continue;
            }
            double* e = &here[size_t(x + 1) * 3];
            const int rgb[3] = {std::clamp(int(std::lround(RedOf(line[x]) + e[0])), 0, 255),
                                std::clamp(int(std::lround(GreenOf(line[x]) + e[1])), 0, 255),
                                std::clamp(int(std::lround(BlueOf(line[x]) + e[2])), 0, 255)};
            // Each channel's top six bits pick the cell: (200, 100, 37) gives 50·4096 + 25·64 + 9
            // = 206409.
            Argb& cell = cells_[size_t((rgb[0] >> 2) * 4096 + (rgb[1] >> 2) * 64 + (rgb[2] >> 2))];
            if (cell == 0) {
                // Computed once per cell, from the first colour seen in it with bit 1 set, then
                // reused for every colour falling in that cell.
                cell = Nearest(rgb[0] | 2, rgb[1] | 2, rgb[2] | 2);
            }
            line[x] = cell;
            const int chosen[3] = {RedOf(cell), GreenOf(cell), BlueOf(cell)};
            // Error is carried only to neighbours that are themselves flagged, so unflagged pixels
            // neither change nor pass error on.
            const bool right = x + 1 < width && in[x + 1];
            const bool below = y + 1 < dithered.height();
            const char* under = below ? in + width : nullptr;
            for (int c = 0; c < 3; ++c) {
                const double error = rgb[c] - chosen[c];
                if (right) {
                    here[size_t(x + 2) * 3 + size_t(c)] += error * 7 / 16;
                }
                if (below) {
                    if (x > 0 && under[x - 1]) {
                        next[size_t(x) * 3 + size_t(c)] += error * 3 / 16;
                    }
                    if (under[x]) {
                        next[size_t(x + 1) * 3 + size_t(c)] += error * 5 / 16;
                    }
                    if (x + 1 < width && under[x + 1]) {
                        next[size_t(x + 2) * 3 + size_t(c)] += error * 1 / 16;
                    }
                }
            }
        }
        // The next row's accumulated error becomes current; the old buffer is zeroed at the start
        // of the following row.
        here.swap(next);
    }
    return dithered;
}

// Undithered: each distinct opaque colour is matched once and remembered in nearest_ across calls.
Picture NearestColours::Mapped(const Picture& picture) {
    if (palette_.empty()) {
        return picture;
    }
    Picture mapped = picture.HasAlpha() ? picture.Opaque() : picture;
    for (int y = 0; y < mapped.height(); ++y) {
        Argb* line = mapped.Line(y);
        for (int x = 0; x < mapped.width(); ++x) {
            const Argb colour = line[x] | 0xff000000u;
            auto found = nearest_.find(colour);
            if (found == nearest_.end()) {
                found =
                    nearest_
                        .emplace(colour, Nearest(RedOf(colour), GreenOf(colour), BlueOf(colour)))
                        .first;
            }
            line[x] = found->second;
        }
    }
    return mapped;
}

// Pictures of different sizes count all of `to` as changed, with one run per row. Otherwise a run
// is a maximal stretch of differing pixels in one row: changes at x = 2, 3 and 5 give 2 runs, 3
// changed pixels and a box from 2 to 5. With no change the box stays null.
FrameDifference DifferenceOf(const Picture& from, const Picture& to) {
    FrameDifference difference;
    if (from.size() != to.size()) {
        difference.box = QRect(QPoint(0, 0), to.size());
        difference.changed = qint64(to.width()) * to.height();
        difference.runs = to.height();
        return difference;
    }
    // An opaque picture's pixels are opaque, so the two compare as they are, whatever their
    // channels.
    const Picture& a = from;
    const Picture& b = to;
    int left = a.width(), top = a.height(), right = -1, bottom = -1;
    for (int y = 0; y < a.height(); ++y) {
        const Argb* p = a.Line(y);
        const Argb* q = b.Line(y);
        bool inRun = false;
        for (int x = 0; x < a.width(); ++x) {
            const bool changed = p[x] != q[x];
            if (changed && !inRun) {
                ++difference.runs;
            }
            inRun = changed;
            if (changed) {
                ++difference.changed;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (difference.changed > 0) {
        difference.box = QRect(QPoint(left, top), QPoint(right, bottom));
    }
    return difference;
}

// Returns each distinct pair (previous frame, next frame) of `input` in order of first appearance,
// skipping steps where its frame stays. at() throws when `input` is beyond a frame's list.
std::vector<FrameChange> ChangesOf(const converter::Timeline& timeline, size_t input) {
    std::vector<FrameChange> changes;
    std::set<FrameChange> seen;
    for (size_t f = 1; f < timeline.frames.size(); ++f) {
        const FrameChange change{timeline.frames[f - 1].inputFrame.at(input),
                                 timeline.frames[f].inputFrame.at(input)};
        if (change.first != change.second && seen.insert(change).second) {
            changes.push_back(change);
        }
    }
    return changes;
}

std::map<FrameChange, FrameDifference> SampledDifferences(
    const std::vector<FrameChange>& changes, int most,
    const std::function<FrameDifference(const FrameChange&)>& examine) {
    std::map<FrameChange, FrameDifference> differences;
    const size_t count = changes.size();
    if (count == 0) {
        return differences;
    }
    // A `most` of zero or less counts as 1, and no more than `count` are examined. With count 10
    // and 4 examined, the places are 0, 3, 6 and 9.
    const size_t examined = std::clamp<size_t>(size_t(std::max(most, 1)), 1, count);
    // The examined changes' places in the list, evenly spread from the first to the last.
    std::vector<size_t> at;
    std::vector<FrameDifference> found;
    for (size_t i = 0; i < examined; ++i) {
        const size_t place = examined == 1 ? 0 : i * (count - 1) / (examined - 1);
        if (!at.empty() && at.back() == place) {
            continue;
        }
        at.push_back(place);
        found.push_back(examine(changes[place]));
    }
    // Every change, examined or not, gets the result of its nearest examined place. With places 0,
    // 3, 6 and 9, change 4 takes place 3's result and change 5 takes place 6's; ties go to the
    // later place.
    for (size_t c = 0; c < count; ++c) {
        // The nearest examined place: the first at or after c, or the one before it.
        const auto after = std::lower_bound(at.begin(), at.end(), c);
        size_t nearest = size_t(after - at.begin());
        if (after == at.end() || (after != at.begin() && c - *(after - 1) < *after - c)) {
            nearest -= 1;
        }
        differences.emplace(changes[c], found[nearest]);
    }
    return differences;
}

double ChangeBytes(const FrameDifference& difference, double bytesPerPixel) {
    // A known byte count (zero or more) is used as it is; a negative one asks for the estimate
    // below.
    if (difference.bytes >= 0) {
        return difference.bytes;
    }
    // Estimated as changed pixels at full rate, plus a cost per run, plus unchanged pixels in the
    // box at the cheaper rate. The result never exceeds redrawing the whole box at full rate.
    const double area = double(difference.box.width()) * difference.box.height();
    const double changed = double(difference.changed);
    const double transparent = changed * bytesPerPixel + double(difference.runs) * kStretchBytes +
                               std::max(0.0, area - changed) * kUnchangedBytesPerPixel;
    return std::min(transparent, area * bytesPerPixel);
}

// Each frame after the first is priced by combining the boxes of the inputs whose frame changed.
// Boxes are moved to each picture's place in the composite and clipped to it. The cost adds the
// frame overhead, each change's bytes, the union's area outside the boxes and a stretch cost per
// row for each extra box.
double LaterFramesBytes(const converter::Timeline& timeline,
                        const std::vector<PricedPicture>& pictures, double frameOverhead) {
    double total = 0;
    for (size_t f = 1; f < timeline.frames.size(); ++f) {
        const std::vector<int>& before = timeline.frames[f - 1].inputFrame;
        const std::vector<int>& now = timeline.frames[f].inputFrame;
        QRect rect;
        double boxes = 0;
        double boxArea = 0;
        double bytes = 0;
        for (size_t k = 0; k < pictures.size() && k < now.size(); ++k) {
            if (before[k] == now[k]) {
                continue;
            }
            const PricedPicture& picture = pictures[k];
            const auto found = picture.differences.find({before[k], now[k]});
            const FrameDifference& difference =
                found != picture.differences.end() ? found->second : picture.otherwise;
            if (difference.changed <= 0 || difference.box.isNull()) {
                continue;
            }
            const QRect box = difference.box.translated(picture.placed.topLeft()) & picture.placed;
            rect |= box;
            boxes += 1;
            boxArea += double(box.width()) * box.height();
            bytes += ChangeBytes(difference, picture.bytesPerPixel);
        }
        // A frame where nothing visible changes adds no bytes, not even its overhead.
        if (boxes == 0) {
            continue;  // nothing to see: the frame before shows longer
        }
        const double area = double(rect.width()) * rect.height();
        total += frameOverhead + bytes + std::max(0.0, area - boxArea) * kUnchangedBytesPerPixel +
                 (boxes - 1) * rect.height() * kStretchBytes;
    }
    return total;
}

}  // namespace join
