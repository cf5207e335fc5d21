#pragma once
// The state and steps of one join job, shared by its two ways of running: streaming, where each
// picture is drawn at the end of the strip as it comes, and arranged, where every picture's size
// is read first and each part is composed from the planned layout. Internal to the join engine.

#include <QSize>
#include <QString>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "join/canvas.h"
#include "join/converter_session.h"
#include "join/job_paths.h"
#include "join/job_steps.h"
#include "join/join_job.h"
#include "join/layout.h"
#include "join/result_set.h"
#include "platform/error_report.h"
#include "platform/scratch_folder.h"

namespace join {

// True when `options` ask for anything beyond the classic strip: an alignment, spacing, a grid, a
// background of their own, transparency or another output format.
bool NeedsArrangement(const JoinOptions& options);

// Takes the converter from the program's resources, makes the job's own scratch folder, makes
// the converter ready (sealed in memory, or written into the folder) and starts its session there.
// False when a step failed (reported once): then nothing can be converted.
bool PrepareConverter(platform::ErrorReport& report, std::optional<platform::JobFolder>& folder,
                      std::shared_ptr<const platform::SealedProgram>& sealed,
                      std::optional<ConverterSession>& session);

class Job {
  public:
    Job(JoinHost& host, platform::ErrorSink& errors, JoinOptions options);

    JoinResult Run();

  private:
    // Writes the converter into a scratch folder of the job's own. False when that failed: then
    // nothing can be converted, and the job ends after the one report.
    bool Prepare();

    // Streaming: each picture at the end of the strip, a part written before the strip would
    // pass the size limits.
    void RunStreaming();
    // Places the picture after the ones before it, first writing the strip so far as a part when
    // the picture would make it too large for one GIF. False when it could not be placed.
    bool Place(const Picture& picture, const QString& source);
    void FinishStreaming();

    // Arranged: every picture's size read, the layout planned, each part composed and written.
    void RunArranged();
    // Copies the entry into the job's folder (kept there for composing) and reads its final size.
    std::optional<QSize> SizeOf(int entry, const QString& source);
    // Composes one planned part and writes it; `part` is 0 when it is the only one.
    void ComposePart(const LayoutPart& layout, int part, bool last,
                     const std::map<int, QString>& sources);

    // Sets the progress for entry `entry` and lets events run; false when the job should stop.
    bool Announce(int entry, const QString& prefix, const QString& source);
    // Copies the entry into the job's folder. False when that failed (reported).
    bool CopyIn(int entry, const QString& source);
    // Runs a request to the converter for an entry as its conversion step; a converter that cannot
    // start stops the job.
    void ConvertStep(const std::function<void()>& request);
    // The entry's picture from its copy, converted, loaded and reduced as chosen; none when that
    // failed (each failure reported once) or the job was cancelled. The copy and the bitmap are
    // gone afterwards. `meanwhile` runs once the converter has answered, before the bitmap is
    // loaded: it hands the converter the next picture, so that the two processes work at once.
    std::optional<Picture> PictureOf(int entry, const QString& source,
                                     const std::function<void()>& meanwhile = {});
    // Streaming, while entry `entry` is loaded and placed: the next two entries, copied before, go
    // to the converter, and the one after them is copied, so that the converter never waits for
    // a copy or a request.
    void WorkAhead(int entry);
    // Copies the entry into the job's folder ahead of its turn. A failure is kept and reported by
    // CopyIn in the entry's own turn, so that reports keep the list's order.
    void CopyAhead(int entry);
    // Has the converter start on an entry whose copy is in the job's folder.
    void ConvertAhead(int entry);
    Picture Reduced(const Picture& picture, int percent, const QString& source) const;

    // Saves `image` as the bitmap of part `part` (0: the whole result) in the job's folder. False
    // when that failed (reported): the set is then incomplete.
    bool SaveStrip(const Picture& image, int part, bool last);
    // Has the converter make the result of part `part` from its saved bitmap and stages it beside
    // its final name. A strip that cannot be written leaves the set incomplete, so that nothing is
    // put in place.
    void ConvertStrip(int part, bool last);
    void PutResultsInPlace();

    // Removes a used file of the job's folder: at once when the files waiting are already many
    // bytes, otherwise while the converter next writes a result, when the job has nothing else to
    // do. `bytes` is about what the file holds.
    void RemoveSoon(const QString& path, qint64 bytes);
    // Removes the files waiting for it.
    void RemoveWaitingFiles();

    QString ResultExtension() const;
    QString StripBitmap(int part) const;
    bool Cancelled();
    bool Stopped() const { return cancelled_ || incomplete_ || noConverter_; }
    QString ScratchFile(const QString& name) const { return folder_->File(name); }
    QString EntryCopy(int entry) const;

    JoinHost& host_;
    platform::ErrorReport report_;
    const JoinOptions options_;
    const OutputName output_;
    const bool vertical_;
    const std::function<bool()> cancel_ = [this] { return Cancelled(); };

    // Destroyed in reverse order: the staged results first, then the converter, then the scratch
    // folder it runs in.
    std::optional<platform::JobFolder> folder_;
    std::shared_ptr<const platform::SealedProgram> sealed_;  // outlives the session that runs it
    std::optional<ConverterSession> session_;
    ResultSet results_;
    Canvas canvas_;

    // The entries copied ahead of their turn, in list order, and the failures of those copies.
    struct CopiedAhead {
        int entry = 0;
        std::exception_ptr failure;
        bool posted = false;  // handed to the converter
    };
    std::deque<CopiedAhead> ahead_;

    // Used files waiting to be removed, and how many bytes they hold together.
    std::vector<QString> waiting_;
    qint64 waitingBytes_ = 0;

    JoinResult result_;
    int part_ = 0;   // parts written so far (streaming)
    int width_ = 0;  // the composite of the current strip (streaming)
    int height_ = 0;
    int inStrip_ = 0;  // pictures placed on it
    bool cancelled_ = false;
    bool incomplete_ = false;   // a part could not be written: the set cannot be completed
    bool noConverter_ = false;  // the converter cannot be started: nothing can be converted
};

}  // namespace join
