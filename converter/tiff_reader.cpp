/*
 * Decodes TIFF bytes held in memory through libtiff, which is loaded at run time into a table of
 * function pointers, and reads a picture's upright size from its first directory. TiffInput opens
 * the bytes through memory callbacks that share one TiffSource with the error handler. It checks
 * the header, the size and the decode cap, and reads the orientation tag. DecodeTiff then reads
 * 8-bit contiguous RGB or RGBA strips row by row and sends every other layout through libtiff's
 * RGBA conversion, undoes premultiplied alpha where the data holds it, and turns the picture
 * upright last. Failures leave the TiffSource's cut-off flag or its first error message, which
 * Fail turns into one ConvertError.
 */
#include "converter/tiff_reader.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "converter/convert_error.h"
#include "converter/orientation.h"
#include "converter/picture_libraries.h"

namespace converter {
namespace {

// clang-format off
#define CONVERTER_TIFF_FUNCTIONS(X) \
    X(TIFFClientOpenExt) \
    X(TIFFClose) \
    X(TIFFGetField) \
    X(TIFFGetFieldDefaulted) \
    X(TIFFIsTiled) \
    X(TIFFOpenOptionsAlloc) \
    X(TIFFOpenOptionsFree) \
    X(TIFFOpenOptionsSetErrorHandlerExtR) \
    X(TIFFOpenOptionsSetMaxSingleMemAlloc) \
    X(TIFFOpenOptionsSetWarningHandlerExtR) \
    X(TIFFRGBAImageBegin) \
    X(TIFFRGBAImageEnd) \
    X(TIFFRGBAImageGet) \
    X(TIFFRGBAImageOK) \
    X(TIFFReadScanline) \
    X(TIFFScanlineSize64) \
    X(TIFFSetErrorHandler) \
    X(TIFFSetWarningHandler)
// clang-format on

struct TiffFunctions {
    // The function list is expanded here with the member macro and, in Tiff(), with the bind
    // macro, so the table and its binding always name the same functions.
    CONVERTER_TIFF_FUNCTIONS(CONVERTER_LIBRARY_MEMBER)
};

// libtiff's functions; throws ConvertError when libtiff cannot be loaded (and tries again for
// the next picture).
const TiffFunctions& Tiff() {
    static const TiffFunctions functions = [] {
        TiffFunctions table;
        CONVERTER_OPEN_LIBRARY(BRINDLEMARK_TIFF_LIBRARY, "TIFF");
        CONVERTER_TIFF_FUNCTIONS(CONVERTER_LIBRARY_BIND)
        return table;
    }();
    return functions;
}

// State shared between libtiff's I/O callbacks and the error handler: the bytes, the read
// position, whether any read asked for more than was left, and the first error text, which stays
// empty until KeepFirstError fills it.
struct TiffSource {
    std::span<const std::uint8_t> data;
    std::uint64_t offset = 0;
    bool ranOut = false;
    char message[256] = {};
};

TiffSource& SourceOf(thandle_t handle) {
    return *static_cast<TiffSource*>(handle);
}

// Copies up to size bytes from the current offset and advances the offset. A request past the end
// is shortened and sets ranOut, which later makes Fail report truncation. With 12 bytes, offset 10
// and size 5, two bytes are copied, ranOut is set and 2 is returned. An offset beyond the data
// gives 0.
tmsize_t ReadFromMemory(thandle_t handle, void* out, tmsize_t size) {
    TiffSource& source = SourceOf(handle);
    const std::uint64_t left =
        source.offset < source.data.size() ? source.data.size() - source.offset : 0;
    std::uint64_t n = size > 0 ? static_cast<std::uint64_t>(size) : 0;
    if (n > left) {
        source.ranOut = true;
        n = left;
    }
    if (n > 0) {
        std::memcpy(out, source.data.data() + source.offset, n);
    }
    source.offset += n;
    return static_cast<tmsize_t>(n);
}

// The handle is opened read-only, so a write reports that nothing was written.
tmsize_t RefuseWrite(thandle_t, void*, tmsize_t) {
    return 0;
}

// Offsets are not clamped here: a position past the end only shows up as a short read in
// ReadFromMemory. An unknown whence leaves the offset unchanged.
toff_t SeekInMemory(thandle_t handle, toff_t offset, int whence) {
    TiffSource& source = SourceOf(handle);
    switch (whence) {
        case SEEK_SET:
            source.offset = offset;
            break;
        case SEEK_CUR:
            source.offset += offset;
            break;
        case SEEK_END:
            source.offset = source.data.size() + offset;
            break;
        default:
            return static_cast<toff_t>(-1);
    }
    return source.offset;
}

int CloseNothing(thandle_t) {
    return 0;
}

// libtiff is given the length of the whole span, even when the span is only the head of a file.
toff_t SizeOfMemory(thandle_t handle) {
    return SourceOf(handle).data.size();
}

// Returning 0 refuses mapping, and the "m" in the open mode asks for none anyway, so every byte
// comes through ReadFromMemory.
int MapNothing(thandle_t, void**, toff_t*) {
    return 0;
}
void UnmapNothing(thandle_t, void*, toff_t) {}

// libtiff would print its messages; the first error is kept for the converter's one line.
int KeepFirstError(TIFF*, void* user, const char* module, const char* format, va_list args) {
    TiffSource& source = *static_cast<TiffSource*>(user);
    // Only the first error is written, and later ones leave it alone. The module name, or
    // "libtiff" when there is none, comes first, and the formatted text fills the rest of the 256
    // bytes, cut short if longer.
    if (source.message[0] == '\0') {
        const int used = std::snprintf(source.message, sizeof source.message,
                                       "%s: ", module != nullptr ? module : "libtiff");
        // vsnprintf runs only when the prefix fitted, so used is a valid offset into the buffer.
        if (used > 0 && static_cast<std::size_t>(used) < sizeof source.message) {
            std::vsnprintf(source.message + used, sizeof source.message - used, format, args);
        }
    }
    return 1;
}
int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* tiff) const { Tiff().TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

struct OptionsFree {
    void operator()(TIFFOpenOptions* options) const { Tiff().TIFFOpenOptionsFree(options); }
};

// A short read is reported as truncation even when libtiff also kept an error. Otherwise the kept
// message goes in parentheses, or "unreadable" when there is none.
[[noreturn]] void Fail(const TiffSource& source) {
    if (source.ranOut) {
        throw ConvertError("truncated TIFF data");
    }
    throw ConvertError(std::string("corrupt TIFF data (") +
                       (source.message[0] != '\0' ? source.message : "unreadable") + ")");
}

// Undoes premultiplication as c × 255 / a, rounded to nearest and capped at 255. For c 64 and a
// 128, (16320 + 64) / 128 gives 128. For c 200 and a 100 the result 510 is capped to 255. Alpha 0
// gives 0, and alpha 255 leaves c as it is.
std::uint8_t Unpremultiply(std::uint8_t c, std::uint8_t a) {
    if (a == 0 || a == 255) {
        return a == 0 ? 0 : c;
    }
    const unsigned v = (unsigned{c} * 255 + a / 2) / a;
    return static_cast<std::uint8_t>(v > 255 ? 255 : v);
}

void UnpremultiplyAll(Image& image) {
    Rgba* p = image.Pixels();
    for (std::size_t i = 0; i < image.PixelCount(); ++i) {
        p[i] = Rgba{Unpremultiply(p[i].r, p[i].a), Unpremultiply(p[i].g, p[i].a),
                    Unpremultiply(p[i].b, p[i].a), p[i].a};
    }
}

// 8-bit RGB and RGBA in strips, as most programs write them, are read row by row as stored:
// libtiff's general path premultiplies unassociated alpha, which would lose colour where alpha is
// low.
struct PlainRgb {
    bool alpha = false;
    bool premultiplied = false;
};

// A layout is returned only for untiled, contiguous 8-bit RGB with three samples and no extra, or
// with four samples whose one extra is alpha. A missing photometric tag or any other layout gives
// nullopt, and the picture goes through ReadThroughRgba.
std::optional<PlainRgb> PlainRgbLayout(TIFF* tiff) {
    std::uint16_t photometric = 0, bits = 0, samples = 0, planar = 0;
    if (Tiff().TIFFIsTiled(tiff) || !Tiff().TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) ||
        photometric != PHOTOMETRIC_RGB ||
        !Tiff().TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits) || bits != 8 ||
        !Tiff().TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples) ||
        !Tiff().TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar) ||
        planar != PLANARCONFIG_CONTIG) {
        return std::nullopt;
    }
    std::uint16_t extraCount = 0;
    std::uint16_t* extraKinds = nullptr;
    // extraKinds is read below only once extraCount is known to be 1, since it may stay null when
    // there are no extras.
    Tiff().TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds);
    if (samples == 3 && extraCount == 0) {
        return PlainRgb{};
    }
    if (samples == 4 && extraCount == 1 &&
        (extraKinds[0] == EXTRASAMPLE_UNASSALPHA || extraKinds[0] == EXTRASAMPLE_ASSOCALPHA)) {
        return PlainRgb{true, extraKinds[0] == EXTRASAMPLE_ASSOCALPHA};
    }
    return std::nullopt;
}

