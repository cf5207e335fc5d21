/*
 * Decodes only a GIF's first frame: the signature is checked up front, then GifFrameReader reads
 * one frame from memory and its composed screen is moved out.
 */
#include "converter/gif_reader.h"

#include <cstring>

#include "converter/byte_source.h"
#include "converter/convert_error.h"
#include "converter/gif_frame_reader.h"

namespace converter {

Image DecodeGif(std::span<const std::uint8_t> data, std::uint64_t maxDecodedBytes) {
    if (data.size() < 6 || std::memcmp(data.data(), "GIF", 3) != 0) {
        throw ConvertError("not a GIF file");
    }
    MemorySource source(data);
    GifFrameReader reader(source, maxDecodedBytes);
    reader.Next();  // throws when there is no frame
    // TakeScreen marks the reader ended, so no later frame is read.
    return reader.TakeScreen();
}

}  // namespace converter
