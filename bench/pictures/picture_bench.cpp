// picture_bench: the converter's readers (Debian's libraries) against Qt's image plugins on the
// same pictures, and the PNG writer's size and time at each zlib level. Pictures are drawn here.
//   picture_bench decode        decode time by kind and size, best of several runs, in ms
//   picture_bench png-levels    PNG size and write time for zlib levels 1, 3, 6 and 9
//   picture_bench samples DIR   writes small.png and small.jpg to DIR for the start-up runs
#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>

#include "converter/byte_sink.h"
#include "converter/picture_reader.h"
#include "converter/png_writer.h"

namespace {

// Gradients, shapes and noise: compresses like a photograph, not like a flat drawing.
QImage Photo(int width, int height, bool alpha) {
    // Seed 7 makes every call with the same size draw the same picture. Red ramps across x, green
    // down y, and blue follows a sine along the diagonals with a period of about 251 pixels. Each
    // channel gets ±10 noise, clamped to 0–255. With alpha, opacity rises from 64 at the left
    // towards 255 at the right.
    QImage image(width, height, QImage::Format_ARGB32);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-10, 10);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int r = 255 * x / width + noise(random);
            const int g = 255 * y / height + noise(random);
            const int b = static_cast<int>(128 + 100 * std::sin((x + y) / 40.0)) + noise(random);
            const int a = alpha ? 64 + 191 * x / width : 255;
            row[x] = qRgba(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255), a);
        }
    }
    // A filled red ellipse is antialiased over the noise, so the picture has a hard edge as well
    // as gradients.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(200, 40, 60));
    painter.drawEllipse(QPointF(width * 0.3, height * 0.4), width * 0.15, height * 0.2);
    return image;
}

// What a join writes: pictures side by side on a flat background.
QImage Joined(int width, int height) {
    // Photos 300 pixels wide are placed every 320 pixels, 10 pixels from the top and bottom. A
    // width of 6400 fits 20 of them (x = 0 … 6080), the last ending at 6380.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(240, 240, 240));
    QPainter painter(&image);
    for (int x = 0; x + 300 <= width; x += 320) {
        painter.drawImage(x, 10, Photo(300, height - 20, false));
    }
    return image;
}

// Encodes into memory. The compression is only set when it is 0 or more, and the quality is always
// passed, including −1 for the TIFF kind. Any encoder failure prints Qt's error and ends the
// program with status 1.
QByteArray Encode(const QImage& image, const char* format, int quality, int compression = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (compression >= 0) {
        writer.setCompression(compression);
    }
    if (!writer.write(image)) {
        std::fprintf(stderr, "cannot encode %s: %s\n", format,
                     writer.errorString().toLocal8Bit().constData());
        std::exit(1);
    }
    return bytes;
}

