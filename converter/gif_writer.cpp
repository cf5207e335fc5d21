#include "converter/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "converter/convert_error.h"
#include "converter/lzw_encoder.h"

namespace converter {
namespace {

struct SinkState {
    ByteSink* sink = nullptr;
    std::string error;
};

// giflib is C: an exception must not cross it, so a failing sink is reported as a short write.
int WriteToSink(GifFileType* gif, const GifByteType* data, int length) {
    auto* state = static_cast<SinkState*>(gif->UserData);
    try {
        state->sink->Write(data, static_cast<std::size_t>(length));
        return length;
    } catch (const std::exception& e) {
        state->error = e.what();
        return 0;
    }
}

struct MapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// Closing a GIF that is being written also writes its trailer; an encoder that failed is closed
// by the handle, one that succeeded explicitly, so that the close's own result counts.
struct GifWriterCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};
using GifWriterHandle = std::unique_ptr<GifFileType, GifWriterCloser>;

}  // namespace

int GifCodeSize(std::size_t paletteEntries) {
    int bits = 1;
    while ((std::size_t{1} << bits) < paletteEntries) {
        ++bits;
    }
    return std::max(bits, 2);
}

std::string GiflibErrorText(int code) {
    // giflib answers NULL for a code it does not know.
    const char* text = GifErrorString(code);
    return text != nullptr ? std::string(text) : "giflib error " + std::to_string(code);
}

struct GifEncoder::State {
    SinkState sink;
    GifWriterHandle gif;
    std::uint32_t width = 0, height = 0;
    bool interlace = false;
    int codeSize = 2;  // the frames' minimum code size: bits per colour table entry, at least 2
    bool firstBlock = true;  // the frame's first sub-block goes with the code size

    void StartFrame(const GifFrameSettings& frame);
    std::size_t PutBlocks(const std::uint8_t* codes, std::size_t size, bool all);

    [[noreturn]] void Fail(const char* step) const {
        const std::string reason = sink.error.empty() ? GiflibErrorText(gif->Error) : sink.error;
        throw ConvertError(std::string("cannot write the GIF ") + step + " (" + reason + ")");
    }
    void Check(int result, const char* step) const {
        if (result == GIF_ERROR) {
            Fail(step);
        }
    }
};

GifEncoder::GifEncoder(ByteSink& out, std::uint32_t width, std::uint32_t height,
                       const std::vector<Rgba>& palette, int plays, bool interlace)
    : state_(std::make_unique<State>()) {
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) {
        throw ConvertError("picture size not valid for a GIF");
    }
    if (palette.empty() || palette.size() > 256) {
        throw ConvertError("palette size not valid for a GIF");
    }
    // The colour table of a GIF holds a power of two entries, at least two.
    int bits = 1;
    while ((std::size_t{1} << bits) < palette.size()) {
        ++bits;
    }
    std::unique_ptr<ColorMapObject, MapDeleter> map(GifMakeMapObject(1 << bits, nullptr));
    if (!map) {
        throw ConvertError("out of memory while writing the GIF");
    }
    for (int i = 0; i < map->ColorCount; ++i) {
        const Rgba c = static_cast<std::size_t>(i) < palette.size() ? palette[i] : Rgba{};
        map->Colors[i] = GifColorType{c.r, c.g, c.b};
    }

    State& s = *state_;
    s.sink.sink = &out;
    s.width = width;
    s.height = height;
    s.interlace = interlace;
    s.codeSize = GifCodeSize(palette.size());
    int error = 0;
    s.gif.reset(EGifOpen(&s.sink, WriteToSink, &error));
    if (!s.gif) {
        throw ConvertError("cannot start the GIF (" + GiflibErrorText(error) + ")");
    }
    EGifSetGifVersion(s.gif.get(), true);
    s.Check(EGifPutScreenDesc(s.gif.get(), static_cast<int>(width), static_cast<int>(height), 8, 0,
                              map.get()),
            "header");
    if (plays != 1) {
        const int repeats = plays <= 0 ? 0 : std::min(plays - 1, 65535);
        const GifByteType loop[3] = {1, static_cast<GifByteType>(repeats & 0xFF),
                                     static_cast<GifByteType>(repeats >> 8)};
        s.Check(EGifPutExtensionLeader(s.gif.get(), APPLICATION_EXT_FUNC_CODE), "loop count");
        s.Check(EGifPutExtensionBlock(s.gif.get(), 11, "NETSCAPE2.0"), "loop count");
        s.Check(EGifPutExtensionBlock(s.gif.get(), 3, loop), "loop count");
        s.Check(EGifPutExtensionTrailer(s.gif.get()), "loop count");
    }
}

GifEncoder::~GifEncoder() = default;

