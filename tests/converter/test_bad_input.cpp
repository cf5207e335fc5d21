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

using namespace converter_test;

namespace {

const std::vector<QRgb> kPalette = {qRgb(255, 0, 0), qRgb(0, 0, 255)};

QByteArray SmallGif() {
    GifFrame f;
    f.width = 40;
    f.height = 40;
    for (int i = 0; i < 1600; ++i) {
        f.indices.push_back(static_cast<std::uint8_t>((i / 7) % 2));
    }
    return BuildGif("GIF89a", 40, 40, kPalette, {f});
}

QByteArray SmallBmp() {
    QImage image(6, 5, QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

void Set16(QByteArray& b, int at, int v) {
    qToLittleEndian<quint16>(static_cast<quint16>(v), b.data() + at);
}
void Set32(QByteArray& b, int at, qint64 v) {
    qToLittleEndian<quint32>(static_cast<quint32>(v), b.data() + at);
}

QByteArray BmpWith(const std::function<void(QByteArray&)>& change) {
    QByteArray b = SmallBmp();
    change(b);
    return b;
}

// 24-bit bitmap header of any size with `dataBytes` of pixel data.
QByteArray BmpHeader(qint64 width, qint64 height, qint64 dataBytes) {
    QByteArray b = SmallBmp().left(54);
    Set32(b, 18, width);
    Set32(b, 22, height);
    b.append(QByteArray(dataBytes, '\x40'));
    Set32(b, 2, b.size());
    return b;
}

struct Case {
    const char* name;
    const char* format;                              // "bmp" or "gif": the -out argument
    std::function<void(const QString& input)> make;  // creates the input (or not)
    const char* reason;                              // part of the error message
};

std::function<void(const QString&)> Bytes(QByteArray bytes) {
    return [bytes](const QString& path) { WriteBytes(path, bytes); };
}

std::vector<Case> Cases() {
    const QByteArray gif = SmallGif();
    QByteArray huge = BuildGif("GIF89a", 65535, 65535, kPalette, {});
    huge.chop(1);
    huge.append(",\0\0\0\0\xFF\xFF\xFF\xFF\0\x02\x02\x4C\x01\0;", 16);
    return {
        {"gif_missing", "bmp", [](const QString&) {}, "file not found"},
        {"gif_empty", "bmp", Bytes({}), "file is empty"},
        {"gif_text", "bmp", Bytes("just some text\n"), "not a GIF file"},
        {"gif_truncated_pixels", "bmp", Bytes(gif.left(gif.size() - 30)), "truncated GIF data"},
        {"gif_truncated_header", "bmp", Bytes(gif.left(9)), "truncated GIF data"},
        {"gif_without_picture", "bmp", Bytes(BuildGif("GIF89a", 4, 4, kPalette, {})),
         "holds no picture"},
        {"gif_declares_65535_square", "bmp", Bytes(huge), "too large"},
        {"gif_is_a_folder", "bmp", [](const QString& p) { QDir().mkpath(p); }, "is a folder"},
        {"bmp_missing", "gif", [](const QString&) {}, "file not found"},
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
    const Case c = Cases()[static_cast<std::size_t>(GetParam())];
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const bool toBmp = QByteArray(c.format) == "bmp";
    const QString input = dir.filePath(toBmp ? "in put.gif" : "in put.bmp");
    const QString output = dir.filePath(toBmp ? "in put.bmp" : "in put.gif");
    c.make(input);
    WriteBytes(output, "earlier output");
    const QByteArray inputBefore = ReadBytes(input);
    const QStringList before = FolderEntries(dir.path());

    const RunResult run = RunConverter({"-out", c.format, input});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors.count('\n'), 1) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(input)) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(c.reason)) << run.errors.toStdString();
    EXPECT_EQ(FolderEntries(dir.path()), before);
    EXPECT_EQ(ReadBytes(input), inputBefore);
    EXPECT_EQ(ReadBytes(output), QByteArray("earlier output"));
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInput, ::testing::Range(0, static_cast<int>(Cases().size())),
                         [](const auto& info) {
                             return std::string(Cases()[static_cast<std::size_t>(info.param)].name);
                         });

// Output problems name the output file.
TEST(BadOutput, OutputNameTakenByAFolder) {
    QTemporaryDir dir;
    const QString input = dir.filePath("pic.gif");
    WriteBytes(input, SmallGif());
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
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    if (QFile probe(dir.filePath("probe")); probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "a folder without write permission still takes new files here";
    }
    const RunResult run = RunConverter({"-out", "bmp", input});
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
    const QString input = dir.filePath("really a gif.bmp");
    WriteBytes(input, SmallGif());
    const RunResult run = RunConverter({"-out", "bmp", input});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(input)) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("would replace the input")) << run.errors.toStdString();
    EXPECT_EQ(ReadBytes(input), SmallGif());
}

}  // namespace
