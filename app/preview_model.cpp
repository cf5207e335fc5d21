/*
 * Runs preview computations on Qt's global thread pool, each tagged with a generation that every
 * change of entries or options increments. A computation plans the join from headers read through
 * a cached decoder and lays the pictures out as one arrangement. It then draws a scaled composite
 * and any animation frames, reduces them to the output colours, and records where the parts are
 * cut. Results come back to Finished on the GUI thread and are kept only while their generation is
 * still the latest. After each kept result, an optional measurer plans again on another worker,
 * and matching outputs take its byte estimates.
 */
#include "app/preview_model.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QMutexLocker>
#include <QPainter>
#include <QPromise>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <memory>

#include "app/preview_colours.h"
#include "converter/convert_error.h"
#include "converter/timeline.h"
#include "join/canvas.h"
#include "join/layout.h"
#include "platform/runtime_error.h"

namespace app {

namespace {

// Thrown inside a computation that a later request has overtaken, to give up at once.
struct Overtaken {};

// Any picture smaller than the largest output a part may be, so that the whole arrangement is
// laid out as one before the parts are marked on it.
constexpr join::SizeLimits kWhole{1 << 30, 1 << 30};

}  // namespace

std::optional<PreviewPicture> QtPreviewDecoder::Decode(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        return std::nullopt;
    }
    QImageReader reader(path);
    const QSize size = reader.size();
    // An invalid size (unreadable header) and an empty one both reject the file before anything is
    // decoded.
    if (!size.isValid() || size.isEmpty()) {
        return std::nullopt;
    }
    PreviewPicture picture;
    // Named as the converter names them, which the size estimate knows.
    picture.header.kind = QString::fromLatin1(reader.format()).toLower();
    if (picture.header.kind == QLatin1String("jpg")) {
        picture.header.kind = QStringLiteral("jpeg");
    } else if (picture.header.kind == QLatin1String("tif")) {
        picture.header.kind = QStringLiteral("tiff");
    }
    picture.header.width = size.width();
    picture.header.height = size.height();
    // A reader that cannot count frames is taken to hold one.
    picture.header.frames = std::max(reader.imageCount(), 1);
    // A negative loop count (endless) becomes 0 plays; otherwise it is the repeats plus the first
    // play, so 2 loops give 3 plays.
    picture.header.plays = reader.loopCount() < 0 ? 0 : reader.loopCount() + 1;
    picture.header.bytes = info.size();
    if (size.width() > PreviewDecoder::kSide || size.height() > PreviewDecoder::kSide) {
        // Only pictures larger than kSide on some side are read reduced, keeping their aspect:
        // 1000 x 500 reads as 256 x 128.
        reader.setScaledSize(size.scaled(kSide, kSide, Qt::KeepAspectRatio));
    }
    for (int f = 0; f < std::min(picture.header.frames, kMaxFrames); ++f) {
        // The delay as played: 0 and 1 hundredths show for 10.
        picture.header.delays.append(converter::PlayedDelay(reader.nextImageDelay() / 10));
        QImage frame = reader.read();
        if (frame.isNull()) {
            break;
        }
        (f == 0 ? picture.image : picture.laterFrames.emplace_back()) = std::move(frame);
    }
    if (picture.image.isNull()) {
        return std::nullopt;
    }
    // The frame count becomes the number of delays gathered, which kMaxFrames caps.
    picture.header.frames = int(picture.header.delays.size());
    return picture;
}

PreviewModel::PreviewModel(std::shared_ptr<PreviewDecoder> decoder, QObject* parent)
    : QObject(parent), decoder_(std::move(decoder)) {}

PreviewModel::~PreviewModel() {
    // Setting -1 makes the generation checks in every running Compute fail, so each task returns
    // early. Watchers are disconnected so that Finished cannot run on a dying model, and are
    // waited on because their tasks use this.
    generation_ = -1;  // every running computation gives up
    for (QFutureWatcher<PreviewResult>* watcher : running_) {
        watcher->disconnect(this);
        watcher->waitForFinished();
        delete watcher;
    }
    if (measuring_) {
        measuring_->disconnect(this);
        measuring_->waitForFinished();
        delete measuring_;
    }
}

PlanMeasurer ConverterPlanMeasurer() {
    return [](const QStringList& entries, const join::JoinOptions& options) {
        join::ConverterHeaderSource converter;
        return join::PlanJoin(entries, options, converter, &converter);
    };
}

void PreviewModel::SetEntries(const QStringList& entries) {
    // Generation 0 means nothing has been computed yet, so the first call computes even when the
    // entries equal the initial empty list.
    if (entries != entries_ || generation_ == 0) {
        entries_ = entries;
        Recompute();
    }
}

