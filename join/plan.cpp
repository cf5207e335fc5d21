#include "join/plan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <new>
#include <optional>

#include "converter/convert_error.h"
#include "converter/timeline.h"
#include "join/bitmap_file.h"
#include "join/canvas.h"
#include "join/converter.h"
#include "join/file_routines.h"
#include "join/layout.h"
#include "join/size_estimate.h"
#include "join/size_model.h"
#include "platform/scratch_folder.h"

namespace join {

struct ConverterHeaderSource::Parts {
    platform::JobFolder folder;
    std::optional<ConverterSession> session;
};

ConverterHeaderSource::ConverterHeaderSource() : parts_(std::make_unique<Parts>()) {
    const QString converter = ConverterFile(parts_->folder.Path());
    InstallConverter(LoadConverterResource(), converter);
    parts_->session.emplace(converter, parts_->folder.Path());
}

ConverterHeaderSource::~ConverterHeaderSource() = default;

PictureHeader ConverterHeaderSource::Read(const QString& path) {
    CheckListedFile(path);
    // The converter runs in its own folder: a relative path is made whole here, and a whole path
    // can never be taken for one of its options.
    const std::optional<PictureHeader> header =
        parts_->session->Info(QFileInfo(path).absoluteFilePath(), path);
    return header.value();  // never cancelled: nobody asks it to stop
}

namespace {

// Scratch files removed when the scope ends, however it ends.
struct RemovedAtEnd {
    QStringList files;
    ~RemovedAtEnd() {
        for (const QString& file : files) {
            RemoveFile(file);
        }
    }
};

}  // namespace

QImage ConverterHeaderSource::Decode(const QString& path) {
    const QString copy = parts_->folder.File(QStringLiteral("sample-entry.gif"));
    const QString bitmap = parts_->folder.File(QStringLiteral("sample-entry.bmp"));
    const RemovedAtEnd scratch{{copy, bitmap}};
    CopyEntry(path, copy);
    parts_->session->Convert(BitmapArguments(copy), path);
    return ReadBitmap(bitmap, path);
}

QByteArray ConverterHeaderSource::Encode(const QImage& image, const JoinOptions& options,
                                         const QImage& paletteFrom) {
    const bool png = options.format == OutputFormat::Png;
    const QString bitmap = parts_->folder.File(QStringLiteral("sample.bmp"));
    const QString palette = parts_->folder.File(QStringLiteral("sample-palette.bmp"));
    const QString made =
        parts_->folder.File(png ? QStringLiteral("sample.png") : QStringLiteral("sample.gif"));
    const RemovedAtEnd scratch{{bitmap, palette, made}};
    WriteBitmap(image, bitmap);
    QStringList arguments =
        png ? PngArguments(bitmap)
            : GifArguments(ConverterOptions(options.dither, options.interlace, options.colors),
                           bitmap);
    if (!png && !paletteFrom.isNull()) {
        WriteBitmap(paletteFrom, palette);
        arguments.insert(arguments.size() - 1, QStringLiteral("-palette"));
        arguments.insert(arguments.size() - 1, palette);
    }
    parts_->session->Convert(arguments, made);
    QFile file(made);
    if (!file.open(QIODevice::ReadOnly)) {
        throw platform::RuntimeError(
            platform::kPathFileAccessError,
            QStringLiteral("Cannot read the sample: %1: %2").arg(made, file.errorString()));
    }
    return file.readAll();
}

std::vector<qint64> ConverterHeaderSource::FrameBytes(const QString& path) {
    // More than a GIF of this size holds is not read for an estimate.
    constexpr qint64 kMostBytes = qint64(256) << 20;
    CheckListedFile(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw platform::RuntimeError(
            platform::kPathFileAccessError,
            QStringLiteral("Cannot read: %1: %2").arg(path, file.errorString()));
    }
    // Read only when it is a GIF: other kinds have no frames to weigh.
    if (file.peek(4) != "GIF8" || file.size() > kMostBytes) {
        return {};
    }
    return GifImageBytes(file.readAll());
}

namespace {

QString OutputFileName(const JoinOptions& options, int part, int parts) {
    const QString extension =
        options.format == OutputFormat::Png ? QStringLiteral(".png") : QStringLiteral(".gif");
    return parts == 1 ? QStringLiteral("joined") + extension
                      : QStringLiteral("joined-%1").arg(part) + extension;
}

// The frames of an output whose pictures play side by side: the frames of their common
// timeline, and for each picture how many of the frames after the first show it changed.
struct OutputFrames {
    int frames = 1;
    std::vector<int> changes;
};

OutputFrames TimelineFrames(const std::vector<const PictureHeader*>& headers, bool holdLast) {
    std::vector<converter::InputTiming> timings;
    timings.reserve(headers.size());
    for (const PictureHeader* header : headers) {
        converter::InputTiming timing;
        timing.delays.assign(header->delays.begin(), header->delays.end());
        if (timing.delays.empty()) {
            timing.delays.push_back(0);  // a still picture: one frame
        }
        timing.plays = header->plays;
        timings.push_back(std::move(timing));
    }
    const converter::Timeline timeline = converter::BuildTimeline(timings, holdLast);
    OutputFrames result;
    result.frames = int(timeline.frames.size());
    result.changes.assign(headers.size(), 0);
    for (size_t f = 1; f < timeline.frames.size(); ++f) {
        for (size_t i = 0; i < headers.size(); ++i) {
            if (timeline.frames[f].inputFrame[i] != timeline.frames[f - 1].inputFrame[i]) {
                ++result.changes[i];
            }
        }
    }
    return result;
}

// How much a later frame of an animated picture costs beside its first, from how the picture's
// own file stores them; 1 when that cannot be told.
double LaterFrameRatio(const std::vector<qint64>& frameBytes) {
    if (frameBytes.size() < 2 || frameBytes.front() <= 0) {
        return 1.0;
    }
    double later = 0;
    for (size_t f = 1; f < frameBytes.size(); ++f) {
        later += double(frameBytes[f]);
    }
    return later / double(frameBytes.size() - 1) / double(frameBytes.front());
}

// The output's size measured on a sample when that can be made: its first frame sampled, each
// later change of an animated picture costing its share of the first frame times what its later
// frames cost in its own file beside its first.
qint64 OutputBytes(const LayoutPart& part, const std::vector<EstimatedPicture>& estimated,
                   const OutputFrames& frames, const QStringList& entries,
                   const JoinOptions& options, SampleWriter* samples, int pictures) {
    const qint64 modelled = EstimateOutputBytes(estimated, part.size, frames.frames, options);
    if (!samples) {
        return modelled;
    }
    try {
        std::vector<double> weights(size_t(entries.size()), 0.0);
        double total = 0;
        for (size_t k = 0; k < part.pictures.size(); ++k) {
            const double weight = ModelledPictureBytes(estimated[k], options);
            weights[size_t(part.pictures[k].entry - 1)] = weight;
            total += weight;
        }
        // Large pictures: fewer of them, within the decoding memory a sample may take.
        double area = 0;
        for (const EstimatedPicture& picture : estimated) {
            area += double(picture.header.width) * picture.header.height;
        }
        const double mean = area / double(std::max<size_t>(estimated.size(), 1));
        const int decoded =
            int(std::clamp(double(kSampledPixels) / std::max(mean, 1.0), 1.0, double(pictures)));
        const qint64 first = SampledOutputBytes(part, entries, options, *samples, decoded, weights);
        double later = double(frames.frames - 1) * kFrameOverheadBytes;
        for (size_t k = 0; k < part.pictures.size() && k < frames.changes.size(); ++k) {
            if (frames.changes[k] == 0 || total <= 0) {
                continue;
            }
            const double share = weights[size_t(part.pictures[k].entry - 1)] / total;
            const QString& path = entries[part.pictures[k].entry - 1];
            later += frames.changes[k] * double(first) * share *
                     LaterFrameRatio(samples->FrameBytes(path));
        }
        return first + qint64(std::llround(later));
    } catch (const platform::RuntimeError&) {
        return modelled;  // a picture that reads but does not decode: the job reports it
    } catch (const std::bad_alloc&) {
        return modelled;
    }
}

}  // namespace

JoinPlan PlanJoin(const QStringList& entries, const JoinOptions& options, HeaderSource& headers,
                  SampleWriter* samples) {
    JoinPlan plan;
    std::vector<PictureHeader> read(size_t(entries.size()));
    std::vector<LayoutPicture> pictures;
    pictures.reserve(size_t(entries.size()));
    for (int j = 1; j <= entries.size(); ++j) {
        const QString& path = entries[j - 1];
        PictureHeader& header = read[size_t(j - 1)];
        try {
            header = headers.Read(path);
        } catch (const ConverterNotStarted&) {
            throw;  // no entry could be read: the plan as a whole fails
        } catch (const platform::RuntimeError& e) {
            plan.unreadable.push_back({j, path, e.description()});
            continue;
        }
        QSize size(header.width, header.height);
        if (options.reduced) {
            size = QSize(ReducedSide(size.width(), options.percent),
                         ReducedSide(size.height(), options.percent));
        }
        pictures.push_back({j, size});
    }

    const std::vector<LayoutPart> parts = PlanLayout(pictures, options.layout());
    // Many parts share the decoding a plan can afford.
    const int sampled = parts.empty() ? kSampledPictures
                                      : std::clamp(kPlanSampledPictures / int(parts.size()),
                                                   kFewestSampledPictures, kSampledPictures);
    for (size_t p = 0; p < parts.size(); ++p) {
        const LayoutPart& part = parts[p];
        PlannedOutput output;
        output.file = OutputFileName(options, int(p + 1), int(parts.size()));
        output.path = options.outputFolder + output.file;
        output.width = part.size.width();
        output.height = part.size.height();
        std::vector<EstimatedPicture> estimated;
        std::vector<const PictureHeader*> partHeaders;
        for (const Placement& placement : part.pictures) {
            const PictureHeader& header = read[size_t(placement.entry - 1)];
            output.entries.append(placement.entry);
            estimated.push_back({header, placement.rect.size()});
            partHeaders.push_back(&header);
        }
        OutputFrames frames;
        if (options.keepAnimations) {
            try {
                frames = TimelineFrames(partHeaders, options.holdLast);
                output.frames = frames.frames;
            } catch (const converter::ConvertError&) {
                output.frames = 0;  // a timeline too long to make: the job refuses it
            }
        }
        output.estimatedBytes =
            OutputBytes(part, estimated, frames, entries, options, samples, sampled);
        plan.outputs.push_back(std::move(output));
    }
    return plan;
}

QByteArray PlanJson(const JoinPlan& plan) {
    QJsonArray outputs;
    for (const PlannedOutput& output : plan.outputs) {
        QJsonArray entries;
        for (int entry : output.entries) {
            entries.append(entry);
        }
        outputs.append(QJsonObject{
            {QStringLiteral("file"), output.file},
            {QStringLiteral("path"), output.path},
            {QStringLiteral("width"), output.width},
            {QStringLiteral("height"), output.height},
            {QStringLiteral("frames"), output.frames},
            {QStringLiteral("entries"), entries},
            {QStringLiteral("estimated_bytes"), output.estimatedBytes},
        });
    }
    QJsonArray unreadable;
    for (const UnreadableEntry& entry : plan.unreadable) {
        unreadable.append(QJsonObject{
            {QStringLiteral("entry"), entry.entry},
            {QStringLiteral("path"), entry.path},
            {QStringLiteral("reason"), entry.reason},
        });
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("outputs"), outputs},
                                     {QStringLiteral("unreadable"), unreadable}})
        .toJson(QJsonDocument::Compact);
}

}  // namespace join
