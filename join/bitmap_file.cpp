/*
 * Reads and writes the uncompressed Windows bitmaps passed between the join and the converter.
 * ReadBitmap checks the header fields and accepts 24-bit or 32-bit rows, either plain or with
 * byte-aligned blue-green-red(-alpha) masks. It then allocates the picture and streams the rows in
 * blocks of about 64 KiB, turning bottom-up files the right way up. WriteBitmap builds a 14-byte
 * file header and a 40-byte info header, or a 108-byte version 4 header when the picture has
 * alpha, and writes the rows bottom-up in blocks of the same size. Each failure is thrown as a
 * RuntimeError: invalid picture, out of memory, or file access.
 */
#include "join/bitmap_file.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "platform/runtime_error.h"

using platform::RuntimeError;

namespace join {

namespace {

// The file header is "BM", then the file size at byte 2 and the pixel data offset at byte 10.
constexpr qint64 kFileHeaderSize = 14;
// The smallest info header accepted. Width sits at byte 4, height at 8, planes at 12, bits per
// pixel at 14, compression at 16, image size at 20 and resolution at 24 and 28.
constexpr qint64 kInfoHeaderSize = 40;
constexpr qint64 kV4HeaderSize = 108;       // BITMAPV4HEADER
constexpr qint64 kLargestHeaderSize = 124;  // BITMAPV5HEADER
constexpr int kMaxSide = 65535;             // what a GIF can hold
// Compression codes: plain rows, or rows described by colour masks.
constexpr quint32 kBiRgb = 0;
constexpr quint32 kBiBitfields = 3;
// Rows go to and from the disk in blocks of about this size: small enough that the block's fresh
// pages (each a page fault) cost little and it stays in cache, large enough for few system calls.
constexpr qint64 kBlockBytes = 1 << 16;

// Little-endian reads straight from byte pointers, so no alignment is needed.
quint32 U32(const uchar* p) {
    return qFromLittleEndian<quint32>(p);
}
quint16 U16(const uchar* p) {
    return qFromLittleEndian<quint16>(p);
}

// Rows are padded to a multiple of 4 bytes. For example, 5 pixels at 24 bits are 15 bytes, and
// (120 + 31) / 32 * 4 gives 16.
qint64 Stride(qint64 width, int bits) {
    return (width * bits + 31) / 32 * 4;
}

// Every format error names the picture the user listed, never the scratch copy.
[[noreturn]] void Invalid(const QString& shownPath, const QString& why) {
    throw RuntimeError(platform::kInvalidPicture,
                       QStringLiteral("Invalid picture: %1 (%2)").arg(shownPath, why));
}

}  // namespace

QString PictureSizeText(qint64 width, qint64 height) {
    // Counts 4 bytes a pixel and rounds up to whole megabytes. For example, 1000 x 1000 is
    // 4,000,000 bytes, which is 3.81 MB and shows as 4 MB.
    const qint64 megabytes = (width * height * 4 + (1 << 20) - 1) >> 20;
    return QStringLiteral("%1 x %2 pixels, %3 MB").arg(width).arg(height).arg(megabytes);
}

Picture ReadBitmap(const QString& path, const QString& shownPath) {
    QFile file(path);
    // Unbuffered: the header and the rows are read straight into their own buffers, each once.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        Invalid(shownPath, file.errorString());
    }
    // The buffer is large enough for the file header and the largest info header. It is zeroed, so
    // bytes the read does not reach stay 0.
    std::array<uchar, kFileHeaderSize + kLargestHeaderSize> head{};
    const qint64 got = file.read(reinterpret_cast<char*>(head.data()), qint64(head.size()));
    // At least the file header and a 40-byte info header must have been read.
    if (got < kFileHeaderSize + kInfoHeaderSize || head[0] != 'B' || head[1] != 'M') {
        Invalid(shownPath, QStringLiteral("not a bitmap"));
    }
    const uchar* info = head.data() + kFileHeaderSize;
    const qint64 headerSize = U32(info);
    const qint64 offset = U32(head.data() + 10);
    // Both sides are signed 32-bit fields. A negative height, such as -100, means 100 rows stored
    // top-down.
    const qint64 width = qint32(U32(info + 4));
    const qint64 signedHeight = qint32(U32(info + 8));
    const int bits = U16(info + 14);
    const quint32 compression = U32(info + 16);
    const bool topDown = signedHeight < 0;
    const qint64 height = topDown ? -signedHeight : signedHeight;
    // The header must be 40 to 124 bytes and wholly read, with one plane, sides of 1 to 65535 and
    // 24 or 32 bits.
    if (headerSize < kInfoHeaderSize || headerSize > kLargestHeaderSize ||
        got < kFileHeaderSize + headerSize || U16(info + 12) != 1 || width < 1 || height < 1 ||
        width > kMaxSide || height > kMaxSide || (bits != 24 && bits != 32)) {
        Invalid(shownPath, QStringLiteral("unexpected bitmap header"));
    }
    bool alpha = false;
    if (compression == kBiBitfields && bits == 32) {
        // The masks follow a 40-byte header, or sit inside a larger one; only byte-aligned
        // blue-green-red(-alpha) is what the converter writes.
        if (got < kFileHeaderSize + kInfoHeaderSize + 16) {
            Invalid(shownPath, QStringLiteral("unexpected bitmap header"));
        }
        const uchar* masks = info + kInfoHeaderSize;
        // Only a header of at least 56 bytes holds a fourth, alpha mask. After a 40-byte header
        // only the three colour masks count, and the picture is opaque.
        const quint32 alphaMask = headerSize >= kInfoHeaderSize + 16 ? U32(masks + 12) : quint32(0);
        // Red, green and blue masks in this order mean the file's bytes are blue, green, red. The
        // alpha mask is either absent or the top byte.
        if (U32(masks) != 0x00FF0000 || U32(masks + 4) != 0x0000FF00 ||
            U32(masks + 8) != 0x000000FF || (alphaMask != 0 && alphaMask != 0xFF000000)) {
            Invalid(shownPath, QStringLiteral("unexpected colour masks"));
        }
        alpha = alphaMask != 0;
    } else if (compression != kBiRgb) {
        Invalid(shownPath, QStringLiteral("compressed bitmap"));
    }
    const qint64 stride = Stride(width, bits);
    // The data offset must lie after the headers, and every row must fit in the file. This is
    // computed in 64 bits, since 65535 rows of 262140 bytes exceed 32 bits.
    if (offset < kFileHeaderSize + headerSize || offset + stride * height > file.size()) {
        Invalid(shownPath, QStringLiteral("truncated bitmap"));
    }