// Checks the frame and writes its graphic control extension and image descriptor.
void GifEncoder::State::StartFrame(const GifFrameSettings& frame) {
    if (!gif) {
        throw ConvertError("cannot write the GIF frame (already finished)");
    }
    if (frame.width == 0 || frame.height == 0 || frame.left + frame.width > width ||
        frame.top + frame.height > height) {
        throw ConvertError("frame does not lie on the GIF's screen");
    }
    if (frame.control) {
        const GraphicsControlBlock gcb{frame.disposal, false, std::clamp(frame.delay, 0, 65535),
                                       frame.transparentIndex};
        GifByteType extension[4];
        const std::size_t size = EGifGCBToExtension(&gcb, extension);
        Check(
            EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, static_cast<int>(size), extension),
            "transparency");
    }
    Check(EGifPutImageDesc(gif.get(), static_cast<int>(frame.left), static_cast<int>(frame.top),
                           static_cast<int>(frame.width), static_cast<int>(frame.height), interlace,
                           nullptr),
          "frame header");
    firstBlock = true;
}

// giflib has written the code size and takes the code stream as ready sub-blocks of 255 bytes,
// the last one shorter. Returns how many of the `size` bytes went out: all of them with `all`,
// otherwise the whole sub-blocks.
std::size_t GifEncoder::State::PutBlocks(const std::uint8_t* codes, std::size_t size, bool all) {
    GifByteType block[256];
    std::size_t done = 0;
    while (size - done >= 255 || (all && done < size)) {
        const std::size_t n = std::min<std::size_t>(255, size - done);
        block[0] = static_cast<GifByteType>(n);
        std::memcpy(block + 1, codes + done, n);
        Check(firstBlock ? EGifPutCode(gif.get(), codeSize, block)
                         : EGifPutCodeNext(gif.get(), block),
              "pixels");
        firstBlock = false;
        done += n;
    }
    return done;
}

void GifEncoder::AddFrame(const GifFrameSettings& frame, const std::uint8_t* indices,
                          std::size_t stride) {
    State& s = *state_;
    s.StartFrame(frame);
    // The codes go out every few kilobytes, so that a frame's codes are never all held at once.
    LzwEncoder lzw(s.codeSize);
    constexpr std::size_t kFlushBytes = 16 * 1024;
    ForEachRow(frame.height, s.interlace, [&](std::uint32_t y) {
        lzw.Add(indices + std::size_t{y} * stride, frame.width);
        if (lzw.Size() >= kFlushBytes) {
            lzw.Consume(s.PutBlocks(lzw.Data(), lzw.Size(), false));
        }
    });
    lzw.Finish();
    s.PutBlocks(lzw.Data(), lzw.Size(), true);
    s.Check(EGifPutCodeNext(s.gif.get(), nullptr), "pixels");
}

void GifEncoder::AddFrame(const GifFrameSettings& frame, const CodePieces& codes) {
    State& s = *state_;
    s.StartFrame(frame);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const bool last = i + 1 == codes.size();
        if (s.PutBlocks(codes[i].data(), codes[i].size(), last) != codes[i].size()) {
            throw ConvertError("cannot write the GIF pixels (codes not in whole sub-blocks)");
        }
    }
    s.Check(EGifPutCodeNext(s.gif.get(), nullptr), "pixels");
}

void GifEncoder::Finish() {
    State& s = *state_;
    if (!s.gif) {
        return;
    }
    int error = 0;
    if (EGifCloseFile(s.gif.release(), &error) == GIF_ERROR) {
        throw ConvertError("cannot finish the GIF (" +
                           (s.sink.error.empty() ? GiflibErrorText(error) : s.sink.error) + ")");
    }
}

namespace {

// A one-frame GIF of `image`, its rows compressed by `compress`.
template <class Compress>
void WriteOneFrame(const IndexedImage& image, bool interlace, ByteSink& out, Compress&& compress) {
    GifEncoder gif(out, image.width, image.height, image.palette, 1, interlace);
    GifFrameSettings frame;
    frame.width = image.width;
    frame.height = image.height;
    frame.transparentIndex = image.transparentIndex;
    frame.control = image.transparentIndex >= 0;
    compress(gif, frame);
    gif.Finish();
}

}  // namespace

void WriteGif(const IndexedImage& image, bool interlace, ByteSink& out) {
    WriteOneFrame(image, interlace, out, [&](GifEncoder& gif, const GifFrameSettings& frame) {
        gif.AddFrame(frame, image.indices.data(), image.width);
    });
}

void WriteGif(const IndexedImage& image, bool interlace, const CodePieces& codes, ByteSink& out) {
    WriteOneFrame(image, interlace, out, [&](GifEncoder& gif, const GifFrameSettings& frame) {
        gif.AddFrame(frame, codes);
    });
}

}  // namespace converter
