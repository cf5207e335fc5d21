#include "converter/gif_frame_reader.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "converter/convert_error.h"
#include "converter/lzw_decoder.h"

namespace converter {
namespace {

constexpr int kDisposalClear = 2;
constexpr int kDisposalRestore = 3;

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

// Browsers read disposal 4 as "restore previous" too: format documents differ on which of 3 and 4
// means it. Values 5 to 7 keep the frame.
int PlayedDisposal(int method) {
    if (method == 4) {
        return kDisposalRestore;
    }
    return method > 4 ? 0 : method;
}

}  // namespace

struct GifFrameReader::Gif {
    ByteSource* source = nullptr;
    std::size_t delivered = 0;  // bytes handed to giflib
    std::string readError;      // what the source threw, which must not cross giflib
    GifFileType* file = nullptr;
    bool framePending = false;  // the latest frame's data have not all been read

    ~Gif() {
        if (file != nullptr) {
            int error = 0;
            DGifCloseFile(file, &error);
        }
    }

    static int Read(GifFileType* gif, GifByteType* out, int length) {
        auto* self = static_cast<Gif*>(gif->UserData);
        if (length <= 0 || !self->readError.empty()) {
            return 0;
        }
        try {
            const std::size_t n = self->source->Read(out, static_cast<std::size_t>(length));
            self->delivered += n;
            return static_cast<int>(n);
        } catch (const std::exception& e) {
            self->readError = e.what();
            return 0;
        }
    }

    // True when a failure came from the data running out rather than from bad data.
    bool RanOut() const { return readError.empty() && source->AtEnd(); }

    [[noreturn]] void Fail(int giflibError) const {
        if (!readError.empty()) {
            throw ConvertError(readError);
        }
        // giflib reports a short read in several ways, depending on what it was reading.
        if (source->AtEnd()) {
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
                throw ConvertError(std::string("corrupt GIF data (") +
                                   (text ? text : "unknown error") + ")");
            }
        }
    }

    void Check(int result) const {
        if (result == GIF_ERROR) {
            Fail(file->Error);
        }
    }

    // Reads past what is left of the latest frame's data.
    void SkipFrameData() {
        if (!framePending) {
            return;
        }
        GifByteType* block = nullptr;
        do {
            Check(DGifGetCodeNext(file, &block));
        } while (block != nullptr);
        framePending = false;
    }
};

GifFrameReader::GifFrameReader(ByteSource& source, std::uint64_t maxDecodedBytes)
    : gif_(std::make_unique<Gif>()), maxDecodedBytes_(maxDecodedBytes) {
    gif_->source = &source;
    int error = 0;
    gif_->file = DGifOpen(gif_.get(), &Gif::Read, &error);
    if (gif_->file == nullptr) {
        if (gif_->readError.empty() && gif_->delivered < 6) {
            throw ConvertError("not a GIF file");  // too short for the signature
        }
        gif_->Fail(error);
    }
}

GifFrameReader::~GifFrameReader() = default;

Image GifFrameReader::TakeScreen() {
    ended_ = true;
    return std::move(screen_);
}

bool GifFrameReader::Next() {
    if (skipping_) {
        throw std::logic_error("GifFrameReader::Next after SkipNext");
    }
    return Advance(true);
}

bool GifFrameReader::SkipNext() {
    skipping_ = true;
    return Advance(false);
}

bool GifFrameReader::Advance(bool draw) {
    if (ended_) {
        return false;
    }
    Gif& gif = *gif_;
    // Runs one step of the reading. After a complete frame, data that end or go astray between
    // blocks end the animation, as browsers play it: the step returns false. Any other failure
    // throws.
    auto step = [&](auto&& read) {
        try {
            read();
            return true;
        } catch (const ConvertError&) {
            const bool ends = frames_ > 0 && gif.readError.empty() &&
                              (gif.RanOut() || gif.file->Error == D_GIF_ERR_WRONG_RECORD);
            if (!ends) {
                throw;
            }
            ended_ = true;
            return false;
        }
    };
    if (!step([&] { gif.SkipFrameData(); })) {
        return false;
    }
    for (GifRecordType type = UNDEFINED_RECORD_TYPE; type != IMAGE_DESC_RECORD_TYPE;) {
        if (!step([&] { gif.Check(DGifGetRecordType(gif.file, &type)); })) {
            return false;
        }
        if (type == TERMINATE_RECORD_TYPE) {
            if (frames_ == 0) {
                throw ConvertError("GIF holds no picture");
            }
            ended_ = true;
            return false;
        }
        if (type == EXTENSION_RECORD_TYPE && !step([&] { ReadExtension(); })) {
            return false;
        }
        if (type != EXTENSION_RECORD_TYPE && type != IMAGE_DESC_RECORD_TYPE) {
            throw ConvertError("corrupt GIF data (unknown record)");
        }
    }
    if (!step([&] {
            gif.Check(DGifGetImageHeader(gif.file));
            gif.framePending = true;
        })) {
        return false;
    }
    // A later frame cut short shows as far as it came, and is the last. Skipping reads past the
    // frame's data at once, so that a first frame cut short fails here as its decoding would.
    step([&] {
        if (draw) {
            DrawFrame();
        } else {
            PlaceFrame(false);
            gif.SkipFrameData();
        }
    });
    ++frames_;
    delay_ = PlayedDelay(nextDelay_);
    nextTransparent_ = -1;
    nextDelay_ = 0;
    nextDisposal_ = 0;
    return true;
}