    Picture image;
    try {
        image = Picture(int(width), int(height), alpha);
    } catch (const std::bad_alloc&) {
        throw RuntimeError(platform::kOutOfMemory,
                           QStringLiteral("Out of memory: %1 (%2)")
                               .arg(shownPath, PictureSizeText(width, height)));
    }
    if (!file.seek(offset)) {
        Invalid(shownPath, file.errorString());
    }
    // Sets the rows per block to 64 KiB divided by the stride, kept between 1 and the height. A
    // stride of 3000 gives 21 rows; a row longer than 64 KiB is read on its own.
    const qint64 rowsPerBlock = std::clamp<qint64>(kBlockBytes / stride, 1, height);
    QByteArray block(rowsPerBlock * stride, Qt::Uninitialized);
    const int bytesPerPixel = bits / 8;
    for (qint64 first = 0; first < height; first += rowsPerBlock) {
        const qint64 rows = std::min(rowsPerBlock, height - first);
        // A block that comes back short means the file ended early.
        if (file.read(block.data(), rows * stride) != rows * stride) {
            Invalid(shownPath, QStringLiteral("truncated bitmap"));
        }
        for (qint64 r = 0; r < rows; ++r) {
            const qint64 fileRow = first + r;
            const auto* in = reinterpret_cast<const uchar*>(block.constData()) + r * stride;
            // In a bottom-up file, file row r is picture line height - 1 - r.
            Argb* out = image.Line(int(topDown ? fileRow : height - 1 - fileRow));
            for (qint64 x = 0; x < width; ++x, in += bytesPerPixel) {
                // Without an alpha mask, a 32-bit pixel's fourth byte is ignored and the pixel is
                // opaque.
                const int a = alpha ? in[3] : 255;
                out[x] = ArgbOf(in[2], in[1], in[0], a);
            }
        }
    }
    return image;
}

