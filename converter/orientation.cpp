/*
 * Reads an EXIF orientation from a JPEG APP1 payload and turns a picture upright by it. TiffBytes
 * reads 16- and 32-bit values in the block's byte order; ExifOrientation checks every range with
 * Has before reading and falls back to 1 on anything unexpected. ApplyOrientation mirrors in place
 * for 2 to 4 and builds a new, swapped-size picture for 5 to 8, whose size OrientedSize predicts.
 */
#include "converter/orientation.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace converter {
namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
constexpr std::size_t kExifHeader = 6;  // "Exif\0\0"
constexpr std::size_t kEntrySize = 12;

class TiffBytes {
  public:
    TiffBytes(std::span<const std::uint8_t> data, bool bigEndian)
        : data_(data), bigEndian_(bigEndian) {}
    bool Has(std::size_t at, std::size_t size) const {
        // Compared as size against what is left after `at`, so a huge offset cannot wrap `at +
        // size` round and pass.
        return at <= data_.size() && size <= data_.size() - at;
    }
    std::uint32_t U16(std::size_t at) const {
        const std::uint32_t a = data_[at];
        const std::uint32_t b = data_[at + 1];
        return bigEndian_ ? (a << 8 | b) : (b << 8 | a);
    }
    std::uint32_t U32(std::size_t at) const {
        return bigEndian_ ? (U16(at) << 16 | U16(at + 2)) : (U16(at + 2) << 16 | U16(at));
    }

  private:
    std::span<const std::uint8_t> data_;
    bool bigEndian_;
};

}  // namespace

int ExifOrientation(std::span<const std::uint8_t> app1) {
    // Six header bytes and the eight of the TIFF header (byte order, magic, first directory
    // offset), so the reads of the first eight TIFF bytes below need no further check.
    if (app1.size() < kExifHeader + 8 || std::memcmp(app1.data(), "Exif\0\0", kExifHeader) != 0) {
        return 1;
    }
    const std::span<const std::uint8_t> tiff = app1.subspan(kExifHeader);
    bool bigEndian = false;
    if (std::memcmp(tiff.data(), "MM\0*", 4) == 0) {
        bigEndian = true;
    } else if (std::memcmp(tiff.data(), "II*\0", 4) != 0) {
        return 1;
    }
    const TiffBytes bytes(tiff, bigEndian);
    // The directory offset counts from the start of the TIFF structure, not from the APP1 payload.
    const std::size_t directory = bytes.U32(4);
    if (!bytes.Has(directory, 2)) {
        return 1;
    }
    const std::size_t entries = bytes.U16(directory);
    // The entry count comes from the file; each entry is checked against the block before it is
    // read, so a count too large ends at the block's end with 1.
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t entry = directory + 2 + i * kEntrySize;
        if (!bytes.Has(entry, kEntrySize)) {
            return 1;
        }
        if (bytes.U16(entry) != kOrientationTag) {
            continue;
        }
        // A SHORT value of count 1 sits in the first two bytes of the value field.
        if (bytes.U16(entry + 2) != kShortType || bytes.U32(entry + 4) < 1) {
            return 1;
        }
        const std::uint32_t value = bytes.U16(entry + 8);
        // Values outside 1 to 8 count as upright.
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
}

Image ApplyOrientation(Image image, int orientation) {
    const std::uint32_t w = image.Width();
    const std::uint32_t h = image.Height();
    switch (orientation) {
        case 2:
            for (std::uint32_t y = 0; y < h; ++y) {
                std::reverse(image.Row(y), image.Row(y) + w);
            }
            return image;
        case 3:
            // One reversal of the whole pixel run swaps the first pixel with the last, and so on.
            std::reverse(image.Pixels(), image.Pixels() + image.PixelCount());
            return image;
        case 4:
            // Row y swaps with row h - 1 - y; for an odd height the middle row stays.
            for (std::uint32_t y = 0; y < h / 2; ++y) {
                std::swap_ranges(image.Row(y), image.Row(y) + w, image.Row(h - 1 - y));
            }
            return image;
        case 5:
        case 6:
        case 7:
        case 8:
            break;
        default:
            return image;
    }
    // The quarter turns and diagonal mirrors: output pixel (x, y) of the h x w picture comes from
    // stored column sx and row sy. Tiles keep the column-wise reads within the cache.
    constexpr std::uint32_t kTile = 64;
    Image turned(h, w);
    for (std::uint32_t tileY = 0; tileY < w; tileY += kTile) {
        for (std::uint32_t tileX = 0; tileX < h; tileX += kTile) {
            for (std::uint32_t y = tileY; y < std::min(tileY + kTile, w); ++y) {
                Rgba* out = turned.Row(y);
                // For example, with orientation 6, output pixel (0, 0) reads stored column 0 (sx =
                // y) and the stored bottom row (sy = h - 1 - x).
                const std::uint32_t sx = orientation == 5 || orientation == 6 ? y : w - 1 - y;
                for (std::uint32_t x = tileX; x < std::min(tileX + kTile, h); ++x) {
                    const std::uint32_t sy = orientation == 5 || orientation == 8 ? x : h - 1 - x;
                    out[x] = image.Row(sy)[sx];
                }
            }
        }
    }
    return turned;
}

PictureSize OrientedSize(PictureSize stored, int orientation) {
    if (orientation >= 5 && orientation <= 8) {
        return {stored.height, stored.width};
    }
    return stored;
}

}  // namespace converter
