/*
 * Decodes WebP bytes in memory to RGBA through libwebp and its demuxer, both loaded at run time,
 * and reads a picture's size from the start of its file. Features checks the RIFF header, compares
 * its length with the file size, asks libwebp for the bitstream features and applies the decode
 * cap; DecodeWebP and WebPSize both start there. A still picture is decoded straight into the
 * image's pixels. An animation is handed to FirstFrame, which takes the first composed canvas from
 * the animation decoder. Fail turns libwebp status codes into ConvertError messages.
 */
#include "converter/webp_reader.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>
#include <string>

#include "converter/convert_error.h"
#include "converter/picture_libraries.h"

namespace converter {
namespace {

// The header's inline functions call the libraries' versioned ones, which are listed instead.
// clang-format off
#define CONVERTER_WEBP_DECODE_FUNCTIONS(X) \
    X(WebPDecode) \
    X(WebPFreeDecBuffer) \
    X(WebPGetFeaturesInternal) \
    X(WebPInitDecoderConfigInternal)
#define CONVERTER_WEBP_DEMUX_FUNCTIONS(X) \
    X(WebPAnimDecoderDelete) \
    X(WebPAnimDecoderGetInfo) \
    X(WebPAnimDecoderGetNext) \
    X(WebPAnimDecoderNewInternal) \
    X(WebPAnimDecoderOptionsInitInternal)
// clang-format on

struct WebPFunctions {
    CONVERTER_WEBP_DECODE_FUNCTIONS(CONVERTER_LIBRARY_MEMBER)
    CONVERTER_WEBP_DEMUX_FUNCTIONS(CONVERTER_LIBRARY_MEMBER)
};

// libwebp's and its demuxer's functions; throws ConvertError when either cannot be loaded (and
// tries again for the next picture).
const WebPFunctions& WebP() {
    static const WebPFunctions functions = [] {
        WebPFunctions table;
        {
            CONVERTER_OPEN_LIBRARY(BRINDLEMARK_WEBP_LIBRARY, "WebP");
            CONVERTER_WEBP_DECODE_FUNCTIONS(CONVERTER_LIBRARY_BIND)
        }
        {
            CONVERTER_OPEN_LIBRARY(BRINDLEMARK_WEBPDEMUX_LIBRARY, "WebP");
            CONVERTER_WEBP_DEMUX_FUNCTIONS(CONVERTER_LIBRARY_BIND)
        }
        return table;
    }();
    return functions;
}

// Each known status gets its own text, and any other code is shown as its number in a corrupt-data
// message.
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
    void operator()(WebPAnimDecoder* decoder) const { WebP().WebPAnimDecoderDelete(decoder); }
};

// The animation decoder composes frames onto a canvas of the animation's size. MODE_RGBA asks for
// RGBA that is not premultiplied, four bytes per pixel in the order the image holds them.
Image FirstFrame(std::span<const std::uint8_t> data, std::uint32_t width, std::uint32_t height) {
    WebPAnimDecoderOptions options;
    if (!WebP().WebPAnimDecoderOptionsInitInternal(&options, WEBP_DEMUX_ABI_VERSION)) {
        throw ConvertError("WebP decoder library version mismatch");
    }
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    const WebPData whole{data.data(), data.size()};
    std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> decoder(
        WebP().WebPAnimDecoderNewInternal(&whole, &options, WEBP_DEMUX_ABI_VERSION));
    if (!decoder) {
        throw ConvertError("corrupt WebP data (animation)");
    }
    WebPAnimInfo info;
    std::uint8_t* canvas = nullptr;
    int timestamp = 0;
    // The canvas size must equal the features' size, because exactly width × height four-byte
    // pixels are copied from it.
    if (!WebP().WebPAnimDecoderGetInfo(decoder.get(), &info) || info.canvas_width != width ||
        info.canvas_height != height ||
        !WebP().WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp)) {
        throw ConvertError("corrupt WebP data (first frame)");
    }
    Image image(width, height);
    // The canvas belongs to the decoder, so it is copied out before the decoder is deleted on
    // return.
    std::memcpy(image.Pixels(), canvas, image.PixelCount() * sizeof(Rgba));
    return image;
}

// The features of the WebP picture whose file starts with `head` and holds fileBytes bytes;
// throws for a cut or damaged header and a picture over the cap.
WebPBitstreamFeatures Features(std::span<const std::uint8_t> head, std::uint64_t fileBytes,
                               std::uint64_t maxDecodedBytes) {
    if (head.size() < 12 || std::memcmp(head.data(), "RIFF", 4) != 0 ||
        std::memcmp(head.data() + 8, "WEBP", 4) != 0) {
        throw ConvertError("not a WebP file");
    }
    // The RIFF header gives the file's length, so a cut file shows before any decoding.
    const std::uint64_t riffSize = std::uint64_t{head[4]} | std::uint64_t{head[5]} << 8 |
                                   std::uint64_t{head[6]} << 16 | std::uint64_t{head[7]} << 24;
    if (riffSize + 8 > fileBytes) {
        throw ConvertError("truncated WebP data");
    }
    WebPBitstreamFeatures features;
    const VP8StatusCode status = WebP().WebPGetFeaturesInternal(head.data(), head.size(), &features,
                                                                WEBP_DECODER_ABI_VERSION);
    if (status != VP8_STATUS_OK) {
        Fail(status);
    }
    // Applied before any pixels are allocated.
    CheckDecodedSize(static_cast<std::uint32_t>(features.width),
                     static_cast<std::uint32_t>(features.height), maxDecodedBytes);
    return features;
}

}  // namespace

Image DecodeWebP(std::span<const std::uint8_t> data, std::uint64_t maxDecodedBytes) {
    WebPDecoderConfig config;
    if (!WebP().WebPInitDecoderConfigInternal(&config, WEBP_DECODER_ABI_VERSION)) {
        throw ConvertError("WebP decoder library version mismatch");
    }
    // The whole data serves as both head and file, so its own length is what the RIFF size is
    // checked against.
    config.input = Features(data, data.size(), maxDecodedBytes);
    const auto width = static_cast<std::uint32_t>(config.input.width);
    const auto height = static_cast<std::uint32_t>(config.input.height);
    if (config.input.has_animation) {
        return FirstFrame(data, width, height);
    }

    Image image(width, height);
    config.output.colorspace = MODE_RGBA;
    // External memory makes libwebp decode straight into the image's pixels, with rows 4 × width
    // bytes apart, within the given size.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = reinterpret_cast<std::uint8_t*>(image.Pixels());
    config.output.u.RGBA.stride = static_cast<int>(width * 4);
    config.output.u.RGBA.size = image.PixelCount() * sizeof(Rgba);
    config.options.use_threads = 0;
    const VP8StatusCode status = WebP().WebPDecode(data.data(), data.size(), &config);
    // Called before the status is checked, so nothing is left behind on failure; with external
    // memory the pixels stay with the image.
    WebP().WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) {
        Fail(status);
    }
    return image;
}

// Only the head is parsed, but fileBytes lets a cut file fail here too.
PictureSize WebPSize(std::span<const std::uint8_t> head, std::uint64_t fileBytes,
                     std::uint64_t maxDecodedBytes) {
    const WebPBitstreamFeatures features = Features(head, fileBytes, maxDecodedBytes);
    return {static_cast<std::uint32_t>(features.width),
            static_cast<std::uint32_t>(features.height)};
}

}  // namespace converter
