// Feeds arbitrary bytes to the GIF reader: it must either decode a picture or throw ConvertError,
// never crash, leak or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>

#include "converter/bmp_writer.h"
#include "converter/convert_error.h"
#include "converter/fuzz/fuzz_limits.h"
#include "converter/gif_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const converter::Image image =
            converter::DecodeGif(std::span(data, size), converter::fuzz::kMaxDecodedBytes);
        converter::fuzz::CountingSink sink;
        converter::WriteBmp(image, sink);
    } catch (const converter::ConvertError&) {
    } catch (const std::bad_alloc&) {
    }
    return 0;
}
