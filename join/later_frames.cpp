#include "join/later_frames.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <set>

#include "converter/colour_metric.h"

namespace join {

QImage NearestColours::Mapped(const QImage& picture) {
    if (palette_.empty()) {
        return picture;
    }
    const converter::ColourMetric metric;
    QImage mapped = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < mapped.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(mapped.scanLine(y));
        for (int x = 0; x < mapped.width(); ++x) {
            const QRgb colour = line[x] | 0xff000000u;
            auto found = nearest_.find(colour);
            if (found == nearest_.end()) {
                QRgb best = palette_.front();
                int bestDistance = std::numeric_limits<int>::max();
                for (const QRgb entry : palette_) {
                    const int distance =
                        metric.Distance(qRed(colour) - qRed(entry), qGreen(colour) - qGreen(entry),
                                        qBlue(colour) - qBlue(entry));
                    if (distance < bestDistance) {
                        bestDistance = distance;
                        best = entry | 0xff000000u;
                    }
                }
                found = nearest_.emplace(colour, best).first;
            }
            line[x] = found->second;
        }
    }
    return mapped;
}

FrameDifference DifferenceOf(const QImage& from, const QImage& to) {
    FrameDifference difference;
    if (from.size() != to.size()) {
        difference.box = QRect(QPoint(0, 0), to.size());
        difference.changed = qint64(to.width()) * to.height();
        difference.runs = to.height();
        return difference;
    }
    const QImage a = from.convertToFormat(QImage::Format_ARGB32);
    const QImage b = to.convertToFormat(QImage::Format_ARGB32);
    int left = a.width(), top = a.height(), right = -1, bottom = -1;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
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

double LaterFramesBytes(const converter::Timeline& timeline,
                        const std::vector<PricedPicture>& pictures, double frameOverhead,
                        double backgroundBytesPerPixel) {
    double total = 0;
    for (size_t f = 1; f < timeline.frames.size(); ++f) {
        const std::vector<int>& before = timeline.frames[f - 1].inputFrame;
        const std::vector<int>& now = timeline.frames[f].inputFrame;
        QRect rect;
        double changed = 0;
        double changedBytes = 0;
        double runs = 0;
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
            rect |= difference.box.translated(picture.placed.topLeft()) & picture.placed;
            changed += double(difference.changed);
            runs += double(difference.runs);
            changedBytes += double(difference.changed) * picture.bytesPerPixel;
        }
        if (changed <= 0) {
            continue;  // nothing to see: the frame before shows longer
        }
        const double area = double(rect.width()) * rect.height();
        const double transparent = changedBytes + runs * kStretchBytes +
                                   std::max(0.0, area - changed) * kUnchangedBytesPerPixel;
        double covered = 0;
        double shown = 0;
        for (const PricedPicture& picture : pictures) {
            const QRect overlap = rect & picture.placed;
            if (!overlap.isEmpty()) {
                const double pixels = double(overlap.width()) * overlap.height();
                covered += pixels;
                shown += pixels * picture.bytesPerPixel;
            }
        }
        shown += std::max(0.0, area - covered) * backgroundBytesPerPixel;
        total += frameOverhead + std::min(transparent, shown);
    }
    return total;
}

}  // namespace join
