#include "converter/webp_reader.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>
#include <string>

#include "converter/convert_error.h"

namespace converter {
namespace {

[[noreturn]] void Fail(VP8StatusCode status) {
    switch (status) {
        case VP8_STATUS_NOT_ENOUGH_DATA:
            throw ConvertError("truncated WebP data");
        case VP8_STATUS_OUT_OF_MEMORY:
            throw ConvertError("out of memory while decoding the WebP picture");
        case VP8_STATUS_UNSUPPORTED_FEATURE:
            throw ConvertError("unsupported WebP feature");
        default:
            throw ConvertError("corrupt WebP data (decoder status " +
                               std::to_string(static_cast<int>(status)) + ")");
    }
}

struct AnimDecoderDeleter {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

Image FirstFrame(std::span<const std::uint8_t> data, std::uint32_t width, std::uint32_t height) {
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) {
        throw ConvertError("WebP decoder library version mismatch");
    }
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    const WebPData whole{data.data(), data.size()};
    std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> decoder(
        WebPAnimDecoderNew(&whole, &options));
    if (!decoder) {
        throw ConvertError("corrupt WebP data (animation)");
    }
    WebPAnimInfo info;
    std::uint8_t* canvas = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetInfo(decoder.get(), &info) || info.canvas_width != width ||
        info.canvas_height != height ||
        !WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp)) {
        throw ConvertError("corrupt WebP data (first frame)");
    }
    Image image(width, height);
    std::memcpy(image.Pixels(), canvas, image.PixelCount() * sizeof(Rgba));
    return image;
}

}  // namespace

Image DecodeWebP(std::span<const std::uint8_t> data, std::uint64_t maxDecodedBytes) {
    if (data.size() < 12 || std::memcmp(data.data(), "RIFF", 4) != 0 ||
        std::memcmp(data.data() + 8, "WEBP", 4) != 0) {
        throw ConvertError("not a WebP file");
    }
    // The RIFF header gives the file's length, so a cut file shows before any decoding.
    const std::uint64_t riffSize = std::uint64_t{data[4]} | std::uint64_t{data[5]} << 8 |
                                   std::uint64_t{data[6]} << 16 | std::uint64_t{data[7]} << 24;
    if (riffSize + 8 > data.size()) {
        throw ConvertError("truncated WebP data");
    }
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) {
        throw ConvertError("WebP decoder library version mismatch");
    }
    VP8StatusCode status = WebPGetFeatures(data.data(), data.size(), &config.input);
    if (status != VP8_STATUS_OK) {
        Fail(status);
    }
    const auto width = static_cast<std::uint32_t>(config.input.width);
    const auto height = static_cast<std::uint32_t>(config.input.height);
    CheckDecodedSize(width, height, maxDecodedBytes);
    if (config.input.has_animation) {
        return FirstFrame(data, width, height);
    }

    Image image(width, height);
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = reinterpret_cast<std::uint8_t*>(image.Pixels());
    config.output.u.RGBA.stride = static_cast<int>(width * 4);
    config.output.u.RGBA.size = image.PixelCount() * sizeof(Rgba);
    config.options.use_threads = 0;
    status = WebPDecode(data.data(), data.size(), &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) {
        Fail(status);
    }
    return image;
}

}  // namespace converter
