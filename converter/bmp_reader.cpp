/*
 * Turns uncompressed 24- and 32-bit bitmaps into an Image, either from bytes already in memory
 * (DecodeBmp) or streamed from a ByteSource (ReadBmp), and gives a bitmap's size from its headers
 * alone (BmpSize). All three go through ReadLayout, which parses the file and info headers, checks
 * sizes, colour masks and the pixel offset, and makes sure the pixel data lie inside the file
 * before any picture is allocated. ConvertRow then turns each stored row into Rgba, taking a
 * byte-order fast path when Plain32 finds the default channel layout, while RowOf maps file rows
 * onto picture rows for either row order.
 */
#include "converter/bmp_reader.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <string>
#include <vector>

#include "converter/convert_error.h"

namespace converter {
namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kBiAlphaBitfields = 6;

// Little-endian reads; the caller keeps at + 1 (at + 3 for U32) inside d.
std::uint32_t U16(std::span<const std::uint8_t> d, std::size_t at) {
    return std::uint32_t{d[at]} | std::uint32_t{d[at + 1]} << 8;
}
std::uint32_t U32(std::span<const std::uint8_t> d, std::size_t at) {
    return U16(d, at) | U16(d, at + 2) << 16;
}

// One colour channel described by a bit mask over the 32-bit pixel value.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;  // largest value of the field

    // The shift is the mask's count of trailing zeros and max is the mask moved down to bit 0:
    // 0x7C00 gives shift 10 and max 31. A zero mask leaves both at 0, the mark of a channel the
    // file lacks.
    static Channel FromMask(std::uint32_t mask) {
        Channel c;
        c.mask = mask;
        if (mask != 0) {
            c.shift = std::countr_zero(mask);
            c.max = mask >> c.shift;
        }
        return c;
    }
    // True when the set bits form one run, since max + 1 is then a power of two: 0b0111 & 0b1000
    // is 0, while 0b101 & 0b110 is not.
    bool Contiguous() const { return mask != 0 && (max & (max + 1)) == 0; }
    std::uint8_t Extract(std::uint32_t pixel) const {
        const std::uint32_t v = (pixel & mask) >> shift;
        if (max == 255) {
            return static_cast<std::uint8_t>(v);
        }
        // Scales a field of any other width to 0..255 with rounding: a 5-bit 16 gives (16 * 255 +
        // 15) / 31 = 132, and 31 gives 255. Callers reach this only with a nonzero mask, so max is
        // never 0.
        return static_cast<std::uint8_t>((std::uint64_t{v} * 255 + max / 2) / max);
    }
};

// What the headers say: the size, row order, pixel format and where the rows are.
struct Layout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool topDown = false;
    std::uint32_t bits = 0;
    // 32-bit data defaults to blue, green, red and an unused byte.
    Channel red = Channel::FromMask(0x00FF0000);
    Channel green = Channel::FromMask(0x0000FF00);
    Channel blue = Channel::FromMask(0x000000FF);
    Channel alpha;
    // Bytes of one stored row, padded to a multiple of four.
    std::uint64_t stride = 0;
    // Where the pixel data start, counted from the start of the file.
    std::uint32_t pixelOffset = 0;
};

