#include "join/plan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstring>
#include <map>
#include <new>
#include <optional>
#include <string_view>

#include "converter/convert_error.h"
#include "converter/frame_files.h"
#include "converter/frame_list.h"
#include "converter/timeline.h"
#include "join/bitmap_file.h"
#include "join/canvas.h"
#include "join/converter.h"
#include "join/file_routines.h"
#include "join/later_frames.h"
#include "join/layout.h"
#include "join/size_estimate.h"
#include "join/size_model.h"
#include "platform/scratch_folder.h"

namespace join {

struct ConverterHeaderSource::Parts {
    platform::JobFolder folder;
    std::shared_ptr<const platform::SealedProgram> sealed;  // outlives the session that runs it
    std::optional<ConverterSession> session;
    int framesTaken = 0;  // numbers the folders of frames, so that no two meet
};

ConverterHeaderSource::ConverterHeaderSource() : parts_(std::make_unique<Parts>()) {
    const QString& folder = parts_->folder.Path();
    parts_->session.emplace(ReadyConverter(LoadConverterResource(), folder, parts_->sealed),
                            folder);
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

Picture ConverterHeaderSource::Decode(const QString& path) {
    const QString copy = parts_->folder.File(QStringLiteral("sample-entry.gif"));
    const QString bitmap = parts_->folder.File(QStringLiteral("sample-entry.bmp"));
    const RemovedAtEnd scratch{{copy, bitmap}};
    CopyEntry(path, copy);
    parts_->session->Convert(BitmapArguments(copy), path);
    return ReadBitmap(bitmap, path);
}

QByteArray ConverterHeaderSource::Encode(const Picture& image, const JoinOptions& options,
                                         const Picture& paletteFrom) {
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
    if (!png && !paletteFrom.IsNull()) {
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

namespace {

// A frame list is a few dozen bytes a frame; anything far larger is not the converter's.
constexpr qint64 kMaxFrameListBytes = qint64(16) << 20;

// A GIF's frames as bitmaps the converter wrote into a folder of the scratch folder; the folder
// goes with the object.
class ConvertedFrames : public PictureFrames {
  public:
    ConvertedFrames(QString folder, QString shownPath)
        : folder_(std::move(folder)), shownPath_(std::move(shownPath)) {}
    ~ConvertedFrames() override { QDir(folder_).removeRecursively(); }
    ConvertedFrames(const ConvertedFrames&) = delete;
    ConvertedFrames& operator=(const ConvertedFrames&) = delete;

    // Reads the converter's frame list. Throws platform::RuntimeError naming the picture.
    void ReadList() {
        QFile file(folder_ + QStringLiteral("/") + QLatin1String(converter::kFrameListName));
        if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFrameListBytes) {
            throw platform::RuntimeError(
                platform::kPathFileAccessError,
                QStringLiteral("The converter wrote no frame list: %1").arg(shownPath_));
        }
        const QByteArray text = file.readAll();
        try {
            const converter::FrameList list =
                converter::ParseFrameList(std::string_view(text.constData(), size_t(text.size())));
            for (const converter::FrameListEntry& frame : list.frames) {
                names_.append(QString::fromStdString(frame.name));
            }
        } catch (const converter::ConvertError& e) {
            throw platform::RuntimeError(
                platform::kPathFileAccessError,
                QStringLiteral("The converter's frame list is malformed (%1): %2")
                    .arg(QString::fromStdString(e.what()), shownPath_));
        }
    }

    int Count() const override { return int(names_.size()); }
    Picture Frame(int index) override {
        return ReadBitmap(folder_ + QLatin1Char('/') + names_.at(index), shownPath_);
    }

  private:
    QString folder_;
    QString shownPath_;
    QStringList names_;
};

}  // namespace

std::unique_ptr<PictureFrames> ConverterHeaderSource::Frames(const QString& path) {
    const QString name = QStringLiteral("sample-frames-%1").arg(++parts_->framesTaken);
    const QString copy = parts_->folder.File(name + QStringLiteral(".gif"));
    const RemovedAtEnd scratch{{copy}};
    CopyEntry(path, copy);
    // The converter makes the folder whole or not at all, next to the copy.
    auto frames = std::make_unique<ConvertedFrames>(
        parts_->folder.File(name + QStringLiteral(".frames")), path);
    parts_->session->Convert({QStringLiteral("-out"), QStringLiteral("frames"), copy}, path);
    frames->ReadList();
    return frames;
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

// The frames of an output whose pictures play side by side: their common timeline, and for
// each picture how many of the frames after the first show it changed.
struct OutputFrames {
    int frames = 1;
    converter::Timeline timeline;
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
    OutputFrames result;
    result.timeline = converter::BuildTimeline(timings, holdLast);
    const std::vector<converter::TimelineFrame>& frames = result.timeline.frames;
    result.frames = int(frames.size());
    result.changes.assign(headers.size(), 0);
    for (size_t f = 1; f < frames.size(); ++f) {
        for (size_t i = 0; i < headers.size(); ++i) {
            if (frames[f].inputFrame[i] != frames[f - 1].inputFrame[i]) {
                ++result.changes[i];
            }
        }
    }
    return result;
}

// How much a later frame of an animated picture costs beside its first, from how the picture's
// own file stores them; 1 when that cannot be told. Serves animations too large to take apart.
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

// The changes of frame examined for each animated picture, and the bitmaps of its frames the
// converter may write for one output: beyond them an animation is priced from its own file.
constexpr int kExaminedChanges = 12;
constexpr double kMostFrameBitmapBytes = double(qint64(128) << 20);

// An animated picture's frames taken apart for the estimate, and the changes it makes.
struct TakenApart {
    size_t index = 0;  // in the part
    std::unique_ptr<PictureFrames> frames;
    std::vector<FrameChange> changes;
};

// Frame `index` of `frames` drawn at `size` as the job draws it.
Picture DrawnFrame(PictureFrames& frames, int index, QSize size, const JoinOptions& options) {
    Picture picture = BlankPicture(size.width(), size.height(), options.background);
    DrawStretched(picture, frames.Frame(index));
    return picture;
}

// The colours of the later frames of the pictures taken apart, as the job's palette sees them:
// up to kExaminedChanges frames of each spread over its frames, each at its size in the output or
// fewer pixels picked from it, together at most kSamplePixels; null when there are none.
Picture LaterFrameColours(const std::vector<TakenApart>& taken, const LayoutPart& part,
                          const JoinOptions& options) {
    std::vector<Picture> frames;
    size_t count = 0;
    for (const TakenApart& t : taken) {
        count += size_t(std::min(t.frames->Count() - 1, kExaminedChanges));
    }
    if (count == 0) {
        return Picture();
    }
    constexpr int kWidth = 256;
    const double most = double(kSamplePixels) / double(count);
    int rows = 0;
    for (const TakenApart& t : taken) {
        const int n = t.frames->Count();
        const int picked = std::min(n - 1, kExaminedChanges);
        const QSize size = part.pictures[t.index].rect.size();
        const double pixels = std::min(double(size.width()) * size.height(), most);
        const int height = std::max(1, int(pixels / kWidth));
        for (int i = 1; i <= picked; ++i) {
            const int index = int(qint64(i) * (n - 1) / picked);
            frames.push_back(
                ByPicking(DrawnFrame(*t.frames, index, size, options), kWidth, height));
            rows += height;
        }
    }
    Picture all(kWidth, rows, false);
    int at = 0;
    for (const Picture& frame : frames) {
        for (int y = 0; y < frame.height(); ++y) {
            std::memcpy(all.Line(at++), frame.Line(y), size_t(kWidth) * sizeof(Argb));
        }
    }
    return all;
}

// The most pixels of a changed box written to measure it, and the most changes measured for one
// output; beyond them the box is measured on a band of its rows, and a change modelled.
constexpr double kMeasuredPixels = 120000;
constexpr int kMostMeasuredChanges = 48;

// The output's palette as a picture of its colours, from which the converter chooses them again.
Picture PalettePicture(const std::vector<Argb>& colours) {
    Picture palette(std::max<int>(int(colours.size()), 1), 1, false);
    palette.Fill(ArgbOf(0, 0, 0));
    for (size_t i = 0; i < colours.size(); ++i) {
        palette.SetPixel(int(i), 0, colours[i] | 0xff000000u);
    }
    return palette;
}

// The bytes of pixel data the converter writes for `image` as a GIF of the output's options and
// palette.
double PixelDataBytes(const Picture& image, const JoinOptions& options, const Picture& palette,
                      SampleWriter& samples) {
    JoinOptions gif = options;
    gif.format = OutputFormat::Gif;
    const QByteArray file = samples.Encode(image, gif, palette);
    const qint64 container = ContainerBytes(file);
    if (container < 0) {
        throw platform::RuntimeError(platform::kInvalidPicture,
                                     QStringLiteral("The sample of a changed frame was written in "
                                                    "a form this program does not read"));
    }
    return double(file.size() - container);
}

// What the writer stores for the change to `to` inside `box` alone, measured: the box written
// by the converter with the output's palette, its unchanged pixels (where `comparedFrom` and
// `comparedTo` agree) all of one palette colour, as the writer's one transparent entry, or the box
// as it shows; the smaller, as the writer chooses. A large box is measured on a band of rows
// through its middle and scaled up.
double MeasuredChangeBytes(const Picture& comparedFrom, const Picture& comparedTo,
                           const Picture& to, const QRect& box, const JoinOptions& options,
                           const std::vector<Argb>& colours, NearestColours& nearest,
                           SampleWriter& samples) {
    const int rows = std::clamp(int(kMeasuredPixels / std::max(box.width(), 1)), 1, box.height());
    const QRect band(box.left(), box.top() + (box.height() - rows) / 2, box.width(), rows);
    const Picture shown = to.HasAlpha() ? to.Copy(band).Opaque() : to.Copy(band);
    std::vector<char> changedPixels(size_t(band.width()) * size_t(band.height()), 0);
    bool unchanged = false;
    double sum[3] = {0, 0, 0};
    double changed = 0;
    for (int y = 0; y < band.height(); ++y) {
        const Argb* a = comparedFrom.Line(band.top() + y);
        const Argb* b = comparedTo.Line(band.top() + y);
        const Argb* c = shown.Line(y);
        for (int x = 0; x < band.width(); ++x) {
            if (a[band.left() + x] == b[band.left() + x]) {
                unchanged = true;
            } else {
                changedPixels[size_t(y) * size_t(band.width()) + size_t(x)] = 1;
                sum[0] += RedOf(c[x]);
                sum[1] += GreenOf(c[x]);
                sum[2] += BlueOf(c[x]);
                changed += 1;
            }
        }
    }
    const Picture palette = PalettePicture(colours);
    double bytes = PixelDataBytes(shown, options, palette, samples);
    if (unchanged && changed > 0 && !colours.empty()) {
        // The unchanged pixels as the palette colour farthest from the changed ones, so that
        // their runs stand apart as the transparent entry's do.
        Argb fill = colours.front();
        double farthest = -1;
        for (const Argb colour : colours) {
            const double dr = RedOf(colour) - sum[0] / changed;
            const double dg = GreenOf(colour) - sum[1] / changed;
            const double db = BlueOf(colour) - sum[2] / changed;
            if (dr * dr + dg * dg + db * db > farthest) {
                farthest = dr * dr + dg * dg + db * db;
                fill = colour | 0xff000000u;
            }
        }
        // Dithering spreads no error over the unchanged pixels, which stay one entry: the changed
        // ones are dithered here and the whole written without.
        JoinOptions undithered = options;
        undithered.dither = false;
        Picture runs = options.dither ? nearest.DitheredWhere(shown, changedPixels) : shown;
        for (int y = 0; y < band.height(); ++y) {
            Argb* r = runs.Line(y);
            for (int x = 0; x < band.width(); ++x) {
                if (!changedPixels[size_t(y) * size_t(band.width()) + size_t(x)]) {
                    r[x] = fill;
                }
            }
        }
        bytes = std::min(bytes, PixelDataBytes(runs, undithered, palette, samples));
    }
    return bytes * double(box.height()) / double(rows);
}

// What each of `changes` of the animated picture `frames`, drawn at `size` as the job draws it,
// alters, and what storing that costs, measured while `measured` is below kMostMeasuredChanges.
std::map<FrameChange, FrameDifference> PictureDifferences(PictureFrames& frames, QSize size,
                                                          const std::vector<FrameChange>& changes,
                                                          const JoinOptions& options,
                                                          NearestColours& colours,
                                                          const std::vector<Argb>& palette,
                                                          SampleWriter& samples, int& measured) {
    // The two frames last drawn, as drawn and as compared: the changes examined are often
    // neighbours.
    std::map<int, std::pair<Picture, Picture>> drawn;
    const auto frame = [&](int index) -> const std::pair<Picture, Picture>& {
        auto found = drawn.find(index);
        if (found != drawn.end()) {
            return found->second;
        }
        if (drawn.size() >= 2) {
            drawn.erase(drawn.begin());
        }
        Picture picture = DrawnFrame(frames, index, size, options);
        Picture compared = options.dither ? picture : colours.Mapped(picture);
        return drawn.emplace(index, std::make_pair(std::move(picture), std::move(compared)))
            .first->second;
    };
    return SampledDifferences(changes, kExaminedChanges, [&](const FrameChange& change) {
        const Picture from = frame(change.first).second;
        const std::pair<Picture, Picture>& to = frame(change.second);
        FrameDifference difference = DifferenceOf(from, to.second);
        // Without the sample's colours there is no palette to measure with.
        if (difference.changed > 0 && !palette.empty() && measured < kMostMeasuredChanges) {
            ++measured;
            difference.bytes = MeasuredChangeBytes(from, to.second, to.first, difference.box,
                                                   options, palette, colours, samples);
        }
        return difference;
    });
}

// The output's size measured on a sample when that can be made: its first frame sampled, each
// later frame priced by what changed in it (LaterFramesBytes), each picture's pixels at their
// share of the first frame's pixel data.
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
        if (frames.frames <= 1) {
            return SampledOutputBytes(part, entries, options, *samples, decoded, weights);
        }
        // The animated pictures are taken apart first: the colours of their later frames have
        // their say in the palette, as in the job's.
        std::vector<TakenApart> taken;
        double bitmapBytes = kMostFrameBitmapBytes;
        for (size_t k = 0; k < part.pictures.size() && k < frames.changes.size(); ++k) {
            const PictureHeader& header = estimated[k].header;
            const double bitmaps = 4.0 * header.frames * header.width * header.height;
            if (frames.changes[k] == 0 || bitmaps > bitmapBytes) {
                continue;
            }
            bitmapBytes -= bitmaps;
            TakenApart t;
            t.index = k;
            t.frames = samples->Frames(entries[part.pictures[k].entry - 1]);
            if (t.frames->Count() == header.frames) {
                t.changes = ChangesOf(frames.timeline, k);
                taken.push_back(std::move(t));
            }
        }
        SampleDetails sample;
        const qint64 first = SampledOutputBytes(part, entries, options, *samples, decoded, weights,
                                                LaterFrameColours(taken, part, options), &sample);
        const double data = double(first - sample.container);
        NearestColours colours(sample.colours);
        std::vector<PricedPicture> priced(part.pictures.size());
        for (size_t k = 0; k < part.pictures.size(); ++k) {
            const Placement& placement = part.pictures[k];
            PricedPicture& picture = priced[k];
            picture.placed = placement.rect;
            const double pixels = double(placement.rect.width()) * placement.rect.height();
            if (total > 0 && pixels > 0) {
                picture.bytesPerPixel =
                    data * weights[size_t(placement.entry - 1)] / total / pixels;
            }
            // A change not examined: the whole picture changes.
            picture.otherwise = {QRect(QPoint(0, 0), placement.rect.size()), qint64(pixels),
                                 placement.rect.height()};
        }
        std::vector<bool> examined(part.pictures.size(), false);
        int measured = 0;
        for (TakenApart& t : taken) {
            priced[t.index].differences =
                PictureDifferences(*t.frames, part.pictures[t.index].rect.size(), t.changes,
                                   options, colours, sample.colours, *samples, measured);
            examined[t.index] = true;
            t.frames.reset();  // its bitmaps are needed no more
        }
        for (size_t k = 0; k < part.pictures.size() && k < frames.changes.size(); ++k) {
            if (frames.changes[k] > 0 && !examined[k]) {
                // Too large to take apart: changes cost what the picture's own file pays for them.
                PricedPicture& picture = priced[k];
                const double ratio =
                    LaterFrameRatio(samples->FrameBytes(entries[part.pictures[k].entry - 1]));
                picture.otherwise.changed =
                    qint64(std::llround(double(picture.otherwise.changed) * std::min(ratio, 1.0)));
            }
        }
        const double later = LaterFramesBytes(frames.timeline, priced, kFrameOverheadBytes);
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
        // The job keeps animations in GIF only; a PNG shows the first frames.
        if (options.keepAnimations && options.format == OutputFormat::Gif) {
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
