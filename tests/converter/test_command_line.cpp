// The two command lines of the converter as the join engine builds them, malformed ones, and the
// naming of the output beside the input.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <ostream>

#include "tests/converter/converter_test_support.h"

using namespace converter_test;

namespace {

// Builds a 3 x 2 GIF89a with a two-colour table whose pixels alternate index 0 and 1 along each
// row, so pixel (1, 0) is index 1, (200, 100, 0), which OutputNaming expects to survive a round
// trip.
QByteArray TinyGif() {
    GifFrame f;
    f.width = 3;
    f.height = 2;
    f.indices = {0, 1, 0, 1, 0, 1};
    return BuildGif("GIF89a", 3, 2, {qRgb(9, 9, 9), qRgb(200, 100, 0)}, {f});
}

// One accepted form: its name becomes the test name, the options come before the input path, and
// interlaced is whether the GIF written must carry the interlace flag.
struct Accepted {
    const char* name;
    QStringList options;  // the input path is appended
    bool interlaced;
};

// Lets gtest print a parameter by its name alone, so failures and listings show the case rather
// than the raw struct.
void PrintTo(const Accepted& c, std::ostream* os) {
    *os << c.name;
}

class AcceptedCommandLine : public ::testing::TestWithParam<Accepted> {};

// Every accepted form must turn a one-colour 5 x 9 bitmap into in.gif beside it, with exit code 0,
// the listed interlace flag, and the colour kept at the last pixel, (4, 8).
TEST_P(AcceptedCommandLine, WritesTheGif) {
    const Accepted c = GetParam();
    QTemporaryDir dir;
    const QString bmp = dir.filePath("in.bmp");
    QImage picture(5, 9, QImage::Format_RGB32);
    picture.fill(qRgb(30, 60, 90));
    ASSERT_TRUE(picture.save(bmp, "BMP"));
    // c is const, so the options are copied into a new list before the input path is appended.
    const RunResult run = RunConverter(QStringList(c.options) << bmp);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QByteArray gif = ReadBytes(dir.filePath("in.gif"));
    EXPECT_EQ(GifInterlaceFlag(gif), c.interlaced);
    EXPECT_EQ(LoadWithQt(dir.filePath("in.gif")).pixel(4, 8), qRgb(30, 60, 90));
}

// -palette: the colours come from the other bitmap, the pixels from the input, each mapped to the
// nearest of those colours.
TEST(PaletteFrom, TheInputIsMappedToThePaletteOfAnotherBitmap) {
    QTemporaryDir dir;
    // The palette bitmap has only two colours: a red top row and a blue bottom row.
    QImage from(4, 2, QImage::Format_RGB32);
    from.fill(qRgb(250, 0, 0));
    for (int x = 0; x < 4; ++x) {
        from.setPixel(x, 1, qRgb(0, 0, 250));
    }
    ASSERT_TRUE(from.save(dir.filePath("from.bmp"), "BMP"));
    QImage picture(6, 3, QImage::Format_RGB32);
    // (200, 40, 60) is nearer red; the single pixel at (5, 2) is nearer blue, so both palette
    // colours get used.
    picture.fill(qRgb(200, 40, 60));            // nearer red
    picture.setPixel(5, 2, qRgb(30, 20, 180));  // nearer blue
    ASSERT_TRUE(picture.save(dir.filePath("in.bmp"), "BMP"));
    const RunResult run = RunConverter({"-out", "gif", "-colors", "8", "-palette",
                                        dir.filePath("from.bmp"), dir.filePath("in.bmp")});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QImage gif = LoadWithQt(dir.filePath("in.gif"));
    // The output holds the palette's exact colours, not the input's, even though -colors 8 would
    // allow more.
    EXPECT_EQ(gif.pixel(0, 0), qRgb(250, 0, 0));
    EXPECT_EQ(gif.pixel(5, 2), qRgb(0, 0, 250));

    // Without it the input keeps its own colours.
    ASSERT_EQ(RunConverter({"-out", "gif", dir.filePath("in.bmp")}).exitCode, 0);
    EXPECT_EQ(LoadWithQt(dir.filePath("in.gif")).pixel(0, 0), qRgb(200, 40, 60));

    // A palette bitmap that is missing fails the command and leaves no GIF.
    QFile::remove(dir.filePath("in.gif"));
    const RunResult missing =
        RunConverter({"-out", "gif", "-palette", dir.filePath("gone.bmp"), dir.filePath("in.bmp")});
    // A runtime failure exits with 1, unlike the usage errors in MalformedCommandLine, which exit
    // with 2.
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_FALSE(QFile::exists(dir.filePath("in.gif")));
}

// Blank arguments are skipped, options may come before -out and may repeat, and interlaced is true
// in exactly the cases that contain -i.
INSTANTIATE_TEST_SUITE_P(
    Forms, AcceptedCommandLine,
    ::testing::Values(
        Accepted{"all_options", {"-out", "gif", "-dither", "-i", "-colors", "256"}, true},
        Accepted{"no_options_two_blanks", {"-out", "gif", ""}, false},
        Accepted{"dither_two_blanks", {"-out", "gif", "-dither", ""}, false},
        Accepted{"colours_only", {"-out", "gif", "-colors", "8"}, false},
        Accepted{"options_before_out", {"-colors", "16", "-i", "-dither", "-out", "gif"}, true},
        Accepted{"interlace_between", {"-out", "gif", "-i", "", "-colors", "216"}, true},
        Accepted{"repeated_options", {"-i", "-out", "gif", "-i", "-colors", "64"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// One rejected form; "P" in the palette cases stays a literal, nonexistent path.
struct Malformed {
    const char* name;
    QStringList args;  // "IN" stands for an existing input path
};

void PrintTo(const Malformed& c, std::ostream* os) {
    *os << c.name;
}

class MalformedCommandLine : public ::testing::TestWithParam<Malformed> {};

// Each malformed form must exit with 2, print a message that starts with "nconvert: " and includes
// the usage line, and leave the folder holding only the input.
TEST_P(MalformedCommandLine, ExitsWithUsage) {
    QTemporaryDir dir;
    const QString input = dir.filePath("in.gif");
    WriteBytes(input, TinyGif());
    QStringList args = GetParam().args;
    // The substitution works on substrings, but no other argument in the cases contains a capital
    // "IN", so only the placeholders change.
    args.replaceInStrings("IN", input);
    const RunResult run = RunConverter(args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.errors.startsWith("nconvert: ")) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("usage: nconvert -out bmp")) << run.errors.toStdString();
    // A rejected command must not create any output or temporary file.
    EXPECT_EQ(FolderEntries(dir.path()), QStringList({"in.gif"}));
}

// The -colors counts accepted elsewhere are 8, 16, 64, 216 and 256, so 100 is refused; options
// after the path, two paths, and an -out given twice with different formats are all usage errors.
INSTANTIATE_TEST_SUITE_P(
    Forms, MalformedCommandLine,
    ::testing::Values(Malformed{"nothing", {}}, Malformed{"path_only", {"IN"}},
                      Malformed{"out_without_format", {"-out", "IN"}},
                      Malformed{"out_bmp_without_path", {"-out", "bmp"}},
                      Malformed{"unknown_format", {"-out", "jpg", "IN"}},
                      Malformed{"unknown_option", {"-out", "bmp", "-quiet", "IN"}},
                      Malformed{"colours_not_allowed", {"-out", "gif", "-colors", "100", "IN"}},
                      Malformed{"colours_not_a_number", {"-out", "gif", "-colors", "x", "IN"}},
                      Malformed{"colours_without_value", {"-out", "gif", "-colors", "IN"}},
                      Malformed{"gif_option_with_bmp", {"-out", "bmp", "-dither", "IN"}},
                      Malformed{"gif_option_with_png", {"-out", "png", "-colors", "8", "IN"}},
                      Malformed{"conflicting_png_and_bmp", {"-out", "png", "-out", "bmp", "IN"}},
                      Malformed{"frame_list_with_bmp", {"-out", "bmp", "-frames", "IN"}},
                      Malformed{"gif_option_with_frames", {"-out", "frames", "-colors", "8", "IN"}},
                      Malformed{"frames_without_path", {"-out", "gif", "-frames"}},
                      Malformed{"palette_with_bmp", {"-out", "bmp", "-palette", "P", "IN"}},
                      Malformed{"palette_with_frames",
                                {"-out", "gif", "-frames", "-palette", "P", "IN"}},
                      Malformed{"palette_without_path", {"-out", "gif", "-palette", "IN"}},
                      Malformed{"conflicting_outputs", {"-out", "bmp", "-out", "gif", "IN"}},
                      Malformed{"option_after_path", {"-out", "bmp", "IN", "-i"}},
                      Malformed{"two_paths", {"-out", "bmp", "IN", "IN"}}),
    [](const auto& info) { return std::string(info.param.name); });

// One input name and the output path expected for it; both are relative to the temporary folder.
struct Naming {
    const char* name;
    QString input;   // relative to a fresh folder
    QString output;  // expected, relative to the same folder
};

void PrintTo(const Naming& c, std::ostream* os) {
    *os << c.name;
}

class OutputNaming : public ::testing::TestWithParam<Naming> {};

TEST_P(OutputNaming, WritesBesideTheInputWithoutItsLastExtension) {
    const Naming c = GetParam();
    QTemporaryDir dir;
    const QString input = dir.filePath(c.input);
    // Creates any folder the name contains, such as "v1.2 final".
    QDir().mkpath(QFileInfo(input).path());
    // Opening the file first tests whether this file system accepts the name at all; if not, the
    // case is skipped, not failed.
    if (!QFile(input).open(QIODevice::WriteOnly)) {
        GTEST_SKIP() << "this file system takes no such name (Windows: no quotation marks)";
    }
    WriteBytes(input, TinyGif());
    const RunResult run = RunConverter({"-out", "bmp", input});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QImage bmp = LoadWithQt(dir.filePath(c.output));
    EXPECT_EQ(bmp.size(), QSize(3, 2));
    // The conversion must leave the input's bytes untouched.
    EXPECT_EQ(ReadBytes(input), TinyGif());

    // And back to a GIF from the bitmap with the same awkward name.
    const RunResult back = RunConverter({"-out", "gif", "-colors", "8", dir.filePath(c.output)});
    ASSERT_EQ(back.exitCode, 0) << back.errors.toStdString();
    QString gif = c.output;
    // Removing "bmp" keeps the dot: "pic.bmp" becomes "pic." and then "pic.gif".
    gif.chop(3);
    // Pixel (1, 0) is TinyGif's second colour, which must survive both conversions with -colors 8.
    EXPECT_EQ(LoadWithQt(dir.filePath(gif + "gif")).pixel(1, 0), qRgb(200, 100, 0));
}

// Only the last extension is replaced ("a.b.c.gif" becomes "a.b.c.bmp"), a name without an
// extension gets ".bmp" added, and a dot in a folder name is not treated as an extension.
INSTANTIATE_TEST_SUITE_P(
    Paths, OutputNaming,
    ::testing::Values(Naming{"plain", "pic.gif", "pic.bmp"},
                      Naming{"blanks", "my holiday pic.gif", "my holiday pic.bmp"},
                      Naming{"quotes", "it's \"quoted\".gif", "it's \"quoted\".bmp"},
                      Naming{"several_dots", "a.b.c.gif", "a.b.c.bmp"},
                      Naming{"non_ascii", QString::fromUtf8("Ĉiuj bildoj 图.gif"),
                             QString::fromUtf8("Ĉiuj bildoj 图.bmp")},
                      Naming{"no_extension", "noext", "noext.bmp"},
                      Naming{"dot_in_folder", "v1.2 final/pic", "v1.2 final/pic.bmp"},
                      Naming{"other_extension", "pic.tmp", "pic.bmp"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
