#include "join/join_job.h"

#include <QColor>
#include <new>
#include <optional>

#include "join/bitmap_file.h"
#include "join/canvas.h"
#include "join/converter.h"
#include "join/file_routines.h"
#include "join/job_paths.h"
#include "join/job_steps.h"
#include "join/result_set.h"
#include "platform/platform.h"
#include "platform/runtime_error.h"
#include "platform/scratch_folder.h"

using platform::RuntimeError;

namespace join {

namespace {

// A strip is written out as a part before it would grow wider than this (horizontal mode).
constexpr int kWidthLimit = 16383;
// A GIF holds at most this many pixels a side, so vertical stacks are cut at this height.
constexpr int kHeightLimit = 65535;

// The gap fill.
const QColor kBackground(240, 240, 240);

[[noreturn]] void OutOfMemory(const QString& path, const QString& what) {
    throw RuntimeError(platform::kOutOfMemory,
                       QStringLiteral("Out of memory: %1 (%2)").arg(path, what));
}

// The state and steps of one job.
class Job {
  public:
    Job(JoinHost& host, platform::ErrorSink& errors, JoinOptions options)
        : host_(host),
          report_(errors, kJobLocation),
          options_(std::move(options)),
          output_(SplitOutputPath(options_.outputFolder + QStringLiteral("joined.bmp"))),
          vertical_(options_.direction == Direction::Vertical),
          canvas_(kBackground, vertical_ ? kHeightLimit : kWidthLimit, kHeightLimit) {}

    JoinResult Run();

  private:
    // Writes the converter into a scratch folder of the job's own. False when that failed: then
    // nothing can be converted, and the job ends after the one report.
    bool Prepare();
    // The entry's picture, converted, loaded and reduced as chosen; none when that failed (each
    // failure reported once) or the job was cancelled. Its files in the scratch folder are gone.
    std::optional<QImage> PictureOf(int entry, const QString& source);
    QImage Reduced(const QImage& picture, int percent, const QString& source) const;
    // Places the picture after the ones before it, first writing the strip so far as a part when
    // the picture would make it too large for one GIF. False when it could not be placed.
    bool Place(const QImage& picture, const QString& source);
    // Saves the composite as `bitmapName` in the scratch folder, gives its memory back, has the
    // converter make the GIF and stages it beside `finalPath`. A strip that cannot be written
    // leaves the set incomplete, so that nothing is put in place.
    void WriteStrip(const QString& bitmapName, const QString& finalPath, JobStep saveStep,
                    JobStep convertStep);
    void Finish();

    bool Cancelled() {
        if (!cancelled_ && host_.CancelRequested()) {
            cancelled_ = true;
        }
        return cancelled_;
    }
    bool Stopped() const { return cancelled_ || incomplete_ || noConverter_; }
    QString ScratchFile(const QString& name) const { return folder_->File(name); }

    JoinHost& host_;
    platform::ErrorReport report_;
    const JoinOptions options_;
    const OutputName output_;
    const bool vertical_;
    const std::function<bool()> cancel_ = [this] { return Cancelled(); };

    // Destroyed in reverse order: the staged results first, then the scratch folder.
    std::optional<platform::JobFolder> folder_;
    QString converter_;
    ResultSet results_;
    Canvas canvas_;

