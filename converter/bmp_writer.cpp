/*
 * Writes an Image as an uncompressed bitmap file. It works out the padded row size and the total
 * file size, builds the file header and the info or V4 header in one buffer, then streams the rows
 * from the bottom one up. Opaque pictures are written as BGR and the rest as BGRA with channel
 * masks.
 */
#include "converter/bmp_writer.h"

#include <array>
#include <vector>

#include "converter/convert_error.h"

namespace converter {
namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kV4HeaderSize = 108;

// Stores the low 16 bits little-endian, the byte order of every bitmap header field.
void Put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

}  // namespace

void WriteBmp(const Image& image, ByteSink& out) {
    const bool alpha = !image.IsOpaque();
    const std::uint32_t bytesPerPixel = alpha ? 4 : 3;
    // Rows are padded to a multiple of 4 bytes: a width of 5 at 3 bytes gives (15 + 3) / 4 * 4 =
    // 16.
    const std::uint64_t stride = (std::uint64_t{image.Width()} * bytesPerPixel + 3) / 4 * 4;
    const std::uint32_t headerSize = alpha ? kV4HeaderSize : kInfoHeaderSize;
    const std::uint64_t dataSize = stride * image.Height();
    const std::uint64_t fileSize = kFileHeaderSize + headerSize + dataSize;
    // The size fields of the headers are 32 bits wide, so a larger file cannot be described.
    if (fileSize > 0xFFFFFFFFu) {
        throw ConvertError("picture too large for a bitmap file");
    }

    std::vector<std::uint8_t> h;
    h.reserve(kFileHeaderSize + kV4HeaderSize);
    h.push_back('B');
    h.push_back('M');
    Put32(h, static_cast<std::uint32_t>(fileSize));
    Put32(h, 0);
    // Offset of the pixel data from the start of the file, right after both headers.
    Put32(h, kFileHeaderSize + headerSize);
    Put32(h, headerSize);
    Put32(h, image.Width());
    Put32(h, image.Height());  // positive: bottom-up rows
    Put16(h, 1);
    Put16(h, bytesPerPixel * 8);
    Put32(h, alpha ? 3 : 0);  // BI_BITFIELDS or BI_RGB
    Put32(h, static_cast<std::uint32_t>(dataSize));
    Put32(h, 2835);  // 72 dots per inch
    Put32(h, 2835);
    Put32(h, 0);
    Put32(h, 0);
    if (alpha) {
        // The red, green, blue and alpha masks, read as little-endian words, match the B, G, R, A
        // byte order written below.
        Put32(h, 0x00FF0000);
        Put32(h, 0x0000FF00);
        Put32(h, 0x000000FF);
        Put32(h, 0xFF000000);
        Put32(h, 0x73524742);           // LCS_sRGB
        for (int i = 0; i < 12; ++i) {  // colour-space end points and gamma, unused for sRGB
            Put32(h, 0);
        }
    }
    out.Write(h.data(), h.size());

    // Zeroed once and reused; the padding bytes past the pixels are never written, so they stay 0
    // in every row.
    std::vector<std::uint8_t> row(stride, 0);
    // Counts from Height() - 1 down to 0, as bottom-up rows need; a height of 0 writes no rows.
    for (std::uint32_t y = image.Height(); y-- > 0;) {
        const Rgba* in = image.Row(y);
        std::uint8_t* p = row.data();
        const std::uint32_t width = image.Width();
        if (alpha) {
            for (std::uint32_t x = 0; x < width; ++x, p += 4) {
                p[0] = in[x].b;
                p[1] = in[x].g;
                p[2] = in[x].r;
                p[3] = in[x].a;
            }
        } else {
            for (std::uint32_t x = 0; x < width; ++x, p += 3) {
                p[0] = in[x].b;
                p[1] = in[x].g;
                p[2] = in[x].r;
            }
        }
        out.Write(row.data(), row.size());
    }
}

}  // namespace converter
