#include "join/join_job.h"

#include <limits>

#include "join/canvas.h"
#include "join/converter.h"
#include "join/file_routines.h"
#include "join/job_paths.h"
#include "platform/platform.h"
#include "platform/runtime_error.h"
#include "platform/scratch_folder.h"

using platform::RuntimeError;

namespace join {

namespace {

const QString kLocation = QStringLiteral("in Corvex2021/08/31.modJoinImages.JoinImages ");

// A strip is written out before it would grow wider than this (horizontal mode).
constexpr int kWidthLimit = 16383;
// A GIF holds at most this many pixels a side, so vertical stacks are cut at this height.
constexpr int kHeightLimit = 65535;
// The cleared composite's placeholder size before the first placement (33 twips).
constexpr int kPlaceholder = 2;

int CheckedSum(int a, int b) {
    const qint64 sum = qint64(a) + b;
    if (sum > std::numeric_limits<int>::max() || sum < std::numeric_limits<int>::min()) {
        throw RuntimeError(platform::kOverflow, QStringLiteral("Overflow"));
    }
    return int(sum);
}

// The state and steps of one job, one member per step group so the procedure reads like its steps.
class Job {
  public:
    Job(JoinHost& host, platform::ErrorSink& errors, const QString& outputPath, bool vertical)
        : host_(host),
          report_(errors, kLocation),
          outputPath_(outputPath),
          vertical_(vertical),
          scratch_(platform::ScratchFolder()),
          background_(host.Background()),
          canvas_(background_, vertical ? kHeightLimit : kWidthLimit, kHeightLimit) {}

    JoinResult Run();

  private:
    void PlaceVertically();
    void PlaceHorizontally();
    void WritePart();
    void Finish();
    // Runs the converter from the scratch folder, once the folder is checked to be private.
    void RunConverter(const QString& commandLine);
    // The composite as placed so far; empty while no picture has been placed, so that the
    // placeholder is never written out as a result.
    QImage Composite() const {
        return compositeWidth_ > 0 && compositeHeight_ > 0 ? canvas_.View() : QImage();
    }
    QString Options() {
        return ConverterOptions(host_.Dither(), host_.Interlace(), host_.Colors());
    }

    JoinHost& host_;
    platform::ErrorReport report_;
    const QString outputPath_;
    const bool vertical_;
    const QString scratch_;
    const QColor background_;
    Canvas canvas_;

