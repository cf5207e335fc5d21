/*
 * Writes animated GIF fixtures through giflib's encoder and reads GIF bytes back in two ways. One
 * walks the raw block structure for per-frame header fields; the other uses Qt's GIF reader for
 * composed frames, delays and loop count. WriteFixture drives giflib in the order the format
 * needs: the screen descriptor, an optional loop extension, then for each frame an optional
 * control extension, the image descriptor and its rows, before closing. PatternFrame fills a
 * frame's indices from a function, and MakeMap turns palettes into giflib colour maps.
 */
#include "tests/converter/gif_fixture.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>

#include <memory>

namespace converter_test {
namespace {

int WriteToArray(GifFileType* gif, const GifByteType* data, int length) {
    // This is giflib's write callback. UserData is the QByteArray passed to EGifOpen, and
    // returning the full length tells giflib every byte was taken.
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

struct MapDeleter {
    // Lets a unique_ptr release giflib colour maps with giflib's own free function.
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using MapPtr = std::unique_ptr<ColorMapObject, MapDeleter>;

MapPtr MakeMap(const std::vector<QRgb>& palette) {
    if (palette.empty()) {
        return nullptr;
    }
    // Map sizes are a power of two of at least 2, so 5 colours give 8 entries padded with black.
    // An empty palette returns no map, which means no table.
    int size = 2;
    while (size < static_cast<int>(palette.size())) {
        size *= 2;
    }
    MapPtr map(GifMakeMapObject(size, nullptr));
    for (int i = 0; i < size; ++i) {
        const QRgb c = i < static_cast<int>(palette.size()) ? palette[static_cast<std::size_t>(i)]
                                                            : qRgb(0, 0, 0);
        map->Colors[i] =
            GifColorType{static_cast<GifByteType>(qRed(c)), static_cast<GifByteType>(qGreen(c)),
                         static_cast<GifByteType>(qBlue(c))};
    }
    return map;
}

}  // namespace

FixtureFrame PatternFrame(int left, int top, int w, int h,
                          const std::function<int(int x, int y)>& index) {
    FixtureFrame f;
    f.left = left;
    f.top = top;
    f.width = w;
    f.height = h;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Indices are truncated to 8 bits, so 257 becomes 1.
            f.indices.push_back(static_cast<std::uint8_t>(index(x, y)));
        }
    }
    return f;
}

QByteArray WriteFixture(const Fixture& fixture) {
    QByteArray bytes;
    int error = 0;
    // giflib writes through WriteToArray into bytes, so bytes must outlive the handle until
    // EGifCloseFile.
    GifFileType* gif = EGifOpen(&bytes, WriteToArray, &error);
    EXPECT_NE(gif, nullptr);
    if (gif == nullptr) {
        return {};
    }
    auto check = [&](int result, const char* step) {
        EXPECT_EQ(result, GIF_OK) << step << ": " << GifErrorString(gif->Error);
    };
    // true asks for the GIF89 header, which the extensions written below need.
    EGifSetGifVersion(gif, true);
    const MapPtr global = MakeMap(fixture.palette);
    // 8 is the colour resolution and 0 is the background index.
    check(EGifPutScreenDesc(gif, fixture.width, fixture.height, 8, 0, global.get()), "screen");
    if (fixture.loopCount >= 0) {
        // The NETSCAPE2.0 sub-block is 1 followed by the loop count as a little-endian 16-bit
        // number, so 300 is written as 44, 1.
        const GifByteType loop[3] = {1, static_cast<GifByteType>(fixture.loopCount & 0xFF),
                                     static_cast<GifByteType>(fixture.loopCount >> 8)};
        check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), "loop");
        check(EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0"), "loop");
        check(EGifPutExtensionBlock(gif, 3, loop), "loop");
        check(EGifPutExtensionTrailer(gif), "loop");
    }
    for (const FixtureFrame& f : fixture.frames) {
        if (f.control) {
            // The fields are disposal, user input (off), delay in hundredths, and the transparent
            // index or none.
            const GraphicsControlBlock control{
                f.disposal, false, f.delay,
                f.transparentIndex >= 0 ? f.transparentIndex : NO_TRANSPARENT_COLOR};
            GifByteType gce[4];
            EGifGCBToExtension(&control, gce);
            check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce), "control");
        }
        const MapPtr local = MakeMap(f.localPalette);
        if (!local && gif->Image.ColorMap != nullptr) {
            // giflib drops the previous frame's local table without freeing it when a frame
            // has none; free it here.
            GifFreeMapObject(gif->Image.ColorMap);
            gif->Image.ColorMap = nullptr;
        }
        check(EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, local.get()),
              "frame");
        std::vector<int> rows;
        // giflib takes rows in stored order, so interlaced frames are fed in the four GIF passes:
        // rows 0, 8, …, then 4, 12, …, then 2, 6, …, then the odd rows.
        if (f.interlaced) {
            const int start[] = {0, 4, 2, 1};
            const int step[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass) {
                for (int y = start[pass]; y < f.height; y += step[pass]) {
                    rows.push_back(y);
                }
            }
        } else {
            for (int y = 0; y < f.height; ++y) {
                rows.push_back(y);
            }
        }
        for (const int y : rows) {
            std::vector<GifPixelType> line(f.indices.begin() + y * f.width,
                                           f.indices.begin() + (y + 1) * f.width);
            check(EGifPutLine(gif, line.data(), f.width), "pixels");
        }
    }
    check(EGifCloseFile(gif, &error), "close");
    return bytes;
}

