// Bad input of every kind: one line on standard error naming the file and the reason, exit status
// 1, no output and no stray temporary file, and an earlier output file left as it was.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>

#include "tests/converter/converter_test_support.h"
#include "tests/converter/picture_fixtures.h"

using namespace converter_test;

namespace {

// Two palette entries, so every fixture GIF built from it has two colours: index 0 is red and
// index 1 is blue.
const std::vector<QRgb> kPalette = {qRgb(255, 0, 0), qRgb(0, 0, 255)};

// A valid 40 x 40 single-frame GIF. Its 1600 indices alternate between the two entries in runs of
// seven (i = 0..6 gives 0, i = 7..13 gives 1), so the pixel data is long enough for cases that cut
// bytes off its end.
QByteArray SmallGif() {
    GifFrame f;
    f.width = 40;
    f.height = 40;
    for (int i = 0; i < 1600; ++i) {
        f.indices.push_back(static_cast<std::uint8_t>((i / 7) % 2));
    }
    return BuildGif("GIF89a", 40, 40, kPalette, {f});
}

// A valid 6 x 5 bitmap as Qt's BMP writer makes it. The header patches below rely on the standard
// BMP layout of its first 54 bytes.
QByteArray SmallBmp() {
    QImage image(6, 5, QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// Writes a 16-bit little-endian value at byte `at`, the byte order of BMP and little-endian TIFF.
// The bytes must already exist.
void Set16(QByteArray& b, int at, int v) {
    qToLittleEndian<quint16>(static_cast<quint16>(v), b.data() + at);
}
// A negative value is stored in two's complement, so -6 becomes 0xFFFFFFFA, which a signed BMP
// field reads back as -6.
void Set32(QByteArray& b, int at, qint64 v) {
    qToLittleEndian<quint32>(static_cast<quint32>(v), b.data() + at);
}

// Grows the array by two zero bytes and fills them, so a header can be built field by field.
void Set16Append(QByteArray& b, int v) {
    b.append(QByteArray(2, '\0'));
    Set16(b, static_cast<int>(b.size() - 2), v);
}
void Set32Append(QByteArray& b, qint64 v) {
    b.append(QByteArray(4, '\0'));
    Set32(b, static_cast<int>(b.size() - 4), v);
}

// A fresh SmallBmp with one edit applied, for cases that break a single header field.
QByteArray BmpWith(const std::function<void(QByteArray&)>& change) {
    QByteArray b = SmallBmp();
    change(b);
    return b;
}

// 24-bit bitmap header of any size with `dataBytes` of pixel data.
QByteArray BmpHeader(qint64 width, qint64 height, qint64 dataBytes) {
    // The 54 bytes are the 14-byte file header and the 40-byte info header: width at 18, height at
    // 22. The file size at byte 2 is rewritten last, so it matches the appended data and not the
    // original picture.
    QByteArray b = SmallBmp().left(54);
    Set32(b, 18, width);
    Set32(b, 22, height);
    b.append(QByteArray(dataBytes, '\x40'));
    Set32(b, 2, b.size());
    return b;
}

// Keeps the first two thirds, rounding down: 900 bytes become 600, whatever length the encoder
// produced.
QByteArray Cut(const QByteArray& bytes) {
    return bytes.left(bytes.size() * 2 / 3);
}

// XOR with 0x55 changes four bits, so the byte always differs afterwards.
QByteArray Flipped(QByteArray bytes, qsizetype at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
    return bytes;
}

// The reflected CRC-32 with polynomial 0xEDB88320 that PNG chunks use. The mask 0u - (crc & 1u) is
// all ones when the low bit is set and zero otherwise, so the polynomial is applied without a
// branch.
std::uint32_t Crc32(const QByteArray& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// Built once on first use and shared, so every encoding below starts from the same pixels.
const QImage& Picture() {
    static const QImage picture = TestPattern(40, 30, true);
    return picture;
}

// A PNG whose header claims width x height, with a valid checksum so that the size is what fails.
QByteArray PngClaiming(quint32 width, quint32 height) {
    // IHDR width and height are big-endian at bytes 16 and 20. The chunk CRC covers the 4-byte
    // type plus 13 data bytes (17 bytes from offset 12) and sits at 29. Recomputing it keeps the
    // file from failing as corrupt before its size is checked.
    QByteArray png = EncodePicture(Picture(), "png");
    qToBigEndian<quint32>(width, png.data() + 16);
    qToBigEndian<quint32>(height, png.data() + 20);
    qToBigEndian<quint32>(Crc32(png.mid(12, 17)), png.data() + 29);
    return png;
}

// A JPEG whose frame header claims 65500 x 65500 pixels.
QByteArray JpegClaimingHuge() {
    QByteArray jpeg = EncodePicture(Picture(), "jpeg");
    // Finds the baseline frame header marker, so this relies on the encoder writing baseline JPEG.
    // Height is at marker + 5 and width at + 7, both big-endian.
    const qsizetype frame = jpeg.indexOf("\xFF\xC0");
    qToBigEndian<quint16>(65500, jpeg.data() + frame + 5);
    qToBigEndian<quint16>(65500, jpeg.data() + frame + 7);
    return jpeg;
}

// An animated WebP whose extended header claims a canvas of 65000 x 65000 pixels, more than the
// decode cap (libwebp itself refuses 2^32 pixels or more).
QByteArray WebPClaimingHuge() {
    // The explicit length keeps the embedded zeros: a RIFF header with a placeholder size, then
    // the VP8X tag.
    QByteArray b("RIFF\0\0\0\0WEBPVP8X", 16);
    const char chunk[] = {10, 0, 0, 0, 0x02, 0, 0, 0};  // size 10, animation flag
    b.append(chunk, 8);
    // VP8X stores each canvas side minus one as 24 bits little-endian, hence 64999 written twice.
    const quint32 side = 65000 - 1;
    for (int i = 0; i < 2; ++i) {
        b.append(static_cast<char>(side & 0xFF));
        b.append(static_cast<char>((side >> 8) & 0xFF));
        b.append(static_cast<char>(side >> 16));
    }
    b.append(QByteArray("ANIM\x06\0\0\0\0\0\0\0\0\0", 14));
    // The RIFF size counts everything after its own first eight bytes.
    qToLittleEndian<quint32>(static_cast<quint32>(b.size() - 8), b.data() + 4);
    return b;
}

// A one-strip TIFF whose directory claims 100000 x 100000 pixels.
QByteArray TiffClaimingHuge() {
    // Little-endian TIFF signature, followed by the offset (8) of the first directory.
    QByteArray b("II*\0", 4);
    const int entries = 8;
    Set32Append(b, 8);
    Set16Append(b, entries);
    // Each row holds tag, field type (3 short, 4 long) and value. The tags are width, height, bits
    // per sample, compression, photometric interpretation, strip offset, rows per strip and strip
    // byte count. The single 16-byte strip starts at 200.
    const quint32 tags[entries][3] = {{256, 4, 100000}, {257, 4, 100000}, {258, 3, 8},
                                      {259, 3, 1},      {262, 3, 1},      {273, 4, 200},
                                      {278, 4, 100000}, {279, 4, 16}};
    for (const auto& t : tags) {
        Set16Append(b, static_cast<int>(t[0]));
        Set16Append(b, static_cast<int>(t[1]));
        // A count of one. A short value fits in the low two bytes of the little-endian value
        // field.
        Set32Append(b, 1);
        Set32Append(b, t[2]);
    }
    // Next-directory offset 0 ends the chain. Header and directory take 8 + 2 + 8 * 12 + 4 = 110
    // bytes, and padding to 216 gives the strip at 200 its 16 bytes.
    Set32Append(b, 0);
    b.append(QByteArray(216 - b.size(), '\0'));
    return b;
}

// One row of the BadInput table. `name` becomes the gtest name, so it must be unique and a valid
// identifier.
struct Case {
    const char* name;
    const char* format;                              // the -out argument: bmp, gif or png
    std::function<void(const QString& input)> make;  // creates the input (or not)
    const char* reason;                              // part of the error message
};

// Captures the bytes by value, so the lambda keeps its own copy after the caller's array is gone.
std::function<void(const QString&)> Bytes(QByteArray bytes) {
    return [bytes](const QString& path) { WriteBytes(path, bytes); };
}

// Rebuilt on every call. The test body and the instantiation both index into it, so the order must
// depend on this code alone.
std::vector<Case> Cases() {
    const QByteArray gif = SmallGif();
    // A frameless GIF declaring the largest GIF screen, whose last byte is swapped for the 16
    // bytes appended below. The case expects the size to be what fails.
    QByteArray huge = BuildGif("GIF89a", 65535, 65535, kPalette, {});
    huge.chop(1);
    huge.append(",\0\0\0\0\xFF\xFF\xFF\xFF\0\x02\x02\x4C\x01\0;", 16);
    return {
        {"gif_missing", "bmp", [](const QString&) {}, "file not found"},
        {"gif_empty", "bmp", Bytes({}), "file is empty"},
        {"text", "bmp", Bytes("just some text\n"), "not a picture this program reads"},
        {"png_signature_only", "bmp", Bytes(EncodePicture(Picture(), "png").left(8)),
         "truncated PNG data"},
        {"png_truncated", "bmp", Bytes(Cut(EncodePicture(Picture(), "png"))), "truncated PNG data"},
        {"png_bad_checksum", "bmp", Bytes(Flipped(EncodePicture(Picture(), "png"), 60)),
         "corrupt PNG data"},
        {"png_declares_100000_square", "bmp", Bytes(PngClaiming(100000, 100000)), "too large"},
        {"jpeg_truncated", "bmp", Bytes(Cut(EncodePicture(Picture(), "jpeg"))),
         "truncated JPEG data"},
        {"jpeg_header_only", "bmp", Bytes(EncodePicture(Picture(), "jpeg").left(4)),
         "truncated JPEG data"},
        {"jpeg_declares_65500_square", "bmp", Bytes(JpegClaimingHuge()), "too large"},
        {"webp_truncated", "bmp", Bytes(Cut(EncodePicture(Picture(), "webp"))),
         "truncated WebP data"},
        {"webp_corrupt", "bmp", Bytes(Flipped(EncodePicture(Picture(), "webp", 100), 30)),
         "corrupt WebP data"},
        {"webp_declares_65000_square", "bmp", Bytes(WebPClaimingHuge()), "too large"},
        {"tiff_truncated", "bmp", Bytes(Cut(EncodePicture(Picture(), "tiff"))),
         "truncated TIFF data"},
        {"tiff_declares_100000_square", "bmp", Bytes(TiffClaimingHuge()), "too large"},
        {"gif_truncated_pixels", "bmp", Bytes(gif.left(gif.size() - 30)), "truncated GIF data"},
        {"gif_truncated_header", "bmp", Bytes(gif.left(9)), "truncated GIF data"},
        {"gif_without_picture", "bmp", Bytes(BuildGif("GIF89a", 4, 4, kPalette, {})),
         "holds no picture"},
        {"gif_declares_65535_square", "bmp", Bytes(huge), "too large"},
        {"gif_is_a_folder", "bmp", [](const QString& p) { QDir().mkpath(p); }, "is a folder"},
        {"bmp_missing", "gif", [](const QString&) {}, "file not found"},
        {"png_from_a_gif", "png", Bytes(gif), "not a bitmap file"},
        {"png_from_a_png", "png", Bytes(EncodePicture(Picture(), "png")), "not a bitmap file"},
        {"png_from_truncated_bitmap", "png", Bytes(SmallBmp().chopped(10)),
         "truncated bitmap data"},
        {"bmp_empty", "gif", Bytes({}), "file is empty"},
        {"bmp_is_a_gif", "gif", Bytes(gif), "not a bitmap file"},
        {"bmp_truncated_header", "gif", Bytes(SmallBmp().left(20)), "truncated bitmap header"},
        {"bmp_truncated_pixels", "gif", Bytes(SmallBmp().chopped(10)), "truncated bitmap data"},
        {"bmp_bogus_header_size", "gif", Bytes(BmpWith([](QByteArray& b) { Set32(b, 14, 7); })),
         "bogus bitmap header"},
        {"bmp_zero_width", "gif", Bytes(BmpWith([](QByteArray& b) { Set32(b, 18, 0); })),
         "bogus bitmap header"},
        {"bmp_negative_width", "gif", Bytes(BmpWith([](QByteArray& b) { Set32(b, 18, -6); })),
         "bogus bitmap header"},
        {"bmp_zero_planes", "gif", Bytes(BmpWith([](QByteArray& b) { Set16(b, 26, 0); })),
         "bogus bitmap header"},
        {"bmp_8_bits", "gif", Bytes(BmpWith([](QByteArray& b) { Set16(b, 28, 8); })),
         "unsupported bitmap format"},
        {"bmp_rle", "gif", Bytes(BmpWith([](QByteArray& b) { Set32(b, 30, 1); })),
         "unsupported bitmap compression"},
        {"bmp_offset_past_end", "gif", Bytes(BmpWith([](QByteArray& b) { Set32(b, 10, 1 << 20); })),
         "bogus bitmap header"},
        {"bmp_declares_65535_square", "gif", Bytes(BmpHeader(65535, 65535, 64)),
         "truncated bitmap data"},
        {"bmp_wider_than_gif_limit", "gif", Bytes(BmpHeader(65536, 1, 65536 * 3)),
         "exceeds the GIF limit of 65535"},
        {"bmp_higher_than_gif_limit", "gif", Bytes(BmpHeader(1, -65536, 65536 * 4)),
         "exceeds the GIF limit of 65535"},
    };
}

class BadInput : public ::testing::TestWithParam<int> {};

TEST_P(BadInput, FailsCleanly) {
    // Copied because Cases() returns a temporary vector.
    const Case c = Cases()[static_cast<std::size_t>(GetParam())];
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The direction picks the input's extension: a GIF input for bmp, a bitmap input for gif and
    // png. The blank in the name checks that the path is reported whole.
    const bool toBmp = QByteArray(c.format) == "bmp";
    const QString input = dir.filePath(toBmp ? "in put.gif" : "in put.bmp");
    const QString output = dir.filePath("in put." + QString::fromLatin1(c.format));
    c.make(input);
    // Written after make(), so an output with known content exists in every case, even when the
    // input is missing or a folder.
    WriteBytes(output, "earlier output");
    const QByteArray inputBefore = ReadBytes(input);
    // Snapshot taken once both files exist, so any temporary or partial file left by the run shows
    // as an extra entry.
    const QStringList before = FolderEntries(dir.path());

    const RunResult run = RunConverter({"-out", c.format, input});
    EXPECT_EQ(run.exitCode, 1);
    // Exactly one newline means the message is a single line.
    EXPECT_EQ(run.errors.count('\n'), 1) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(input)) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(c.reason)) << run.errors.toStdString();
    EXPECT_EQ(FolderEntries(dir.path()), before);
    EXPECT_EQ(ReadBytes(input), inputBefore);
    EXPECT_EQ(ReadBytes(output), QByteArray("earlier output"));
}

// Range passes indices rather than Case values. The name generator maps each index back to its
// case name.
INSTANTIATE_TEST_SUITE_P(Cases, BadInput, ::testing::Range(0, static_cast<int>(Cases().size())),
                         [](const auto& info) {
                             return std::string(Cases()[static_cast<std::size_t>(info.param)].name);
                         });

// Output problems name the output file.
TEST(BadOutput, OutputNameTakenByAFolder) {
    QTemporaryDir dir;
    const QString input = dir.filePath("pic.gif");
    WriteBytes(input, SmallGif());
    // pic.bmp becomes a folder with an entry inside, so the output name is taken by something that
    // cannot be replaced.
    QDir().mkpath(dir.filePath("pic.bmp/inside"));
    const RunResult run = RunConverter({"-out", "bmp", input});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors.count('\n'), 1);
    EXPECT_TRUE(run.errors.contains(dir.filePath("pic.bmp"))) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("cannot replace output file")) << run.errors.toStdString();
    EXPECT_EQ(FolderEntries(dir.path()), QStringList({"pic.bmp", "pic.gif"}));
}

