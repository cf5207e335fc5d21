// Feeds arbitrary bytes to one picture reader, chosen at build time by BRINDLEMARK_FUZZ_DECODE:
// it must either decode a picture or throw ConvertError, never crash, leak or read out of bounds.
// Every decoded picture also goes through the bitmap writer.
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>

#include "converter/bmp_reader.h"
#include "converter/bmp_writer.h"
#include "converter/convert_error.h"
#include "converter/fuzz/fuzz_limits.h"
#include "converter/gif_reader.h"
#include "converter/jpeg_reader.h"
#include "converter/png_reader.h"
#include "converter/tiff_reader.h"
#include "converter/webp_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const converter::Image image = converter::BRINDLEMARK_FUZZ_DECODE(
            std::span(data, size), converter::fuzz::kMaxDecodedBytes);
        converter::fuzz::CountingSink sink;
        converter::WriteBmp(image, sink);
    } catch (const converter::ConvertError&) {
    } catch (const std::bad_alloc&) {
    }
    return 0;
}