void ReadPlainRgb(TIFF* tiff, Image& image, bool hasAlpha, TiffSource& source) {
    const std::size_t samples = hasAlpha ? 4 : 3;
    // The stored scanline must be exactly width × samples bytes, the size of the row buffer, or
    // the data counts as corrupt. For example, width 100 with alpha needs 400 bytes.
    if (Tiff().TIFFScanlineSize64(tiff) != image.Width() * samples) {
        Fail(source);
    }
    std::vector<std::uint8_t> row(image.Width() * samples);
    for (std::uint32_t y = 0; y < image.Height(); ++y) {
        // Rows are requested one at a time from 0 upward. Plane 0 is the only plane, because the
        // layout is contiguous.
        if (Tiff().TIFFReadScanline(tiff, row.data(), y, 0) < 0) {
            Fail(source);
        }
        Rgba* out = image.Row(y);
        const std::uint8_t* in = row.data();
        for (std::uint32_t x = 0; x < image.Width(); ++x, in += samples) {
            out[x] = Rgba{in[0], in[1], in[2], hasAlpha ? in[3] : std::uint8_t{255}};
        }
    }
}

// Any other layout goes through libtiff's RGBA conversion, in stored row order; the orientation
// is applied afterwards, since libtiff's own handling covers only the mirrored cases.
void ReadThroughRgba(TIFF* tiff, Image& image, TiffSource& source) {
    char reason[1024] = {};
    if (!Tiff().TIFFRGBAImageOK(tiff, reason)) {
        throw ConvertError(std::string("unsupported TIFF format (") + reason + ")");
    }
    TIFFRGBAImage reader{};
    if (!Tiff().TIFFRGBAImageBegin(&reader, tiff, 0, reason)) {
        throw ConvertError(std::string("unsupported TIFF format (") + reason + ")");
    }
    // Asking for the stored orientation keeps libtiff from reordering rows, so the raster stays in
    // stored order and DecodeTiff applies every orientation the same way.
    reader.req_orientation = reader.orientation;
    // Associated alpha comes out as stored, premultiplied; libtiff premultiplies unassociated
    // alpha of colour pictures itself, but not that of grey ones.
    const bool premultiplied =
        reader.alpha == EXTRASAMPLE_ASSOCALPHA ||
        (reader.alpha == EXTRASAMPLE_UNASSALPHA && reader.photometric != PHOTOMETRIC_MINISBLACK &&
         reader.photometric != PHOTOMETRIC_MINISWHITE);
    // libtiff writes packed 32-bit pixels straight into the image's buffer, which holds width ×
    // height four-byte pixels. They are then unpacked in place.
    auto* raster = reinterpret_cast<std::uint32_t*>(image.Pixels());
    const int ok = Tiff().TIFFRGBAImageGet(&reader, raster, image.Width(), image.Height());
    // The reader is ended before the result is checked, so its state is released on failure too.
    Tiff().TIFFRGBAImageEnd(&reader);
    if (!ok) {
        Fail(source);
    }
    Rgba* p = image.Pixels();
    for (std::size_t i = 0; i < image.PixelCount(); ++i) {
        // Each packed value is read before p[i], which shares its memory, is overwritten.
        const std::uint32_t abgr = raster[i];
        p[i] = Rgba{
            static_cast<std::uint8_t>(TIFFGetR(abgr)), static_cast<std::uint8_t>(TIFFGetG(abgr)),
            static_cast<std::uint8_t>(TIFFGetB(abgr)), static_cast<std::uint8_t>(TIFFGetA(abgr))};
    }
    if (premultiplied) {
        UnpremultiplyAll(image);
    }
}

