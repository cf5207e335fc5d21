/*
 * Supports the converter's end-to-end tests. It runs the built nconvert as a child process and
 * collects its exit code and error output, reads and writes files, and builds input bytes by hand.
 * BuildGif and BuildBmp32 share little-endian writers; BuildGif also uses power-of-two table
 * sizing and a simple LZW encoder. GifInterlaceFlag walks the block structure of GIF output.
 * LoadWithQt, DistinctColours and Psnr measure results through Qt's decoders, and PhotoLike makes
 * a repeatable source picture. Failures are reported through GoogleTest macros rather than thrown.
 */
#include "tests/converter/converter_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QSet>
#include <QtEndian>

#include <cmath>
#include <cstdlib>
#include <random>

namespace converter_test {

RunResult RunConverter(const QStringList& args) {
    // When the variable is missing, the test is marked failed but the run is still attempted from
    // "." instead of using a null pointer.
    const char* bin = std::getenv("BRINDLEMARK_TEST_BIN");
    EXPECT_NE(bin, nullptr) << "BRINDLEMARK_TEST_BIN is not set";
    QProcess process;
    process.setProgram(QString::fromLocal8Bit(bin ? bin : ".") + "/nconvert");
    process.setArguments(args);
    process.start();
    RunResult result;
    // Waits up to 10 s for the start and 120 s for the finish. On a failed start or either
    // timeout, the result keeps exitCode -1 and empty errors.
    if (!process.waitForStarted(10000) || !process.waitForFinished(120000)) {
        ADD_FAILURE() << "nconvert did not run: " << process.errorString().toStdString();
        return result;
    }
    // A crash is reported as -1. Only standard error is kept; standard output is never read.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // On Windows the error stream is in text mode; its line ends read as "\n" here as elsewhere.
    result.errors =
        QString::fromUtf8(process.readAllStandardError().replace("\r\n", QByteArrayLiteral("\n")));
    return result;
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    // An unreadable file yields an empty array, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // ASSERT returns from this void function at the first failure, so a failed open skips the
    // write.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList FolderEntries(const QString& folder) {
    // Hidden entries are included and "." and ".." are left out, so an empty folder gives an empty
    // list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

namespace {

// Writes the low 16 bits of v, least significant byte first, which is how GIF and BMP both store
// numbers.
void Put16(QByteArray& b, int v) {
    b.append(static_cast<char>(v & 0xFF));
    b.append(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(QByteArray& b, std::uint32_t v) {
    Put16(b, static_cast<int>(v & 0xFFFF));
    Put16(b, static_cast<int>(v >> 16));
}

// Returns the smallest bit count, at least 1, whose power of two holds the number of colours. 5
// colours give 3 bits (8 entries); 1 or 0 colours give 1 bit.
int TableBits(std::size_t colours) {
    int bits = 1;
    while ((std::size_t{1} << bits) < colours) {
        ++bits;
    }
    return bits;
}

void PutTable(QByteArray& b, const std::vector<QRgb>& palette) {
    // GIF tables hold a power of two of RGB triples, so the tail is padded with black. The
    // palette's alpha is dropped.
    const std::size_t size = std::size_t{1} << TableBits(palette.size());
    for (std::size_t i = 0; i < size; ++i) {
        const QRgb c = i < palette.size() ? palette[i] : 0;
        b.append(static_cast<char>(qRed(c)));
        b.append(static_cast<char>(qGreen(c)));
        b.append(static_cast<char>(qBlue(c)));
    }
}

// LZW stream that only ever sends literal codes and resets the table before codes would widen.
QByteArray Lzw(const std::vector<std::uint8_t>& pixels, int minCodeSize) {
    // For minCodeSize 2, clear is 4, end is 5 and every code is 3 bits wide. A clear is sent
    // before every 2 literals, so the decoder's table never grows past what 3 bits address.
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    const int width = minCodeSize + 1;
    const int literalsPerClear = clear - 2;
    QByteArray packed;
    std::uint32_t buffer = 0;
    int bits = 0;
    auto putCode = [&](int code) {
        // Codes are packed least significant bit first, and each whole byte leaves the buffer as
        // soon as 8 bits are ready.
        buffer |= static_cast<std::uint32_t>(code) << bits;
        bits += width;
        while (bits >= 8) {
            packed.append(static_cast<char>(buffer & 0xFF));
            buffer >>= 8;
            bits -= 8;
        }
    };
    // Starting at the limit makes the stream begin with a clear code.
    int sinceClear = literalsPerClear;
    for (const std::uint8_t p : pixels) {
        if (sinceClear == literalsPerClear) {
            putCode(clear);
            sinceClear = 0;
        }
        putCode(p);
        ++sinceClear;
    }
    putCode(end);
    // The last partial byte is flushed with its unused high bits zero.
    if (bits > 0) {
        packed.append(static_cast<char>(buffer & 0xFF));
    }
    QByteArray blocks;
    blocks.append(static_cast<char>(minCodeSize));
    // Each data sub-block carries at most 255 bytes, preceded by its length. A zero-length block
    // then ends the image data.
    for (qsizetype at = 0; at < packed.size(); at += 255) {
        const QByteArray chunk = packed.mid(at, 255);
        blocks.append(static_cast<char>(chunk.size()));
        blocks.append(chunk);
    }
    blocks.append('\0');
    return blocks;
}

}  // namespace

QByteArray BuildGif(const char* version, int screenWidth, int screenHeight,
                    const std::vector<QRgb>& globalPalette, const std::vector<GifFrame>& frames) {
    QByteArray b(version);
    Put16(b, screenWidth);
    Put16(b, screenHeight);
    // In the packed screen field, 0x80 marks a global table, 0x70 sets the colour resolution field
    // to its maximum, and the low three bits give the table size as 2^(bits+1).
    if (globalPalette.empty()) {
        b.append('\0');
    } else {
        b.append(static_cast<char>(0x80 | 0x70 | (TableBits(globalPalette.size()) - 1)));
    }
    b.append('\0');  // background
    b.append('\0');  // aspect
    if (!globalPalette.empty()) {
        PutTable(b, globalPalette);
    }
    for (const GifFrame& f : frames) {
        if (f.transparentIndex >= 0) {
            // This is a graphic control extension whose flags set only the transparent-colour bit,
            // with zero delay. The index follows, then the block terminator.
            b.append("\x21\xF9\x04\x01\x00\x00", 6);
            b.append(static_cast<char>(f.transparentIndex));
            b.append('\0');
        }
        b.append(',');
        Put16(b, f.left);
        Put16(b, f.top);
        Put16(b, f.width);
        Put16(b, f.height);
        // The LZW code size follows whichever table the frame uses. A frame with neither falls
        // back to the minimum of 2 below.
        const std::vector<QRgb>& palette = f.localPalette.empty() ? globalPalette : f.localPalette;
        int flags = f.interlaced ? 0x40 : 0;
        if (!f.localPalette.empty()) {
            flags |= 0x80 | (TableBits(f.localPalette.size()) - 1);
        }
        b.append(static_cast<char>(flags));
        if (!f.localPalette.empty()) {
            PutTable(b, f.localPalette);
        }
        // Rows are gathered in stored order. An interlaced frame stores every 8th row from 0, then
        // every 8th from 4, every 4th from 2 and every 2nd from 1, so 5 rows go 0, 4, 2, 1, 3.
        std::vector<std::uint8_t> order;
        auto addRow = [&](int y) {
            order.insert(order.end(), f.indices.begin() + y * f.width,
                         f.indices.begin() + (y + 1) * f.width);
        };
        if (f.interlaced) {
            const int start[] = {0, 4, 2, 1};
            const int step[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass) {
                for (int y = start[pass]; y < f.height; y += step[pass]) {
                    addRow(y);
                }
            }
        } else {
            for (int y = 0; y < f.height; ++y) {
                addRow(y);
            }
        }
        // GIF needs an LZW minimum code size of at least 2, even for a two-colour table.
        b.append(Lzw(order, std::max(2, TableBits(palette.size()))));
    }
    b.append(';');
    return b;
}

QByteArray BuildBmp32(const QImage& source, bool topDown) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int headerSize = 108;
    // At 32 bits a pixel, rows need no padding, so the data is exactly width × height × 4 bytes.
    const std::uint32_t dataSize = static_cast<std::uint32_t>(image.width() * image.height() * 4);
    QByteArray b("BM");
    // The file header holds the signature, total size and two reserved zero fields, then the pixel
    // offset. The pixels directly follow the 14-byte file header and the 108-byte info header.
    Put32(b, 14 + headerSize + dataSize);
    Put32(b, 0);
    Put32(b, 14 + headerSize);
    Put32(b, headerSize);
    Put32(b, static_cast<std::uint32_t>(image.width()));
    // A negative height is how bitmaps mark top-down row order.
    Put32(b, static_cast<std::uint32_t>(topDown ? -image.height() : image.height()));
    Put16(b, 1);
    Put16(b, 32);
    // Compression 3 means the bit masks below define the channels. The four masks place red,
    // green, blue and alpha where an ARGB32 value keeps them, so each QRgb is written unchanged.
    Put32(b, 3);
    Put32(b, dataSize);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0x00FF0000);
    Put32(b, 0x0000FF00);
    Put32(b, 0x000000FF);
    Put32(b, 0xFF000000);
    Put32(b, 0x73524742);
    // Pads the info header out to 108 bytes: 40 for the basic fields, 16 for the masks, 4 for the
    // field above, then these 48.
    b.append(QByteArray(48, '\0'));
    for (int i = 0; i < image.height(); ++i) {
        // Bottom-up bitmaps store the last row first.
        const int y = topDown ? i : image.height() - 1 - i;
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // A little-endian QRgb lands in the file as blue, green, red, alpha bytes.
            Put32(b, row[x]);
        }
    }
    return b;
}

bool GifInterlaceFlag(const QByteArray& gif) {
    const auto* d = reinterpret_cast<const unsigned char*>(gif.constData());
    const qsizetype n = gif.size();
    // Blocks start at byte 13, after 6 bytes of signature and version and the 7-byte screen
    // descriptor.
    qsizetype at = 13;
    if (n < at) {
        ADD_FAILURE() << "GIF too short";
        return false;
    }
    if (d[10] & 0x80) {
        // Skips the global table: 3 bytes per entry and 2^(low bits + 1) entries, so low bits of 2
        // give 24 bytes.
        at += 3 * (qsizetype{1} << ((d[10] & 7) + 1));
    }
    while (at < n) {
        if (d[at] == ',') {
            if (at + 9 >= n) {
                break;
            }
            // Byte 9 of the image descriptor is its packed field, where 0x40 is the interlace bit.
            return (d[at + 9] & 0x40) != 0;
        }
        if (d[at] != '!' || at + 2 >= n) {
            break;
        }
        at += 2;  // introducer and label, then sub-blocks
        // Each sub-block is skipped by its length byte plus one, up to the zero terminator.
        while (at < n && d[at] != 0) {
            at += d[at] + 1;
        }
        // Steps past the zero terminator to the next block's introducer.
        ++at;
    }
    ADD_FAILURE() << "GIF has no image descriptor";
    return false;
}

QImage LoadWithQt(const QString& path) {
    QImageReader reader(path);
    // Orientation metadata is not applied, so pixels are compared in stored order.
    reader.setAutoTransform(false);
    const QImage image = reader.read();
    EXPECT_FALSE(image.isNull()) << path.toStdString() << ": "
                                 << reader.errorString().toStdString();
    // A null result is still returned, after the failure has been recorded.
    return image.convertToFormat(QImage::Format_ARGB32);
}

int DistinctColours(const QImage& source) {
    // Converting to ARGB32 first means pixels differing only in alpha count as different colours.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            colours.insert(row[x]);
        }
    }
    return static_cast<int>(colours.size());
}