void GifFrameReader::ReadExtension() {
    Gif& gif = *gif_;
    int code = 0;
    GifByteType* block = nullptr;
    gif.Check(DGifGetExtension(gif.file, &code, &block));
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
        GraphicsControlBlock gcb{};
        if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) {
            nextTransparent_ = gcb.TransparentColor;
            nextDelay_ = gcb.DelayTime;
            nextDisposal_ = PlayedDisposal(gcb.DisposalMode);
        }
    }
    const bool looping = code == APPLICATION_EXT_FUNC_CODE && block != nullptr && block[0] == 11 &&
                         (std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0 ||
                          std::memcmp(block + 1, "ANIMEXTS1.0", 11) == 0);
    while (block != nullptr) {
        gif.Check(DGifGetExtensionNext(gif.file, &block));
        if (looping && block != nullptr && block[0] >= 3 && block[1] == 1) {
            const int count = block[2] | block[3] << 8;
            plays_ = count == 0 ? 0 : count + 1;
        }
    }
}

void GifFrameReader::ApplyDisposal() {
    if (width_ == 0 || height_ == 0) {
        return;
    }
    for (std::uint32_t y = 0; y < height_; ++y) {
        Rgba* row = screen_.Row(top_ + y) + left_;
        if (disposal_ == kDisposalClear) {
            std::fill(row, row + width_, Rgba{});
        } else if (disposal_ == kDisposalRestore) {
            const Rgba* saved = saved_.Row(y);
            std::copy(saved, saved + width_, row);
        }
    }
}

void GifFrameReader::PlaceFrame(bool draw) {
    Gif& gif = *gif_;
    const GifImageDesc& frame = gif.file->Image;
    if (frame.ColorMap == nullptr && gif.file->SColorMap == nullptr) {
        throw ConvertError("GIF has no colour table");
    }
    if (frame.Left < 0 || frame.Top < 0 || frame.Width < 0 || frame.Height < 0) {
        throw ConvertError("corrupt GIF data (bad frame position)");
    }
    const auto frameWidth = static_cast<std::uint32_t>(frame.Width);
    const auto frameHeight = static_cast<std::uint32_t>(frame.Height);
    const auto left = static_cast<std::uint32_t>(frame.Left);
    const auto top = static_cast<std::uint32_t>(frame.Top);
    if (frames_ == 0) {
        // A logical screen of zero width or height is taken to be as large as the frame reaches.
        std::uint32_t width =
            gif.file->SWidth > 0 ? static_cast<std::uint32_t>(gif.file->SWidth) : 0;
        std::uint32_t height =
            gif.file->SHeight > 0 ? static_cast<std::uint32_t>(gif.file->SHeight) : 0;
        if (width == 0 || height == 0) {
            width = std::min(left + frameWidth, kMaxSide);
            height = std::min(top + frameHeight, kMaxSide);
        }
        if (width == 0 || height == 0) {
            throw ConvertError("GIF picture is empty (0 x 0 pixels)");
        }
        CheckDecodedSize(width, height, maxDecodedBytes_);
        CheckDecodedSize(frameWidth, 1, maxDecodedBytes_);
        if (draw) {
            screen_ = Image(width, height);
        }
        screenWidth_ = width;
        screenHeight_ = height;
    } else {
        CheckDecodedSize(frameWidth, 1, maxDecodedBytes_);
        if (draw) {
            ApplyDisposal();
        }
    }
    const std::uint32_t width = screenWidth_;
    const std::uint32_t height = screenHeight_;

    // The part of the screen this frame covers, which its disposal acts on.
    left_ = std::min(left, width);
    top_ = std::min(top, height);
    width_ = std::min(frameWidth, width - left_);
    height_ = std::min(frameHeight, height - top_);
    disposal_ = nextDisposal_;
    if (draw && disposal_ == kDisposalRestore && width_ > 0 && height_ > 0) {
        saved_ = Image(width_, height_);
        for (std::uint32_t y = 0; y < height_; ++y) {
            const Rgba* row = screen_.Row(top_ + y) + left_;
            std::copy(row, row + width_, saved_.Row(y));
        }
    }
}