    QByteArray converterBytes_;
    OutputName output_;
    qint16 part_ = 0;
    int compositeWidth_ = 0;
    int compositeHeight_ = 0;
    QString source_;
    QString sourceCopy_;
    QString convertedBitmap_;
    QString reducedBitmap_;
    QString options_;
    int percent_ = 0;
    int reducedWidth_ = 0;
    int reducedHeight_ = 0;
    QImage creator_;  // the measuring slot
    QImage newpic_;   // the reduction canvas
    QImage current_;  // the picture to place
    int w_ = 0;
    int h_ = 0;
};

JoinResult Job::Run() {
    const QString converter = ConverterFile(scratch_);

    report_.step(100, [&] { converterBytes_ = LoadConverterResource(); });
    report_.step(102, [&] {
        platform::EnsurePrivateFolder(scratch_);
        InstallConverter(converterBytes_, converter);
    });
    report_.step(106, [&] { RemoveFile(host_.OutputFolder() + QStringLiteral("joined.gif")); });
    report_.step(108, [&] { output_ = SplitOutputPath(outputPath_); });
    report_.step(122, [&] { canvas_.Clear(kPlaceholder, kPlaceholder); });
    report_.step(134, [&] { part_ = 0; });

    const int count = host_.EntryCount();
    for (int j = 1; j <= count; ++j) {
        report_.step(138, [&] {
            source_ = host_.EntryText(j);
            const int now = host_.EntryCount();
            if (now == 0) {
                throw RuntimeError(11, QStringLiteral("Division by zero"));
            }
            host_.SetProgress(double(j) / double(now) * 100.0,
                              QStringLiteral("Processing: ") + FileNameOf(source_));
            host_.DoEvents();
        });
        report_.step(150, [&] { sourceCopy_ = SourceCopyPath(scratch_, source_); });
        report_.step(156, [&] {
            platform::EnsurePrivateFolder(scratch_);
            CopyFileReplacing(host_.EntryText(j), sourceCopy_);
        });
        report_.step(158, [&] { convertedBitmap_ = ConvertedBitmapPath(sourceCopy_); });
        report_.step(170, [&] { RunConverter(BitmapCommandLine(scratch_, sourceCopy_)); });
        report_.step(172, [&] { percent_ = host_.Percentage(); });
        bool placeable = true;
        if (report_.test(174, [&] { return host_.Reduced(); })) {
            report_.step(176, [&] { newpic_ = QImage(); });
            report_.step(
                180, [&] { reducedBitmap_ = ReducedBitmapPath(scratch_, j, convertedBitmap_); });
            placeable = report_.step(182, [&] { creator_ = LoadPicture(convertedBitmap_); });
            if (!placeable) {
                report_.step(246, [&] { RemoveFile(convertedBitmap_); });
                continue;
            }
            report_.step(184, [&] { reducedWidth_ = ReducedSide(creator_.width(), percent_); });
            report_.step(186, [&] { reducedHeight_ = ReducedSide(creator_.height(), percent_); });
            report_.step(
                188, [&] { newpic_ = BlankPicture(reducedWidth_, reducedHeight_, background_); });
            report_.step(192, [&] { DrawStretched(newpic_, creator_); });
            report_.step(194, [&] {
                platform::EnsurePrivateFolder(scratch_);
                SavePicture(newpic_, reducedBitmap_);
            });
            placeable = report_.step(196, [&] { current_ = LoadPicture(reducedBitmap_); });
        } else {
            placeable = report_.step(198, [&] { current_ = LoadPicture(convertedBitmap_); });
        }
        // A picture that could not be loaded is left out: placing what the slot held before
        // would repeat the previous entry's picture.
        if (!placeable) {
            report_.step(246, [&] { RemoveFile(convertedBitmap_); });
            continue;
        }
        report_.step(200, [&] { w_ = current_.width(); });
        report_.step(202, [&] { h_ = current_.height(); });
        if (report_.test(204, [&] { return vertical_; })) {
            PlaceVertically();
        } else {
            PlaceHorizontally();
        }
        report_.step(246, [&] { RemoveFile(convertedBitmap_); });
    }

    Finish();
    report_.step(270, [&] { canvas_.Release(); });
    report_.step(276, [&] { RemoveFile(converter); });

    JoinResult result;
    if (part_ == 0) {
        const QString gif = output_.base + QStringLiteral(".gif");
        if (PathExists(gif)) {
            result.written.append(gif);
        }
    }
    for (int n = 1; n <= part_; ++n) {
        if (PathExists(PartGifPath(output_, n))) {
            result.written.append(PartGifPath(output_, n));
        }
    }
    result.failures = report_.failures();
    return result;
}

void Job::PlaceVertically() {
    // A GIF cannot be taller than the height limit: the stack goes on in a new part.
    if (report_.test(214, [&] {
            return compositeHeight_ > 0 && qint64(compositeHeight_) + h_ > kHeightLimit;
        })) {
        WritePart();
    }
    report_.step(206, [&] { compositeHeight_ = CheckedSum(compositeHeight_, h_); });
    report_.step(208, [&] {
        if (w_ > compositeWidth_) {
            compositeWidth_ = w_;
        }
    });
    report_.step(210, [&] { canvas_.Resize(compositeWidth_, compositeHeight_); });
    report_.step(212, [&] { canvas_.Draw(current_, 0, compositeHeight_ - h_); });
}

void Job::PlaceHorizontally() {
    // A picture wider than the limit on its own still starts a strip of its own.
    if (report_.test(214, [&] {
            return compositeWidth_ > 0 && qint64(compositeWidth_) + w_ > kWidthLimit;
        })) {
        WritePart();
    }
    report_.step(236, [&] { compositeWidth_ = CheckedSum(compositeWidth_, w_); });
    report_.step(238, [&] {
        if (h_ > compositeHeight_) {
            compositeHeight_ = h_;
        }
    });
    report_.step(240, [&] { canvas_.Resize(compositeWidth_, compositeHeight_); });
    report_.step(242, [&] { canvas_.Draw(current_, compositeWidth_ - w_, 0); });
}

void Job::WritePart() {
    report_.step(216, [&] {
        if (part_ == std::numeric_limits<qint16>::max()) {
            throw RuntimeError(platform::kOverflow, QStringLiteral("Overflow"));
        }
        ++part_;
    });
    const QString bitmap = PartBitmapPath(output_, part_);
    report_.step(218, [&] { SavePicture(canvas_.View(), bitmap); });
    if (report_.test(220, [&] { return PathExists(bitmap); })) {
        report_.step(222, [&] { options_ = Options(); });
        report_.step(224, [&] { RunConverter(GifCommandLine(scratch_, options_, bitmap)); });
        report_.step(226, [&] { RemoveFile(bitmap); });
    }
    report_.step(228, [&] { canvas_.Clear(kPlaceholder, kPlaceholder); });
    // The picture that did not fit begins the next strip.
    compositeWidth_ = 0;
    compositeHeight_ = 0;
}

void Job::Finish() {
    if (report_.test(250, [&] { return part_ == 0; })) {
        report_.step(252, [&] { SavePicture(Composite(), outputPath_); });
        if (report_.test(254, [&] { return PathExists(outputPath_); })) {
            report_.step(256, [&] { options_ = Options(); });
            report_.step(258,
                         [&] { RunConverter(GifCommandLine(scratch_, options_, outputPath_)); });
            report_.step(260, [&] { RemoveFile(outputPath_); });
        }
        return;
    }
    // The last strip becomes the next part, so that no part overwrites another.
    QString bitmap;
    report_.step(262, [&] {
        if (part_ == std::numeric_limits<qint16>::max()) {
            throw RuntimeError(platform::kOverflow, QStringLiteral("Overflow"));
        }
        ++part_;
        bitmap = PartBitmapPath(output_, part_);
        SavePicture(Composite(), bitmap);
    });
    if (report_.test(264, [&] { return PathExists(bitmap); })) {
        report_.step(266, [&] {
            options_ = Options();
            RunConverter(GifCommandLine(scratch_, options_, bitmap));
        });
        report_.step(268, [&] { RemoveFile(bitmap); });
    }
}

void Job::RunConverter(const QString& commandLine) {
    platform::EnsurePrivateFolder(scratch_);
    RunAndWait(commandLine, 0);
}

}  // namespace

QColor JoinHost::Background() {
    return QColor(240, 240, 240);
}

JoinResult JoinImages(JoinHost& host, platform::ErrorSink& errors, const QString& outputPath,
                      bool vertical) {
    Job job(host, errors, outputPath, vertical);
    return job.Run();
}

QString FileNameOf(const QString& path) {
    const qsizetype last = path.lastIndexOf(platform::kSeparator);
    return last < 0 ? path : path.mid(last + 1);
}

}  // namespace join