double Psnr(const QImage& a, const QImage& b) {
    // RGB32 drops alpha, so only the three colour channels are compared. The loops take their size
    // from a alone.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int dr = qRed(p[col]) - qRed(q[col]);
            const int dg = qGreen(p[col]) - qGreen(q[col]);
            const int db = qBlue(p[col]) - qBlue(q[col]);
            sum += dr * dr + dg * dg + db * db;
        }
    }
    // This is the mean squared error per channel value. An MSE of 1 gives 10·log10(65025) ≈ 48.1
    // dB.
    const double mse = sum / (3.0 * x.width() * x.height());
    // Identical images have no finite PSNR, so 99 dB stands for equal.
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

QImage PhotoLike(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // A fixed seed makes the noise, and so the picture, the same on every run.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> noise(-12, 12);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Red rises across x and green rises down y, each from 0 to 255. max(1, …) keeps
            // pictures one pixel wide or tall from dividing by zero.
            const int r = 255 * x / std::max(1, width - 1);
            const int g = 255 * y / std::max(1, height - 1);
            // Blue swings 128 ± 100 along diagonals, adding fine structure that the colour
            // reduction has to follow.
            const int b = static_cast<int>(128 + 100 * std::sin((x + y) / 9.0));
            row[x] =
                qRgb(std::clamp(r + noise(random), 0, 255), std::clamp(g + noise(random), 0, 255),
                     std::clamp(b + noise(random), 0, 255));
        }
    }
    QPainter painter(&image);
    // Antialiased edges add blended colours along the shapes' borders.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(200, 40, 60));
    painter.drawEllipse(QPointF(width * 0.3, height * 0.4), width * 0.15, height * 0.2);
    painter.setBrush(QColor(20, 160, 90));
    painter.drawRect(QRectF(width * 0.6, height * 0.5, width * 0.25, height * 0.3));
    return image;
}

}  // namespace converter_test
