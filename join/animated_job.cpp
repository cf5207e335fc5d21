/*
 * Joins the list's entries into animated GIFs with an external converter. Run prepares the
 * converter session and scratch folder, then InputOf copies each entry, has the converter split a
 * many-frame GIF into frame bitmaps with a frame list or turn any other picture into one bitmap,
 * and loads its first frame. The inputs' timings then give one shared timeline and their sizes a
 * layout of one or more parts; WritePart composes each part frame by frame on the shared canvas,
 * writes the frames and a frame list, and has the converter encode and stage the part's GIF. The
 * staged results are committed only when every part succeeded, and a cancel request or a converter
 * that will not start ends the work between steps.
 */
#include "join/animated_job.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "converter/convert_error.h"
#include "converter/frame_list.h"
#include "converter/timeline.h"
#include "join/bitmap_file.h"
#include "join/canvas.h"
#include "join/converter.h"
#include "join/converter_session.h"
#include "join/file_routines.h"
#include "join/job.h"
#include "join/job_paths.h"
#include "join/job_steps.h"
#include "join/layout.h"
#include "join/result_set.h"
#include "platform/runtime_error.h"
#include "platform/scratch_folder.h"

using platform::RuntimeError;

namespace join {

namespace {

// The frame list the converter writes beside an input's frames and reads beside the output's.
const QString kFrameList = QStringLiteral("frames.txt");
// The longest delay one GIF frame can carry, in hundredths.
constexpr std::int64_t kMaxFrameDelay = 65535;
// A frame list is a few dozen bytes a frame; anything far larger is not the converter's.
constexpr qint64 kMaxFrameListBytes = qint64(16) << 20;

// One input of the animation: where its frames are, its timing, and the frame it shows now.
struct Input {
    // The entry's 1-based list position; it names the entry's scratch files.
    int entry = 0;
    QString source;      // the user's path, named in every report about it
    QString folder;      // its frames' folder; empty for a still picture
    QStringList frames;  // its frames' file names, in order
    converter::InputTiming timing;
    QSize size;       // as placed, after any reduction
    // -1 when no frame is loaded, as after ForgetFrames.
    int shown = -1;   // the frame `picture` holds
    Picture picture;  // that frame, reduced, on the background
};

// Status text for the result, chosen by the rule the timeline was built with.
QString CycleText(const converter::Timeline& timeline) {
    const QString length = QString::number(timeline.cycle);
    switch (timeline.rule) {
        case converter::CycleRule::Still:
            return QStringLiteral("Cycle: none (every picture is still)");
        case converter::CycleRule::Lcm:
            return QStringLiteral("Cycle: %1 hundredths (seamless)").arg(length);
        case converter::CycleRule::LongestStretch:
        case converter::CycleRule::LongestFrames:
            return QStringLiteral("Cycle: %1 hundredths (longest input)").arg(length);
        case converter::CycleRule::HoldLast:
            return QStringLiteral(
                       "Cycle: %1 hundredths (longest input, shorter ones hold their last frame)")
                .arg(length);
    }
    // Reached only for a rule value outside the cases above.
    return QString();
}

// The converter's frame list at `path`. Throws platform::RuntimeError naming `shownPath`.
converter::FrameList ReadFrameList(const QString& path, const QString& shownPath) {
    QFile file(path);
    // A file over kMaxFrameListBytes is refused before readAll, with the same message as a missing
    // one.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFrameListBytes) {
        throw RuntimeError(platform::kPathFileAccessError,
                           QStringLiteral("The converter wrote no frame list: %1").arg(shownPath));
    }
    const QByteArray text = file.readAll();
    // A parse failure is turned into a runtime error that carries the parser's reason and the
    // user's path.
    try {
        return converter::ParseFrameList(std::string_view(text.constData(), size_t(text.size())));
    } catch (const converter::ConvertError& e) {
        throw RuntimeError(platform::kPathFileAccessError,
                           QStringLiteral("The converter's frame list is malformed (%1): %2")
                               .arg(QString::fromStdString(e.what()), shownPath));
    }
}

// One join run: built once, Run called once; its members hold the scratch folder, converter
// session, staged results and the inputs between steps.
class AnimatedJob {
  public:
    // The background's alpha byte is forced to 0xff, so every blank picture and the canvas start
    // opaque; the canvas starts at 0 by 0 and is sized per part.
    AnimatedJob(JoinHost& host, platform::ErrorSink& errors, JoinOptions options)
        : host_(host),
          report_(errors, kJobLocation),
          options_(std::move(options)),
          output_(SplitOutputPath(options_.outputFolder + QStringLiteral("joined.bmp"))),
          background_(options_.background | 0xff000000u),
          canvas_(background_, 0, 0) {}

