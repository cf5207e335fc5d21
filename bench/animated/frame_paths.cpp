// The two ways an animated join can drive the converter, timed on the same work:
//   files:  `nconvert -out frames` per input (numbered bitmaps and a frame list), every output
//           frame composed from those bitmaps with Qt and saved as a bitmap, then one
//           `nconvert -out gif -frames` over the composites;
//   memory: the converter's library in-process, inputs decoded frame by frame, composites handed
//           to the animated writer without touching the disk.
//   hybrid: the inputs' frames written out by `nconvert -out frames` as in "files", the
//           composites handed to the animated writer in-process.
// All compose the same way (the inputs side by side on a white canvas, with QPainter), follow the
// same timeline and write the same GIF options, so the difference is the process boundary and
// the bitmaps on disk. Another mode compares one palette for all frames with a palette per frame
// on the same composites.
//
//   frame_paths make CASE FOLDER     writes the inputs of a case: two, eight, fifty, long30,
//                                    long300
//   frame_paths files FOLDER NCONVERT
//   frame_paths hybrid FOLDER NCONVERT
//   frame_paths memory FOLDER
//   frame_paths palettes FOLDER      sizes and PSNR of one palette against one per frame
// Each run prints one line "key value ..." with wall time, peak memory and bytes on disk.
#include <gif_lib.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "converter/animated_gif_writer.h"
#include "converter/byte_sink.h"
#include "converter/file_io.h"
#include "converter/frame_list.h"
#include "converter/gif_frame_reader.h"
#include "converter/quantizer.h"
#include "converter/timeline.h"

namespace {

using Clock = std::chrono::steady_clock;

// ---------------------------------------------------------------------------------------------
// Inputs

struct InputSpec {
    // Sizes are in pixels. `frames` is how many frames one input has, and `delay` is the single
    // delay that every frame of that input gets.
    int width, height, frames, delay;
};

// Maps a case name to its inputs' shapes. An unknown name gives an empty vector, which Make
// reports as an unknown case. For "fifty", i=0 gives 4 frames at delay 10, i=1 gives 5 frames at
// 20, i=8 gives 12 frames at 10, and i=9 starts over with 4 frames at 20.
std::vector<InputSpec> CaseInputs(const std::string& name) {
    std::vector<InputSpec> specs;
    if (name == "two") {
        // Both inputs last 70 per cycle (10×7 and 7×10), but they change frames at different
        // moments.
        specs = {{200, 150, 10, 7}, {200, 150, 7, 10}};
    } else if (name == "eight") {
        // All eight inputs have 30 frames, so their cycles are 300, 150 or 600 depending on the
        // delay.
        const int delays[] = {10, 10, 10, 10, 5, 5, 20, 20};
        for (const int d : delays) {
            specs.push_back({320, 240, 30, d});
        }
    } else if (name == "fifty") {
        for (int i = 0; i < 50; ++i) {
            specs.push_back({48, 48, 4 + i % 9, 10 * (1 + i % 2)});
        }
    } else if (name == "long30" || name == "long300") {
        // A single input, so the joined timeline only follows one frame list. The two long cases
        // differ only in frame count.
        specs = {{320, 240, name == "long30" ? 30 : 300, 4}};
    }
    return specs;
}

// A photo-like background with a disc that moves across it and a band that changes colour.
converter::Image SceneFrame(const InputSpec& shape, int seed, int index) {
    converter::Image image(static_cast<std::uint32_t>(shape.width),
                           static_cast<std::uint32_t>(shape.height));
    std::mt19937 noise(static_cast<unsigned>(seed));
    const double t = 2 * M_PI * index / shape.frames;
    const double cx = shape.width * (0.5 + 0.3 * std::cos(t));
    const double cy = shape.height * (0.5 + 0.3 * std::sin(t));
    const double r = shape.height / 6.0;
    for (int y = 0; y < shape.height; ++y) {
        for (int x = 0; x < shape.width; ++x) {
            converter::Rgba& p = image.Row(static_cast<std::uint32_t>(y))[x];
            // Noise in [-8, 8], added to the red and green gradients and clamped to a byte.
            const int n = static_cast<int>(noise() % 17) - 8;
            p.r = static_cast<std::uint8_t>(std::clamp(255 * x / shape.width + n, 0, 255));
            p.g = static_cast<std::uint8_t>(std::clamp(255 * y / shape.height + n, 0, 255));
            // 128 ± 100 stays within [28, 228], so no clamp is needed.
            p.b = static_cast<std::uint8_t>(128 + 100 * std::sin((x + y + seed) / 11.0));
            p.a = 255;
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r) {
                // Inside the disc the gradient is replaced outright. The green channel is
                // (seed*20)%200 + 40, so seed 1 gives 60 and seed 10 gives 40.
                p = converter::Rgba{240, static_cast<std::uint8_t>(40 + seed * 20 % 200), 30, 255};
            }
            // Applied after the disc, so the top eighth changes blue on every frame even where the
            // disc overlaps it. For index 2 and seed 1: (74+11)%256 = 85.
            if (y < shape.height / 8) {
                p.b = static_cast<std::uint8_t>((index * 37 + seed * 11) % 256);
            }
        }
    }
    return image;
}

