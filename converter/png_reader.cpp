/*
 * Decodes PNG bytes held in memory into 8-bit RGBA, or reads only their size from the header.
 * PngInput checks the signature, creates libpng's structures and feeds libpng from a PngSource
 * through ReadFromMemory. ReadHeader then reads up to the pixel data and checks the decoded-size
 * cap. DecodePng goes on with the same libpng state, setting the transforms and reading the rows
 * straight into the Image. Every libpng call runs inside PngGuarded, and a failure becomes a
 * ConvertError through Fail, which tells running out of bytes apart from other damage.
 */
#include "converter/png_reader.h"

#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "converter/convert_error.h"
#include "converter/png_guard.h"

namespace converter {
namespace {

struct PngSource {
    std::span<const std::uint8_t> data;
    std::size_t offset = 0;
    // Set before png_error so that Fail reports a cut file as truncated rather than corrupt, for
    // example a header longer than the head PngSize was given.
    bool ranOut = false;
};

void ReadFromMemory(png_structp png, png_bytep out, std::size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // Compared against the bytes remaining rather than offset plus length, and offset never passes
    // the size because it only grows after this check.
    if (length > source->data.size() - source->offset) {
        source->ranOut = true;
        png_error(png, "unexpected end of data");
    }
    std::memcpy(out, source->data.data() + source->offset, length);
    source->offset += length;
}

struct PngReadHandle {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReadHandle() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

[[noreturn]] void Fail(const PngSource& source, const PngError& error) {
    if (source.ranOut) {
        throw ConvertError("truncated PNG data");
    }
    throw ConvertError(std::string("corrupt PNG data (") + error.message + ")");
}

// libpng reading PNG bytes in memory, up to the end of its header.
class PngInput {
  public:
    explicit PngInput(std::span<const std::uint8_t> data) : source_{data} {
        if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0) {
            throw ConvertError("not a PNG file");
        }
        handle_.png =
            png_create_read_struct(PNG_LIBPNG_VER_STRING, &error_, KeepPngError, IgnorePngWarning);
        if (handle_.png == nullptr ||
            (handle_.info = png_create_info_struct(handle_.png)) == nullptr) {
            throw std::bad_alloc();
        }
        png_set_read_fn(handle_.png, &source_, ReadFromMemory);
    }
    PngInput(const PngInput&) = delete;
    PngInput& operator=(const PngInput&) = delete;

    png_structp png() const { return handle_.png; }
    png_infop info() const { return handle_.info; }

    // Reads every chunk before the pixel data; throws for a damaged header and for a picture
    // larger than the cap.
    PictureSize ReadHeader(std::uint64_t maxDecodedBytes) {
        PictureSize size;
        // The size is assigned inside the step, so after a jump it keeps its default and is not
        // used.
        const bool read = PngGuarded(png(), [&] {
            // The decoded-size cap below is the limit that counts, not libpng's default sides.
            png_set_user_limits(png(), PNG_UINT_31_MAX, PNG_UINT_31_MAX);
            png_read_info(png(), info());
            size = {png_get_image_width(png(), info()), png_get_image_height(png(), info())};
        });
        if (!read) {
            Throw();
        }
        CheckDecodedSize(size.width, size.height, maxDecodedBytes);
        return size;
    }

    [[noreturn]] void Throw() const { Fail(source_, error_); }

  private:
    PngSource source_;
    PngError error_;
    // Declared last so it is destroyed first, while the source and error that libpng was given
    // pointers to still exist.
    PngReadHandle handle_;
};

}  // namespace

Image DecodePng(std::span<const std::uint8_t> data, std::uint64_t maxDecodedBytes) {
    PngInput input(data);
    const auto [width, height] = input.ReadHeader(maxDecodedBytes);
    png_structp png = input.png();
    png_infop info = input.info();
    std::size_t rowBytes = 0;
    const bool transformed = PngGuarded(png, [&] {
        // Palette, low-depth grey and a transparent colour become 8-bit RGBA.
        png_set_expand(png);
        png_set_scale_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        // An interlaced picture is built up over several passes inside png_read_image, which is
        // why all row pointers are handed over at once below.
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        rowBytes = png_get_rowbytes(png, info);
    });
    if (!transformed) {
        input.Throw();
    }
    // The rows are read straight into the Image's 4-byte RGBA pixels, so width 100 must give
    // exactly 400 bytes, and any other count is refused before reading.
    if (rowBytes != std::size_t{width} * 4) {
        throw ConvertError("unsupported PNG layout (" + std::to_string(rowBytes) +
                           " bytes a row after conversion)");
    }

    Image image(width, height);
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        rows[y] = reinterpret_cast<png_bytep>(image.Row(y));
    }
    // The trailing chunks are not read: a picture whose pixels are all there is accepted.
    if (!PngGuarded(png, [&] { png_read_image(png, rows.data()); })) {
        input.Throw();
    }
    return image;
}

PictureSize PngSize(std::span<const std::uint8_t> head, std::uint64_t maxDecodedBytes) {
    PngInput input(head);
    return input.ReadHeader(maxDecodedBytes);
}

}  // namespace converter
