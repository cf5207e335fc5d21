/*
 * Writes an Image as a PNG into a ByteSink through libpng. WriteToSink passes each block libpng
 * produces to the sink and records the sink's own error before raising a libpng error, so Fail can
 * report the sink's message in place of libpng's. All libpng calls run inside one PngGuarded step.
 * Opaque pictures are written as RGB by copying each row through a buffer, and the others as RGBA
 * straight from the image rows.
 */
#include "converter/png_writer.h"

#include <png.h>

#include <new>
#include <string>
#include <vector>

#include "converter/convert_error.h"
#include "converter/png_guard.h"

namespace converter {
namespace {

struct PngDestination {
    ByteSink* sink = nullptr;
    std::string sinkError;  // the sink's own message, reported as it is
};

void WriteToSink(png_structp png, png_bytep data, std::size_t length) {
    auto* destination = static_cast<PngDestination*>(png_get_io_ptr(png));
    bool failed = false;
    // Exceptions are caught here instead of passing through libpng's C frames, and are turned into
    // a libpng error below.
    try {
        destination->sink->Write(data, length);
    } catch (const ConvertError& e) {
        destination->sinkError = e.what();
        failed = true;
    } catch (const std::bad_alloc&) {
        destination->sinkError = "out of memory";
        failed = true;
    }
    // Outside the try block: the jump must leave no C++ object behind.
    if (failed) {
        png_error(png, "output failed");
    }
}

// The sink is given no flush step; it receives the bytes on each write.
void FlushNothing(png_structp) {}

struct PngWriteHandle {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWriteHandle() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

[[noreturn]] void Fail(const PngDestination& destination, const PngError& error) {
    // A sink failure takes precedence, since libpng's own message is then only the generic "output
    // failed".
    if (!destination.sinkError.empty()) {
        throw ConvertError(destination.sinkError);
    }
    throw ConvertError(std::string("cannot write PNG (") + error.message + ")");
}

}  // namespace

void WritePng(const Image& image, ByteSink& out, int compressionLevel) {
    if (image.Width() == 0 || image.Height() == 0) {
        throw ConvertError("cannot write an empty picture as PNG");
    }
    if (image.Width() > PNG_UINT_31_MAX || image.Height() > PNG_UINT_31_MAX) {
        throw ConvertError("picture too large for a PNG file");
    }
    PngDestination destination;
    destination.sink = &out;
    PngError error;
    PngWriteHandle handle;
    handle.png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, KeepPngError, IgnorePngWarning);
    if (handle.png == nullptr || (handle.info = png_create_info_struct(handle.png)) == nullptr) {
        throw std::bad_alloc();
    }
    png_structp png = handle.png;
    png_infop info = handle.info;
    const bool opaque = image.IsOpaque();
    const std::uint32_t width = image.Width();
    // Sized only for opaque pictures at 3 bytes a pixel (width 640 gives 1920 bytes), and created
    // outside the guarded step, whose frame must hold no object with a destructor.
    std::vector<std::uint8_t> rgbRow(opaque ? std::size_t{width} * 3 : 0);

    const bool written = PngGuarded(png, [&] {
        png_set_write_fn(png, &destination, WriteToSink, FlushNothing);
        // Lifts libpng's default side limits; the width and height checks above already bound the
        // picture.
        png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
        png_set_compression_level(png, compressionLevel);
        png_set_IHDR(png, info, width, image.Height(), 8,
                     opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (std::uint32_t y = 0; y < image.Height(); ++y) {
            const Rgba* in = image.Row(y);
            if (!opaque) {
                png_write_row(png, reinterpret_cast<png_const_bytep>(in));
                continue;
            }
            std::uint8_t* p = rgbRow.data();
            for (std::uint32_t x = 0; x < width; ++x, p += 3) {
                p[0] = in[x].r;
                p[1] = in[x].g;
                p[2] = in[x].b;
            }
            png_write_row(png, rgbRow.data());
        }
        png_write_end(png, info);
    });
    if (!written) {
        Fail(destination, error);
    }
}

}  // namespace converter