// A FrameSource that stores no pixels: each Frame call recomputes the image from the shape, seed
// and index.
class SceneFrames : public converter::FrameSource {
  public:
    SceneFrames(InputSpec shape, int seed) : spec_(shape), seed_(seed) {}
    std::size_t FrameCount() const override { return static_cast<std::size_t>(spec_.frames); }
    converter::Image Frame(std::size_t index) override {
        return SceneFrame(spec_, seed_, static_cast<int>(index));
    }
    int Delay(std::size_t) const override { return spec_.delay; }

  private:
    InputSpec spec_;
    int seed_;
};

// Writes in000.gif, in001.gif, ... with seeds 1, 2, ... and default animation options. It returns
// 2 for an unknown case and 0 otherwise; writer exceptions reach main.
int Make(const std::string& name, const QString& folder) {
    const std::vector<InputSpec> specs = CaseInputs(name);
    if (specs.empty()) {
        std::fprintf(stderr, "unknown case %s\n", name.c_str());
        return 2;
    }
    QDir().mkpath(folder);
    for (std::size_t i = 0; i < specs.size(); ++i) {
        SceneFrames frames(specs[i], static_cast<int>(i + 1));
        converter::AnimationOptions options;
        // The three-digit zero padding keeps the name order that Inputs sorts by equal to the
        // creation order.
        converter::AtomicOutputFile out(
            QString("%1/in%2.gif").arg(folder).arg(i, 3, 10, QChar('0')).toStdString());
        converter::WriteAnimatedGif(frames, options, out);
        out.Commit();
    }
    return 0;
}

// Returns the full paths of the folder's in*.gif files in name order. That order fixes each
// input's left-to-right place and its index in the timeline.
QStringList Inputs(const QString& folder) {
    QStringList names = QDir(folder).entryList({"in*.gif"}, QDir::Files, QDir::Name);
    for (QString& n : names) {
        n = folder + "/" + n;
    }
    return names;
}

// ---------------------------------------------------------------------------------------------
// Shared by both paths: the canvas and the composition.

struct Layout {
    std::vector<int> x;  // each input's left edge
    int width = 0, height = 0;
};

// Places the inputs left to right from x=0, with the canvas as tall as the tallest input. Sizes
// 200×150 and 200×150 give x={0,200}, width 400, height 150.
Layout SideBySide(const std::vector<QSize>& sizes) {
    Layout layout;
    for (const QSize& s : sizes) {
        layout.x.push_back(layout.width);
        layout.width += s.width();
        layout.height = std::max(layout.height, s.height());
    }
    return layout;
}

// Converts to RGBA8888 byte order, then copies row by row. QImage scanlines can be padded, so only
// width*4 bytes of each row are taken.
converter::Image ToConverter(const QImage& canvas) {
    const QImage rgba = canvas.convertToFormat(QImage::Format_RGBA8888);
    converter::Image out(static_cast<std::uint32_t>(rgba.width()),
                         static_cast<std::uint32_t>(rgba.height()));
    for (int y = 0; y < rgba.height(); ++y) {
        std::memcpy(out.Row(static_cast<std::uint32_t>(y)), rgba.constScanLine(y),
                    static_cast<std::size_t>(rgba.width()) * 4);
    }
    return out;
}

// This QImage constructor uses the buffer without copying, so the result is valid only while
// `image` lives and is unchanged. With no stride given, rows are read width*4 bytes apart.
QImage WrapConverter(const converter::Image& image) {
    return QImage(reinterpret_cast<const uchar*>(image.Pixels()), static_cast<int>(image.Width()),
                  static_cast<int>(image.Height()), QImage::Format_RGBA8888);
}

