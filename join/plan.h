#pragma once
// The plan of a join: what a job with these entries and options would write (file names, sizes,
// frame counts, which entries each file holds, which entries cannot be read and why) and about how
// large each file would be. The layout is worked out from the pictures' headers alone and nothing
// is written; the size is measured on a sample of each output when pictures can be decoded
// (sampled_estimate.h), and modelled from the headers otherwise.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "join/converter_session.h"
#include "join/join_options.h"
#include "join/sampled_estimate.h"

namespace join {

// Reads the headers of listed pictures.
class HeaderSource {
  public:
    virtual ~HeaderSource() = default;
    // The headers of the picture listed as `path`. Throws platform::RuntimeError with the reason,
    // naming `path`, when it cannot be read as a picture.
    virtual PictureHeader Read(const QString& path) = 0;
};

// Headers as the converter reads them, and pictures decoded and samples written by it: one
// converter process, in a scratch folder of its own that goes with the object. The listed files
// are refused as the job refuses them (missing, folders, devices) before the converter opens them,
// and are decoded from copies in that folder, as the job decodes them.
class ConverterHeaderSource : public HeaderSource, public SampleWriter {
  public:
    // Throws platform::RuntimeError when the converter cannot be installed.
    ConverterHeaderSource();
    ~ConverterHeaderSource() override;
    PictureHeader Read(const QString& path) override;
    Picture Decode(const QString& path) override;
    QByteArray Encode(const Picture& image, const JoinOptions& options,
                      const Picture& paletteFrom) override;
    std::unique_ptr<PictureFrames> Frames(const QString& path) override;
    std::vector<qint64> FrameBytes(const QString& path) override;

  private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// One file the job would write.
struct PlannedOutput {
    QString file;  // its name in the output folder: "joined.gif", "joined-2.gif", ...
    QString path;  // the output folder text followed by the name
    int width = 0;
    int height = 0;
    int frames = 1;
    QList<int> entries;  // the entry numbers (1-based) it holds, in list order
    qint64 estimatedBytes = 0;
};

// An entry whose picture cannot be read, so that the job would leave it out.
struct UnreadableEntry {
    int entry = 0;
    QString path;
    QString reason;
};

struct JoinPlan {
    std::vector<PlannedOutput> outputs;
    std::vector<UnreadableEntry> unreadable;
};

// Plans a job over `entries` (the list's texts in order) with `options`, reading each entry's
// headers through `headers`. Sizes are reduced by the job's own rounding; the arrangement and the
// parts are the job's (PlanLayout). With keepAnimations an output has the frames of the timeline
// its pictures play in; otherwise 1. Each output's size is measured on a sample made by
// `samples` (its first frame; later frames modelled), or modelled from the headers when there is
// no `samples` or a picture of that output cannot be decoded. Throws ConverterNotStarted when
// `headers` cannot read any.
JoinPlan PlanJoin(const QStringList& entries, const JoinOptions& options, HeaderSource& headers,
                  SampleWriter* samples = nullptr);

// The plan as JSON: {"outputs": [{"file", "path", "width", "height", "frames", "entries",
// "estimated_bytes"}], "unreadable": [{"entry", "path", "reason"}]}.
QByteArray PlanJson(const JoinPlan& plan);

}  // namespace join