// libtiff reading TIFF bytes in memory, its first directory read on construction.
class TiffInput {
  public:
    // Throws ConvertError as DecodeTiff does for a damaged header and a picture over the cap.
    TiffInput(std::span<const std::uint8_t> data, std::uint64_t maxDecodedBytes) : source_{data} {
        // A TIFF header is eight bytes, and it must start with II or MM, the byte-order marks.
        if (data.size() < 8 ||
            (std::memcmp(data.data(), "II", 2) != 0 && std::memcmp(data.data(), "MM", 2) != 0)) {
            throw ConvertError("not a TIFF file");
        }
        // Messages about files opened without a handle of their own go to the global handlers.
        Tiff().TIFFSetErrorHandler(nullptr);
        Tiff().TIFFSetWarningHandler(nullptr);
        std::unique_ptr<TIFFOpenOptions, OptionsFree> options(Tiff().TIFFOpenOptionsAlloc());
        if (!options) {
            throw std::bad_alloc();
        }
        // Each single allocation libtiff makes is capped at the decode cap.
        Tiff().TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(),
                                                   static_cast<tmsize_t>(maxDecodedBytes));
        // The error handler gets the same TiffSource as the I/O callbacks, so both errors and
        // short reads end up where Fail looks.
        Tiff().TIFFOpenOptionsSetErrorHandlerExtR(options.get(), KeepFirstError, &source_);
        Tiff().TIFFOpenOptionsSetWarningHandlerExtR(options.get(), IgnoreWarning, nullptr);
        // "m": no memory mapping, so libtiff copies what it reads and never touches the input.
        tiff_.reset(Tiff().TIFFClientOpenExt("picture", "rm", &source_, ReadFromMemory, RefuseWrite,
                                             SeekInMemory, CloseNothing, SizeOfMemory, MapNothing,
                                             UnmapNothing, options.get()));
        // A failed open is reported through the kept message or through ranOut.
        if (!tiff_) {
            Fail(source_);
        }
        if (!Tiff().TIFFGetField(tiff_.get(), TIFFTAG_IMAGEWIDTH, &size_.width) ||
            !Tiff().TIFFGetField(tiff_.get(), TIFFTAG_IMAGELENGTH, &size_.height) ||
            size_.width == 0 || size_.height == 0) {
            throw ConvertError("corrupt TIFF data (no picture size)");
        }
        // Checked here, before DecodeTiff allocates any pixels.
        CheckDecodedSize(size_.width, size_.height, maxDecodedBytes);
        std::uint16_t orientation = ORIENTATION_TOPLEFT;
        // A missing tag gives the default, which is upright.
        Tiff().TIFFGetFieldDefaulted(tiff_.get(), TIFFTAG_ORIENTATION, &orientation);
        orientation_ = orientation;
    }
    // Not copyable, because libtiff keeps the address of source_.
    TiffInput(const TiffInput&) = delete;
    TiffInput& operator=(const TiffInput&) = delete;

    TIFF* tiff() const { return tiff_.get(); }
    TiffSource& source() { return source_; }
    // The stored size and orientation tag (1 to 8, upright 1).
    PictureSize size() const { return size_; }
    int orientation() const { return orientation_; }

  private:
    // Declared before tiff_ so that it is destroyed after tiff_, since TIFFClose may still call
    // the callbacks that use it.
    TiffSource source_;
    TiffHandle tiff_;
    PictureSize size_;
    int orientation_ = ORIENTATION_TOPLEFT;
};

}  // namespace

Image DecodeTiff(std::span<const std::uint8_t> data, std::uint64_t maxDecodedBytes) {
    TiffInput input(data, maxDecodedBytes);
    TIFF* tiff = input.tiff();
    // The image has the stored size, and ApplyOrientation turns it upright at the end.
    Image image(input.size().width, input.size().height);
    if (const std::optional<PlainRgb> plain = PlainRgbLayout(tiff)) {
        ReadPlainRgb(tiff, image, plain->alpha, input.source());
        if (plain->premultiplied) {
            UnpremultiplyAll(image);
        }
    } else {
        ReadThroughRgba(tiff, image, input.source());
    }
    return ApplyOrientation(std::move(image), input.orientation());
}

// Only the first directory is read, so a head that holds it is enough. Reads past the head set
// ranOut and are reported as truncation.
PictureSize TiffSize(std::span<const std::uint8_t> head, std::uint64_t maxDecodedBytes) {
    const TiffInput input(head, maxDecodedBytes);
    return OrientedSize(input.size(), input.orientation());
}

}  // namespace converter
