#include "join/join_job.h"

#include <QFileInfo>
#include <new>
#include <optional>

#include "join/animated_job.h"
#include "join/bitmap_file.h"
#include "join/converter.h"
#include "join/file_routines.h"
#include "join/job.h"
#include "platform/platform.h"
#include "platform/runtime_error.h"

using platform::RuntimeError;

namespace join {

namespace {

// A strip is written out as a part before it would grow wider than this (horizontal mode).
constexpr int kWidthLimit = kGifStripWidth;
// A GIF holds at most this many pixels a side, so vertical stacks are cut at this height.
constexpr int kHeightLimit = kGifSide;
// Used files wait for removal until the converter next writes a result while they hold fewer
// bytes than this together: removing each at once held up the next entry by two removals.
constexpr qint64 kWaitingBytes = qint64{32} << 20;
// Entries handed to the converter ahead of their turn while the job loads and places one.
constexpr int kPostedAhead = 2;

[[noreturn]] void OutOfMemory(const QString& path, const QString& what) {
    throw RuntimeError(platform::kOutOfMemory,
                       QStringLiteral("Out of memory: %1 (%2)").arg(path, what));
}

}  // namespace

bool NeedsArrangement(const JoinOptions& options) {
    const JoinOptions classic;
    return options.alignment != classic.alignment || options.gap != classic.gap ||
           options.margin != classic.margin || options.perLine != classic.perLine ||
           options.transparentBackground || options.background != classic.background ||
           options.format != classic.format;
}

Job::Job(JoinHost& host, platform::ErrorSink& errors, JoinOptions options)
    : host_(host),
      report_(errors, kJobLocation),
      options_(std::move(options)),
      output_(SplitOutputPath(options_.outputFolder + QStringLiteral("joined.bmp"))),
      vertical_(options_.direction == Direction::Vertical),
      canvas_(kDefaultBackground, vertical_ ? kHeightLimit : kWidthLimit, kHeightLimit) {}

JoinResult Job::Run() {
    result_.entries = host_.EntryCount();
    if (Prepare()) {
        if (NeedsArrangement(options_)) {
            RunArranged();
        } else {
            RunStreaming();
        }
    }
    RemoveWaitingFiles();
    result_.cancelled = cancelled_;
    result_.failures = report_.failures();
    return result_;
}

bool Job::Cancelled() {
    if (!cancelled_ && host_.CancelRequested()) {
        cancelled_ = true;
    }
    return cancelled_;
}

bool PrepareConverter(platform::ErrorReport& report, std::optional<platform::JobFolder>& folder,
                      std::shared_ptr<const platform::SealedProgram>& sealed,
                      std::optional<ConverterSession>& session) {
    QByteArray converterBytes;
    return report.step(kLoadConverter, [&] {
        converterBytes = LoadConverterResource();
    }) && report.step(kPrepareScratch, [&] {
        folder.emplace();
        session.emplace(ReadyConverter(converterBytes, folder->Path(), sealed), folder->Path());
    });
}

bool Job::Prepare() {
    return PrepareConverter(report_, folder_, sealed_, session_);
}

void Job::RunStreaming() {
    for (int j = 1; j <= result_.entries && !Stopped() && !Cancelled(); ++j) {
        const QString source = host_.EntryText(j);
        if (!Announce(j, QStringLiteral("Processing: "), source)) {
            break;
        }
        if (!CopyIn(j, source)) {
            RemoveFile(EntryCopy(j));
            continue;
        }
        const std::optional<Picture> picture = PictureOf(j, source, [&] { WorkAhead(j); });
        if (picture && Place(*picture, source)) {
            ++result_.placed;
        }
    }
    if (!Stopped() && !Cancelled()) {
        FinishStreaming();
    }
}

bool Job::Announce(int entry, const QString& prefix, const QString& source) {
    host_.SetProgress(double(entry) / double(result_.entries) * 100.0, prefix + FileNameOf(source));
    host_.DoEvents();
    return !Cancelled();
}

QString Job::EntryCopy(int entry) const {
    // Named by the entry, never by the user's file name, so that no name can meet another file.
    return ScratchFile(QStringLiteral("entry-%1.gif").arg(entry));
}

bool Job::CopyIn(int entry, const QString& source) {
    while (!ahead_.empty() && ahead_.front().entry < entry) {
        ahead_.pop_front();  // passed over: the job stopped before its turn
    }
    if (!ahead_.empty() && ahead_.front().entry == entry) {
        const std::exception_ptr failure = ahead_.front().failure;
        ahead_.pop_front();
        return report_.step(kCopyEntry, [&] {
            if (failure) {
                std::rethrow_exception(failure);
            }
        });
    }
    return report_.step(kCopyEntry, [&] { CopyEntry(source, EntryCopy(entry)); });
}

void Job::WorkAhead(int entry) {
    // Two entries wait at the converter, so that it starts the next the moment it answers one
    // instead of waiting for the job to hear the answer and send another.
    for (int next = entry + 1; next <= entry + kPostedAhead; ++next) {
        CopyAhead(next);  // nothing to do when it was copied ahead before
        for (CopiedAhead& copied : ahead_) {
            if (copied.entry == next && !copied.failure && !copied.posted) {
                ConvertAhead(copied.entry);
                copied.posted = true;
            }
        }
    }
    CopyAhead(entry + kPostedAhead + 1);
}

void Job::CopyAhead(int entry) {
    if (entry > result_.entries || Stopped() || (!ahead_.empty() && ahead_.back().entry >= entry)) {
        return;
    }
    CopiedAhead& copied = ahead_.emplace_back(CopiedAhead{entry, nullptr, false});
    try {
        CopyEntry(host_.EntryText(entry), EntryCopy(entry));
    } catch (...) {
        copied.failure = std::current_exception();
        RemoveFile(EntryCopy(entry));
    }
}

void Job::ConvertAhead(int entry) {
    session_->Post(BitmapArguments(EntryCopy(entry)));
}

void Job::ConvertStep(const std::function<void()>& request) {
    report_.step(kConvertEntry, [&] {
        try {
            request();
        } catch (const ConverterNotStarted&) {
            noConverter_ = true;
            throw;
        }
    });
}

std::optional<Picture> Job::PictureOf(int entry, const QString& source,
                                      const std::function<void()>& meanwhile) {
    const QString copy = EntryCopy(entry);
    const QString bitmap = ScratchFile(QStringLiteral("entry-%1.bmp").arg(entry));
    bool converted = false;
    ConvertStep([&] { converted = session_->Convert(BitmapArguments(copy), source, cancel_); });
    RemoveSoon(copy, QFileInfo(copy).size());
    if (meanwhile && !Stopped()) {
        meanwhile();
    }
    std::optional<Picture> picture;
    if (converted) {
        if (options_.reduced) {
            Picture full;
            if (report_.step(kLoadForReducing, [&] { full = ReadBitmap(bitmap, source); })) {
                report_.step(kReduce, [&] { picture = Reduced(full, options_.percent, source); });
            }
        } else {
            report_.step(kLoadEntry, [&] { picture = ReadBitmap(bitmap, source); });
        }
    }
    if (picture) {
        RemoveSoon(bitmap, qint64{4} * picture->width() * picture->height());
    } else {
        RemoveFile(bitmap);
    }
    return picture;
}

void Job::RemoveSoon(const QString& path, qint64 bytes) {
    if (waitingBytes_ + bytes > kWaitingBytes) {
        RemoveFile(path);
        return;
    }
    waiting_.push_back(path);
    waitingBytes_ += bytes;
}

void Job::RemoveWaitingFiles() {
    for (const QString& path : waiting_) {
        RemoveFile(path);
    }
    waiting_.clear();
    waitingBytes_ = 0;
}

Picture Job::Reduced(const Picture& picture, int percent, const QString& source) const {
    const int width = ReducedSide(picture.width(), percent);
    const int height = ReducedSide(picture.height(), percent);
    try {
        return ReducedPicture(picture, width, height, options_.transparentBackground,
                              options_.background);
    } catch (const std::bad_alloc&) {
        OutOfMemory(source, PictureSizeText(width, height));
    }
}

bool Job::Place(const Picture& picture, const QString& source) {
    const int w = picture.width();
    const int h = picture.height();
    // A picture too large for the strip on its own still starts a strip of its own.
    const bool full = inStrip_ > 0 && (vertical_ ? qint64(height_) + h > kHeightLimit
                                                 : qint64(width_) + w > kWidthLimit);
    if (full) {
        ++part_;
        const bool saved = SaveStrip(canvas_.View(), part_, false);
        // The converter needs the memory more than the finished strip does.
        canvas_.Release();
        width_ = 0;
        height_ = 0;
        inStrip_ = 0;
        if (saved) {
            ConvertStrip(part_, false);
        }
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

QString Job::ResultExtension() const {
    return options_.format == OutputFormat::Png ? QStringLiteral("png") : QStringLiteral("gif");
}

QString Job::StripBitmap(int part) const {
    return ScratchFile(part == 0 ? QStringLiteral("joined.bmp")
                                 : QStringLiteral("joined-%1.bmp").arg(part));
}

bool Job::SaveStrip(const Picture& image, int part, bool last) {
    const JobStep step = part == 0 ? kSaveComposite : (last ? kSaveLastPart : kSavePart);
    const bool saved = report_.step(step, [&] { WriteBitmap(image, StripBitmap(part)); });
    if (!saved) {
        RemoveFile(StripBitmap(part));
        incomplete_ = true;
    }
    return saved;
}

void Job::ConvertStrip(int part, bool last) {
    const JobStep step = part == 0 ? kConvertComposite : (last ? kConvertLastPart : kConvertPart);
    const QString extension = ResultExtension();
    const QString bitmap = StripBitmap(part);
    const QString made = bitmap.left(bitmap.size() - 3) + extension;
    const QString finalPath = part == 0 ? output_.base + QLatin1Char('.') + extension
                                        : PartPath(output_, part, extension);
    bool staged = false;
    report_.step(step, [&] {
        const QStringList arguments =
            options_.format == OutputFormat::Png
                ? PngArguments(bitmap)
                : GifArguments(
                      ConverterOptions(options_.dither, options_.interlace, options_.colors),
                      bitmap);
        // The converter starts on the result while the used files are removed.
        session_->Post(arguments);
        RemoveWaitingFiles();
        const bool converted = session_->Convert(arguments, finalPath, cancel_);
        if (last) {
            // Nothing more is asked of the converter: it ends while the result is staged.
            session_->NoMoreRequests();
        }
        if (converted) {
            RemoveFile(bitmap);
            results_.Add(made, finalPath);
            staged = true;
        }
    });
    RemoveFile(bitmap);
    RemoveFile(made);
    if (!staged) {
        incomplete_ = true;
    }
}

void Job::FinishStreaming() {
    if (inStrip_ > 0) {
        // With parts written, the last strip becomes the next part.
        const int part = part_ == 0 ? 0 : ++part_;
        const bool saved = SaveStrip(canvas_.View(), part, true);
        canvas_.Release();
        inStrip_ = 0;
        if (saved) {
            ConvertStrip(part, true);
        }
    }
    PutResultsInPlace();
}

void Job::PutResultsInPlace() {
    // Nothing is converted after this: the converter ends while the results are put in place.
    if (session_) {
        session_->NoMoreRequests();
    }
    if (!Stopped() && !Cancelled() && results_.Staged() > 0) {
        report_.step(kPutResultsInPlace, [&] { results_.Commit(output_.base, ResultExtension()); });
        result_.written = results_.Written();
    }
}

JoinResult JoinImages(JoinHost& host, platform::ErrorSink& errors, JoinOptions options) {
    if (options.keepAnimations && options.format == OutputFormat::Gif) {
        return JoinAnimated(host, errors, std::move(options));
    }
    Job job(host, errors, std::move(options));
    return job.Run();
}

QString FileNameOf(const QString& path) {
    const qsizetype last = path.lastIndexOf(platform::kSeparator);
    return last < 0 ? path : path.mid(last + 1);
}

}  // namespace join