// Reads the headers at the start of `data`, a bitmap file of fileBytes bytes, and checks that
// the pixel data are all there; throws for anything DecodeBmp refuses.
Layout ReadLayout(std::span<const std::uint8_t> data, std::uint64_t fileBytes,
                  std::uint64_t maxDecodedBytes, std::uint32_t maxSide) {
    if (data.size() < 2 || data[0] != 'B' || data[1] != 'M') {
        throw ConvertError("not a bitmap file");
    }
    // Enough for the file header and the header-size field that follows it.
    if (data.size() < kFileHeaderSize + 4) {
        throw ConvertError("truncated bitmap header");
    }
    const std::uint32_t pixelOffset = U32(data, 10);
    const std::uint32_t headerSize = U32(data, kFileHeaderSize);
    // Accepts the 12-byte core header or an info header of 40 to 4096 bytes; the upper bound keeps
    // the headers within what ReadBmp reads first.
    if (headerSize != kCoreHeaderSize && (headerSize < kInfoHeaderSize || headerSize > 4096)) {
        throw ConvertError("bogus bitmap header (header size " + std::to_string(headerSize) + ")");
    }
    if (data.size() < std::size_t{kFileHeaderSize} + headerSize) {
        throw ConvertError("truncated bitmap header");
    }

    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t planes = 0;
    std::uint32_t bits = 0;
    std::uint32_t compression = kBiRgb;
    const std::size_t h = kFileHeaderSize;
    // The core header holds unsigned 16-bit sizes, the info header signed 32-bit ones; these are
    // kept in 64 bits, so negating the most negative height cannot overflow.
    if (headerSize == kCoreHeaderSize) {
        width = U16(data, h + 4);
        height = U16(data, h + 6);
        planes = U16(data, h + 8);
        bits = U16(data, h + 10);
    } else {
        width = static_cast<std::int32_t>(U32(data, h + 4));
        height = static_cast<std::int32_t>(U32(data, h + 8));
        planes = U16(data, h + 12);
        bits = U16(data, h + 14);
        compression = U32(data, h + 16);
    }
    if (planes != 1) {
        throw ConvertError("bogus bitmap header (" + std::to_string(planes) + " planes)");
    }
    if (bits != 24 && bits != 32) {
        throw ConvertError("unsupported bitmap format (" + std::to_string(bits) +
                           " bits a pixel; 24 and 32 are supported)");
    }
    // A negative height marks rows stored top row first.
    const bool topDown = height < 0;
    height = topDown ? -height : height;
    if (width <= 0 || height <= 0) {
        throw ConvertError("bogus bitmap header (" + std::to_string(width) + " x " +
                           std::to_string(height) + " pixels)");
    }
    if (width > maxSide || height > maxSide) {
        throw ConvertError("bitmap of " + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels exceeds the " + (maxSide == kMaxSide ? "GIF " : "") +
                           "limit of " + std::to_string(maxSide) + " pixels a side");
    }

    Layout layout;
    Channel& red = layout.red;
    Channel& green = layout.green;
    Channel& blue = layout.blue;
    Channel& alpha = layout.alpha;
    std::size_t headersEnd = kFileHeaderSize + headerSize;
    if (compression == kBiBitfields || compression == kBiAlphaBitfields) {
        if (bits != 32) {
            throw ConvertError("bogus bitmap header (bit-field masks with " + std::to_string(bits) +
                               " bits a pixel)");
        }
        // Masks sit in the larger headers, or right after the 40-byte one.
        const std::size_t maskCount = compression == kBiAlphaBitfields ? 4 : 3;
        // The masks follow the first 40 bytes of the info header in either case; only after a bare
        // 40-byte header do they lengthen the headers, so the pixel data must start past them.
        const std::size_t masksAt = h + kInfoHeaderSize;
        if (headerSize == kInfoHeaderSize) {
            headersEnd += maskCount * 4;
        }
        if (data.size() < masksAt + maskCount * 4) {
            throw ConvertError("truncated bitmap header");
        }
        red = Channel::FromMask(U32(data, masksAt));
        green = Channel::FromMask(U32(data, masksAt + 4));
        blue = Channel::FromMask(U32(data, masksAt + 8));
        // An alpha mask is read with alpha bit fields, or from any header of at least 56 bytes,
        // which has room for a fourth mask.
        if (maskCount == 4 || headerSize >= kInfoHeaderSize + 16) {
            alpha = Channel::FromMask(U32(data, masksAt + 12));
        }
        // Each mask must be one run of bits, and no two masks may share a bit.
        if (!red.Contiguous() || !green.Contiguous() || !blue.Contiguous() ||
            (alpha.mask != 0 && !alpha.Contiguous()) || (red.mask & green.mask) != 0 ||
            ((red.mask | green.mask) & blue.mask) != 0 ||
            ((red.mask | green.mask | blue.mask) & alpha.mask) != 0) {
            throw ConvertError("bogus bitmap header (colour masks)");
        }
    } else if (compression != kBiRgb) {
        throw ConvertError("unsupported bitmap compression (" + std::to_string(compression) + ")");
    }

    // Rows round up to whole 32-bit words: 3 pixels at 24 bits give (72 + 31) / 32 * 4 = 12 bytes.
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    // The pixel data may not start inside the headers or past the end of the file, which also
    // keeps fileBytes - pixelOffset below from wrapping.
    if (pixelOffset < headersEnd || pixelOffset > fileBytes) {
        throw ConvertError("bogus bitmap header (pixel data offset " + std::to_string(pixelOffset) +
                           ")");
    }
    // The pixel data must be present before anything is allocated for it.
    if (stride * static_cast<std::uint64_t>(height) > fileBytes - pixelOffset) {
        throw ConvertError("truncated bitmap data");
    }
    CheckDecodedSize(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height),
                     maxDecodedBytes);
    layout.width = static_cast<std::uint32_t>(width);
    layout.height = static_cast<std::uint32_t>(height);
    layout.topDown = topDown;
    layout.bits = bits;
    layout.stride = stride;
    layout.pixelOffset = pixelOffset;
    return layout;
}