struct Measures {
    double seconds = 0;
    double cpuSeconds = 0;  // user and system time of this process and the converter's
    // ru_maxrss values in kilobytes. The child figure covers converter processes that have already
    // finished and been waited for.
    long peakSelfKb = 0, peakChildKb = 0;
    // Bitmaps and frame lists written along the way; it stays 0 for the memory path.
    std::uint64_t diskBytes = 0;
    std::size_t outputFrames = 0;
    qint64 outputBytes = 0;
    std::string cycle;
};

// Prints one line of key and value pairs. Memory goes from kilobytes to MB by /1024, and disk from
// bytes to MB by /1048576.
void Print(const char* path, const Measures& m) {
    std::printf(
        "path %s seconds %.3f cpu_seconds %.3f peak_self_mb %.1f peak_child_mb %.1f disk_mb %.1f "
        "frames %zu "
        "output_kb %.1f cycle \"%s\"\n",
        path, m.seconds, m.cpuSeconds, m.peakSelfKb / 1024.0, m.peakChildKb / 1024.0,
        m.diskBytes / 1048576.0, m.outputFrames, m.outputBytes / 1024.0, m.cycle.c_str());
}

// The usage figures are totals since the process began, not since the path's start time. This is
// why they are taken last, after every converter child has exited.
void TakeUsage(Measures& m) {
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    m.peakSelfKb = self.ru_maxrss;
    m.peakChildKb = children.ru_maxrss;
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    m.cpuSeconds = seconds(self.ru_utime) + seconds(self.ru_stime) + seconds(children.ru_utime) +
                   seconds(children.ru_stime);
}

// Passed both to the in-process quantizer and as nconvert's -colors, so every path encodes with
// the same palette size.
constexpr int kColours = 256;

// ---------------------------------------------------------------------------------------------
// Path "files": the converter as a process, frames on disk.

bool RunConverter(const QString& nconvert, const QStringList& args) {
    // Waits with no timeout. It fails if the process could not start, crashed or exited non-zero,
    // and prints the converter's stderr in that case.
    QProcess process;
    process.start(nconvert, args);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        std::fprintf(stderr, "nconvert %s failed: %s\n", args.join(' ').toUtf8().constData(),
                     process.readAllStandardError().constData());
        return false;
    }
    return true;
}

// Every input's frames written out by `nconvert -out frames`.
struct Extracted {
    // One parsed frame list per input, in Inputs order.
    std::vector<converter::FrameList> lists;
    std::vector<QString> folders;  // each input's frame folder, with a trailing "/"
    // Each input's canvas size, taken from its frame list's header, not from the bitmaps.
    std::vector<QSize> sizes;
    std::uint64_t diskBytes = 0;
};

// Copies each input into `work` first, so nconvert's `<name>.frames` folder is created there and
// not beside the inputs. The disk count covers every file in that folder, including frames.txt.
// The first converter failure stops the extraction.
bool Extract(const QString& folder, const QString& work, const QString& nconvert, Extracted& e) {
    for (const QString& input : Inputs(folder)) {
        const QString copy = work + "/" + QFileInfo(input).fileName();
        QFile::copy(input, copy);
        if (!RunConverter(nconvert, {"-out", "frames", copy})) {
            return false;
        }
        // chopped(4) drops ".gif": work/in000.gif becomes work/in000.frames.
        const QString frames = copy.chopped(4) + ".frames";
        QFile list(frames + "/frames.txt");
        list.open(QIODevice::ReadOnly);
        e.lists.push_back(converter::ParseFrameList(list.readAll().toStdString()));
        e.folders.push_back(frames + "/");
        e.sizes.emplace_back(static_cast<int>(e.lists.back().width),
                             static_cast<int>(e.lists.back().height));
        for (const QFileInfo& f : QDir(frames).entryInfoList(QDir::Files)) {
            e.diskBytes += static_cast<std::uint64_t>(f.size());
        }
    }
    return true;
}

// Turns each frame list's delays and play count into an InputTiming for BuildTimeline. The same
// builder and flag are used on the memory path, so both paths follow the same timeline.
converter::Timeline TimelineOf(const Extracted& e) {
    std::vector<converter::InputTiming> timings;
    for (const converter::FrameList& list : e.lists) {
        converter::InputTiming timing;
        timing.plays = list.plays;
        for (const auto& f : list.frames) {
            timing.delays.push_back(f.delay);
        }
        timings.push_back(timing);
    }
    return converter::BuildTimeline(timings, false);
}