void WriteBitmap(const Picture& image, const QString& path) {
    const bool alpha = image.HasAlpha();
    const qint64 width = image.width();
    const qint64 height = image.height();
    // Transparency needs an alpha channel, which only a 32-bit bitmap with bit-field masks in a
    // version 4 header carries.
    const int bits = alpha ? 32 : 24;
    // An alpha picture needs the 108-byte version 4 header to carry its masks.
    const qint64 infoSize = alpha ? kV4HeaderSize : kInfoHeaderSize;
    const qint64 stride = Stride(width, bits);
    const qint64 fileSize = kFileHeaderSize + infoSize + stride * height;
    // Checked before any file is created, so a null picture leaves nothing on disk.
    if (image.IsNull()) {
        throw RuntimeError(platform::kInvalidPicture,
                           QStringLiteral("Invalid picture: %1 (nothing to save)").arg(path));
    }
    // The size fields are 32 bits wide. For example, 65535 x 65535 at 24 bits comes to about 12.9
    // GB and is refused.
    if (fileSize > 0xFFFFFFFFLL) {
        throw RuntimeError(platform::kInvalidPicture,
                           QStringLiteral("Too large for a bitmap file: %1 (%2)")
                               .arg(path, PictureSizeText(width, height)));
    }
    QFile file(path);
    // Takes the error text before closing, then removes the partly written file, so a failed write
    // leaves no bitmap behind.
    auto fail = [&] {
        const QString reason = file.errorString();
        file.close();
        file.remove();
        throw RuntimeError(platform::kPathFileAccessError,
                           QStringLiteral("%1: %2").arg(reason, path));
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        fail();
    }
    std::array<uchar, kFileHeaderSize + kV4HeaderSize> head{};
    head[0] = 'B';
    head[1] = 'M';
    // The pixel data starts right after the headers, since no palette is written.
    qToLittleEndian<quint32>(quint32(fileSize), head.data() + 2);
    qToLittleEndian<quint32>(quint32(kFileHeaderSize + infoSize), head.data() + 10);
    uchar* info = head.data() + kFileHeaderSize;
    qToLittleEndian<quint32>(quint32(infoSize), info);
    qToLittleEndian<quint32>(quint32(width), info + 4);
    qToLittleEndian<quint32>(quint32(height), info + 8);  // positive: bottom-up rows
    qToLittleEndian<quint16>(1, info + 12);
    qToLittleEndian<quint16>(quint16(bits), info + 14);
    // These are the same masks and compression that ReadBitmap accepts, so an alpha picture reads
    // back with its alpha.
    qToLittleEndian<quint32>(alpha ? kBiBitfields : kBiRgb, info + 16);
    qToLittleEndian<quint32>(quint32(stride * height), info + 20);
    qToLittleEndian<quint32>(2835, info + 24);  // 72 dots per inch
    qToLittleEndian<quint32>(2835, info + 28);
    if (alpha) {
        qToLittleEndian<quint32>(0x00FF0000, info + 40);
        qToLittleEndian<quint32>(0x0000FF00, info + 44);
        qToLittleEndian<quint32>(0x000000FF, info + 48);
        qToLittleEndian<quint32>(0xFF000000, info + 52);
        qToLittleEndian<quint32>(0x73524742, info + 56);  // "sRGB" colour space
    }
    const qint64 headBytes = kFileHeaderSize + infoSize;
    if (file.write(reinterpret_cast<const char*>(head.data()), headBytes) != headBytes) {
        fail();
    }

    // Uses the same block sizing as the reader.
    const qint64 rowsPerBlock = std::clamp<qint64>(kBlockBytes / stride, 1, height);
    // Not zeroed as a whole: every pixel byte is written, and each row's padding is zeroed below.
    QByteArray block(rowsPerBlock * stride, Qt::Uninitialized);
    const qint64 rowBytes = width * (bits / 8);
    for (qint64 done = 0; done < height;) {
        const qint64 rows = std::min(rowsPerBlock, height - done);
        for (qint64 r = 0; r < rows; ++r) {
            // The first row written is the picture's last line, which makes the file bottom-up.
            const Argb* in = image.Line(int(height - 1 - done - r));
            auto* out = reinterpret_cast<uchar*>(block.data()) + r * stride;
            // Zeroes the 0 to 3 padding bytes of the row. A 5-pixel, 24-bit row has 15 pixel bytes
            // and 1 zeroed byte; 32-bit rows have none.
            std::memset(out + rowBytes, 0, size_t(stride - rowBytes));
            if (alpha) {
                for (qint64 x = 0; x < width; ++x, out += 4) {
                    out[0] = uchar(BlueOf(in[x]));
                    out[1] = uchar(GreenOf(in[x]));
                    out[2] = uchar(RedOf(in[x]));
                    out[3] = uchar(AlphaOf(in[x]));
                }
                continue;
            }
            for (qint64 x = 0; x < width; ++x, out += 3) {
                out[0] = uchar(BlueOf(in[x]));
                out[1] = uchar(GreenOf(in[x]));
                out[2] = uchar(RedOf(in[x]));
            }
        }
        if (file.write(block.constData(), rows * stride) != rows * stride) {
            fail();
        }
        done += rows;
    }
    // Errors held back until flush or close, such as a full disk, are caught here, and the file is
    // removed through fail.
    if (!file.flush()) {
        fail();
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        fail();
    }
}

}  // namespace join