    JoinResult Run();

  private:
    bool Prepare();
    // The entry taken apart into its frames (a still picture: its one frame), its first frame
    // loaded; none when that failed (each failure reported once) or the job was cancelled.
    std::optional<Input> InputOf(int entry, const QString& source);
    // Loads frame `index` of `input`, reduced as chosen and on the background.
    void Show(Input& input, int index) const;
    // Composes the part's frames over the timeline into a folder of its own, has the converter
    // encode them and stages the GIF as `finalPath`. False when that failed or was cancelled.
    bool WritePart(const LayoutPart& part, int number, const QString& finalPath);
    // Writes the part's frames and frame list into `folder`; loading failures are reported under
    // `loadStep`, folder and file failures under `saveStep`.
    bool ComposeFrames(const LayoutPart& part, const QString& folder, JobStep loadStep,
                       JobStep saveStep);
    // Frees the canvas and the part's inputs' pictures and frame folders.
    void ForgetFrames(const LayoutPart& part);

    // Latches the first cancel request, so later checks keep answering true without asking the
    // host again.
    bool Cancelled() {
        if (!cancelled_ && host_.CancelRequested()) {
            cancelled_ = true;
        }
        return cancelled_;
    }
    // Ends the work without a new host query; Run pairs it with Cancelled() where a fresh request
    // should also count.
    bool Stopped() const { return cancelled_ || noConverter_; }
    QString ScratchFile(const QString& name) const { return folder_->File(name); }

    JoinHost& host_;
    platform::ErrorReport report_;
    const JoinOptions options_;
    const OutputName output_;
    const Argb background_;
    // Handed to every converter call so that a running conversion can see the cancel request.
    const std::function<bool()> cancel_ = [this] { return Cancelled(); };

    // Destroyed in reverse order: the converter first, the staged results, the scratch folder.
    std::optional<platform::JobFolder> folder_;
    // Declared before session_, so it is destroyed after the session.
    std::shared_ptr<const platform::SealedProgram> sealed_;  // outlives the session that runs it
    ResultSet results_;
    std::optional<ConverterSession> session_;
    Canvas canvas_;