// Permission bits bind neither the superuser nor, on Windows, anybody (there QFile only sets the
// read-only attribute); the two tests below skip where what they take away is still allowed.
TEST(BadOutput, UnwritableFolder) {
    QTemporaryDir dir;
    const QString input = dir.filePath("pic.gif");
    WriteBytes(input, SmallGif());
    // Owner read and execute only: entries can be listed and opened, but no new entry can be
    // created.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    // Probes whether the restriction holds. If a file can still be created, the probe is removed
    // and write permission restored before skipping.
    if (QFile probe(dir.filePath("probe")); probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "a folder without write permission still takes new files here";
    }
    const RunResult run = RunConverter({"-out", "bmp", input});
    // Restored right after the run, before the checks, so the temporary folder can still be
    // removed when a check fails.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(dir.filePath("pic.bmp"))) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("Permission denied")) << run.errors.toStdString();
    EXPECT_EQ(FolderEntries(dir.path()), QStringList({"pic.gif"}));
}

TEST(BadOutput, UnreadableInput) {
    QTemporaryDir dir;
    const QString input = dir.filePath("pic.gif");
    WriteBytes(input, SmallGif());
    // Write permission only, so opening for reading should fail.
    ASSERT_TRUE(QFile::setPermissions(input, QFile::WriteOwner));
    if (QFile probe(input); probe.open(QIODevice::ReadOnly)) {
        GTEST_SKIP() << "a file without read permission can still be read here";
    }
    const RunResult run = RunConverter({"-out", "bmp", input});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(input)) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("Permission denied")) << run.errors.toStdString();
    EXPECT_EQ(FolderEntries(dir.path()), QStringList({"pic.gif"}));
}

TEST(BadOutput, OutputWouldReplaceTheInput) {
    QTemporaryDir dir;
    // A GIF under a .bmp name, so converting to bmp would give an output path equal to the input.
    const QString input = dir.filePath("really a gif.bmp");
    WriteBytes(input, SmallGif());
    const RunResult run = RunConverter({"-out", "bmp", input});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(input)) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("would replace the input")) << run.errors.toStdString();
    // SmallGif builds the same bytes each time, so this proves the input was not touched.
    EXPECT_EQ(ReadBytes(input), SmallGif());
}

}  // namespace
