// Where a join's time goes, measured on a folder of GIFs (run.sh makes the corpora):
//
//   converter_phases invocation NCONVERT FOLDER [INFO_REQUESTS]
//       -out bmp of every GIF the way the join runs the converter today (one process per picture,
//       join::RunConverter) and through one batch process (join::ConverterSession); then
//       INFO_REQUESTS (default 1000) header reads of the GIFs in turn, one process each and
//       through one batch process.
//   converter_phases phases FOLDER
//       the work inside those processes and the join, in one process: reading and decoding each
//       GIF, writing its bitmap, the join reading it back and placing it; then the composite's
//       bitmap written by the join, read by the converter, quantized to 256 colours and encoded.
//   converter_phases composite BITMAP
//       the last three phases on a given composite bitmap, with and without dithering.
//
// Every figure is the wall time of this one run, in milliseconds.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "converter/bmp_reader.h"
#include "converter/bmp_writer.h"
#include "converter/file_io.h"
#include "converter/gif_writer.h"
#include "converter/picture_reader.h"
#include "converter/quantizer.h"
#include "join/bitmap_file.h"
#include "join/converter.h"
#include "join/converter_session.h"
#include "platform/process.h"

namespace {

QStringList GifsIn(const QString& folder) {
    QStringList gifs;
    for (const QString& name : QDir(folder).entryList({"*.gif"}, QDir::Files, QDir::Name)) {
        gifs.append(folder + "/" + name);
    }
    return gifs;
}

QString BitmapOf(const QString& gif) {
    return gif.left(gif.size() - 3) + "bmp";
}

void RemoveBitmaps(const QStringList& gifs) {
    for (const QString& gif : gifs) {
        QFile::remove(BitmapOf(gif));
    }
}

// Milliseconds of one timed piece of work, added up over calls.
class Stopwatch {
  public:
    template <typename Work>
    auto Time(Work&& work) {
        QElapsedTimer clock;
        clock.start();
        struct Add {
            Stopwatch& watch;
            QElapsedTimer& clock;
            ~Add() { watch.ms_ += double(clock.nsecsElapsed()) / 1e6; }
        } add{*this, clock};
        return work();
    }
    double ms() const { return ms_; }