// Best of `runs` timings of `work`, in milliseconds.
double BestMs(int runs, const std::function<void()>& work) {
    // Keeps the minimum rather than the mean, so a run slowed by the system does not count.
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

struct Kind {
    const char* name;
    const char* format;
    int quality;
    int compression;
    bool alpha;
};

int Decode() {
    // Each kind gives a label, a Qt format, a quality, a compression (−1 leaves it unset) and
    // whether alpha is kept. Only the TIFF entry sets a compression, 1.
    const Kind kinds[] = {{"PNG RGBA", "png", 50, -1, true},
                          {"JPEG q90", "jpeg", 90, -1, false},
                          {"WebP lossy q80", "webp", 80, -1, false},
                          {"WebP lossless", "webp", 100, -1, true},
                          {"TIFF LZW RGBA", "tiff", -1, 1, true}};
    const QSize sizes[] = {{640, 480}, {1920, 1080}, {4000, 3000}};
    std::printf("| picture | size | file KiB | converter ms | Qt ms | Qt / converter |\n");
    std::printf("| --- | --- | --- | --- | --- | --- |\n");
    for (const QSize size : sizes) {
        const QImage drawn = Photo(size.width(), size.height(), true);
        for (const Kind& kind : kinds) {
            // Kinds without alpha are converted to RGB32 first, so their encoders get an opaque
            // picture.
            const QImage source = kind.alpha ? drawn : drawn.convertToFormat(QImage::Format_RGB32);
            const QByteArray bytes = Encode(source, kind.format, kind.quality, kind.compression);
            const std::span<const std::uint8_t> data(
                reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                static_cast<std::size_t>(bytes.size()));
            // The 4000 × 3000 pictures get 3 runs and the smaller ones 7.
            const int runs = size.width() > 2000 ? 3 : 7;
            // Both sides add their results into pixels, so the decoded output is used. A total of
            // zero ends the benchmark with status 1.
            std::size_t pixels = 0;
            const double ours =
                BestMs(runs, [&] { pixels += converter::DecodePicture(data).PixelCount(); });
            const double qt = BestMs(runs, [&] {
                QBuffer buffer;
                buffer.setData(bytes);
                buffer.open(QIODevice::ReadOnly);
                QImageReader reader(&buffer, kind.format);
                reader.setAutoTransform(true);
                // The Qt side adds bytes rather than pixels; the sum only serves the non-zero
                // check.
                pixels += static_cast<std::size_t>(reader.read().sizeInBytes());
            });
            std::printf("| %s | %dx%d | %lld | %.1f | %.1f | %.2f |\n", kind.name, size.width(),
                        size.height(), static_cast<long long>(bytes.size() / 1024), ours, qt,
                        qt / ours);
            if (pixels == 0) {
                return 1;
            }
        }
    }
    return 0;
}

// Counts bytes and discards them, so only the encoder's own time and output size are measured.
class CountingSink : public converter::ByteSink {
  public:
    void Write(const void*, std::size_t size) override { total += size; }
    std::size_t total = 0;
};

converter::Image ToConverterImage(const QImage& source) {
    // Converting to RGBA8888 gives R, G, B and A bytes in memory order. Each row is then copied as
    // width × 4 bytes.
    const QImage rgba = source.convertToFormat(QImage::Format_RGBA8888);
    converter::Image image(static_cast<std::uint32_t>(rgba.width()),
                           static_cast<std::uint32_t>(rgba.height()));
    for (int y = 0; y < rgba.height(); ++y) {
        std::memcpy(image.Row(static_cast<std::uint32_t>(y)), rgba.constScanLine(y),
                    static_cast<std::size_t>(rgba.width()) * 4);
    }
    return image;
}

int PngLevels() {
    const struct {
        const char* name;
        QImage picture;
    } pictures[] = {{"photo 1920x1080 RGB", Photo(1920, 1080, false)},
                    {"photo 1920x1080 RGBA", Photo(1920, 1080, true)},
                    {"join strip 6400x480 RGB", Joined(6400, 480)}};
    std::printf("| picture | zlib level | PNG KiB | write ms |\n| --- | --- | --- | --- |\n");
    for (const auto& p : pictures) {
        const converter::Image image = ToConverterImage(p.picture);
        for (const int level : {1, 3, 6, 9}) {
            std::size_t size = 0;
            // The size comes from the last of the three runs; the same picture and level give the
            // same size each time.
            const double ms = BestMs(3, [&] {
                CountingSink sink;
                converter::WritePng(image, sink, level);
                size = sink.total;
            });
            // KiB is rounded down by integer division.
            std::printf("| %s | %d | %zu | %.1f |\n", p.name, level, size / 1024, ms);
        }
    }
    return 0;
}

int Samples(const char* folder) {
    const QImage small = Photo(320, 240, false);
    const QString base = QString::fromLocal8Bit(folder) + "/small.";
    // Returns 0 only when both files are written. The && means the JPEG, at quality 90, is not
    // tried once the PNG fails.
    return small.save(base + "png", "png") && small.save(base + "jpg", "jpeg", 90) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Extra arguments after a recognised command are ignored. "samples" without a folder falls
    // through to the usage message and status 2.
    if (argc >= 2 && std::strcmp(argv[1], "decode") == 0) {
        return Decode();
    }
    if (argc >= 2 && std::strcmp(argv[1], "png-levels") == 0) {
        return PngLevels();
    }
    if (argc >= 3 && std::strcmp(argv[1], "samples") == 0) {
        return Samples(argv[2]);
    }
    std::fprintf(stderr, "usage: picture_bench decode | png-levels | samples DIR\n");
    return 2;
}