// Converts one row of pixel data as the file stores it.
void ConvertRow(const Layout& layout, bool plain32, const std::uint8_t* in, Rgba* out) {
    const std::uint32_t w = layout.width;
    // 24-bit pixels are stored blue, green, red and are always opaque.
    if (layout.bits == 24) {
        for (std::uint32_t x = 0; x < w; ++x, in += 3) {
            out[x] = Rgba{in[2], in[1], in[0], 255};
        }
    } else if (plain32) {
        // Only an alpha mask on the top byte is used; with no alpha mask the fourth byte is
        // ignored and every pixel is opaque.
        const bool hasAlpha = layout.alpha.mask == 0xFF000000;
        for (std::uint32_t x = 0; x < w; ++x, in += 4) {
            out[x] = Rgba{in[2], in[1], in[0], hasAlpha ? in[3] : std::uint8_t{255}};
        }
    } else {
        for (std::uint32_t x = 0; x < w; ++x, in += 4) {
            // General path: each pixel is read as a little-endian word and every channel pulled
            // out through its mask.
            const std::uint32_t p = U32(std::span(in, 4), 0);
            out[x] = Rgba{layout.red.Extract(p), layout.green.Extract(p), layout.blue.Extract(p),
                          layout.alpha.mask != 0 ? layout.alpha.Extract(p) : std::uint8_t{255}};
        }
    }
}

// True for 32-bit data in the order blue, green, red, alpha (or unused), the fast path.
bool Plain32(const Layout& layout) {
    const Channel& alpha = layout.alpha;
    // The default masks of a plain 32-bit file pass this test, as do bit-field masks equal to
    // them.
    return layout.bits == 32 && (alpha.mask == 0 || alpha.mask == 0xFF000000) &&
           layout.red.max == 255 && layout.green.max == 255 && layout.blue.max == 255 &&
           layout.red.shift == 16 && layout.green.shift == 8 && layout.blue.shift == 0;
}

Rgba* RowOf(Image& image, const Layout& layout, std::uint32_t fileRow) {
    // Bottom-up files store the picture's last row first, so file row 0 lands in row height - 1.
    return image.Row(layout.topDown ? fileRow : layout.height - 1 - fileRow);
}

// Reads exactly `size` bytes; throws when the source ends first.
void ReadFully(ByteSource& source, std::uint8_t* out, std::size_t size) {
    if (source.Read(out, size) != size) {
        throw ConvertError("truncated bitmap data");
    }
}

}  // namespace