  private:
    double ms_ = 0;
};

int Invocation(const QString& nconvert, const QString& folder, int infoRequests) {
    const QStringList gifs = GifsIn(folder);
    if (gifs.isEmpty()) {
        std::fprintf(stderr, "no GIFs in %s\n", qPrintable(folder));
        return 2;
    }
    Stopwatch single;
    for (const QString& gif : gifs) {
        single.Time([&] { return join::RunConverter(nconvert, join::BitmapArguments(gif), gif); });
    }
    RemoveBitmaps(gifs);
    Stopwatch batch;
    {
        join::ConverterSession session(nconvert, folder);
        for (const QString& gif : gifs) {
            batch.Time([&] { return session.Convert(join::BitmapArguments(gif), gif); });
        }
    }
    RemoveBitmaps(gifs);
    Stopwatch infoSingle;
    for (int i = 0; i < infoRequests; ++i) {
        const QString& gif = gifs.at(i % gifs.size());
        infoSingle.Time([&] { return platform::RunProcess({nconvert, "-info", gif}); });
    }
    Stopwatch infoBatch;
    {
        join::ConverterSession session(nconvert, folder);
        for (int i = 0; i < infoRequests; ++i) {
            const QString& gif = gifs.at(i % gifs.size());
            infoBatch.Time([&] { return session.Info(gif, gif); });
        }
    }
    const double n = double(gifs.size());
    std::printf("entries %d\n", int(gifs.size()));
    std::printf("-out bmp, one process each:  %9.1f ms  %7.3f ms/entry\n", single.ms(),
                single.ms() / n);
    std::printf("-out bmp, one batch process: %9.1f ms  %7.3f ms/entry\n", batch.ms(),
                batch.ms() / n);
    std::printf("process start and wait:      %9.1f ms  %7.3f ms/entry\n", single.ms() - batch.ms(),
                (single.ms() - batch.ms()) / n);
    std::printf("-info x %d, one process each:  %9.1f ms\n", infoRequests, infoSingle.ms());
    std::printf("-info x %d, one batch process: %9.1f ms\n", infoRequests, infoBatch.ms());
    return 0;
}

void PrintPhase(const char* name, double ms, double total) {
    std::printf("| %-36s | %9.1f | %5.1f %% |\n", name, ms, 100.0 * ms / total);
}

// The converter's part of the final GIF: reading the composite bitmap, quantizing, encoding.
struct FinalPhases {
    Stopwatch read, quantize, encode;
};

void WriteFinalGif(const std::string& bitmap, const std::string& gif, bool dither,
                   FinalPhases& phases) {
    converter::Image image = phases.read.Time(
        [&] { return converter::DecodeBmp(converter::ReadWholeFile(bitmap, 1ull << 34)); });
    converter::QuantizeOptions options;
    options.dither = dither;
    const converter::IndexedImage indexed =
        phases.quantize.Time([&] { return converter::Quantize(image, options); });
    phases.encode.Time([&] {
        converter::AtomicOutputFile out(gif);
        converter::WriteGif(indexed, false, out);
        out.Commit();
        return 0;
    });
}

int Phases(const QString& folder) {
    const QStringList gifs = GifsIn(folder);
    Stopwatch read, decode, bmpWrite, bmpRead, place;
    std::vector<join::Picture> pictures;
    int width = 0;
    int height = 0;
    bool full = false;
    for (const QString& gif : gifs) {
        const std::string path = gif.toStdString();
        const std::string bitmap = BitmapOf(gif).toStdString();
        const auto bytes = read.Time([&] { return converter::ReadWholeFile(path, 1ull << 32); });
        const converter::Image image = decode.Time([&] { return converter::DecodePicture(bytes); });
        bmpWrite.Time([&] {
            converter::AtomicOutputFile out(bitmap);
            converter::WriteBmp(image, out);
            out.Commit();
            return 0;
        });
        join::Picture picture = bmpRead.Time([&] { return join::ReadBitmap(BitmapOf(gif), gif); });
        QFile::remove(BitmapOf(gif));
        // Past one GIF's height the join would start a second part; one part is timed here.
        full = full || height + picture.height() > 65535;
        if (full) {
            continue;
        }
        width = std::max(width, picture.width());
        height += picture.height();
        pictures.push_back(std::move(picture));
    }
    join::Picture composite = place.Time([&] {
        join::Picture canvas(width, height, false);
        canvas.Fill(join::ArgbOf(255, 255, 255));
        int y = 0;
        for (const join::Picture& picture : pictures) {
            join::Draw(canvas, picture, QPoint(0, y));
            y += picture.height();
        }
        return canvas;
    });
    const std::size_t placed = pictures.size();
    pictures.clear();
    const QString joined = folder + "/joined.bmp";
    Stopwatch compositeWrite;
    compositeWrite.Time([&] {
        join::WriteBitmap(composite, joined);
        return 0;
    });
    composite = join::Picture();
    FinalPhases final;
    WriteFinalGif(joined.toStdString(), (folder + "/joined.gif").toStdString(), false, final);
    QFile::remove(joined);
    QFile::remove(folder + "/joined.gif");

    const double total = read.ms() + decode.ms() + bmpWrite.ms() + bmpRead.ms() + place.ms() +
                         compositeWrite.ms() + final.read.ms() + final.quantize.ms() +
                         final.encode.ms();
    std::printf("entries %d, the first %d placed (one GIF's height), composite %d x %d\n",
                int(gifs.size()), int(placed), width, height);
    std::printf("| phase | ms | share |\n| --- | ---: | ---: |\n");
    PrintPhase("entries: read GIF files (converter)", read.ms(), total);
    PrintPhase("entries: decode GIFs (converter)", decode.ms(), total);
    PrintPhase("entries: write bitmaps (converter)", bmpWrite.ms(), total);
    PrintPhase("entries: read bitmaps (join)", bmpRead.ms(), total);
    PrintPhase("entries: place on the composite (join)", place.ms(), total);
    PrintPhase("composite: write bitmap (join)", compositeWrite.ms(), total);
    PrintPhase("composite: read bitmap (converter)", final.read.ms(), total);
    PrintPhase("composite: quantize, 256 colours", final.quantize.ms(), total);
    PrintPhase("composite: encode GIF", final.encode.ms(), total);
    std::printf("| %-36s | %9.1f |         |\n", "total in one process", total);
    return 0;
}

int Composite(const QString& bitmap) {
    std::printf(
        "| composite | read bitmap ms | quantize ms | encode ms |\n| --- | ---: | ---: | ---: "
        "|\n");
    for (const bool dither : {false, true}) {
        FinalPhases phases;
        const std::string gif = QDir::temp().filePath("converter_phases.gif").toStdString();
        WriteFinalGif(bitmap.toStdString(), gif, dither, phases);
        std::remove(gif.c_str());
        std::printf("| 256 colours%s | %.1f | %.1f | %.1f |\n", dither ? ", dither" : "",
                    phases.read.ms(), phases.quantize.ms(), phases.encode.ms());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() >= 3 && args[0] == "invocation") {
        return Invocation(args[1], args[2], args.size() > 3 ? args[3].toInt() : 1000);
    }
    if (args.size() == 2 && args[0] == "phases") {
        return Phases(args[1]);
    }
    if (args.size() == 2 && args[0] == "composite") {
        return Composite(args[1]);
    }
    std::fprintf(stderr,
                 "usage: converter_phases invocation NCONVERT FOLDER [INFO_REQUESTS]\n"
                 "       converter_phases phases FOLDER\n"
                 "       converter_phases composite BITMAP\n");
    return 2;
}