    JoinResult result_;
    int part_ = 0;   // parts written so far
    int width_ = 0;  // the composite of the current strip
    int height_ = 0;
    int inStrip_ = 0;  // pictures placed on it
    bool cancelled_ = false;
    bool incomplete_ = false;   // a part could not be written: the set cannot be completed
    bool noConverter_ = false;  // the converter cannot be started: nothing can be converted
};

JoinResult Job::Run() {
    result_.entries = host_.EntryCount();
    if (Prepare()) {
        for (int j = 1; j <= result_.entries && !Stopped() && !Cancelled(); ++j) {
            const QString source = host_.EntryText(j);
            host_.SetProgress(double(j) / double(result_.entries) * 100.0,
                              QStringLiteral("Processing: ") + FileNameOf(source));
            host_.DoEvents();
            if (Cancelled()) {
                break;
            }
            const std::optional<QImage> picture = PictureOf(j, source);
            if (picture && Place(*picture, source)) {
                ++result_.placed;
            }
        }
        if (!Stopped() && !Cancelled()) {
            Finish();
        }
    }
    result_.cancelled = cancelled_;
    result_.failures = report_.failures();
    return result_;
}

bool Job::Prepare() {
    QByteArray converterBytes;
    return report_.step(kLoadConverter, [&] { converterBytes = LoadConverterResource(); }) &&
           report_.step(kPrepareScratch, [&] {
               folder_.emplace();
               converter_ = ConverterFile(folder_->Path());
               InstallConverter(converterBytes, converter_);
           });
}

std::optional<QImage> Job::PictureOf(int entry, const QString& source) {
    // Named by the entry, never by the user's file name, so that no name can meet another file.
    const QString copy = ScratchFile(QStringLiteral("entry-%1.gif").arg(entry));
    const QString bitmap = ScratchFile(QStringLiteral("entry-%1.bmp").arg(entry));
    bool converted = false;
    if (report_.step(kCopyEntry, [&] { CopyEntry(source, copy); })) {
        report_.step(kConvertEntry, [&] {
            try {
                converted = RunConverter(converter_, BitmapArguments(copy), source, cancel_);
            } catch (const ConverterNotStarted&) {
                noConverter_ = true;
                throw;
            }
        });
    }
    RemoveFile(copy);
    std::optional<QImage> picture;
    if (converted) {
        if (options_.reduced) {
            QImage full;
            if (report_.step(kLoadForReducing, [&] { full = ReadBitmap(bitmap, source); })) {
                report_.step(kReduce, [&] { picture = Reduced(full, options_.percent, source); });
            }
        } else {
            report_.step(kLoadEntry, [&] { picture = ReadBitmap(bitmap, source); });
        }
    }
    RemoveFile(bitmap);
    return picture;
}

QImage Job::Reduced(const QImage& picture, int percent, const QString& source) const {
    const int width = ReducedSide(picture.width(), percent);
    const int height = ReducedSide(picture.height(), percent);
    try {
        QImage reduced = BlankPicture(width, height, kBackground);
        DrawStretched(reduced, picture);
        return reduced;
    } catch (const std::bad_alloc&) {
        OutOfMemory(source, PictureSizeText(width, height));
    }
}

bool Job::Place(const QImage& picture, const QString& source) {
    const int w = picture.width();
    const int h = picture.height();
    // A picture too large for the strip on its own still starts a strip of its own.
    const bool full = inStrip_ > 0 && (vertical_ ? qint64(height_) + h > kHeightLimit
                                                 : qint64(width_) + w > kWidthLimit);
    if (full) {
        ++part_;
        WriteStrip(QStringLiteral("joined-%1.bmp").arg(part_), PartGifPath(output_, part_),
                   kSavePart, kConvertPart);
        if (Stopped()) {
            return false;
        }
    }
    const int width = vertical_ ? std::max(width_, w) : width_ + w;
    const int height = vertical_ ? height_ + h : std::max(height_, h);
    return report_.step(vertical_ ? kPlaceBelow : kPlaceBeside, [&] {
        try {
            canvas_.Resize(width, height);
        } catch (const std::bad_alloc&) {
            OutOfMemory(source, QStringLiteral("the joined picture would be ") +
                                    PictureSizeText(width, height));
        }
        canvas_.Draw(picture, vertical_ ? 0 : width_, vertical_ ? height_ : 0);
        width_ = width;
        height_ = height;
        ++inStrip_;
    });
}

void Job::WriteStrip(const QString& bitmapName, const QString& finalPath, JobStep saveStep,
                     JobStep convertStep) {
    const QString bitmap = ScratchFile(bitmapName);
    const QString gif = bitmap.left(bitmap.size() - 3) + QStringLiteral("gif");
    const bool saved = report_.step(saveStep, [&] { WriteBitmap(canvas_.View(), bitmap); });
    // The converter needs the memory more than the finished strip does.
    canvas_.Release();
    width_ = 0;
    height_ = 0;
    inStrip_ = 0;
    bool staged = false;
    if (saved) {
        report_.step(convertStep, [&] {
            const QString options =
                ConverterOptions(options_.dither, options_.interlace, options_.colors);
            if (RunConverter(converter_, GifArguments(options, bitmap), finalPath, cancel_)) {
                RemoveFile(bitmap);
                results_.Add(gif, finalPath);
                staged = true;
            }
        });
    }
    RemoveFile(bitmap);
    RemoveFile(gif);
    if (!staged) {
        incomplete_ = true;
    }
}

void Job::Finish() {
    if (part_ == 0) {
        if (inStrip_ > 0) {
            WriteStrip(QStringLiteral("joined.bmp"), output_.base + QStringLiteral(".gif"),
                       kSaveComposite, kConvertComposite);
        }
    } else if (inStrip_ > 0) {
        // The last strip becomes the next part.
        ++part_;
        WriteStrip(QStringLiteral("joined-%1.bmp").arg(part_), PartGifPath(output_, part_),
                   kSaveLastPart, kConvertLastPart);
    }
    if (!Stopped() && !Cancelled() && results_.Staged() > 0) {
        report_.step(kPutResultsInPlace, [&] { results_.Commit(output_.base); });
        result_.written = results_.Written();
    }
}

}  // namespace

JoinResult JoinImages(JoinHost& host, platform::ErrorSink& errors, JoinOptions options) {
    Job job(host, errors, std::move(options));
    return job.Run();
}

QString FileNameOf(const QString& path) {
    const qsizetype last = path.lastIndexOf(platform::kSeparator);
    return last < 0 ? path : path.mid(last + 1);
}

}  // namespace join
