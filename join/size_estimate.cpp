#include "join/size_estimate.h"

#include <algorithm>
#include <cmath>

#include "join/size_model.h"

namespace join {

namespace {

// The palette the writer stores: the colour count rounded up to a power of two, 3 bytes a colour.
qint64 PaletteBytes(int colors) {
    int size = 2;
    while (size < colors) {
        size *= 2;
    }
    return 3 * qint64(size);
}

const SizeCoefficients& CoefficientsFor(int colors, bool dither) {
    for (const SizeCoefficients& c : kSizeCoefficients) {
        if (c.colors == colors && c.dither == dither) {
            return c;
        }
    }
    return kSizeCoefficients[0];
}

double KindFactor(const QString& kind) {
    for (const KindCoefficient& k : kKindFactors) {
        if (kind == QLatin1String(k.kind)) {
            return k.factor;
        }
    }
    return 1.0;
}

double PictureBytesPerPixel(const PictureHeader& header, QSize placed, int colors, bool dither) {
    const double area = double(header.width) * header.height * std::max(header.frames, 1);
    const double placedArea = double(placed.width()) * placed.height();
    if (area <= 0 || placedArea <= 0) {
        return 0;
    }
    // The input's bytes per pixel stand for how much detail it holds; other kinds than GIF pack
    // theirs differently, which the kind's factor evens out.
    const double input =
        std::max(double(header.bytes) * KindFactor(header.kind) / area, kMinInputBytesPerPixel);
    // Reducing a picture to a fraction of its side puts the detail of more pixels into each one.
    const double scale = std::sqrt(placedArea * std::max(header.frames, 1) / area);
    const SizeCoefficients& c = CoefficientsFor(colors, dither);
    const double x = std::log(input);
    const double perPixel =
        std::exp(c.offset + c.slope * x + c.curve * x * x + c.scaleSlope * std::log(scale));
    return std::min(perPixel, c.ceiling);
}

}  // namespace

double ModelledPictureBytes(const EstimatedPicture& picture, const JoinOptions& options) {
    return double(picture.placed.width()) * picture.placed.height() *
           PictureBytesPerPixel(picture.header, picture.placed, options.colors, options.dither);
}

qint64 EstimateOutputBytes(const std::vector<EstimatedPicture>& pictures, QSize canvas, int frames,
                           const JoinOptions& options) {
    // A small picture's palette holds only the colours it uses.
    const qint64 pixels = qint64(canvas.width()) * canvas.height();
    double bytes =
        double(kFileOverheadBytes + PaletteBytes(int(std::min<qint64>(options.colors, pixels))));
    double covered = 0;
    for (const EstimatedPicture& picture : pictures) {
        const double placedArea = double(picture.placed.width()) * picture.placed.height();
        covered += placedArea;
        // An animated picture is drawn again in every frame of the output; a still one once.
        const int drawn = picture.header.frames > 1 ? frames : 1;
        bytes +=
            drawn * placedArea *
            PictureBytesPerPixel(picture.header, picture.placed, options.colors, options.dither);
    }
    const double uncovered = std::max(0.0, double(canvas.width()) * canvas.height() - covered);
    bytes += uncovered * kBackgroundBytesPerPixel;
    bytes += double(frames - 1) * kFrameOverheadBytes;
    return qint64(std::llround(bytes));
}

}  // namespace join