Image DecodeBmp(std::span<const std::uint8_t> data, std::uint64_t maxDecodedBytes,
                std::uint32_t maxSide) {
    // The span's length serves as the file's length, so the pixel data are checked against what is
    // in memory.
    const Layout layout = ReadLayout(data, data.size(), maxDecodedBytes, maxSide);
    const bool plain32 = Plain32(layout);
    Image image(layout.width, layout.height);
    for (std::uint32_t fileRow = 0; fileRow < layout.height; ++fileRow) {
        // Rows are converted in place from the span; fileRow is widened by the 64-bit stride
        // before the multiply.
        ConvertRow(layout, plain32, data.data() + layout.pixelOffset + fileRow * layout.stride,
                   RowOf(image, layout, fileRow));
    }
    return image;
}

Image ReadBmp(ByteSource& source, std::uint64_t fileBytes, std::uint64_t maxDecodedBytes,
              std::uint32_t maxSide) {
    // The headers take at most the file header, a 4096-byte info header and four masks.
    std::vector<std::uint8_t> head(
        static_cast<std::size_t>(std::min<std::uint64_t>(fileBytes, 8192)));
    // A short read shrinks head, and ReadLayout then reports the headers as truncated when they do
    // not fit in it.
    head.resize(source.Read(head.data(), head.size()));
    const Layout layout = ReadLayout(head, fileBytes, maxDecodedBytes, maxSide);
    const bool plain32 = Plain32(layout);
    Image image(layout.width, layout.height);
    // Rows are read a block of about 256 KiB at a time into one buffer: the file is never held
    // whole next to the picture, and the buffer, left uninitialised and no larger than the rows,
    // costs few fresh pages (each a page fault). The block first takes what the headers' read
    // brought past the pixel data's start.
    const auto stride = static_cast<std::size_t>(layout.stride);
    // At least one row per block even when a row exceeds 256 KiB, and never more rows than the
    // picture has: a 400000-byte row gives 262144 / 400000 = 0, raised to 1.
    const std::size_t rowsPerBlock = std::max<std::size_t>(
        1, std::min<std::size_t>(layout.height, (std::size_t{1} << 18) / stride));
    const std::size_t blockBytes = rowsPerBlock * stride;
    const auto block = std::make_unique_for_overwrite<std::uint8_t[]>(blockBytes);
    std::size_t carried = 0;
    // The bytes of head from pixelOffset on are already pixel data and are used before anything
    // more is read.
    if (layout.pixelOffset < head.size()) {
        carried = head.size() - layout.pixelOffset;
    } else {
        // Otherwise the gap between the bytes read and the pixel data is read into the block and
        // dropped, a block at a time.
        for (std::uint64_t skip = layout.pixelOffset - head.size(); skip > 0;) {
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(skip, blockBytes));
            ReadFully(source, block.get(), n);
            skip -= n;
        }
    }
    for (std::uint32_t first = 0; first < layout.height;) {
        const std::size_t count = std::min<std::size_t>(rowsPerBlock, layout.height - first);
        const std::size_t bytes = count * stride;
        // Carried bytes fill the front of the first block, or of several while they last; the rest
        // of each block comes from the source.
        const std::size_t fromHead = std::min(carried, bytes);
        // head.end() - carried is the first carried byte not yet used.
        std::copy_n(head.end() - static_cast<std::ptrdiff_t>(carried), fromHead, block.get());
        carried -= fromHead;
        ReadFully(source, block.get() + fromHead, bytes - fromHead);
        for (std::size_t k = 0; k < count; ++k, ++first) {
            ConvertRow(layout, plain32, block.get() + k * stride, RowOf(image, layout, first));
        }
    }
    return image;
}

// Reads only the headers, so head may be a prefix of the file; fileBytes still lets the pixel data
// be checked against the whole file, and it throws just as ReadLayout does.
PictureSize BmpSize(std::span<const std::uint8_t> head, std::uint64_t fileBytes) {
    const Layout layout = ReadLayout(head, fileBytes, kDefaultMaxDecodedBytes, kMaxSide);
    return {layout.width, layout.height};
}

}  // namespace converter