// Output frames composed from the inputs' bitmaps, each input's frame loaded when it changes.
class BitmapComposites : public converter::FrameSource {
  public:
    // Keeps references to `e` and `timeline`, so both must outlive this object. `loaded_` starts
    // at -1, so the first Canvas call loads every input.
    BitmapComposites(const Extracted& e, const converter::Timeline& timeline)
        : e_(e),
          timeline_(timeline),
          layout_(SideBySide(e.sizes)),
          loaded_(e.lists.size(), -1),
          current_(e.lists.size()) {}
    std::size_t FrameCount() const override { return timeline_.frames.size(); }
    int Delay(std::size_t index) const override {
        return static_cast<int>(timeline_.frames[index].delay);
    }
    converter::Image Frame(std::size_t index) override { return ToConverter(Canvas(index)); }
    // Draws output frame `index` on a white canvas. An input's bitmap is reloaded from disk only
    // when the timeline asks for a different frame of it than the one last loaded, so output
    // frames that repeat an input's frame reuse the decoded QImage.
    QImage Canvas(std::size_t index) {
        QImage canvas(layout_.width, layout_.height, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        for (std::size_t i = 0; i < e_.lists.size(); ++i) {
            const int want = timeline_.frames[index].inputFrame[i];
            if (loaded_[i] != want) {
                const std::string& name = e_.lists[i].frames[static_cast<std::size_t>(want)].name;
                current_[i].load(e_.folders[i] + QString::fromStdString(name));
                loaded_[i] = want;
            }
            // Every input is drawn from the top edge, so shorter inputs leave white below them.
            painter.drawImage(layout_.x[i], 0, current_[i]);
        }
        return canvas;
    }

  private:
    const Extracted& e_;
    const converter::Timeline& timeline_;
    Layout layout_;
    // The frame index held in `current_` for each input; -1 means none is held yet.
    std::vector<int> loaded_;
    std::vector<QImage> current_;
};

// The elapsed time runs from the path's start, so it includes extraction and the converter runs. A
// missing output file gives a size of 0.
void Finish(const char* path, Measures& m, Clock::time_point start,
            const converter::Timeline& timeline, const QString& output) {
    m.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    m.outputFrames = timeline.frames.size();
    m.outputBytes = QFileInfo(output).size();
    m.cycle = timeline.Describe();
    TakeUsage(m);
    Print(path, m);
}

// Paths "files" and "hybrid": the inputs' frames from `nconvert -out frames`, then the composites
// either written as bitmaps for `nconvert -out gif -frames` or encoded in-process.
int FromFrameFiles(const QString& folder, const QString& nconvert, bool encodeInProcess) {
    const auto start = Clock::now();
    const QString work = folder + (encodeInProcess ? "/hybrid" : "/files");
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    Extracted e;
    if (!Extract(folder, work, nconvert, e)) {
        return 1;
    }
    Measures m;
    m.diskBytes = e.diskBytes;
    const converter::Timeline timeline = TimelineOf(e);
    BitmapComposites composites(e, timeline);
    if (encodeInProcess) {
        converter::AnimationOptions options;
        // The same colour count and play count that the files mode gives nconvert.
        options.quantize.maxColors = kColours;
        options.plays = timeline.plays;
        const QString output = work + "/hybrid.gif";
        converter::AtomicOutputFile out(output.toStdString());
        converter::WriteAnimatedGif(composites, options, out);
        out.Commit();
        Finish("hybrid", m, start, timeline, output);
        return 0;
    }
    converter::FrameList out;
    out.plays = timeline.plays;
    const QString outFolder = work + "/out";
    QDir().mkpath(outFolder);
    for (std::size_t k = 0; k < timeline.frames.size(); ++k) {
        // Five-digit names, c00000.bmp and up, listed in timeline order with each frame's delay.
        const QString name = QString("c%1.bmp").arg(k, 5, 10, QChar('0'));
        composites.Canvas(k).save(outFolder + "/" + name, "BMP");
        m.diskBytes += static_cast<std::uint64_t>(QFileInfo(outFolder + "/" + name).size());
        out.frames.push_back({static_cast<int>(timeline.frames[k].delay), name.toStdString()});
    }
    const std::string text = converter::FormatFrameList(out);
    QFile listFile(outFolder + "/list.txt");
    listFile.open(QIODevice::WriteOnly);
    listFile.write(text.data(), static_cast<qint64>(text.size()));
    listFile.close();
    if (!RunConverter(nconvert, {"-out", "gif", "-colors", QString::number(kColours), "-frames",
                                 outFolder + "/list.txt"})) {
        return 1;
    }
    // nconvert writes its GIF as list.gif beside list.txt; that file's size is the one reported.
    Finish("files", m, start, timeline, outFolder + "/list.gif");
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Path "memory": the converter's library in-process.

// One input played from its GIF, reopened when the timeline loops back to an earlier frame.
class Player {
  public:
    // Plays one input's frames forward with the converter's reader. Asking for an earlier frame
    // reopens the file and replays it from the start. With 5 frames shown, asking for frame 2
    // reopens the file, then calls Next twice.
    explicit Player(std::string path) : path_(std::move(path)) { Open(); }
    const converter::Image& FrameAt(int index) {
        if (index < shown_) {
            Open();
        }
        while (shown_ < index) {
            reader_->Next();
            ++shown_;
        }
        // The reference points into the reader. It is used before the next FrameAt call can
        // advance or replace the reader.
        return reader_->Screen();
    }

  private:
    void Open() {
        // The reader refers to `*source_`, so it is destroyed before the source is replaced.
        reader_.reset();
        source_ = std::make_unique<converter::FileSource>(path_);
        reader_ = std::make_unique<converter::GifFrameReader>(*source_);
        // One Next puts frame 0 on the screen, which matches shown_ = 0.
        reader_->Next();
        shown_ = 0;
    }
    std::string path_;
    std::unique_ptr<converter::FileSource> source_;
    std::unique_ptr<converter::GifFrameReader> reader_;
    int shown_ = 0;
};

// Decodes the inputs while composing, with one Player each. A pass must begin at index 0, because
// that call builds fresh players; this is what lets a second pass, such as MeanPsnr after the
// writer, start again from each input's first frame.
class Composites : public converter::FrameSource {
  public:
    Composites(const QStringList& inputs, const converter::Timeline& timeline, Layout layout)
        : timeline_(timeline), layout_(std::move(layout)) {
        for (const QString& input : inputs) {
            inputs_.push_back(input.toStdString());
        }
    }
    std::size_t FrameCount() const override { return timeline_.frames.size(); }
    int Delay(std::size_t index) const override {
        return static_cast<int>(timeline_.frames[index].delay);
    }
    converter::Image Frame(std::size_t index) override {
        if (index == 0) {  // each pass starts the inputs afresh
            players_.clear();
            for (const std::string& input : inputs_) {
                players_.emplace_back(input);
            }
        }
        QImage canvas(layout_.width, layout_.height, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        for (std::size_t i = 0; i < players_.size(); ++i) {
            const int want = timeline_.frames[index].inputFrame[i];
            painter.drawImage(layout_.x[i], 0, WrapConverter(players_[i].FrameAt(want)));
        }
        // Ends painting before ToConverter reads the canvas pixels.
        painter.end();
        return ToConverter(canvas);
    }

  private:
    const converter::Timeline& timeline_;
    Layout layout_;
    std::vector<std::string> inputs_;
    std::vector<Player> players_;
};

// Each input's timing and size from one decoding pass.
void ReadTimings(const QStringList& inputs, std::vector<converter::InputTiming>& timings,
                 std::vector<QSize>& sizes) {
    for (const QString& input : inputs) {
        converter::FileSource source(input.toStdString());
        converter::GifFrameReader reader(source);
        converter::InputTiming timing;
        while (reader.Next()) {
            timing.delays.push_back(reader.Delay());
        }
        timing.plays = reader.Plays();
        timings.push_back(timing);
        sizes.emplace_back(static_cast<int>(reader.Screen().Width()),
                           static_cast<int>(reader.Screen().Height()));
    }
}

// Nothing intermediate touches the disk, so diskBytes stays 0. The timing covers the timing pass,
// the decoding for composition and the encoding.
int Memory(const QString& folder) {
    const auto start = Clock::now();
    const QStringList inputs = Inputs(folder);
    std::vector<converter::InputTiming> timings;
    std::vector<QSize> sizes;
    ReadTimings(inputs, timings, sizes);
    const converter::Timeline timeline = converter::BuildTimeline(timings, false);
    Composites frames(inputs, timeline, SideBySide(sizes));
    converter::AnimationOptions options;
    options.quantize.maxColors = kColours;
    options.plays = timeline.plays;
    const std::string output = (folder + "/memory.gif").toStdString();
    converter::AtomicOutputFile out(output);
    converter::WriteAnimatedGif(frames, options, out);
    out.Commit();
    Measures m;
    Finish("memory", m, start, timeline, QString::fromStdString(output));
    return 0;
}

// ---------------------------------------------------------------------------------------------
// One palette for all frames against a palette per frame.

double Psnr(const converter::Image& want, const QImage& got) {
    double sum = 0;
    for (std::uint32_t y = 0; y < want.Height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(got.constScanLine(static_cast<int>(y)));
        for (std::uint32_t x = 0; x < want.Width(); ++x) {
            const converter::Rgba a = want.Row(y)[x];
            const QRgb b = row[x];
            sum += std::pow(a.r - qRed(b), 2) + std::pow(a.g - qGreen(b), 2) +
                   std::pow(a.b - qBlue(b), 2);
        }
    }
    const double mse = sum / (3.0 * want.PixelCount());
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Mean PSNR over the frames of a GIF, decoded by Qt, against the composites.
double MeanPsnr(const QString& gif, converter::FrameSource& frames) {
    QImageReader reader(gif);
    double total = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < frames.FrameCount() && reader.canRead(); ++i) {
        const QImage got = reader.read().convertToFormat(QImage::Format_RGB32);
        total += Psnr(frames.Frame(i), got);
        ++count;
    }
    return count == frames.FrameCount() ? total / static_cast<double>(count) : 0;
}

// giflib's output callback: UserData is the FILE* given to EGifOpen, and the number of bytes
// written is returned.
int WriteToFile(GifFileType* gif, const GifByteType* data, int length) {
    return static_cast<int>(std::fwrite(data, 1, static_cast<std::size_t>(length),
                                        static_cast<std::FILE*>(gif->UserData)));
}

// Every frame's changed rectangle quantized alone and written with its own colour table, the
// unchanged pixels of the rectangle transparent: the best a per-frame palette can do for size.
qint64 WritePerFramePalettes(converter::FrameSource& frames, int width, int height,
                             const QString& path) {
    std::FILE* file = std::fopen(path.toUtf8().constData(), "wb");
    int error = 0;
    GifFileType* gif = EGifOpen(file, WriteToFile, &error);
    // Marks the file as GIF89, which the graphics control extensions need.
    EGifSetGifVersion(gif, true);
    // Colour resolution 8, background 0 and no global map, so each image carries its own map.
    EGifPutScreenDesc(gif, width, height, 8, 0, nullptr);
    converter::Image previous;
    for (std::size_t i = 0; i < frames.FrameCount(); ++i) {
        converter::Image frame = frames.Frame(i);
        int x0 = 0, y0 = 0, x1 = width, y1 = height;
        if (i > 0) {
            // The bounds start inverted so that the first differing pixel sets them. If only (5,3)
            // changes, the box is x 5..6, y 3..4, one pixel.
            x0 = width, y0 = height, x1 = 0, y1 = 0;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    if (!(frame.Row(y)[x] == previous.Row(y)[x])) {
                        x0 = std::min(x0, x), y0 = std::min(y0, y);
                        x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
                    }
                }
            }
            // If no pixel changed, a 1×1 frame at the origin is still written, so the frame and
            // its delay stay in the animation.
            if (x1 <= x0) {
                x0 = 0, y0 = 0, x1 = 1, y1 = 1;
            }
        }
        converter::Image part(static_cast<std::uint32_t>(x1 - x0),
                              static_cast<std::uint32_t>(y1 - y0));
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const converter::Rgba c = frame.Row(y)[x];
                const bool same = i > 0 && c == previous.Row(y)[x];
                part.Row(y - y0)[x - x0] = same ? converter::Rgba{} : c;
            }
        }
        converter::QuantizeOptions options;
        options.maxColors = kColours;
        const converter::IndexedImage indexed = converter::Quantize(part, options);
        // The smallest power of two, at least 2, that holds the palette. Five colours give bits=3,
        // that is 8 entries, and the three spare entries are written as Rgba{} colours.
        int bits = 1;
        while ((std::size_t{1} << bits) < indexed.palette.size()) {
            ++bits;
        }
        ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
        for (int c = 0; c < map->ColorCount; ++c) {
            const converter::Rgba p = static_cast<std::size_t>(c) < indexed.palette.size()
                                          ? indexed.palette[static_cast<std::size_t>(c)]
                                          : converter::Rgba{};
            map->Colors[c] = GifColorType{p.r, p.g, p.b};
        }
        // Disposal 1 leaves the frame in place, so the next frame's transparent pixels show it.
        // The delay comes from the source, and the transparent colour from the quantizer.
        const GraphicsControlBlock gcb{1, false, frames.Delay(i), indexed.transparentIndex};
        GifByteType extension[4];
        EGifGCBToExtension(&gcb, extension);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
        // Placed at the box's corner, not interlaced, with this frame's own colour map.
        EGifPutImageDesc(gif, x0, y0, x1 - x0, y1 - y0, false, map);
        std::vector<GifPixelType> line(static_cast<std::size_t>(x1 - x0));
        for (int y = 0; y < y1 - y0; ++y) {
            // Indices are row-major at the box's width, so row y starts at y*(x1-x0).
            std::copy_n(indexed.indices.begin() + static_cast<std::ptrdiff_t>(y) * (x1 - x0),
                        x1 - x0, line.begin());
            EGifPutLine(gif, line.data(), x1 - x0);
        }
        GifFreeMapObject(map);
        // Kept for the next frame's comparison; moving it avoids a copy.
        previous = std::move(frame);
    }
    EGifCloseFile(gif, &error);
    std::fclose(file);
    // The size is read after the file is closed, so the trailer is counted.
    return QFileInfo(path).size();
}