void GifFrameReader::DrawFrame() {
    PlaceFrame(true);
    if (width_ == 0 || height_ == 0) {
        return;
    }
    Gif& gif = *gif_;
    const GifImageDesc& frame = gif.file->Image;
    const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif.file->SColorMap;
    const auto frameWidth = static_cast<std::uint32_t>(frame.Width);
    const auto frameHeight = static_cast<std::uint32_t>(frame.Height);
    const auto top = static_cast<std::uint32_t>(frame.Top);
    const std::uint32_t height = screenHeight_;

    // Rows below the screen are never shown; decoding stops once every visible row is in, and
    // the rest of the frame's data is skipped before the next record.
    std::uint32_t visibleRowsLeft = height_;
    // Every index's screen colour in one table; transparent pixels are skipped, and an index
    // beyond the colour table is shown black, as most viewers do.
    std::array<Rgba, 256> lookup;
    for (int i = 0; i < 256; ++i) {
        const GifColorType* c = i < colours->ColorCount ? &colours->Colors[i] : nullptr;
        lookup[static_cast<std::size_t>(i)] =
            c != nullptr ? Rgba{c->Red, c->Green, c->Blue, 255} : Rgba{0, 0, 0, 255};
    }
    const int transparent = nextTransparent_;
    // giflib reads the frame's structure and hands over its data sub-blocks; the pixels are
    // decoded here, two to three times as fast as its own decoder does.
    struct Blocks : LzwBlocks {
        Gif& gif;
        GifByteType* first = nullptr;
        explicit Blocks(Gif& g) : gif(g) {}
        const std::uint8_t* Next(std::size_t& size) override {
            GifByteType* block = first;
            first = nullptr;
            if (block == nullptr) {
                gif.Check(DGifGetCodeNext(gif.file, &block));
            }
            size = block != nullptr ? block[0] : 0;
            return block != nullptr ? block + 1 : nullptr;
        }
    } blocks(gif);
    int minCodeSize = 0;
    gif.Check(DGifGetCode(gif.file, &minCodeSize, &blocks.first));
    if (blocks.first == nullptr) {
        // The terminator at once: no pixel data at all.
        gif.framePending = false;
        gif.file->Error = D_GIF_ERR_IMAGE_DEFECT;
        gif.Fail(D_GIF_ERR_IMAGE_DEFECT);
    }
    if (minCodeSize > 8) {
        // Refused by giflib's own reading, should a version let it through.
        gif.file->Error = D_GIF_ERR_IMAGE_DEFECT;
        gif.Fail(D_GIF_ERR_IMAGE_DEFECT);
    }
    LzwDecoder decoder(minCodeSize);
    std::vector<GifPixelType> line(frameWidth);
    std::uint32_t rowsRead = 0;
    for (const std::uint32_t y : RowOrder(frameHeight, frame.Interlace)) {
        if (visibleRowsLeft == 0) {
            break;
        }
        const LzwDecoder::Failure failure = decoder.Decode(blocks, line.data(), frameWidth);
        if (failure != LzwDecoder::Failure::None) {
            gif.framePending = !decoder.SawTerminator();
            const int error = failure == LzwDecoder::Failure::EndTooSoon ? D_GIF_ERR_EOF_TOO_SOON
                                                                         : D_GIF_ERR_IMAGE_DEFECT;
            gif.file->Error = error;
            gif.Fail(error);
        }
        ++rowsRead;
        const std::uint32_t screenY = top + y;
        if (screenY >= height) {
            continue;
        }
        --visibleRowsLeft;
        Rgba* out = screen_.Row(screenY) + left_;
        if (transparent < 0) {
            for (std::uint32_t x = 0; x < width_; ++x) {
                out[x] = lookup[line[x]];
            }
        } else {
            for (std::uint32_t x = 0; x < width_; ++x) {
                if (line[x] != transparent) {
                    out[x] = lookup[line[x]];
                }
            }
        }
    }
    if (rowsRead == frameHeight) {
        // All of the frame: what follows its last code is read now, as giflib would, so that
        // data cut short there fail with the frame.
        gif.framePending = true;
        gif.SkipFrameData();
    } else {
        gif.framePending = !decoder.SawTerminator();
    }
}

}  // namespace converter