void PreviewModel::SetOptions(const join::JoinOptions& options) {
    if (!(options == options_) || generation_ == 0) {
        options_ = options;
        Recompute();
    }
}

bool PreviewModel::Busy() const {
    // Busy from each Recompute, which raises generation_, until Finished stores a result of that
    // generation.
    return result_.generation != generation_;
}

void PreviewModel::Recompute() {
    // Atomic because worker tasks read generation_ while the GUI thread raises it.
    const int generation = ++generation_;
    auto* watcher = new QFutureWatcher<PreviewResult>(this);
    connect(watcher, &QFutureWatcher<PreviewResult>::finished, this,
            [this, watcher] { Finished(watcher); });
    running_.append(watcher);
    // A task on Qt's shared worker threads; QtCore's promise spares a dependency on QtConcurrent,
    // which the static Windows Qt leaves out.
    // Started here, so that waiting on it before the task runs waits for it.
    auto promise = std::make_shared<QPromise<PreviewResult>>();
    promise->start();
    watcher->setFuture(promise->future());
    QThreadPool::globalInstance()->start(
        [this, promise, generation, entries = entries_, options = options_] {
            try {
                promise->addResult(Compute(generation, entries, options));
            } catch (...) {
                promise->setException(std::current_exception());  // as QtConcurrent::run does
            }
            promise->finish();
        });
}

void PreviewModel::Finished(QFutureWatcher<PreviewResult>* watcher) {
    running_.removeOne(watcher);
    PreviewResult result = watcher->result();
    watcher->deleteLater();
    if (result.generation != generation_) {
        return;  // overtaken by a later change
    }
    result_ = std::move(result);
    emit Updated();
    // Measurement follows only a stored current result, since Measure compares against
    // result_.generation.
    Measure();
}

