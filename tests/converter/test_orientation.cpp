// Stored orientation: a JPEG's EXIF orientation and a TIFF's orientation tag turn the picture
// upright, all eight of them; a damaged EXIF block leaves it as stored. CMYK JPEGs, with and
// without Adobe's inverted samples.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTransform>

#include <ostream>

#include "tests/converter/converter_test_support.h"
#include "tests/converter/picture_fixtures.h"

using namespace converter_test;

namespace {

// What a viewer shows for a picture stored with the EXIF/TIFF orientation 1 to 8.
QImage Upright(const QImage& stored, int orientation) {
    const QImage clockwise = stored.transformed(QTransform().rotate(90));
    switch (orientation) {
        case 2:
            return stored.mirrored(true, false);
        case 3:
            return stored.mirrored(true, true);
        case 4:
            return stored.mirrored(false, true);
        case 5:
            return clockwise.mirrored(true, false);
        case 6:
            return clockwise;
        case 7:
            return clockwise.mirrored(false, true);
        case 8:
            return stored.transformed(QTransform().rotate(270));
        default:
            return stored;
    }
}

QImage Convert(const QByteArray& bytes) {
    QTemporaryDir dir;
    WriteBytes(dir.filePath("photo.jpg"), bytes);
    const RunResult run = RunConverter({"-out", "bmp", dir.filePath("photo.jpg")});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    return LoadWithQt(dir.filePath("photo.bmp"));
}

// The static Windows build of Qt leaves its JPEG reader out.
bool QtReadsJpeg() {
    return QImageReader::supportedImageFormats().contains("jpeg");
}

QImage QtAutoTransformed(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

struct Oriented {
    int orientation;
    bool bigEndian;
};

void PrintTo(const Oriented& c, std::ostream* os) {
    *os << c.orientation << (c.bigEndian ? " big-endian" : " little-endian");
}

class JpegOrientation : public ::testing::TestWithParam<Oriented> {};

// A wide picture with distinct corners, so that every turn and mirror gives a different result.
TEST_P(JpegOrientation, TurnsThePictureUpright) {
    const Oriented c = GetParam();
    const QByteArray plain = EncodePicture(TestPattern(48, 32, false), "jpeg", 95);
    const QByteArray tagged = WithExifOrientation(plain, c.orientation, c.bigEndian);
    const QImage expected = Upright(DecodePicture(plain, "jpeg"), c.orientation);

    const QImage decoded = Convert(tagged);
    EXPECT_EQ(decoded.size(), expected.size());
    EXPECT_LE(MaxDifference(decoded, expected), 2);
    if (QtReadsJpeg()) {  // and Qt's reader turns it alike
        EXPECT_LE(MaxDifference(decoded, QtAutoTransformed(tagged)), 2);
    }
}

std::vector<Oriented> AllOrientations() {
    std::vector<Oriented> all;
    for (int o = 1; o <= 8; ++o) {
        all.push_back({o, false});
        all.push_back({o, true});
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(All, JpegOrientation, ::testing::ValuesIn(AllOrientations()),
                         [](const auto& info) {
                             return "orientation_" + std::to_string(info.param.orientation) +
                                    (info.param.bigEndian ? "_motorola" : "_intel");
                         });

class TiffOrientation : public ::testing::TestWithParam<int> {};

TEST_P(TiffOrientation, TurnsThePictureUpright) {
    const QImage stored = TestPattern(48, 32, true);
    QTemporaryDir dir;
    WriteBytes(dir.filePath("scan.tif"), MultiPageTiff({stored}, GetParam()));
    const RunResult run = RunConverter({"-out", "bmp", dir.filePath("scan.tif")});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(MaxDifference(LoadWithQt(dir.filePath("scan.bmp")), Upright(stored, GetParam())), 0);
}

INSTANTIATE_TEST_SUITE_P(All, TiffOrientation, ::testing::Range(1, 9));

// EXIF blocks that are damaged or hold no usable orientation: the picture stays as stored.
struct Damaged {
    const char* name;
    std::function<QByteArray(QByteArray exifJpeg)> damage;  // gets a JPEG tagged orientation 6
};

void PrintTo(const Damaged& c, std::ostream* os) {
    *os << c.name;
}

// Offsets within the JPEG of WithExifOrientation: the segment starts at 2, "Exif\0\0" at 6, the
// TIFF header at 12, the entry count at 20, the orientation entry at 34 and its value at 42.
QByteArray Patched(QByteArray jpeg, int at, QByteArray bytes) {
    jpeg.replace(at, bytes.size(), bytes);
    return jpeg;
}

class DamagedExif : public ::testing::TestWithParam<Damaged> {};

TEST_P(DamagedExif, LeavesThePictureAsStored) {
    const QByteArray plain = EncodePicture(TestPattern(48, 32, false), "jpeg", 95);
    const QByteArray damaged = GetParam().damage(WithExifOrientation(plain, 6, false));
    const QImage decoded = Convert(damaged);
    EXPECT_LE(MaxDifference(decoded, DecodePicture(plain, "jpeg")), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedExif,
    ::testing::Values(
        Damaged{"value_out_of_range",
                [](QByteArray j) { return Patched(j, 42, QByteArray("\x09\x00", 2)); }},
        Damaged{"value_of_type_long", [](QByteArray j) { return Patched(j, 36, "\x04"); }},
        Damaged{"entry_count_ends_before_orientation",
                [](QByteArray j) { return Patched(j, 20, QByteArray("\x01\x00", 2)); }},
        Damaged{"entries_run_past_the_block",
                [](QByteArray j) {
                    return Patched(Patched(j, 20, QByteArray("\xFF\x7F", 2)), 34, "\x13");
                }},
        Damaged{"directory_offset_past_the_block",
                [](QByteArray j) { return Patched(j, 16, QByteArray("\xF0\xFF\x00\x00", 4)); }},
        Damaged{"unknown_byte_order", [](QByteArray j) { return Patched(j, 12, "XX"); }},
        Damaged{"not_exif", [](QByteArray j) { return Patched(j, 6, "Xmp"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Four blocks of known ink: cyan, magenta, yellow and half black, 16 pixels each so that the
// JPEG's blocks do not blur them into each other.
struct Ink {
    std::array<std::uint8_t, 4> cmyk;
    QRgb rgb;
};
const Ink kInks[] = {{{255, 0, 0, 0}, qRgb(0, 255, 255)},
                     {{0, 255, 0, 0}, qRgb(255, 0, 255)},
                     {{0, 0, 255, 0}, qRgb(255, 255, 0)},
                     {{0, 0, 0, 128}, qRgb(127, 127, 127)}};

QByteArray InkBlocks(bool adobe) {
    std::vector<std::array<std::uint8_t, 4>> samples;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 64; ++x) {
            samples.push_back(kInks[x / 16].cmyk);
        }
    }
    return CmykJpeg(64, 16, samples, adobe);
}

class CmykJpeg : public ::testing::TestWithParam<bool> {};

TEST_P(CmykJpeg, GivesTheColoursOfItsInks) {
    const QImage decoded = Convert(InkBlocks(GetParam()));
    ASSERT_EQ(decoded.size(), QSize(64, 16));
    for (int i = 0; i < 4; ++i) {
        const QRgb got = decoded.pixel(i * 16 + 8, 8);
        const QRgb want = kInks[i].rgb;
        EXPECT_LE(std::abs(qRed(got) - qRed(want)), 3) << i;
        EXPECT_LE(std::abs(qGreen(got) - qGreen(want)), 3) << i;
        EXPECT_LE(std::abs(qBlue(got) - qBlue(want)), 3) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Markers, CmykJpeg, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "adobe_inverted" : "plain");
});

// Qt reads Adobe's inverted CMYK too; it should see the same picture.
TEST(CmykJpegAgainstQt, AdobeInvertedMatchesQt) {
    if (!QtReadsJpeg()) {
        GTEST_SKIP() << "this Qt has no JPEG reader";
    }
    const QByteArray bytes = InkBlocks(true);
    const QImage qt = QImage::fromData(bytes, "jpeg").convertToFormat(QImage::Format_ARGB32);
    EXPECT_LE(MaxDifference(Convert(bytes), qt), 2);
}

}  // namespace