std::vector<FrameHeader> FrameHeaders(const QByteArray& gif) {
    const auto* d = reinterpret_cast<const unsigned char*>(gif.constData());
    const qsizetype n = gif.size();
    std::vector<FrameHeader> frames;
    auto u16 = [&](qsizetype at) { return d[at] | d[at + 1] << 8; };
    auto skipBlocks = [&](qsizetype at) {
        while (at < n && d[at] != 0) {
            at += d[at] + 1;
        }
        return at + 1;
    };
    // The 13 bytes are the header and screen descriptor. Anything shorter, or without the GIF8
    // signature, gives no frames.
    if (n < 13 || !gif.startsWith("GIF8")) {
        ADD_FAILURE() << "not a GIF";
        return frames;
    }
    qsizetype at = 13;
    if (d[10] & 0x80) {
        at += 3 * (qsizetype{1} << ((d[10] & 7) + 1));
    }
    FrameHeader next;
    // A graphic control extension's fields wait in next until the following image descriptor takes
    // them. next is then reset, so a frame without an extension keeps disposal -1.
    while (at < n && d[at] != ';') {
        if (d[at] == '!' && at + 2 < n) {
            if (d[at + 1] == 0xF9 && at + 7 < n) {
                // In the packed byte, disposal is bits 2–4 and the transparent flag is bit 0. The
                // delay is little-endian at offset 4 and the index is at offset 6.
                next.disposal = (d[at + 3] >> 2) & 7;
                next.delay = u16(at + 4);
                next.transparentIndex = (d[at + 3] & 1) ? d[at + 6] : -1;
            }
            at = skipBlocks(at + 2);
        } else if (d[at] == ',' && at + 10 < n) {
            next.left = u16(at + 1);
            next.top = u16(at + 3);
            next.width = u16(at + 5);
            next.height = u16(at + 7);
            next.interlaced = (d[at + 9] & 0x40) != 0;
            next.localTable = (d[at + 9] & 0x80) != 0;
            at += 10;
            if (next.localTable) {
                // d[at - 1] is the descriptor's packed field, whose low three bits size the local
                // table as for the global one.
                at += 3 * (qsizetype{1} << ((d[at - 1] & 7) + 1));
            }
            at = skipBlocks(at + 1);  // past the LZW code size and the data
            frames.push_back(next);
            next = FrameHeader{};
        } else {
            ADD_FAILURE() << "unexpected byte " << int(d[at]) << " at " << at;
            return frames;
        }
    }
    // Reaching the end without a ';' trailer fails the test, but the frames found so far are still
    // returned.
    EXPECT_TRUE(at < n && d[at] == ';') << "no trailer";
    return frames;
}

QtAnimation ReadWithQt(const QByteArray& gif) {
    QtAnimation out;
    // QBuffer needs a modifiable array, so it reads a copy.
    QByteArray copy = gif;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    // The loop count is taken before any frame is read.
    out.loopCount = reader.loopCount();
    while (reader.canRead()) {
        const QImage image = reader.read();
        // A frame that fails to decode ends reading with ok left false.
        if (image.isNull()) {
            return out;
        }
        out.frames.push_back(image.convertToFormat(QImage::Format_ARGB32));
        out.delays.push_back(reader.nextImageDelay());
    }
    // With no readable frame at all, ok is false as well.
    out.ok = !out.frames.empty();
    return out;
}

}  // namespace converter_test
