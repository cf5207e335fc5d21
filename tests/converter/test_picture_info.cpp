// A picture described from its headers: the size equals what decoding gives for every kind and
// stored orientation, and a GIF's frames, delays and plays equal what the streaming frame reader
// gives, also for files that end early; failures read the same as decoding's.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <ostream>
#include <string>

#include "converter/byte_source.h"
#include "converter/convert_error.h"
#include "converter/file_io.h"
#include "converter/gif_frame_reader.h"
#include "converter/picture_info.h"
#include "converter/picture_reader.h"
#include "tests/converter/converter_test_support.h"
#include "tests/converter/gif_fixture.h"
#include "tests/converter/picture_fixtures.h"

using namespace converter_test;
using converter::PictureInfo;

namespace {

// A file of these bytes in a folder of its own; named .dat, since the kind comes from content.
class PictureFile {
  public:
    // The write goes on even if the folder could not be made, so the failure is reported here and
    // the later reads fail too.
    explicit PictureFile(const QByteArray& bytes) {
        EXPECT_TRUE(dir_.isValid());
        WriteBytes(Path(), bytes);
    }
    QString Path() const { return dir_.filePath("picture.dat"); }
    std::string StdPath() const { return Path().toStdString(); }

  private:
    // QTemporaryDir removes the folder and the written file when the PictureFile is destroyed, so
    // each case leaves nothing behind.
    QTemporaryDir dir_;
};

// Full decoding with the default size limit; its size and its error messages are what the header
// read is held to.
converter::Image Decoded(const std::string& path) {
    return converter::DecodePicture(
        converter::ReadWholeFile(path, converter::kDefaultMaxDecodedBytes));
}

// A JPEG with APP2 segments of `bytes` filler bytes in total after its start marker, so that its
// frame header lies that far into the file.
QByteArray WithLargeMetadata(const QByteArray& jpeg, int bytes) {
    // APP2 is one of JPEG's application segments, which carry no image data, so the picture
    // decodes the same and only the frame header's position moves.
    QByteArray segments;
    while (bytes > 0) {
        // A segment's two length bytes count themselves, so a payload can be at most 65535 − 2 =
        // 65533 bytes; 150000 filler bytes become segments of 65533, 65533 and 18934.
        const int payload = std::min(bytes, 65533);
        segments += char(0xFF);
        segments += char(0xE2);
        // The length is stored big-endian: for 65533 that is payload + 2 = 65535, giving 0xFF then
        // 0xFF.
        segments += char((payload + 2) >> 8);
        segments += char((payload + 2) & 0xFF);
        segments += QByteArray(payload, 'm');
        bytes -= payload;
    }
    // The segments go straight after the two-byte start-of-image marker, ahead of every segment
    // the encoder wrote.
    return jpeg.left(2) + segments + jpeg.mid(2);
}

struct KindCase {
    const char* name;
    std::function<QByteArray()> make;
    const char* kind;
};

void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<KindCase> KindCases() {
    // Sides that differ, so that a swapped width and height shows.
    const QImage wide = TestPattern(61, 45, true);
    // JPEG and 24-bit BMP store no alpha, so these cases start from an opaque picture.
    const QImage opaque = TestPattern(61, 45, false).convertToFormat(QImage::Format_RGB32);
    // Large enough that libtiff's directory, written after the pixels, falls past the first bytes
    // the header read takes.
    const QImage big = TestPattern(300, 200, true);
    return {
        {"png_rgba", [=] { return EncodePicture(wide, "png"); }, "png"},
        {"png_palette",
         [=] { return EncodePicture(opaque.convertToFormat(QImage::Format_Indexed8), "png"); },
         "png"},
        {"png_interlaced_grey_alpha", [=] { return InterlacedGreyAlphaPng(wide); }, "png"},
        {"jpeg_colour", [=] { return EncodePicture(opaque, "jpeg", 90); }, "jpeg"},
        {"jpeg_progressive", [=] { return EncodePicture(opaque, "jpeg", 75, true); }, "jpeg"},
        // The frame header lies past the first bytes read: the rest of the file is read.
        {"jpeg_header_past_64k",
         [=] { return WithLargeMetadata(EncodePicture(opaque, "jpeg", 90), 150000); }, "jpeg"},
        {"jpeg_cmyk",
         [] {
             // Nine by five pixels, so 45 samples give one CMYK value to each pixel.
             return CmykJpeg(9, 5, std::vector<std::array<std::uint8_t, 4>>(45, {10, 20, 30, 40}),
                             true);
         },
         "jpeg"},
        {"bmp_24_bit", [=] { return EncodePicture(opaque, "bmp"); }, "bmp"},
        {"bmp_32_bit_top_down", [=] { return BuildBmp32(wide, true); }, "bmp"},
        {"tiff_rgb", [=] { return EncodePicture(opaque, "tiff"); }, "tiff"},
        {"tiff_two_pages",
         [=] {
             return MultiPageTiff({wide, wide.mirrored()});
         },
         "tiff"},
        // libtiff writes the directory after the pixels, here past the first bytes read.
        {"tiff_directory_past_64k", [=] { return EncodePicture(big, "tiff"); }, "tiff"},
        {"webp_lossless", [=] { return EncodePicture(wide, "webp", 100); }, "webp"},
        {"webp_lossy", [=] { return EncodePicture(opaque, "webp", 80); }, "webp"},
        {"webp_animated",
         [=] {
             return AnimatedWebP({wide, wide.mirrored()});
         },
         "webp"},
    };
}

class InfoOfKind : public ::testing::TestWithParam<KindCase> {};

// Multi-page TIFF and animated WebP still report one frame and no delays here: only GIF's frames
// are counted. The size must equal what full decoding gives, and fileBytes the length written.
TEST_P(InfoOfKind, SizeIsTheDecodedSize) {
    const KindCase& c = GetParam();
    const QByteArray bytes = c.make();
    ASSERT_FALSE(bytes.isEmpty());
    const PictureFile file(bytes);
    const PictureInfo info = converter::ReadPictureInfo(file.StdPath());
    const converter::Image decoded = Decoded(file.StdPath());
    EXPECT_STREQ(converter::PictureKindName(info.kind), c.kind);
    EXPECT_EQ(info.size.width, decoded.Width());
    EXPECT_EQ(info.size.height, decoded.Height());
    EXPECT_EQ(info.frames, 1);
    EXPECT_TRUE(info.delays.empty());
    EXPECT_EQ(info.fileBytes, static_cast<std::uint64_t>(bytes.size()));
}

// Each case is named by its name field, so a failure shows which kind of file caused it.
INSTANTIATE_TEST_SUITE_P(Kinds, InfoOfKind, ::testing::ValuesIn(KindCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// If an encoder ever put the TIFF directory or the JPEG frame header inside the first
// kInfoHeadBytes, the past-64k cases would stop testing the second read, and this check would
// fail.
TEST(InfoOfKind, FixturesReachPastTheFirstBytesRead) {
    // The two cases above test the second read only while their headers lie that far.
    const QByteArray tiff = EncodePicture(TestPattern(300, 200, true), "tiff");
    ASSERT_EQ(tiff.left(2), QByteArray("II"));
    const auto* b = reinterpret_cast<const std::uint8_t*>(tiff.constData());
    // "II" marks a little-endian TIFF, whose first directory offset is bytes 4 to 7; the top byte
    // is widened to uint32 before shifting by 24, so a byte of 128 or more cannot reach an int's
    // sign bit.
    const std::uint32_t directory = b[4] | b[5] << 8 | b[6] << 16 | std::uint32_t{b[7]} << 24;
    EXPECT_GT(directory, converter::kInfoHeadBytes);
}

// Every stored orientation, as JPEG's EXIF tag in both byte orders and as TIFF's tag.
struct Oriented {
    std::string name;
    QByteArray bytes;
};

class InfoOfOrientation : public ::testing::TestWithParam<int> {};

// EXIF and TIFF orientations 5 to 8 turn the picture a quarter way, so upright the 48 × 32 picture
// stores as 32 wide; 1 to 4 keep 48.
TEST_P(InfoOfOrientation, SizeIsTheUprightDecodedSize) {
    const int orientation = GetParam();
    const QImage stored = TestPattern(48, 32, false);
    const QByteArray jpeg = EncodePicture(stored, "jpeg", 95);
    const Oriented cases[] = {
        {"jpeg_intel", WithExifOrientation(jpeg, orientation, false)},
        {"jpeg_motorola", WithExifOrientation(jpeg, orientation, true)},
        {"tiff", MultiPageTiff({stored}, orientation)},
    };
    const bool turned = orientation >= 5;
    for (const Oriented& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureFile file(c.bytes);
        const PictureInfo info = converter::ReadPictureInfo(file.StdPath());
        const converter::Image decoded = Decoded(file.StdPath());
        EXPECT_EQ(info.size.width, decoded.Width());
        EXPECT_EQ(info.size.height, decoded.Height());
        // The fixed width also checks decoding, since the two sizes above would agree even if both
        // ignored the tag.
        EXPECT_EQ(info.size.width, turned ? 32u : 48u);
    }
}

// Range(1, 9) excludes its end, giving orientations 1 to 8.
INSTANTIATE_TEST_SUITE_P(All, InfoOfOrientation, ::testing::Range(1, 9));

// What the streaming frame reader gives when it decodes every frame.
struct Played {
    std::uint32_t width = 0, height = 0;
    int frames = 0;
    std::vector<int> delays;
    int plays = 0;
};

// Width and height are read after each frame, so the values kept are the screen after the last
// frame decoded; one delay is pushed per frame Next yields, and FrameCount and Plays are read only
// once Next returns false.
Played PlayAll(const QByteArray& gif) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(gif.constData());
    converter::MemorySource source({data, static_cast<std::size_t>(gif.size())});
    converter::GifFrameReader reader(source);
    Played played;
    while (reader.Next()) {
        played.width = reader.Screen().Width();
        played.height = reader.Screen().Height();
        played.delays.push_back(reader.Delay());
    }
    played.frames = reader.FrameCount();
    played.plays = reader.Plays();
    return played;
}

// Eight colours, matching the indices Frame draws, which run 0 to 7.
const std::vector<QRgb> kPalette = {qRgb(230, 20, 20),   qRgb(20, 200, 40), qRgb(30, 40, 220),
                                    qRgb(250, 250, 250), qRgb(10, 10, 10),  qRgb(240, 220, 30),
                                    qRgb(200, 30, 200),  qRgb(30, 210, 210)};

// The delay enters the pattern, so frames with different delays also differ in pixels.
FixtureFrame Frame(int left, int top, int w, int h, int delay, int disposal = 1) {
    FixtureFrame f =
        PatternFrame(left, top, w, h, [delay](int x, int y) { return (x * 3 + y + delay) % 8; });
    f.delay = delay;
    f.disposal = disposal;
    return f;
}

struct GifCase {
    std::string name;
    QByteArray bytes;
};

std::vector<GifCase> GifCases() {
    std::vector<GifCase> cases;
    Fixture timed{23, 17, kPalette, {}, 3};
    for (const int delay : {0, 1, 2, 7, 500}) {
        timed.frames.push_back(Frame(0, 0, 23, 17, delay));
    }
    // A 5 × 5 frame written without a graphic control block, so whatever delay the frame reader
    // gives it the header read must give as well.
    timed.frames.push_back(Frame(4, 3, 5, 5, 0));
    timed.frames.back().control = false;
    cases.push_back({"delays_and_a_frame_without_control", WriteFixture(timed)});
    // A loop count of −1 is written as a file with no loop extension, as the case name says; 0, 1
    // and 65535 cover the smallest values and the largest the GIF field holds.
    for (const int loops : {-1, 0, 1, 65535}) {
        Fixture looped = timed;
        looped.loopCount = loops;
        cases.push_back(
            {loops < 0 ? std::string("no_loop_extension") : "loop_count_" + std::to_string(loops),
             WriteFixture(looped)});
    }
    Fixture mixed{40, 30, kPalette, {}, -1};
    // The frames use disposals 3, 2, 1 and 0; the third runs past the 40 × 30 screen (30 + 25 =
    // 55) and the fourth starts wholly outside it at 100, 100.
    mixed.frames = {Frame(3, 2, 20, 20, 5, 3), Frame(0, 4, 40, 26, 6, 2),
                    Frame(30, 20, 25, 25, 8, 1), Frame(100, 100, 4, 4, 9, 0)};
    mixed.frames[0].interlaced = true;
    mixed.frames[1].localPalette = {qRgb(1, 2, 3), qRgb(90, 80, 70), qRgb(12, 140, 60),
                                    qRgb(200, 100, 0)};
    // The second frame's local table has only four colours, so its indices are brought into 0 to
    // 3.
    for (auto& i : mixed.frames[1].indices) {
        i %= 4;
    }
    cases.push_back({"interlace_local_tables_and_frames_off_the_screen", WriteFixture(mixed)});
    GifFrame small;
    small.left = 2;
    small.top = 3;
    small.width = 5;
    small.height = 4;
    // Twenty indices fill the 5 × 4 frame.
    small.indices.assign(20, 1);
    // A screen of 0 × 0, which the case name says takes its size from the first frame.
    cases.push_back({"zero_screen_taken_from_the_first_frame",
                     BuildGif("GIF89a", 0, 0, {qRgb(0, 0, 0), qRgb(9, 99, 199)}, {small})});
    cases.push_back(
        {"gif87a", BuildGif("GIF87a", 7, 6, {qRgb(0, 0, 0), qRgb(9, 99, 199)}, {small})});
    // Ways a file ends that browsers still play: frames as far as they came.
    Fixture three{60, 60, kPalette, {}, 0};
    for (int i = 0; i < 3; ++i) {
        three.frames.push_back(Frame(0, 0, 60, 60, 10 + i));
    }
    const QByteArray whole = WriteFixture(three);
    const QByteArray two =
        WriteFixture(Fixture{60, 60, kPalette, {three.frames[0], three.frames[1]}, 0});
    cases.push_back({"no_trailer", whole.chopped(1)});
    cases.push_back({"stray_byte_for_trailer", whole.chopped(1) + "x"});
    // The prefix without the two-frame file's trailer byte matches the three-frame file up to
    // where the third frame begins; 14 more bytes stop inside that frame's header.
    cases.push_back({"cut_in_third_frame_header", whole.left(two.size() - 1 + 14)});
    // Dropping the last 30 bytes removes the trailer and ends inside the third frame's pixel data.
    cases.push_back({"cut_in_third_frame_pixels", whole.chopped(30)});
    return cases;
}

class InfoOfGif : public ::testing::TestWithParam<int> {};

TEST_P(InfoOfGif, FramesDelaysAndPlaysAreThoseTheFrameReaderGives) {
    // The parameter is an index, and the cases are built again for every test and every name.
    const GifCase c = GifCases()[static_cast<std::size_t>(GetParam())];
    const Played played = PlayAll(c.bytes);
    const PictureFile file(c.bytes);
    const PictureInfo info = converter::ReadPictureInfo(file.StdPath());
    EXPECT_EQ(info.kind, converter::PictureKind::Gif);
    EXPECT_EQ(info.size.width, played.width);
    EXPECT_EQ(info.size.height, played.height);
    EXPECT_EQ(info.frames, played.frames);
    EXPECT_EQ(info.delays, played.delays);
    EXPECT_EQ(info.plays, played.plays);
    EXPECT_EQ(info.fileBytes, static_cast<std::uint64_t>(c.bytes.size()));
    // -out bmp decodes the first frame on the same screen.
    const converter::Image first = Decoded(file.StdPath());
    EXPECT_EQ(info.size.width, first.Width());
    EXPECT_EQ(info.size.height, first.Height());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, InfoOfGif,
                         ::testing::Range(0, static_cast<int>(GifCases().size())),
                         [](const auto& info) {
                             return GifCases()[static_cast<std::size_t>(info.param)].name;
                         });

TEST(InfoOfGif, FieldsOfTheAnswer) {
    // The first frame's delay of 0 comes out as 10 in the formatted answer, and the second's 25 is
    // kept.
    Fixture f{5, 4, kPalette, {Frame(0, 0, 5, 4, 0), Frame(1, 1, 2, 2, 25)}, 0};
    const PictureFile file(WriteFixture(f));
    EXPECT_EQ(converter::FormatPictureInfo(converter::ReadPictureInfo(file.StdPath())),
              "kind=gif width=5 height=4 frames=2 delays=10,25 plays=0 bytes=" +
                  std::to_string(WriteFixture(f).size()));
    const PictureFile png(EncodePicture(TestPattern(7, 3, false), "png"));
    const std::string fields =
        converter::FormatPictureInfo(converter::ReadPictureInfo(png.StdPath()));
    // Only the fields before bytes= are compared, since the PNG's length depends on the encoder.
    EXPECT_EQ(fields.substr(0, fields.find(" bytes=")), "kind=png width=7 height=3 frames=1");
}

// Files that decoding refuses: the header read refuses them with the same reason.
struct Refused {
    const char* name;
    std::function<QByteArray()> make;
};

void PrintTo(const Refused& c, std::ostream* os) {
    *os << c.name;
}

class InfoRefuses : public ::testing::TestWithParam<Refused> {};

// Decoding must refuse the file first; the header read must then throw a ConvertError whose
// message matches decoding's word for word.
TEST_P(InfoRefuses, AsDecodingDoes) {
    const PictureFile file(GetParam().make());
    std::string decodeError;
    try {
        Decoded(file.StdPath());
    } catch (const converter::ConvertError& e) {
        decodeError = e.what();
    }
    ASSERT_FALSE(decodeError.empty()) << "decoding accepted the file";
    try {
        converter::ReadPictureInfo(file.StdPath());
        // Reached only if ReadPictureInfo returned, so a file the header read accepts fails the
        // case instead of passing.
        ADD_FAILURE() << "info accepted the file";
    } catch (const converter::ConvertError& e) {
        EXPECT_EQ(std::string(e.what()), decodeError);
    }
}

QByteArray OneFrameGif() {
    Fixture f{20, 20, kPalette, {Frame(0, 0, 20, 20, 3)}, -1};
    return WriteFixture(f);
}

// gif_without_frames keeps GIF's 6-byte signature, the 7-byte screen descriptor and the 8-colour
// global table of 3 × 8 bytes, then puts the trailer ';' where the first frame would start.
INSTANTIATE_TEST_SUITE_P(
    Files, InfoRefuses,
    ::testing::Values(
        Refused{"text", [] { return QByteArray("just some text, no picture"); }},
        Refused{"empty", [] { return QByteArray(); }},
        Refused{"gif_signature_only", [] { return QByteArray("GIF8"); }},
        Refused{"gif_without_frames", [] { return OneFrameGif().left(13 + 3 * 8) + ";"; }},
        Refused{"gif_cut_in_first_frame", [] { return OneFrameGif().chopped(20); }},
        Refused{"png_cut_in_header",
                [] { return EncodePicture(TestPattern(9, 9, true), "png").left(20); }},
        Refused{"jpeg_cut_in_header",
                [] { return EncodePicture(TestPattern(9, 9, false), "jpeg").left(100); }},
        Refused{"bmp_pixels_cut",
                [] { return BuildBmp32(TestPattern(9, 9, true), false).chopped(4); }},
        Refused{"webp_cut",
                [] { return EncodePicture(TestPattern(9, 9, false), "webp").chopped(10); }},
        Refused{"tiff_directory_cut",
                [] { return EncodePicture(TestPattern(300, 200, false), "tiff").chopped(50); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InfoRefuses, MissingFilesAndFolders) {
    QTemporaryDir dir;
    // A path that does not exist and a path that names a folder each need their own fixed message,
    // compared exactly.
    for (const auto& [path, reason] : {std::pair{dir.filePath("missing.gif"), "file not found"},
                                       std::pair{dir.path(), "is a folder, not a file"}}) {
        try {
            converter::ReadPictureInfo(path.toStdString());
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const converter::ConvertError& e) {
            EXPECT_STREQ(e.what(), reason);
        }
    }
}

}  // namespace
