/*
 * Converts the preview's QImages into the converter's RGBA images, reduces their colours with the
 * converter, and writes the indexed results back into the list as ARGB QImages. A single frame
 * goes through Quantize alone. With several frames, all are added to one PaletteChooser, and its
 * single palette is mapped onto each frame.
 */
#include "app/preview_colours.h"

#include "converter/quantizer.h"

namespace app {

namespace {

converter::Image ToConverter(const QImage& frame) {
    const QImage argb = frame.convertToFormat(QImage::Format_ARGB32);
    converter::Image image(std::uint32_t(argb.width()), std::uint32_t(argb.height()));
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        converter::Rgba* row = image.Row(std::uint32_t(y));
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb p = line[x];
            // Alpha is cut at 128: below it the pixel becomes the default Rgba, otherwise it is
            // made fully opaque, so alpha 127 is dropped and alpha 128 kept whole.
            row[x] = qAlpha(p) < 128
                         ? converter::Rgba{}
                         : converter::Rgba{std::uint8_t(qRed(p)), std::uint8_t(qGreen(p)),
                                           std::uint8_t(qBlue(p)), 255};
        }
    }
    return image;
}

QImage FromIndexed(const converter::IndexedImage& indexed) {
    QImage frame(int(indexed.width), int(indexed.height), QImage::Format_ARGB32);
    QList<QRgb> colours;
    for (size_t i = 0; i < indexed.palette.size(); ++i) {
        const converter::Rgba& c = indexed.palette[i];
        // The palette's transparent index maps to fully transparent black, and every other entry
        // to an opaque colour.
        colours.append(int(i) == indexed.transparentIndex ? qRgba(0, 0, 0, 0)
                                                          : qRgb(c.r, c.g, c.b));
    }
    for (int y = 0; y < frame.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(frame.scanLine(y));
        const std::uint8_t* index = indexed.indices.data() + size_t(y) * indexed.width;
        for (int x = 0; x < frame.width(); ++x) {
            // QList::value gives 0, transparent black, for an index past the palette's end instead
            // of reading out of range.
            line[x] = colours.value(index[x]);
        }
    }
    return frame;
}

}  // namespace

void ShowInOutputColours(QList<QImage>& frames, const join::JoinOptions& options) {
    if (options.format != join::OutputFormat::Gif || frames.isEmpty()) {
        return;
    }
    converter::QuantizeOptions quantize;
    quantize.maxColors = options.colors;
    quantize.dither = options.dither;
    std::vector<converter::Image> images;
    converter::PaletteChooser chooser(quantize);
    for (const QImage& frame : frames) {
        images.push_back(ToConverter(frame));
        chooser.Add(images.back());
    }
    if (images.size() == 1) {
        // A still: exactly as the writer quantizes one picture.
        frames[0] = FromIndexed(converter::Quantize(images[0], quantize));
        return;
    }
    const converter::Palette palette = chooser.Choose();
    for (qsizetype f = 0; f < frames.size(); ++f) {
        frames[f] = FromIndexed(converter::MapToPalette(images[size_t(f)], palette, quantize));
    }
}

}  // namespace app
