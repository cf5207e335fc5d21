#include "converter/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "converter/convert_error.h"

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

// Closing a GIF that is being written also writes its trailer; a writer that failed is closed
// by the handle, one that succeeded explicitly, so that the close's own result counts.
struct GifWriterCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};
using GifWriterHandle = std::unique_ptr<GifFileType, GifWriterCloser>;

}  // namespace

std::string GiflibErrorText(int code) {
    // giflib answers NULL for a code it does not know.
    const char* text = GifErrorString(code);
    return text != nullptr ? std::string(text) : "giflib error " + std::to_string(code);
}

void WriteGif(const IndexedImage& image, bool interlace, ByteSink& out) {
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide ||
        image.height > kMaxSide) {
        throw ConvertError("picture size not valid for a GIF");
    }
    if (image.palette.empty() || image.palette.size() > 256) {
        throw ConvertError("palette size not valid for a GIF");
    }
    // The colour table of a GIF holds a power of two entries, at least two.
    int bits = 1;
    while ((std::size_t{1} << bits) < image.palette.size()) {
        ++bits;
    }
    std::unique_ptr<ColorMapObject, MapDeleter> map(GifMakeMapObject(1 << bits, nullptr));
    if (!map) {
        throw ConvertError("out of memory while writing the GIF");
    }
    for (int i = 0; i < map->ColorCount; ++i) {
        const Rgba c =
            static_cast<std::size_t>(i) < image.palette.size() ? image.palette[i] : Rgba{};
        map->Colors[i] = GifColorType{c.r, c.g, c.b};
    }

    SinkState state{&out, {}};
    int error = 0;
    GifWriterHandle gif(EGifOpen(&state, WriteToSink, &error));
    if (!gif) {
        throw ConvertError("cannot start the GIF (" + GiflibErrorText(error) + ")");
    }
    auto fail = [&](const char* step) {
        const std::string reason = state.error.empty() ? GiflibErrorText(gif->Error) : state.error;
        throw ConvertError(std::string("cannot write the GIF ") + step + " (" + reason + ")");
    };

    EGifSetGifVersion(gif.get(), true);
    const auto width = static_cast<int>(image.width);
    const auto height = static_cast<int>(image.height);
    if (EGifPutScreenDesc(gif.get(), width, height, 8, 0, map.get()) == GIF_ERROR) {
        fail("header");
    }
    if (image.transparentIndex >= 0) {
        GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, image.transparentIndex};
        GifByteType extension[4];
        const std::size_t size = EGifGCBToExtension(&gcb, extension);
        if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, static_cast<int>(size),
                             extension) == GIF_ERROR) {
            fail("transparency");
        }
    }
    if (EGifPutImageDesc(gif.get(), 0, 0, width, height, interlace, nullptr) == GIF_ERROR) {
        fail("frame header");
    }

    std::vector<GifPixelType> line(image.width);  // giflib masks the line it is given
    auto putRow = [&](std::uint32_t y) {
        const std::uint8_t* row = image.indices.data() + std::size_t{y} * image.width;
        std::copy(row, row + image.width, line.begin());
        if (EGifPutLine(gif.get(), line.data(), width) == GIF_ERROR) {
            fail("pixels");
        }
    };
    if (interlace) {
        static constexpr std::uint32_t kStart[] = {0, 4, 2, 1};
        static constexpr std::uint32_t kStep[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass) {
            for (std::uint32_t y = kStart[pass]; y < image.height; y += kStep[pass]) {
                putRow(y);
            }
        }
    } else {
        for (std::uint32_t y = 0; y < image.height; ++y) {
            putRow(y);
        }
    }
    if (EGifCloseFile(gif.release(), &error) == GIF_ERROR) {
        throw ConvertError("cannot finish the GIF (" +
                           (state.error.empty() ? GiflibErrorText(error) : state.error) + ")");
    }
}

}  // namespace converter
