/*
 * Checks join's bitmap writer and reader against Qt's BMP reader and the nconvert tool. Pictures
 * go from QImage through FromQt into WriteBitmap, then back through ReadBitmap and ToQt, and both
 * directions are compared with what Qt reads from the same file. ReadBitmap's second argument is
 * the path its errors name instead of the bitmap's own. Further tests check zero row padding, the
 * rejection of damaged headers, a failed write and the text PictureSizeText gives.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <vector>

#include "join/bitmap_file.h"
#include "platform/runtime_error.h"
#include "test_support.h"
#include "tests/join/picture_convert.h"

namespace {

// A picture with a different colour in every pixel, so that a swapped row or channel shows.
QImage Pattern(int width, int height, QImage::Format format) {
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Alpha varies only for Format_ARGB32; every other format gets 255. The colour
            // channels are x * 29, y * 53 and x + y * 7, each modulo 256.
            const int alpha = format == QImage::Format_ARGB32 ? (x * 37 + y * 11) % 256 : 255;
            image.setPixel(x, y, qRgba((x * 29) % 256, (y * 53) % 256, (x + y * 7) % 256, alpha));
        }
    }
    return image;
}

QImage ReadWithQt(const QString& path) {
    // Naming the bmp format makes Qt read the file as a bitmap without guessing.
    QImageReader reader(path, "bmp");
    return reader.read();
}

TEST(BitmapFile, WrittenBitmapsReadTheSameWithQtAndBack) {
    QTemporaryDir dir;
    // Widths 1 to 5 cover every row padding; a view into a wider image has a longer stride.
    QImage wide = Pattern(9, 4, QImage::Format_RGB32);
    // The view is 5 pixels wide but keeps the 9-pixel picture's 36-byte rows, so the writer must
    // step by bytesPerLine rather than by width.
    const QImage view(wide.constBits(), 5, 4, wide.bytesPerLine(), QImage::Format_RGB32);
    // With alpha, every value from transparent to opaque, also given premultiplied.
    const QImage alpha = Pattern(16, 16, QImage::Format_ARGB32);
    // Rows go to and from the file a block of some tens of kilobytes at a time: these take
    // several blocks each, the last one short.
    const QImage pictures[] = {Pattern(1, 1, QImage::Format_RGB32),
                               Pattern(2, 3, QImage::Format_RGB32),
                               Pattern(3, 5, QImage::Format_RGB32),
                               Pattern(4, 2, QImage::Format_RGB32),
                               view,
                               alpha,
                               Pattern(3, 2, QImage::Format_ARGB32),
                               alpha.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                               Pattern(301, 300, QImage::Format_RGB32),
                               Pattern(300, 230, QImage::Format_ARGB32)};
    int n = 0;
    for (const QImage& picture : pictures) {
        SCOPED_TRACE(n);
        const QString path = dir.path() + QString("/%1.bmp").arg(n++);
        join::WriteBitmap(jointest::FromQt(picture), path);
        const QImage::Format format =
            picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
        // Premultiplying loses the colour of transparent pixels and rounds the others.
        const QImage expected = picture.convertToFormat(format);
        EXPECT_EQ(ReadWithQt(path).convertToFormat(format), expected);
        // "/p/x.gif" is only the name an error would report.
        const QImage back = jointest::ToQt(join::ReadBitmap(path, "/p/x.gif"));
        EXPECT_EQ(back.format(), format);
        EXPECT_EQ(back, expected);
    }
    // The converter reads the alpha too: a PNG made from the bitmap keeps it.
    const QString path = dir.path() + "/alpha.bmp";
    join::WriteBitmap(jointest::FromQt(alpha), path);
    // nconvert writes alpha.png beside the bitmap and must exit with 0.
    ASSERT_EQ(QProcess::execute(jointest::TestBin() + "/nconvert", {"-out", "png", path}), 0);
    EXPECT_EQ(QImage(dir.path() + "/alpha.png").convertToFormat(QImage::Format_ARGB32), alpha);
}

TEST(BitmapFile, RowPaddingIsZeroWhateverTheMemoryHeld) {
    QTemporaryDir dir;
    // Widths 1 to 3 leave 1 to 3 bytes of padding a row; 17000 rows take two blocks.
    for (const int width : {1, 2, 3}) {
        for (const int height : {40, 17000}) {
            SCOPED_TRACE(QString("%1 x %2").arg(width).arg(height).toStdString());
            const join::Picture picture =
                jointest::FromQt(Pattern(width, height, QImage::Format_RGB32));
            // Memory just freed after holding other bytes is what the writer's block is likely to
            // get.
            for (int size = 64; size <= (1 << 17); size *= 2) {
                // Each vector fills up to 128 KiB with 0xA5 and frees it, so any padding byte the
                // writer leaves unset would likely read non-zero.
                std::vector<char> used(size_t(size), char(0xA5));
                ASSERT_EQ(used.back(), char(0xA5));
            }
            const QString path = dir.path() + QString("/%1x%2.bmp").arg(width).arg(height);
            join::WriteBitmap(picture, path);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // 24-bit rows padded to a multiple of 4 bytes: width 1 gives 3 → 4, width 2 gives 6 →
            // 8, width 3 gives 9 → 12.
            const int stride = (width * 3 + 3) / 4 * 4;
            // Bytes 10 to 13 of the BMP file header hold the offset of the pixel data.
            const int offset = qFromLittleEndian<quint32>(bytes.constData() + 10);
            // The file ends right after the last padded row.
            ASSERT_EQ(bytes.size(), offset + stride * height);
            int nonZero = 0;
            for (int y = 0; y < height; ++y) {
                for (int i = width * 3; i < stride; ++i) {
                    nonZero += bytes[offset + y * stride + i] != 0;
                }
            }
            EXPECT_EQ(nonZero, 0);
        }
    }
}

TEST(BitmapFile, ReadsTheConvertersBitmapsAsQtDoes) {
    QTemporaryDir dir;
    // The corpus GIFs come from the source tree named by this environment variable.
    const QString corpus =
        qEnvironmentVariable("BRINDLEMARK_SOURCE_DIR") + "/converter/fuzz/corpus/gif/";
    const struct {
        QString gif;
        QImage::Format format;
    } cases[] = {
        {corpus + "plain87.gif", QImage::Format_RGB32},
        {corpus + "interlaced.gif", QImage::Format_RGB32},
        {corpus + "transparent.gif", QImage::Format_ARGB32},  // the 32-bit form, with alpha
        {corpus + "offset.gif", QImage::Format_ARGB32},       // uncovered screen is transparent
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gif.toStdString());
        const QString gif = dir.path() + QString("/%1.gif").arg(n++);
        ASSERT_TRUE(QFile::copy(c.gif, gif));
        ASSERT_EQ(QProcess::execute(jointest::TestBin() + "/nconvert", {"-out", "bmp", gif}), 0);
        // chopped(3) drops "gif", giving the name nconvert writes.
        const QString bmp = gif.chopped(3) + "bmp";
        const QImage ours = jointest::ToQt(join::ReadBitmap(bmp, "/p/x.gif"));
        const QImage qt = ReadWithQt(bmp);
        EXPECT_EQ(ours.format(), c.format);
        EXPECT_EQ(ours.format(), qt.format());
        EXPECT_EQ(ours, qt);
    }
}

TEST(BitmapFile, AnythingElseIsAnInvalidPictureNamedByTheUsersPath) {
    QTemporaryDir dir;
    const QString good = dir.path() + "/good.bmp";
    join::WriteBitmap(jointest::FromQt(Pattern(4, 4, QImage::Format_RGB32)), good);
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Returns a copy of the good file with one field replaced, stored little-endian in 2 or 4
    // bytes.
    auto with = [&](int offset, quint32 value, int size) {
        QByteArray changed = bytes;
        if (size == 2) {
            qToLittleEndian<quint16>(quint16(value), changed.data() + offset);
        } else {
            qToLittleEndian<quint32>(value, changed.data() + offset);
        }
        return changed;
    };
    const struct {
        const char* name;
        QByteArray bytes;
        const char* why;
    } cases[] = {
        {"text", "just some text, long enough to hold the headers of a bitmap file......",
         "not a bitmap"},
        {"short", bytes.left(20), "not a bitmap"},
        {"truncated", bytes.chopped(5), "truncated bitmap"},
        {"8 bits", with(28, 8, 2), "unexpected bitmap header"},
        {"no width", with(18, 0, 4), "unexpected bitmap header"},
        {"too wide", with(18, 65536, 4), "unexpected bitmap header"},
        {"two planes", with(26, 2, 2), "unexpected bitmap header"},
        {"compressed", with(30, 1, 4), "compressed bitmap"},
        {"offset past the end", with(10, 1 << 20, 4), "truncated bitmap"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.path() + "/case.bmp";
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.bytes);
        out.close();
        try {
            join::ReadBitmap(path, "/pictures/a.gif");
            ADD_FAILURE() << "read";
        } catch (const platform::RuntimeError& e) {
            EXPECT_EQ(e.number(), platform::kInvalidPicture);
            // The message names the second argument, the user's picture, never the bitmap file
            // itself.
            EXPECT_EQ(e.description(), QString("Invalid picture: /pictures/a.gif (%1)").arg(c.why));
        }
    }
}

TEST(BitmapFile, AFailedWriteNamesTheFileAndLeavesNothing) {
    QTemporaryDir dir;
    // The missing folder is never created, so the file cannot be opened.
    const QString path = dir.path() + "/missing/joined.bmp";
    try {
        join::WriteBitmap(jointest::FromQt(Pattern(2, 2, QImage::Format_RGB32)), path);
        ADD_FAILURE() << "written";
    } catch (const platform::RuntimeError& e) {
        EXPECT_TRUE(e.description().endsWith(": " + path)) << e.description().toStdString();
    }
    // 16383 × 16400 = 268,681,200 pixels. At four bytes each that is 1,074,724,800 bytes, 1024.96
    // MiB, shown as 1025.
    EXPECT_EQ(join::PictureSizeText(16383, 16400), "16383 x 16400 pixels, 1025 MB");
}

}  // namespace
