#include "join/sampled_estimate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <optional>

#include "join/bitmap_file.h"
#include "join/canvas.h"
#include "platform/runtime_error.h"

using platform::RuntimeError;

namespace join {

namespace {

// The bands the palette is chosen on: many and thin, each of at least this many pixels, so that
// they see the whole canvas's colours.
constexpr qint64 kBandPixels = 16384;
constexpr int kMaxBands = 64;
// The bands that are written: a few, each at least this many rows high where the canvas allows,
// so that LZW meets neighbouring rows as in the whole picture.
constexpr int kThickBandRows = 16;
constexpr int kMaxThickBands = 8;

struct Band {
    int y = 0;
    int height = 0;
};

// Bands of whole rows spread evenly over a canvas, together at most kSamplePixels (at least one
// row), thin or thick; the whole canvas when it is that small.
std::vector<Band> BandsOf(QSize canvas, bool thick) {
    const int width = canvas.width();
    const int height = canvas.height();
    if (qint64(width) * height <= kSamplePixels) {
        return {{0, height}};
    }
    const int rows = int(std::clamp<qint64>(kSamplePixels / width, 1, height));
    const int bandHeight =
        thick ? std::max(std::min(kThickBandRows, rows), rows / kMaxThickBands)
              : int(std::clamp<qint64>((kBandPixels + width - 1) / width, 1, rows));
    const int count = std::clamp(rows / bandHeight, 1, kMaxBands);
    std::vector<Band> bands;
    for (int i = 0; i < count; ++i) {
        const qint64 centre = (2 * qint64(i) + 1) * height / (2 * count);
        bands.push_back(
            {int(std::clamp<qint64>(centre - bandHeight / 2, 0, height - bandHeight)), bandHeight});
    }
    return bands;
}

// The part itself, or, with many pictures, every k-th of them laid out alone.
LayoutPart SampledPart(const LayoutPart& part, const JoinOptions& options, int pictures) {
    const size_t count = part.pictures.size();
    const size_t most = size_t(std::max(pictures, 1));
    if (count <= most) {
        return part;
    }
    const size_t step = (count + most - 1) / most;
    // One picture of each run of `step`, at an offset that varies from run to run, so that a list
    // that repeats itself every few pictures is not sampled at one place of its pattern.
    std::vector<LayoutPicture> chosen;
    for (size_t run = 0; run * step < count; ++run) {
        const size_t i = std::min(count - 1, run * step + (run * 5 + step / 2) % step);
        chosen.push_back({part.pictures[i].entry, part.pictures[i].rect.size()});
    }
    std::vector<LayoutPart> parts = PlanLayout(chosen, options.layout());
    return std::move(parts.front());
}

// The entries' pictures as the job draws them, each decoded once when first needed.
class Pictures {
  public:
    Pictures(const QStringList& paths, const JoinOptions& options, SampleWriter& writer)
        : paths_(paths), options_(options), writer_(writer) {}

    const Picture& Of(const Placement& placement) {
        auto found = pictures_.find(placement.entry);
        if (found != pictures_.end()) {
            return found->second;
        }
        const QString& path = paths_.at(placement.entry - 1);
        Picture picture = writer_.Decode(path);
        if (options_.reduced) {
            picture = ReducedPicture(picture, ReducedSide(picture.width(), options_.percent),
                                     ReducedSide(picture.height(), options_.percent),
                                     options_.transparentBackground, options_.background);
        }
        if (picture.size() != placement.rect.size()) {
            throw RuntimeError(platform::kInvalidPicture,
                               QStringLiteral("Invalid picture: %1 (decoded at %2 x %3 pixels, "
                                              "its header says %4 x %5)")
                                   .arg(path)
                                   .arg(picture.width())
                                   .arg(picture.height())
                                   .arg(placement.rect.width())
                                   .arg(placement.rect.height()));
        }
        return pictures_.emplace(placement.entry, std::move(picture)).first->second;
    }

