#include "converter/bmp_reader.h"

#include <algorithm>
#include <bit>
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

    static Channel FromMask(std::uint32_t mask) {
        Channel c;
        c.mask = mask;
        if (mask != 0) {
            c.shift = std::countr_zero(mask);
            c.max = mask >> c.shift;
        }
        return c;
    }
    bool Contiguous() const { return mask != 0 && (max & (max + 1)) == 0; }
    std::uint8_t Extract(std::uint32_t pixel) const {
        const std::uint32_t v = (pixel & mask) >> shift;
        if (max == 255) {
            return static_cast<std::uint8_t>(v);
        }
        return static_cast<std::uint8_t>((std::uint64_t{v} * 255 + max / 2) / max);
    }
};

// Everything the header says about the pixel rows.
struct Layout {
    std::uint32_t width = 0;
    std::uint32_t rows = 0;
    bool topDown = false;
    std::uint32_t bits = 0;
    Channel red, green, blue, alpha;
    bool plain32 = false;  // bytes blue, green, red, alpha (or unused)
    std::uint64_t pixelOffset = 0;
    std::uint64_t stride = 0;
};

// Reads and checks the headers at the start of `data`, a bitmap file of `fileSize` bytes; the pixel
// data must lie within the file.
Layout ParseHeader(std::span<const std::uint8_t> data, std::uint64_t fileSize,
                   std::uint64_t maxDecodedBytes) {
    if (data.size() < 2 || data[0] != 'B' || data[1] != 'M') {
        throw ConvertError("not a bitmap file");
    }
    if (data.size() < kFileHeaderSize + 4) {
        throw ConvertError("truncated bitmap header");
    }
    const std::uint32_t pixelOffset = U32(data, 10);
    const std::uint32_t headerSize = U32(data, kFileHeaderSize);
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
    const bool topDown = height < 0;
    height = topDown ? -height : height;
    if (width <= 0 || height <= 0) {
        throw ConvertError("bogus bitmap header (" + std::to_string(width) + " x " +
                           std::to_string(height) + " pixels)");
    }
    if (width > kMaxSide || height > kMaxSide) {
        throw ConvertError("bitmap of " + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels exceeds the GIF limit of 65535 pixels a side");
    }

    // 32-bit data defaults to blue, green, red and an unused byte.
    Channel red = Channel::FromMask(0x00FF0000);
    Channel green = Channel::FromMask(0x0000FF00);
    Channel blue = Channel::FromMask(0x000000FF);
    Channel alpha;
    std::size_t headersEnd = kFileHeaderSize + headerSize;
    if (compression == kBiBitfields || compression == kBiAlphaBitfields) {
        if (bits != 32) {
            throw ConvertError("bogus bitmap header (bit-field masks with " + std::to_string(bits) +
                               " bits a pixel)");
        }
        // Masks sit in the larger headers, or right after the 40-byte one.
        const std::size_t maskCount = compression == kBiAlphaBitfields ? 4 : 3;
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
        if (maskCount == 4 || headerSize >= kInfoHeaderSize + 16) {
            alpha = Channel::FromMask(U32(data, masksAt + 12));
        }
        if (!red.Contiguous() || !green.Contiguous() || !blue.Contiguous() ||
            (alpha.mask != 0 && !alpha.Contiguous()) || (red.mask & green.mask) != 0 ||
            ((red.mask | green.mask) & blue.mask) != 0 ||
            ((red.mask | green.mask | blue.mask) & alpha.mask) != 0) {
            throw ConvertError("bogus bitmap header (colour masks)");
        }
    } else if (compression != kBiRgb) {
        throw ConvertError("unsupported bitmap compression (" + std::to_string(compression) + ")");
    }

    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    if (pixelOffset < headersEnd || pixelOffset > fileSize) {
        throw ConvertError("bogus bitmap header (pixel data offset " + std::to_string(pixelOffset) +
                           ")");
    }
    // The pixel data must be present before anything is allocated for it.
    if (stride * static_cast<std::uint64_t>(height) > fileSize - pixelOffset) {
        throw ConvertError("truncated bitmap data");
    }
    CheckDecodedSize(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height),
                     maxDecodedBytes);

    Layout layout;
    layout.width = static_cast<std::uint32_t>(width);
    layout.rows = static_cast<std::uint32_t>(height);
    layout.topDown = topDown;
    layout.bits = bits;
    layout.red = red;
    layout.green = green;
    layout.blue = blue;
    layout.alpha = alpha;
    layout.plain32 = bits == 32 && (alpha.mask == 0 || alpha.mask == 0xFF000000) &&
                     red.max == 255 && green.max == 255 && blue.max == 255 && red.shift == 16 &&
                     green.shift == 8 && blue.shift == 0;
    layout.pixelOffset = pixelOffset;
    layout.stride = stride;
    return layout;
}

