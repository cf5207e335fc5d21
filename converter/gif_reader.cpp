#include "converter/gif_reader.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "converter/convert_error.h"

namespace converter {
namespace {

struct MemorySource {
    std::span<const std::uint8_t> data;
    std::size_t offset = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int length) {
    auto* source = static_cast<MemorySource*>(gif->UserData);
    const std::size_t left = source->data.size() - source->offset;
    const std::size_t n = std::min(left, static_cast<std::size_t>(std::max(length, 0)));
    if (n > 0) {
        std::memcpy(out, source->data.data() + source->offset, n);
    }
    source->offset += n;
    return static_cast<int>(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

[[noreturn]] void Fail(int giflibError, const MemorySource& source) {
    // giflib reports a short read in several ways, depending on what it was reading.
    if (source.offset >= source.data.size()) {
        throw ConvertError("truncated GIF data");
    }
    switch (giflibError) {
        case D_GIF_ERR_NOT_GIF_FILE:
            throw ConvertError("not a GIF file");
        case D_GIF_ERR_READ_FAILED:
        case D_GIF_ERR_EOF_TOO_SOON:
            throw ConvertError("truncated GIF data");
        case D_GIF_ERR_NOT_ENOUGH_MEM:
            throw ConvertError("out of memory while decoding the GIF");
        default: {
            const char* text = GifErrorString(giflibError);
            throw ConvertError(std::string("corrupt GIF data (") + (text ? text : "unknown error") +
                               ")");
        }
    }
}

// Rows of an interlaced frame arrive in four passes: every 8th row from 0, every 8th from 4,
// every 4th from 2, every 2nd from 1.
std::vector<std::uint32_t> RowOrder(std::uint32_t height, bool interlaced) {
    std::vector<std::uint32_t> order;
    order.reserve(height);
    if (!interlaced) {
        for (std::uint32_t y = 0; y < height; ++y) {
            order.push_back(y);
        }
        return order;
    }
    static constexpr std::uint32_t kStart[] = {0, 4, 2, 1};
    static constexpr std::uint32_t kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (std::uint32_t y = kStart[pass]; y < height; y += kStep[pass]) {
            order.push_back(y);
        }
    }
    return order;
}

void SkipExtension(GifFileType* gif, GifByteType* block, const MemorySource& source) {
    while (block != nullptr) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
            Fail(gif->Error, source);
        }
    }
}

}  // namespace

Image DecodeGif(std::span<const std::uint8_t> data, std::uint64_t maxDecodedBytes) {
    if (data.size() < 6 || std::memcmp(data.data(), "GIF", 3) != 0) {
        throw ConvertError("not a GIF file");
    }
    MemorySource source{data};
    int error = 0;
    GifHandle gif(DGifOpen(&source, ReadFromMemory, &error));
    if (!gif) {
        Fail(error, source);
    }

    int transparentIndex = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) {
            Fail(gif->Error, source);
        }
        if (type == TERMINATE_RECORD_TYPE) {
            throw ConvertError("GIF holds no picture");
        }
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) {
                Fail(gif->Error, source);
            }
            if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
                GraphicsControlBlock gcb{};
                if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) {
                    transparentIndex = gcb.TransparentColor;
                }
            }
            SkipExtension(gif.get(), block, source);
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) {
            throw ConvertError("corrupt GIF data (unknown record)");
        }
        break;
    }

    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
        Fail(gif->Error, source);
    }
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (colours == nullptr) {
        throw ConvertError("GIF has no colour table");
    }
    if (frame.Left < 0 || frame.Top < 0 || frame.Width < 0 || frame.Height < 0) {
        throw ConvertError("corrupt GIF data (bad frame position)");
    }
    const auto frameWidth = static_cast<std::uint32_t>(frame.Width);
    const auto frameHeight = static_cast<std::uint32_t>(frame.Height);
    const auto left = static_cast<std::uint32_t>(frame.Left);
    const auto top = static_cast<std::uint32_t>(frame.Top);
    // A logical screen of zero width or height is taken to be as large as the frame reaches.
    std::uint32_t width = gif->SWidth > 0 ? static_cast<std::uint32_t>(gif->SWidth) : 0;
    std::uint32_t height = gif->SHeight > 0 ? static_cast<std::uint32_t>(gif->SHeight) : 0;
    if (width == 0 || height == 0) {
        width = std::min(left + frameWidth, kMaxSide);
        height = std::min(top + frameHeight, kMaxSide);
    }
    if (width == 0 || height == 0) {
        throw ConvertError("GIF picture is empty (0 x 0 pixels)");
    }
    CheckDecodedSize(width, height, maxDecodedBytes);
    CheckDecodedSize(frameWidth, 1, maxDecodedBytes);

    Image image(width, height);
    if (frameWidth == 0 || frameHeight == 0 || left >= width || top >= height) {
        return image;
    }
    // Rows below the screen are never shown; decoding stops once every visible row is in.
    std::uint32_t visibleRowsLeft = std::min(frameHeight, height - top);
    // Every index's canvas colour in one table: transparent pixels stay clear, and an index
    // beyond the colour table is shown black, as most viewers do.
    std::array<Rgba, 256> lookup;
    for (int i = 0; i < 256; ++i) {
        const GifColorType* c = i < colours->ColorCount ? &colours->Colors[i] : nullptr;
        lookup[static_cast<std::size_t>(i)] =
            c != nullptr ? Rgba{c->Red, c->Green, c->Blue, 255} : Rgba{0, 0, 0, 255};
    }
    if (transparentIndex >= 0 && transparentIndex < 256) {
        lookup[static_cast<std::size_t>(transparentIndex)] = Rgba{0, 0, 0, 0};
    }
    std::vector<GifPixelType> line(frameWidth);
    for (const std::uint32_t y : RowOrder(frameHeight, frame.Interlace)) {
        if (visibleRowsLeft == 0) {
            break;
        }
        if (DGifGetLine(gif.get(), line.data(), static_cast<int>(frameWidth)) == GIF_ERROR) {
            Fail(gif->Error, source);
        }
        const std::uint32_t canvasY = top + y;
        if (canvasY >= height) {
            continue;
        }
        --visibleRowsLeft;
        Rgba* out = image.Row(canvasY) + left;
        const std::uint32_t visible = std::min(frameWidth, width - left);
        for (std::uint32_t x = 0; x < visible; ++x) {
            out[x] = lookup[line[x]];
        }
    }
    return image;
}

}  // namespace converter