  private:
    const QStringList& paths_;
    const JoinOptions& options_;
    SampleWriter& writer_;
    std::map<int, Picture> pictures_;
};

// The bands of `part` stacked into one picture, each composed as the job composes the part.
Picture ComposeBands(const LayoutPart& part, const std::vector<Band>& bands,
                     const JoinOptions& options, Pictures& pictures) {
    const bool transparent = options.transparentBackground;
    const Argb background = transparent ? Argb(0) : (options.background | 0xff000000u);
    int rows = 0;
    for (const Band& band : bands) {
        rows += band.height;
    }
    Picture sample(part.size.width(), rows, transparent);
    int at = 0;
    for (const Band& band : bands) {
        Picture strip(part.size.width(), band.height, transparent);
        strip.Fill(background);
        for (const Placement& placement : part.pictures) {
            if (placement.rect.bottom() < band.y || placement.rect.top() >= band.y + band.height) {
                continue;
            }
            DrawPicture(strip, pictures.Of(placement),
                        placement.rect.topLeft() - QPoint(0, band.y));
        }
        for (int y = 0; y < band.height; ++y) {
            std::memcpy(sample.Line(at + y), strip.Line(y), size_t(strip.width()) * sizeof(Argb));
        }
        at += band.height;
    }
    if (transparent && options.format == OutputFormat::Gif) {
        OneBitAlpha(sample);
    }
    return sample;
}

quint32 BigEndian32(const QByteArray& bytes, qsizetype at) {
    quint32 value = 0;
    for (int i = 0; i < 4; ++i) {
        value = (value << 8) | quint8(bytes[at + i]);
    }
    return value;
}

qint64 PngContainerBytes(const QByteArray& file) {
    qint64 data = 0;
    qsizetype at = 8;
    while (at + 12 <= file.size()) {
        const qint64 length = BigEndian32(file, at);
        if (file.mid(at + 4, 4) == "IDAT") {
            data += length;
        }
        at += 12 + length;
    }
    return at == file.size() ? file.size() - data : -1;
}

// The pixel data of each image, or none when the file is cut short or holds another block.
std::optional<std::vector<qint64>> GifImages(const QByteArray& file) {
    const auto byteAt = [&](qsizetype at) { return at < file.size() ? int(quint8(file[at])) : -1; };
    const auto colourTable = [](int flags) { return (flags & 0x80) ? 3 << ((flags & 7) + 1) : 0; };
    // Sub-blocks from `at` to their terminator; returns the position after it, or -1.
    const auto skipBlocks = [&](qsizetype at, qint64* counted) -> qsizetype {
        for (int length = byteAt(at); length != 0; length = byteAt(at)) {
            if (length < 0) {
                return -1;
            }
            if (counted) {
                *counted += length + 1;
            }
            at += length + 1;
        }
        return at + 1;
    };
    if (!file.startsWith("GIF8") || file.size() < 13) {
        return std::nullopt;
    }
    std::vector<qint64> images;
    qsizetype at = 13 + colourTable(byteAt(10));
    while (at >= 0) {
        switch (byteAt(at)) {
            case 0x3B:  // trailer
                return images;
            case 0x21:  // extension: label, then its blocks
                at = skipBlocks(at + 2, nullptr);
                break;
            case 0x2C:  // image: descriptor, local colour table, LZW code size, then the data
                images.push_back(0);
                at = skipBlocks(at + 10 + colourTable(byteAt(at + 9)) + 1, &images.back());
                break;
            default:
                return std::nullopt;
        }
    }
    return std::nullopt;
}

// A sample as written: the bytes of its pixel data and the rest, and its colours.
struct PixelData {
    qint64 container = 0;
    qint64 bytes = 0;
    std::vector<Argb> colours;
};

// The slowest growth of the data with the pixels carried on: a flat picture's runs, whose LZW
// strings lengthen as the square root of the pixels seen.
constexpr double kMinGrowth = 0.5;

PixelData Encoded(const Picture& sample, const JoinOptions& options, SampleWriter& writer,
                  const Picture& paletteFrom);

}  // namespace

std::vector<Argb> GifColourTable(const QByteArray& file) {
    if (!file.startsWith("GIF8") || file.size() < 13 || !(quint8(file[10]) & 0x80)) {
        return {};
    }
    const qsizetype entries = qsizetype(2) << (quint8(file[10]) & 7);
    if (file.size() < 13 + 3 * entries) {
        return {};
    }
    std::vector<Argb> colours;
    for (qsizetype i = 0; i < entries; ++i) {
        const qsizetype at = 13 + 3 * i;
        colours.push_back(ArgbOf(quint8(file[at]), quint8(file[at + 1]), quint8(file[at + 2])));
    }
    return colours;
}

std::vector<qint64> GifImageBytes(const QByteArray& file) {
    return GifImages(file).value_or(std::vector<qint64>());
}

qint64 ContainerBytes(const QByteArray& file) {
    if (const std::optional<std::vector<qint64>> images = GifImages(file)) {
        qint64 data = 0;
        for (qint64 bytes : *images) {
            data += bytes;
        }
        return file.size() - data;
    }
    if (file.startsWith("\x89PNG\r\n\x1a\n")) {
        return PngContainerBytes(file);
    }
    return -1;
}

namespace {

PixelData Encoded(const Picture& sample, const JoinOptions& options, SampleWriter& writer,
                  const Picture& paletteFrom) {
    const QByteArray file = writer.Encode(sample, options, paletteFrom);
    const qint64 container = ContainerBytes(file);
    if (container < 0) {
        throw RuntimeError(platform::kInvalidPicture,
                           QStringLiteral("The sample of the joined picture was written in a form "
                                          "this program does not read"));
    }
    return {container, file.size() - container, GifColourTable(file)};
}

}  // namespace

namespace {

// `top` with `bottom` below it, brought to its width with about as many pixels as it has, by
// picking pixels, so that no colour is made up and none gains weight.
Picture Stacked(const Picture& top, const Picture& bottom) {
    const qint64 pixels = qint64(bottom.width()) * bottom.height();
    Picture below = ByPicking(bottom, top.width(), int(std::max<qint64>(1, pixels / top.width())));
    if (below.HasAlpha() != top.HasAlpha()) {
        below = top.HasAlpha() ? below.WithAlpha() : below.Opaque();
    }
    Picture both(top.width(), top.height() + below.height(), top.HasAlpha());
    for (int y = 0; y < top.height(); ++y) {
        std::memcpy(both.Line(y), top.Line(y), size_t(top.width()) * sizeof(Argb));
    }
    for (int y = 0; y < below.height(); ++y) {
        std::memcpy(both.Line(top.height() + y), below.Line(y),
                    size_t(below.width()) * sizeof(Argb));
    }
    return both;
}

}  // namespace

// The share of the part's pictures that the sampled part holds, by weight.
double SampledShare(const LayoutPart& part, const LayoutPart& sampled,
                    const std::vector<double>& weights) {
    const auto weigh = [&](const LayoutPart& of) {
        double sum = 0;
        for (const Placement& placement : of.pictures) {
            const size_t at = size_t(placement.entry - 1);
            sum += at < weights.size() && weights[at] > 0
                       ? weights[at]
                       : double(placement.rect.width()) * placement.rect.height();
        }
        return sum;
    };
    const double all = weigh(part);
    return all > 0 ? weigh(sampled) / all : 1.0;
}

qint64 SampledOutputBytes(const LayoutPart& part, const QStringList& paths,
                          const JoinOptions& options, SampleWriter& writer, int decoded,
                          const std::vector<double>& weights, const Picture& moreColours,
                          SampleDetails* details) {
    if (details) {
        *details = SampleDetails();
    }
    if (part.pictures.empty() || part.size.isEmpty()) {
        return 0;
    }
    const LayoutPart sampled = SampledPart(part, options, decoded);
    const std::vector<Band> bands = BandsOf(sampled.size, true);
    Pictures pictures(paths, options, writer);
    const Picture sample = ComposeBands(sampled, bands, options, pictures);
    const double pixels = double(sampled.size.width()) * sampled.size.height();
    Picture paletteFrom =
        double(sample.width()) * sample.height() < pixels
            ? ComposeBands(sampled, BandsOf(sampled.size, false), options, pictures)
            : Picture();
    if (!moreColours.IsNull()) {
        paletteFrom = Stacked(paletteFrom.IsNull() ? sample : paletteFrom, moreColours);
    }
    const PixelData all = Encoded(sample, options, writer, paletteFrom);
    if (details) {
        details->container = all.container;
        details->colours = all.colours;
    }
    // The sampled part's pictures stand for all of the part's: a picture of flat colour packs
    // to a fraction of a noisy one, which the header model foresees well enough to weigh by.
    const double share =
        sampled.pictures.size() < part.pictures.size() ? SampledShare(part, sampled, weights) : 1.0;
    const double samplePixels = double(sample.width()) * sample.height();
    if (samplePixels >= pixels) {
        return all.container + qint64(std::llround(double(all.bytes) / share));
    }
    // LZW packs long stretches of one colour the better the more of them it has seen, so the
    // data grows more slowly than the pixels on flat pictures and in proportion on busy ones.
    // How it grows is read off the sample and half of it (the upper half of each band, so that
    // the half sees the same parts of the canvas) and carried on.
    double growth = 1.0;
    if (bands.front().height >= 2 || bands.size() >= 2) {
        std::vector<Band> half;
        for (size_t i = 0; i < bands.size(); ++i) {
            if (bands[i].height >= 2) {
                half.push_back({bands[i].y, bands[i].height / 2});
            } else if (i % 2 == 0) {
                half.push_back(bands[i]);
            }
        }
        const Picture halfSample = ComposeBands(sampled, half, options, pictures);
        const PixelData some = Encoded(halfSample, options, writer, paletteFrom);
        const double halfPixels = double(halfSample.width()) * halfSample.height();
        if (some.bytes > 0 && all.bytes > some.bytes) {
            growth = std::clamp(std::log(double(all.bytes) / double(some.bytes)) /
                                    std::log(samplePixels / halfPixels),
                                kMinGrowth, 1.0);
        } else {
            growth = kMinGrowth;
        }
    }
    return all.container + qint64(std::llround(double(all.bytes) *
                                               std::pow(pixels / samplePixels, growth) / share));
}

}  // namespace join