// Both files are made from the same Composites. The timings cover only the encoding, not the
// timing pass, and the PSNR passes that follow decode the inputs again.
int Palettes(const QString& folder) {
    const QStringList inputs = Inputs(folder);
    std::vector<converter::InputTiming> timings;
    std::vector<QSize> sizes;
    ReadTimings(inputs, timings, sizes);
    const converter::Timeline timeline = converter::BuildTimeline(timings, false);
    const Layout layout = SideBySide(sizes);
    Composites frames(inputs, timeline, layout);

    const QString global = folder + "/one-palette.gif";
    auto start = Clock::now();
    {
        converter::AnimationOptions options;
        options.quantize.maxColors = kColours;
        converter::AtomicOutputFile out(global.toStdString());
        converter::WriteAnimatedGif(frames, options, out);
        out.Commit();
    }
    const double globalSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    const QString local = folder + "/per-frame.gif";
    start = Clock::now();
    const qint64 localBytes = WritePerFramePalettes(frames, layout.width, layout.height, local);
    const double localSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf(
        "one_palette kb %.1f psnr %.2f seconds %.2f | per_frame kb %.1f psnr %.2f seconds %.2f\n",
        QFileInfo(global).size() / 1024.0, MeanPsnr(global, frames), globalSeconds,
        localBytes / 1024.0, MeanPsnr(local, frames), localSeconds);
    return 0;
}

}  // namespace

// Dispatches on the first argument and the argument count. An exception prints its message and
// returns 1; any other command line prints the usage and returns 2.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 3 && args[0] == "make") {
            return Make(args[1], QString::fromStdString(args[2]));
        }
        if (args.size() == 3 && args[0] == "files") {
            return FromFrameFiles(QString::fromStdString(args[1]), QString::fromStdString(args[2]),
                                  false);
        }
        if (args.size() == 3 && args[0] == "hybrid") {
            return FromFrameFiles(QString::fromStdString(args[1]), QString::fromStdString(args[2]),
                                  true);
        }
        if (args.size() == 2 && args[0] == "memory") {
            return Memory(QString::fromStdString(args[1]));
        }
        if (args.size() == 2 && args[0] == "palettes") {
            return Palettes(QString::fromStdString(args[1]));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "frame_paths: %s\n", e.what());
        return 1;
    }
    std::fprintf(
        stderr,
        "usage: frame_paths make CASE FOLDER | files FOLDER NCONVERT | hybrid FOLDER NCONVERT | "
        "memory FOLDER | palettes FOLDER\n");
    return 2;
}
