/*
 * Tells what a picture file holds without decoding it. The file's size is checked against
 * kMaxBitmapFileBytes, then up to kInfoHeadBytes from its start are read and the kind is detected
 * from them. A GIF is walked block by block through a source that replays those bytes and then
 * goes on with the file, collecting each frame's delay, the screen size, the frame count and the
 * plays. Other kinds take their size from the head alone, and the whole file is read only when
 * that fails and bytes remain. FormatPictureInfo writes the result as one line of key=value pairs.
 */
#include "converter/picture_info.h"

#include <algorithm>
#include <span>

#include "converter/bmp_reader.h"
#include "converter/byte_source.h"
#include "converter/convert_error.h"
#include "converter/file_io.h"
#include "converter/gif_frame_reader.h"
#include "converter/jpeg_reader.h"
#include "converter/picture_reader.h"
#include "converter/png_reader.h"
#include "converter/tiff_reader.h"
#include "converter/webp_reader.h"

namespace converter {
namespace {

// The bytes already read, then the rest of the file.
class ChainedSource : public ByteSource {
  public:
    // Holds references only, so both sources must outlive this one.
    ChainedSource(ByteSource& first, ByteSource& then) : first_(first), then_(then) {}
    // Takes what `first_` has, then the shortfall from `then_`. For example, 10 bytes asked with 4
    // left in `first_` gives 4 from it and 6 from `then_`.
    std::size_t Read(std::uint8_t* out, std::size_t size) override {
        std::size_t done = first_.Read(out, size);
        if (done < size) {
            done += then_.Read(out + done, size - done);
        }
        return done;
    }
    // At its end only when both sources are.
    bool AtEnd() const override { return first_.AtEnd() && then_.AtEnd(); }

  private:
    ByteSource& first_;
    ByteSource& then_;
};

// `head` must be exactly the bytes already read from `file`, so that the reader sees the file from
// its first byte. One delay is added for each frame SkipNext passes.
void ReadGifBlocks(std::span<const std::uint8_t> head, FileSource& file, PictureInfo& info) {
    MemorySource start(head);
    BufferedSource rest(file);
    ChainedSource source(start, rest);
    GifFrameReader reader(source);
    while (reader.SkipNext()) {
        info.delays.push_back(reader.Delay());
    }
    // Read only after every block has been skipped.
    info.size = {reader.ScreenWidth(), reader.ScreenHeight()};
    info.frames = reader.FrameCount();
    info.plays = reader.Plays();
}

// GIF is handled by ReadGifBlocks before this is reached, so it throws here like Unknown.
PictureSize SizeOf(PictureKind kind, std::span<const std::uint8_t> head, std::uint64_t fileBytes) {
    switch (kind) {
        case PictureKind::Png:
            return PngSize(head);
        case PictureKind::Jpeg:
            return JpegSize(head);
        case PictureKind::Bmp:
            return BmpSize(head, fileBytes);
        case PictureKind::WebP:
            return WebPSize(head, fileBytes);
        case PictureKind::Tiff:
            return TiffSize(head);
        case PictureKind::Gif:
        case PictureKind::Unknown:
            break;
    }
    throw ConvertError(kNotAPictureReason);
}

}  // namespace

PictureInfo ReadPictureInfo(const std::string& path) {
    FileSource file(path);
    // -out bmp reads the whole file, and refuses one it could not hold.
    CheckFileSize(file.Size(), kMaxBitmapFileBytes);
    PictureInfo info;
    info.fileBytes = file.Size();
    std::vector<std::uint8_t> head(
        static_cast<std::size_t>(std::min<std::uint64_t>(info.fileBytes, kInfoHeadBytes)));
    // Shrinks to the bytes actually read.
    head.resize(file.Read(head.data(), head.size()));
    info.kind = DetectPictureKind(head);
    if (info.kind == PictureKind::Gif) {
        ReadGifBlocks(head, file, info);
        return info;
    }
    try {
        info.size = SizeOf(info.kind, head, info.fileBytes);
    } catch (const ConvertError&) {
        // At the end, the head already was the whole file, and reading again cannot help.
        if (file.AtEnd()) {
            throw;
        }
        // The header reaches past the bytes read so far (large metadata, a TIFF directory at the
        // end), or it is damaged: only the whole file tells.
        const std::size_t read = head.size();
        head.resize(static_cast<std::size_t>(info.fileBytes));
        // The head grows to the whole file, is filled after the bytes it has, and is cut to what
        // was read. An error on this second try is not caught.
        head.resize(read + file.Read(head.data() + read, head.size() - read));
        info.size = SizeOf(info.kind, head, info.fileBytes);
    }
    return info;
}

std::string FormatPictureInfo(const PictureInfo& info) {
    std::string text = std::string("kind=") + PictureKindName(info.kind) +
                       " width=" + std::to_string(info.size.width) +
                       " height=" + std::to_string(info.size.height) +
                       " frames=" + std::to_string(info.frames);
    // Delays and plays are only written for a GIF.
    if (info.kind == PictureKind::Gif) {
        text += " delays=";
        for (std::size_t i = 0; i < info.delays.size(); ++i) {
            if (i > 0) {
                text += ',';
            }
            text += std::to_string(info.delays[i]);
        }
        text += " plays=" + std::to_string(info.plays);
    }
    text += " bytes=" + std::to_string(info.fileBytes);
    return text;
}

const char* PictureKindName(PictureKind kind) {
    switch (kind) {
        case PictureKind::Gif:
            return "gif";
        case PictureKind::Png:
            return "png";
        case PictureKind::Jpeg:
            return "jpeg";
        case PictureKind::Bmp:
            return "bmp";
        case PictureKind::WebP:
            return "webp";
        case PictureKind::Tiff:
            return "tiff";
        // Unknown, and any value not named above, give "unknown".
        case PictureKind::Unknown:
            break;
    }
    return "unknown";
}

}  // namespace converter