void PreviewModel::Measure() {
    // Nothing starts without a measurer, while a measurement runs, before the latest request has
    // its result, or once this result's measurement has ended.
    if (!measurer_ || measuring_ || result_.generation != generation_ ||
        measuredGeneration_ == result_.generation) {
        return;
    }
    const int generation = result_.generation;
    measuring_ = new QFutureWatcher<join::JoinPlan>(this);
    QFutureWatcher<join::JoinPlan>* watcher = measuring_;
    connect(watcher, &QFutureWatcher<join::JoinPlan>::finished, this,
            [this, watcher, generation] { Measured(watcher, generation); });
    auto promise = std::make_shared<QPromise<join::JoinPlan>>();
    promise->start();
    watcher->setFuture(promise->future());
    QThreadPool::globalInstance()->start(
        [promise, measurer = measurer_, entries = entries_, options = options_] {
            try {
                promise->addResult(measurer(entries, options));
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
}

void PreviewModel::Measured(QFutureWatcher<join::JoinPlan>* watcher, int generation) {
    // Cleared first, so that the Measure call at the end can start the next measurement.
    measuring_ = nullptr;
    watcher->deleteLater();
    std::optional<join::JoinPlan> plan;
    try {
        // result() rethrows an exception the measurer threw, caught below.
        plan = watcher->result();
    } catch (...) {
        // No converter to be had: the sizes stay modelled.
    }
    if (generation == result_.generation) {
        measuredGeneration_ = generation;  // measured or not, it is not tried again
    }
    if (plan && generation == result_.generation && generation == generation_) {
        // Only when the converter sees the outputs as the preview drew them; otherwise the
        // modelled sizes at least belong to what is shown.
        std::vector<join::PlannedOutput>& outputs = result_.plan.outputs;
        // std::equal over both ranges also requires equal part counts, so a plan with more or
        // fewer parts is never merged.
        const bool same = std::equal(
            outputs.begin(), outputs.end(), plan->outputs.begin(), plan->outputs.end(),
            [](const join::PlannedOutput& a, const join::PlannedOutput& b) {
                return a.width == b.width && a.height == b.height && a.entries == b.entries;
            });
        if (same) {
            for (size_t k = 0; k < outputs.size(); ++k) {
                outputs[k].estimatedBytes = plan->outputs[k].estimatedBytes;
            }
            result_.measured = true;
            emit Updated();
        }
    }
    Measure();  // the changes made meanwhile
}

std::optional<PreviewPicture> PreviewModel::Picture(const QString& path) {
    const QFileInfo info(path);
    // Size and modification time are read before the lock; a cached entry is reused only when both
    // still match, so a file rewritten in place is decoded again.
    const qint64 bytes = info.size();
    const qint64 modified = info.lastModified().toMSecsSinceEpoch();
    {
        QMutexLocker lock(&cacheMutex_);
        const auto found = cache_.constFind(path);
        if (found != cache_.constEnd() && found->bytes == bytes && found->modified == modified) {
            return found->picture;
        }
    }
    // Decoding runs outside the lock so that several workers decode at once; two that miss the
    // same path both decode, and the later insert stays.
    std::optional<PreviewPicture> picture = decoder_->Decode(path);
    QMutexLocker lock(&cacheMutex_);
    // Failures are cached too, as an empty optional, so an unchanged unreadable file is not
    // decoded again.
    cache_.insert(path, {bytes, modified, picture});
    return picture;
}

PreviewResult PreviewModel::Compute(int generation, const QStringList& entries,
                                    const join::JoinOptions& options) {
    PreviewResult result;
    result.generation = generation;
    // The plan reads its headers from the decoded pictures, kept for drawing.
    class Headers : public join::HeaderSource {
      public:
        Headers(PreviewModel& model, int generation) : model_(model), generation_(generation) {}
        join::PictureHeader Read(const QString& path) override {
            // Checked before every header read, so an overtaken computation stops at the next
            // picture.
            if (model_.generation_ != generation_) {
                throw Overtaken();
            }
            std::optional<PreviewPicture> picture = model_.Picture(path);
            if (!picture) {
                throw platform::RuntimeError(platform::kInvalidPicture,
                                             QStringLiteral("Not a picture: ") + path);
            }
            // Kept by path so that drawing finds the reduced frames without decoding again.
            pictures.insert(path, *picture);
            return picture->header;
        }
        QHash<QString, PreviewPicture> pictures;

      private:
        PreviewModel& model_;
        int generation_;
    } headers(*this, generation);
    try {
        result.plan = join::PlanJoin(entries, options, headers);
    } catch (const Overtaken&) {
        // The overtaken result has no plan and carries a generation that is no longer the latest,
        // so Finished drops it.
        return result;
    }

    // The whole arrangement as one picture, to draw and to mark the cuts on.
    std::vector<join::LayoutPicture> placed;
    for (const join::PlannedOutput& output : result.plan.outputs) {
        for (int entry : output.entries) {
            // Entries are 1-based positions in `entries`. Sizes come from the header's full
            // dimensions, reduced as the join reduces them, not from the reduced decode.
            const join::PictureHeader& header = headers.pictures[entries[entry - 1]].header;
            QSize size(header.width, header.height);
            if (options.reduced) {
                size = QSize(join::ReducedSide(size.width(), options.percent),
                             join::ReducedSide(size.height(), options.percent));
            }
            placed.push_back({entry, size});
        }
    }
    // Sorted by entry so that the layout places pictures in list order.
    std::sort(placed.begin(), placed.end(),
              [](const join::LayoutPicture& a, const join::LayoutPicture& b) {
                  return a.entry < b.entry;
              });
    // Under kWhole the arrangement comes back as one part; an empty vector means nothing was
    // placed, and the result keeps its plan without a composite.
    const std::vector<join::LayoutPart> whole = join::PlanLayout(placed, options.layout(), kWhole);
    if (whole.empty()) {
        return result;
    }
    const join::LayoutPart& all = whole.front();
    const int side = std::max(all.size.width(), all.size.height());
    // Scaling only shrinks: an arrangement 3200 x 800 gets 0.5, and one 1000 x 600 stays at 1.
    result.scale = side > kCompositeSide ? double(kCompositeSide) / side : 1.0;
    const auto scaled = [&](const QRect& rect) {
        return QRectF(rect.x() * result.scale, rect.y() * result.scale, rect.width() * result.scale,
                      rect.height() * result.scale);
    };
    // Rounded up, and at least one pixel each way.
    result.composite = QImage(std::max(1, int(std::ceil(all.size.width() * result.scale))),
                              std::max(1, int(std::ceil(all.size.height() * result.scale))),
                              QImage::Format_ARGB32_Premultiplied);
    result.composite.fill(options.transparentBackground ? QColor(Qt::transparent)
                                                        : QColor::fromRgb(options.background));
    // The filled canvas before anything is drawn on it, from which each animation frame starts.
    const QImage background = result.composite;
    // Draws the arrangement with each picture at the frame `frameOf` gives (0: the first).
    const auto draw = [&](QImage& image, const std::function<int(size_t)>& frameOf) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (size_t k = 0; k < all.pictures.size(); ++k) {
            const join::Placement& placement = all.pictures[k];
            const PreviewPicture& picture = headers.pictures[entries[placement.entry - 1]];
            // An index past a picture's decoded frames shows its last one: with 3 later frames,
            // index 7 becomes 3, laterFrames[2].
            const int frame = std::min(frameOf(k), int(picture.laterFrames.size()));
            painter.drawImage(scaled(placement.rect),
                              frame == 0 ? picture.image : picture.laterFrames[frame - 1]);
        }
    };
    draw(result.composite, [](size_t) { return 0; });
    // Cells by entry, for placing the cut lines below.
    QHash<int, QRect> cells;
    for (const join::Placement& placement : all.pictures) {
        cells.insert(placement.entry, placement.cell);
    }
    // With animations kept, the frames of the timeline they play in together.
    std::vector<converter::InputTiming> timings;
    bool animated = false;
    for (const join::Placement& placement : all.pictures) {
        const join::PictureHeader& header = headers.pictures[entries[placement.entry - 1]].header;
        converter::InputTiming& timing = timings.emplace_back();
        timing.delays.assign(header.delays.begin(), header.delays.end());
        // A picture without delays counts as one still frame with delay 0.
        if (timing.delays.empty()) {
            timing.delays.push_back(0);
        }
        timing.plays = header.plays;
        animated = animated || timing.delays.size() > 1;
    }
    if (options.keepAnimations && animated) {
        try {
            const converter::Timeline timeline =
                converter::BuildTimeline(timings, options.holdLast);
            for (const converter::TimelineFrame& frame : timeline.frames) {
                // Stops at kMaxFrames, or as soon as a later request overtakes this one.
                if (result.frames.size() >= PreviewDecoder::kMaxFrames ||
                    generation_ != generation) {
                    break;
                }
                QImage image = background;
                draw(image, [&](size_t k) { return frame.inputFrame[k]; });
                result.frames.append(image);
                // Timeline delays are in hundredths and are stored here in milliseconds.
                result.delays.append(int(frame.delay) * 10);
            }
        } catch (const converter::ConvertError&) {
            // A timeline too long to make: the first frame stands still, as the job refuses it.
        }
    }

    // In the colours of the result, as the converter will reduce them.
    if (generation_ == generation) {
        QList<QImage> shown =
            result.frames.isEmpty() ? QList<QImage>{result.composite} : result.frames;
        try {
            ShowInOutputColours(shown, options);
            result.composite = shown.front();
            if (!result.frames.isEmpty()) {
                result.frames = shown;
            }
        } catch (const std::exception&) {
            // Out of memory for the reduction: the preview keeps its full colours.
        }
    }

    // A part starts at its first picture's cell: across the lines when pictures run in one line
    // per part, between lines when they run in rows or columns.
    const bool vertical = options.direction == join::Direction::Vertical;
    // True for a horizontal direction with perLine 0, or a vertical one with perLine set: the cut
    // is then a vertical line at the cell's left edge, otherwise a horizontal one at its top.
    const bool cutAcrossX = (options.perLine == 0) != vertical;
    // The first part starts at the composite's edge, so cuts begin with the second part, one line
    // for each boundary.
    for (size_t p = 1; p < result.plan.outputs.size(); ++p) {
        const QRectF cell = scaled(cells.value(result.plan.outputs[p].entries.first()));
        const int at = int(std::lround(cutAcrossX ? cell.left() : cell.top()));
        result.cuts.append(cutAcrossX ? QLine(at, 0, at, result.composite.height() - 1)
                                      : QLine(0, at, result.composite.width() - 1, at));
    }
    return result;
}

QString PreviewSummary(const join::JoinPlan& plan) {
    if (plan.outputs.empty()) {
        return plan.unreadable.empty() ? QStringLiteral("No pictures.")
                                       : QStringLiteral("No picture can be read.");
    }
    qint64 width = 0;
    qint64 height = 0;
    qint64 bytes = 0;
    int frames = 0;
    for (const join::PlannedOutput& output : plan.outputs) {
        // Width and height are the largest of any part, bytes the sum over all parts, and frames
        // the most of any part.
        width = std::max<qint64>(width, output.width);
        height = std::max<qint64>(height, output.height);
        bytes += output.estimatedBytes;
        frames = std::max(frames, output.frames);
    }
    const int parts = int(plan.outputs.size());
    QString text =
        parts == 1
            ? QStringLiteral("%1 x %2 pixels, 1 part").arg(width).arg(height)
            : QStringLiteral("%1 parts, up to %2 x %3 pixels").arg(parts).arg(width).arg(height);
    text += frames == 1 ? QStringLiteral(", 1 frame") : QStringLiteral(", %1 frames").arg(frames);
    // Rounded to the nearest KB and at least 1: 1500 bytes give 1 KB, 1536 give 2, and 0 shows as
    // 1.
    text += QStringLiteral(", about %1 KB").arg(std::max<qint64>(1, (bytes + 512) / 1024));
    if (!plan.unreadable.empty()) {
        text += QStringLiteral("; %1 cannot be read").arg(plan.unreadable.size());
    }
    return text;
}

}  // namespace app
