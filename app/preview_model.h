#pragma once
// The preview of a join: the composite as the job would write it, scaled down and in the colours
// the result will have, with the plan
// (sizes, parts, frames, estimated bytes) and the lines where parts are cut. Recomputed off the GUI
// thread from reduced decodes whenever the list, its order or the options change; a result that a
// later change has overtaken is dropped. No widgets: the preview window shows what it gives.

#include <QFutureWatcher>
#include <QHash>
#include <QImage>
#include <QLine>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "join/join_options.h"
#include "join/plan.h"

namespace app {

// One picture decoded for the preview: its headers and its first frame, reduced.
struct PreviewPicture {
    join::PictureHeader header;
    QImage image;  // at most PreviewDecoder::kSide pixels a side
    // An animation's later frames, composed and reduced alike; the delays are the header's.
    QList<QImage> laterFrames;
};

// Decodes listed pictures for the preview. Called from worker threads, several at once.
class PreviewDecoder {
  public:
    // The largest side of a decoded picture, and the most frames of an animation decoded.
    static constexpr int kSide = 256;
    static constexpr int kMaxFrames = 200;

    virtual ~PreviewDecoder() = default;
    // The picture at `path`, or none when it cannot be read.
    virtual std::optional<PreviewPicture> Decode(const QString& path) = 0;
};

// Qt's image readers: the headers and the reduced frames (at most kMaxFrames of an animation).
class QtPreviewDecoder : public PreviewDecoder {
  public:
    std::optional<PreviewPicture> Decode(const QString& path) override;
};

// What one computation found.
struct PreviewResult {
    int generation = 0;  // of the request it answers
    QImage composite;    // the whole arrangement before cutting, at `scale`
    double scale = 1.0;  // composite pixels per output pixel
    QList<QLine> cuts;   // where the parts are cut, in composite pixels
    join::JoinPlan plan;
    // With animations kept and an animated picture in the list: the frames that play, the first
    // being `composite`, and how long each shows in milliseconds (at most kMaxFrames of them).
    QList<QImage> frames;
    QList<int> delays;
    // True once the plan's estimated sizes are measured as the job would write the outputs,
    // rather than modelled from the headers.
    bool measured = false;
};

// Plans a join as the batch command's --plan does, its sizes measured on samples written by the
// converter. Called on a worker thread, one call at a time. Throws when it cannot.
using PlanMeasurer =
    std::function<join::JoinPlan(const QStringList& entries, const join::JoinOptions& options)>;

// The measurer of the window: the converter in a scratch folder of its own for each call.
PlanMeasurer ConverterPlanMeasurer();

class PreviewModel : public QObject {
    Q_OBJECT

  public:
    // The composite's largest side.
    static constexpr int kCompositeSide = 1600;

    explicit PreviewModel(std::shared_ptr<PreviewDecoder> decoder, QObject* parent = nullptr);
    ~PreviewModel() override;

    // Once set, each result is followed by the same plan with its sizes measured (a second
    // Updated, when the measured plan has the same outputs), for the latest request only: one
    // measurement runs at a time, and the changes made while it runs are measured together after
    // it.
    void SetMeasurer(PlanMeasurer measurer) { measurer_ = std::move(measurer); }

    // Each call with something new starts a recomputation.
    void SetEntries(const QStringList& entries);
    void SetOptions(const join::JoinOptions& options);

    // The latest result delivered; generation 0 before the first.
    const PreviewResult& Result() const { return result_; }
    // The generation of the latest request.
    int Generation() const { return generation_; }
    // True while a computation for the latest request runs.
    bool Busy() const;

  signals:
    // A result for the latest request is in Result().
    void Updated();

  private:
    void Recompute();
    PreviewResult Compute(int generation, const QStringList& entries,
                          const join::JoinOptions& options);
    // The decoded picture at `path`, from the cache when its file is unchanged.
    std::optional<PreviewPicture> Picture(const QString& path);
    void Finished(QFutureWatcher<PreviewResult>* watcher);
    // Measures the latest result's plan unless a measurement runs; then after it.
    void Measure();
    void Measured(QFutureWatcher<join::JoinPlan>* watcher, int generation);

    std::shared_ptr<PreviewDecoder> decoder_;
    QStringList entries_;
    join::JoinOptions options_;
    std::atomic<int> generation_{0};
    PreviewResult result_;
    QList<QFutureWatcher<PreviewResult>*> running_;
    PlanMeasurer measurer_;
    QFutureWatcher<join::JoinPlan>* measuring_ = nullptr;
    int measuredGeneration_ = 0;  // the latest result whose measurement ended

    struct Cached {
        qint64 bytes = 0;
        qint64 modified = 0;
        std::optional<PreviewPicture> picture;
    };
    QMutex cacheMutex_;
    QHash<QString, Cached> cache_;
};

// One line for beneath the preview: "300 x 70 pixels, 1 part, 1 frame, about 12 KB", with the
// unreadable entries when there are any.
QString PreviewSummary(const join::JoinPlan& plan);

}  // namespace app