void ConvertRow(const Layout& layout, const std::uint8_t* in, Rgba* out) {
    const std::uint32_t w = layout.width;
    if (layout.bits == 24) {
        for (std::uint32_t x = 0; x < w; ++x, in += 3) {
            out[x] = Rgba{in[2], in[1], in[0], 255};
        }
    } else if (layout.plain32) {
        const bool hasAlpha = layout.alpha.mask == 0xFF000000;
        for (std::uint32_t x = 0; x < w; ++x, in += 4) {
            out[x] = Rgba{in[2], in[1], in[0], hasAlpha ? in[3] : std::uint8_t{255}};
        }
    } else {
        for (std::uint32_t x = 0; x < w; ++x, in += 4) {
            const std::uint32_t p = U32(std::span(in, 4), 0);
            out[x] = Rgba{layout.red.Extract(p), layout.green.Extract(p), layout.blue.Extract(p),
                          layout.alpha.mask != 0 ? layout.alpha.Extract(p) : std::uint8_t{255}};
        }
    }
}

Rgba* RowOf(Image& image, const Layout& layout, std::uint32_t fileRow) {
    return image.Row(layout.topDown ? fileRow : layout.rows - 1 - fileRow);
}

}  // namespace

Image DecodeBmp(std::span<const std::uint8_t> data, std::uint64_t maxDecodedBytes) {
    const Layout layout = ParseHeader(data, data.size(), maxDecodedBytes);
    Image image(layout.width, layout.rows);
    for (std::uint32_t fileRow = 0; fileRow < layout.rows; ++fileRow) {
        ConvertRow(layout, data.data() + layout.pixelOffset + fileRow * layout.stride,
                   RowOf(image, layout, fileRow));
    }
    return image;
}

Image ReadBmp(InputFile& file, std::uint64_t maxDecodedBytes) {
    // The headers take at most the file header, a 4096-byte info header and four masks.
    std::vector<std::uint8_t> head(
        static_cast<std::size_t>(std::min<std::uint64_t>(file.Size(), 8192)));
    head.resize(file.ReadAt(0, head.data(), head.size()));
    const Layout layout = ParseHeader(head, file.Size(), maxDecodedBytes);
    Image image(layout.width, layout.rows);
    // Rows are read a block at a time: the file is never held whole next to the picture.
    const std::uint32_t rowsPerBlock = static_cast<std::uint32_t>(
        std::max<std::uint64_t>(1, (std::uint64_t{1} << 20) / layout.stride));
    std::vector<std::uint8_t> block(static_cast<std::size_t>(rowsPerBlock * layout.stride));
    for (std::uint32_t first = 0; first < layout.rows; first += rowsPerBlock) {
        const std::uint32_t count = std::min(rowsPerBlock, layout.rows - first);
        const auto bytes = static_cast<std::size_t>(count * layout.stride);
        if (file.ReadAt(layout.pixelOffset + first * layout.stride, block.data(), bytes) != bytes) {
            throw ConvertError("truncated bitmap data");
        }
        for (std::uint32_t k = 0; k < count; ++k) {
            ConvertRow(layout, block.data() + k * layout.stride, RowOf(image, layout, first + k));
        }
    }
    return image;
}

}  // namespace converter