    // In the order the entries were taken; a layout picture's `entry`, and the timeline's
    // inputFrame, index this vector, not the list.
    std::vector<Input> inputs_;
    converter::Timeline timeline_;
    JoinResult result_;
    bool cancelled_ = false;
    bool noConverter_ = false;
};

JoinResult AnimatedJob::Run() {
    result_.entries = host_.EntryCount();
    if (Prepare()) {
        // Entries are 1 to EntryCount(); the loop also stops once the converter failed to start.
        for (int j = 1; j <= result_.entries && !Stopped() && !Cancelled(); ++j) {
            const QString source = host_.EntryText(j);
            // Example: entry 2 of 4 shows 50 percent.
            host_.SetProgress(double(j) / double(result_.entries) * 100.0,
                              QStringLiteral("Processing: ") + FileNameOf(source));
            // Lets the window handle its events, which is where a cancel request can arrive.
            host_.DoEvents();
            if (Cancelled()) {
                break;
            }
            // A failed entry is left out, so inputs_ can be shorter than the list and `placed`
            // counts only what joined.
            if (std::optional<Input> input = InputOf(j, source)) {
                inputs_.push_back(std::move(*input));
            }
        }
    }
    std::vector<LayoutPart> parts;
    if (!inputs_.empty() && !Stopped() && !Cancelled()) {
        report_.step(kPlanTimeline, [&] {
            std::vector<converter::InputTiming> timings;
            std::vector<LayoutPicture> pictures;
            for (size_t i = 0; i < inputs_.size(); ++i) {
                timings.push_back(inputs_[i].timing);
                pictures.push_back({int(i), inputs_[i].size});
            }
            try {
                // The converter's reason is rethrown as a runtime error with its first letter
                // capitalised, so the step reports it.
                timeline_ = converter::BuildTimeline(timings, options_.holdLast);
            } catch (const converter::ConvertError& e) {
                const QString reason = QString::fromStdString(e.what());
                throw RuntimeError(platform::kInvalidProcedureCall,
                                   reason.left(1).toUpper() + reason.mid(1));
            }
            parts = PlanLayout(pictures, options_.layout());
            result_.cycle = CycleText(timeline_);
        });
    }
    // No parts, because no input loaded or the planning step failed, means nothing is written or
    // committed.
    bool complete = !parts.empty();
    for (size_t k = 0; k < parts.size() && complete; ++k) {
        const int number = int(k) + 1;
        // One part is written as the base name with .gif; several each get PartGifPath's numbered
        // name. The loop stops at the first part that fails.
        complete = WritePart(parts[k], number,
                             parts.size() == 1 ? output_.base + QStringLiteral(".gif")
                                               : PartGifPath(output_, number));
    }
    if (complete && !Stopped() && !Cancelled()) {
        // Only when the commit step succeeds do the inputs count as placed.
        if (report_.step(kPutResultsInPlace, [&] { results_.Commit(output_.base); })) {
            result_.placed = int(inputs_.size());
        }
        result_.written = results_.Written();
    }
    result_.cancelled = cancelled_;
    // Cancelled and failure counts are returned on every path, including an early stop.
    result_.failures = report_.failures();
    return result_;
}

bool AnimatedJob::Prepare() {
    return PrepareConverter(report_, folder_, sealed_, session_);
}

std::optional<Input> AnimatedJob::InputOf(int entry, const QString& source) {
    // Named by the entry, never by the user's file name, so that no name can meet another file.
    const QString copy = ScratchFile(QStringLiteral("entry-%1.gif").arg(entry));
    const QString bitmap = ScratchFile(QStringLiteral("entry-%1.bmp").arg(entry));
    const QString frames = ScratchFile(QStringLiteral("entry-%1.frames").arg(entry));
    Input input;
    input.entry = entry;
    input.source = source;
    // Becomes true only when the converter produced frames or a bitmap for this entry.
    bool converted = false;
    if (report_.step(kCopyEntry, [&] { CopyEntry(source, copy); })) {
        report_.step(kConvertEntry, [&] {
            try {
                // No header leaves `converted` false, and the entry is dropped without a new error
                // here.
                const std::optional<PictureHeader> header = session_->Info(copy, source, cancel_);
                if (!header) {
                    return;
                }
                // Only a GIF with more than one frame is taken apart; a one-frame GIF goes the
                // still-picture way.
                if (header->kind == QLatin1String("gif") && header->frames > 1) {
                    if (!session_->Convert({QStringLiteral("-out"), QStringLiteral("frames"), copy},
                                           source, cancel_)) {
                        return;
                    }
                    const converter::FrameList list =
                        ReadFrameList(frames + QLatin1Char('/') + kFrameList, source);
                    input.folder = frames;
                    for (const converter::FrameListEntry& frame : list.frames) {
                        input.frames.append(QString::fromStdString(frame.name));
                        input.timing.delays.push_back(frame.delay);
                    }
                    input.timing.plays = list.plays;
                    converted = true;
                } else {
                    // A still picture is one frame with delay 0.
                    converted = session_->Convert(BitmapArguments(copy), source, cancel_);
                    input.timing.delays = {0};
                }
            } catch (const ConverterNotStarted&) {
                noConverter_ = true;
                throw;
            }
        });
    }
    // The copy is removed whether or not the conversion worked.
    RemoveFile(copy);
    bool shown = false;
    if (converted) {
        // The step is reported as a reduction when pictures are reduced, otherwise as a load.
        shown = report_.step(options_.reduced ? kReduce : kLoadEntry, [&] {
            if (input.folder.isEmpty()) {
                const Picture full = ReadBitmap(bitmap, source);
                // The placed size is fixed here from the full bitmap, reduced by the chosen
                // percent.
                input.size = options_.reduced ? QSize(ReducedSide(full.width(), options_.percent),
                                                      ReducedSide(full.height(), options_.percent))
                                              : full.size();
                // The picture is drawn stretched over a blank of the background colour at the
                // placed size.
                input.picture = BlankPicture(input.size.width(), input.size.height(), background_);
                DrawStretched(input.picture, full);
                input.shown = 0;
            } else {
                Show(input, 0);
            }
        });
    }
    // The still bitmap is not needed once drawn; a frames folder stays until its part is written.
    RemoveFile(bitmap);
    if (!shown) {
        // A failed many-frame entry loses its frames folder here, since no part will use it.
        if (!input.folder.isEmpty()) {
            QDir(input.folder).removeRecursively();
        }
        return std::nullopt;
    }
    return input;
}

void AnimatedJob::Show(Input& input, int index) const {
    // Already showing this frame: nothing is read.
    if (input.shown == index) {
        return;
    }
    const Picture full =
        ReadBitmap(input.folder + QLatin1Char('/') + input.frames.at(index), input.source);
    // Only the first frame loaded sets the size; later frames are fitted to it.
    if (input.size.isEmpty()) {
        input.size = options_.reduced ? QSize(ReducedSide(full.width(), options_.percent),
                                              ReducedSide(full.height(), options_.percent))
                                      : full.size();
    }
    // Frames of one GIF all have its screen's size; were one to differ, it is fitted to the
    // input's place rather than spilling over its neighbours.
    input.picture = Picture();
    input.picture = BlankPicture(input.size.width(), input.size.height(), background_);
    DrawStretched(input.picture, full);
    input.shown = index;
}

bool AnimatedJob::WritePart(const LayoutPart& part, int number, const QString& finalPath) {
    // A single part is recognised by its path being the base name with .gif, as Run chooses it.
    const bool single = finalPath == output_.base + QStringLiteral(".gif");
    const QString folder = ScratchFile(QStringLiteral("part-%1").arg(number));
    const QString list = folder + QLatin1Char('/') + kFrameList;
    bool staged = false;
    // The part's steps are reported under the single-result names when there is only one part.
    if (ComposeFrames(part, folder, options_.reduced ? kReduce : kLoadEntry,
                      single ? kSaveComposite : kSavePart)) {
        report_.step(single ? kConvertComposite : kConvertPart, [&] {
            host_.SetProgress(100.0, QStringLiteral("Encoding: ") + FileNameOf(finalPath));
            const QString options =
                ConverterOptions(options_.dither, options_.interlace, options_.colors) +
                QStringLiteral(" -frames");
            const QStringList arguments = GifArguments(options, list);
            try {
                if (session_->Convert(arguments, finalPath, cancel_)) {
                    // Staged under the name the converter wrote; results_ moves it to `finalPath`
                    // only at commit.
                    results_.Add(ConverterOutputOf(arguments), finalPath);
                    staged = true;
                }
            } catch (const ConverterNotStarted&) {
                // As in InputOf: no further part is tried once the converter failed to start.
                noConverter_ = true;
                throw;
            }
        });
    }
    // The part's frames, and its inputs' frames, are needed no more: the disk gets them back
    // before the next part is composed.
    QDir(folder).removeRecursively();
    ForgetFrames(part);
    return staged;
}

bool AnimatedJob::ComposeFrames(const LayoutPart& part, const QString& folder, JobStep loadStep,
                                JobStep saveStep) {
    if (!report_.step(saveStep, [&] {
            // mkdir fails if the folder already exists, which ends the part with an access error.
            if (!QDir().mkdir(folder)) {
                throw RuntimeError(platform::kPathFileAccessError,
                                   QStringLiteral("Path/File access error: %1").arg(folder));
            }
            // The canvas keeps its content between frames; each frame only redraws the inputs that
            // changed.
            canvas_.Clear(part.size.width(), part.size.height());
        })) {
        return false;
    }
    converter::FrameList list;
    list.plays = timeline_.plays;
    const int count = int(timeline_.frames.size());
    for (int t = 0; t < count; ++t) {
        // Example: frame 3 of 10 shows 30 percent and "Joining frame 3 of 10".
        host_.SetProgress(double(t + 1) / double(count) * 100.0,
                          QStringLiteral("Joining frame %1 of %2").arg(t + 1).arg(count));
        host_.DoEvents();
        if (Cancelled()) {
            return false;
        }
        const converter::TimelineFrame& frame = timeline_.frames[size_t(t)];
        // The first frame is always written, so the frame list is never empty when a delay is
        // added below.
        bool changed = t == 0;
        for (const Placement& placement : part.pictures) {
            Input& input = inputs_[size_t(placement.entry)];
            const int index = frame.inputFrame[size_t(placement.entry)];
            // From the second frame on, an input already showing its timeline frame is not
            // redrawn.
            if (t > 0 && input.shown == index) {
                continue;
            }
            if (!report_.step(loadStep, [&] { Show(input, index); })) {
                return false;
            }
            canvas_.Draw(input.picture, placement.rect.x(), placement.rect.y());
            changed = true;
        }
        // The timeline frame's delay, to be spread over one or more list entries.
        std::int64_t delay = frame.delay;
        if (changed) {
            // Names are zero-padded to five digits: frame 7 is frame-00007.bmp.
            const QString name = QStringLiteral("frame-%1.bmp").arg(t + 1, 5, 10, QLatin1Char('0'));
            if (!report_.step(saveStep, [&] {
                    WriteBitmap(canvas_.View(), folder + QLatin1Char('/') + name);
                })) {
                return false;
            }
            // The new entry starts at 0 and takes its delay in the loop below.
            list.frames.push_back({0, name.toStdString()});
        }
        // A frame that shows no change lengthens the one before; a GIF frame holds at most
        // kMaxFrameDelay, so a longer still stretch repeats the frame.
        for (;;) {
            converter::FrameListEntry& last = list.frames.back();
            // Example: a delay of 70000 on a fresh entry adds 65535, leaves 4465, repeats the
            // frame and adds 4465 to the repeat; a delay of 0 adds nothing and stops.
            const std::int64_t added = std::min(delay, kMaxFrameDelay - last.delay);
            last.delay += int(added);
            delay -= added;
            if (delay == 0) {
                break;
            }
            // The repeat shows the same bitmap, so no new file is written.
            list.frames.push_back({0, last.name});
        }
    }
    return report_.step(saveStep, [&] {
        const std::string text = converter::FormatFrameList(list);
        QFile file(folder + QLatin1Char('/') + kFrameList);
        // NewOnly makes an existing frame list a failure, and a short write or failed flush counts
        // as one too.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.flush()) {
            throw RuntimeError(platform::kPathFileAccessError,
                               QStringLiteral("%1: %2").arg(file.errorString(), file.fileName()));
        }
    });
}

void AnimatedJob::ForgetFrames(const LayoutPart& part) {
    // The canvas memory is given back before the next part is sized.
    canvas_.Release();
    for (const Placement& placement : part.pictures) {
        Input& input = inputs_[size_t(placement.entry)];
        input.picture = Picture();
        // Marked unloaded so that a later Show reads its frame again rather than using the freed
        // picture.
        input.shown = -1;
        if (!input.folder.isEmpty()) {
            QDir(input.folder).removeRecursively();
        }
    }
}

}  // namespace

JoinResult JoinAnimated(JoinHost& host, platform::ErrorSink& errors, JoinOptions options) {
    // One job for each call: its members hold the run's state, and its scratch folder and session
    // go away when it does.
    AnimatedJob job(host, errors, std::move(options));
    return job.Run();
}

}  // namespace join
