// The converter's animation modes run as a process: a GIF's frames out as bitmaps with a frame
// list, and bitmaps named by a list back into one animated GIF; one frame gives exactly the still
// conversion; bad input of every kind is one line naming the file, and nothing is left behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

#include "tests/converter/converter_test_support.h"
#include "tests/converter/gif_fixture.h"

using namespace converter_test;

namespace {

// Four colours; Animation makes index 3, the near-white, each frame's transparent index.
const std::vector<QRgb> kPalette = {qRgb(230, 20, 20), qRgb(20, 200, 40), qRgb(30, 40, 220),
                                    qRgb(250, 250, 250)};

// Five frames with every disposal, transparency, frames smaller than the screen, delays of 0
// and 1, and a loop count.
Fixture Animation() {
    // A 40 x 30 screen, matching the "screen 40 30" line expected in frames.txt, with frames added
    // below.
    Fixture f{40, 30, kPalette, {}, 2};
    const int delays[] = {0, 1, 7, 25, 4};
    for (int i = 0; i < 5; ++i) {
        // Each frame is 22 x 16 at (4i, 3i), so the last one, at (16, 12), ends at (38, 28),
        // inside the screen; the pattern runs indices 0 to 3 in 4 x 3 blocks shifted by i, so
        // every frame has transparent pixels.
        f.frames.push_back(PatternFrame(i * 4, i * 3, 22, 16,
                                        [i](int x, int y) { return (x / 4 + y / 3 + i) % 4; }));
        f.frames.back().delay = delays[i];
        // Disposals run 1, 2, 3, 1, 2.
        f.frames.back().disposal = i % 3 + 1;
        f.frames.back().transparentIndex = 3;
    }
    return f;
}

QString Text(const QString& path) {
    return QString::fromUtf8(ReadBytes(path));
}

// Same pixels, every transparent pixel counting as one colour.
int DifferentPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) {
        return -1;
    }
    int different = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            different += qAlpha(p) == 0 ? qAlpha(q) != 0 : p != q;
        }
    }
    return different;
}

TEST(FrameFiles, FramesOutAndBackIn) {
    QTemporaryDir dir;
    // Qt's own decoding of the same bytes serves as the reference frames.
    const QByteArray gif = WriteFixture(Animation());
    const QString input = dir.filePath("anim.gif");
    WriteBytes(input, gif);
    const QtAnimation original = ReadWithQt(gif);
    ASSERT_TRUE(original.ok);

    // -out frames writes the folder anim.frames beside the input.
    RunResult run = RunConverter({"-out", "frames", input});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.isEmpty());
    const QString folder = dir.filePath("anim.frames");
    // Nothing else may appear beside the input.
    EXPECT_EQ(FolderEntries(dir.path()), QStringList({"anim.frames", "anim.gif"}));
    EXPECT_EQ(FolderEntries(folder),
              QStringList({"frame-00001.bmp", "frame-00002.bmp", "frame-00003.bmp",
                           "frame-00004.bmp", "frame-00005.bmp", "frames.txt"}));
    // Loop count 2 is three plays; delays 0 and 1 as browsers play them.
    EXPECT_EQ(Text(folder + "/frames.txt"),
              "plays 3\nscreen 40 30\nframe 10 frame-00001.bmp\nframe 10 frame-00002.bmp\n"
              "frame 7 frame-00003.bmp\nframe 25 frame-00004.bmp\nframe 4 frame-00005.bmp\n");
    // Frame bitmaps are numbered from 1 and padded to five digits.
    for (int i = 0; i < 5; ++i) {
        const QImage frame =
            LoadWithQt(folder + QString("/frame-%1.bmp").arg(i + 1, 5, 10, QChar('0')));
        // The bitmap must also have the reference frame's size, since a size mismatch gives -1.
        EXPECT_EQ(DifferentPixels(original.frames[static_cast<std::size_t>(i)], frame), 0)
            << "frame " << i;
    }

    // Few colours come back exactly, frames, delays and loop count included.
    run = RunConverter({"-out", "gif", "-frames", folder + "/frames.txt"});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QtAnimation back = ReadWithQt(ReadBytes(folder + "/frames.gif"));
    ASSERT_TRUE(back.ok);
    ASSERT_EQ(back.frames.size(), original.frames.size());
    EXPECT_EQ(back.loopCount, 2);
    // Qt reports milliseconds, so the list's 10, 10, 7, 25 and 4 hundredths become these values;
    // delays 0 and 1 stay at 10.
    EXPECT_EQ(back.delays, (std::vector<int>{100, 100, 70, 250, 40}));
    for (std::size_t i = 0; i < back.frames.size(); ++i) {
        EXPECT_EQ(DifferentPixels(original.frames[i], back.frames[i]), 0) << "frame " << i;
    }
}

// The colour options reach every frame of an animation put together from a list.
TEST(FrameFiles, ColourOptionsOnEveryFrame) {
    QTemporaryDir dir;
    QString list = "plays 0\n";
    for (int i = 0; i < 4; ++i) {
        // A photo-like picture has more than 8 colours, so the -colors limit must actually reduce
        // each frame.
        QImage frame = PhotoLike(60, 40);
        // A yellow 10 x 10 square moves 8 pixels to the right in each frame, so no two frames are
        // the same.
        for (int y = 10; y < 20; ++y) {
            for (int x = 5 + 8 * i; x < 15 + 8 * i; ++x) {
                frame.setPixel(x, y, qRgb(250, 250, 0));
            }
        }
        const QString name = QString("f%1.bmp").arg(i);
        ASSERT_TRUE(frame.save(dir.filePath(name), "BMP"));
        // Frame names in the list are relative to the list's folder.
        list += QString("frame 12 %1\n").arg(name);
    }
    WriteBytes(dir.filePath("list.txt"), list.toUtf8());
    const RunResult run = RunConverter(
        {"-out", "gif", "-colors", "8", "-dither", "-i", "-frames", dir.filePath("list.txt")});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QByteArray gif = ReadBytes(dir.filePath("list.gif"));
    // The raw frame headers show the interlace flag and the delay in hundredths as written.
    const std::vector<FrameHeader> headers = FrameHeaders(gif);
    ASSERT_EQ(headers.size(), 4u);
    for (const FrameHeader& h : headers) {
        EXPECT_TRUE(h.interlaced);
        EXPECT_EQ(h.delay, 12);
    }
    const QtAnimation qt = ReadWithQt(gif);
    ASSERT_EQ(qt.frames.size(), 4u);
    // "plays 0" comes back as a Qt loop count of -1.
    EXPECT_EQ(qt.loopCount, -1);
    for (const QImage& frame : qt.frames) {
        // No frame may use more than 8 colours, so the limit applies to each frame.
        EXPECT_LE(DistinctColours(frame), 8);
    }
}

// A list of one frame is the still conversion of that bitmap, byte for byte.
TEST(FrameFiles, OneFrameIsTheStillConversion) {
    // The empty set checks the defaults; the others add dithering and interlacing.
    const QStringList optionSets[] = {{}, {"-colors", "8", "-dither"}, {"-i", "-colors", "64"}};
    for (const QStringList& options : optionSets) {
        SCOPED_TRACE(options.join(' ').toStdString());
        QTemporaryDir dir;
        // One transparent pixel at (3, 3) brings transparency handling into the comparison.
        QImage picture = PhotoLike(70, 50).convertToFormat(QImage::Format_ARGB32);
        picture.setPixel(3, 3, qRgba(0, 0, 0, 0));
        WriteBytes(dir.filePath("still.bmp"), BuildBmp32(picture, false));
        // The still bitmap and the frame bitmap are built from the same picture, so their bytes
        // are the same.
        WriteBytes(dir.filePath("frame.bmp"), BuildBmp32(picture, false));
        WriteBytes(dir.filePath("one.txt"), "plays 0\nframe 30 frame.bmp\n");
        ASSERT_EQ(RunConverter(QStringList{"-out", "gif"} << options << dir.filePath("still.bmp"))
                      .exitCode,
                  0);
        ASSERT_EQ(RunConverter(QStringList{"-out", "gif"} << options << "-frames"
                                                          << dir.filePath("one.txt"))
                      .exitCode,
                  0);
        const QByteArray still = ReadBytes(dir.filePath("still.gif"));
        ASSERT_FALSE(still.isEmpty());
        // The output named after one.txt must equal the still conversion byte for byte.
        EXPECT_EQ(ReadBytes(dir.filePath("one.gif")), still);
    }
}

// One failing case: make prepares the folder, blamed is the path the message must name, and reason
// is the text after it.
struct Bad {
    const char* name;
    QStringList args;  // IN: the input below, in a fresh folder
    std::function<void(QTemporaryDir&)> make;
    QString blamed;  // relative to the folder
    const char* reason;
};

// Called once by the instantiation and again by each test and each name, so its cases must not
// depend on call order.
std::vector<Bad> BadCases() {
    const QByteArray gif = WriteFixture(Animation());
    // Returns a setup step that writes the given bytes under the given name.
    auto bytes = [](const QString& name, const QByteArray& b) {
        return [name, b](QTemporaryDir& dir) { WriteBytes(dir.filePath(name), b); };
    };
    QImage frame(6, 4, QImage::Format_RGB32);
    frame.fill(qRgb(1, 2, 3));
    // Every list case gets a 6 x 4 a.bmp, a 7 x 4 wide.bmp, a bad.bmp that only starts like a
    // bitmap, and in.txt with the given lines.
    auto listWith = [frame](const QByteArray& list) {
        return [frame, list](QTemporaryDir& dir) {
            frame.save(dir.filePath("a.bmp"), "BMP");
            frame.scaled(7, 4).save(dir.filePath("wide.bmp"), "BMP");
            WriteBytes(dir.filePath("bad.bmp"), "BM not really");
            WriteBytes(dir.filePath("in.txt"), list);
        };
    };
    const QStringList frames = {"-out", "frames", "IN"};
    const QStringList back = {"-out", "gif", "-frames", "IN"};
    // first_frame_cut keeps bytes only up to 14 past the first ',' found from offset 13, so the
    // data stops inside the first frame.
    return {
        {"not_a_gif", frames, bytes("in", "BM not a GIF at all"), "in", "not a GIF file"},
        {"first_frame_cut", frames, bytes("in", gif.left(gif.indexOf(',', 13) + 14)), "in",
         "truncated GIF data"},
        {"no_such_gif", frames, [](QTemporaryDir&) {}, "in", "file not found"},
        {"folder_exists", frames,
         [gif](QTemporaryDir& dir) {
             // An existing in.frames folder holding a file of its own must be reported and left
             // alone.
             WriteBytes(dir.filePath("in"), gif);
             QDir(dir.path()).mkdir("in.frames");
             WriteBytes(dir.filePath("in.frames/mine.txt"), "keep me");
         },
         "in.frames", "output folder already exists"},
        {"no_such_list", back, [](QTemporaryDir&) {}, "in.txt", "file not found"},
        {"unknown_line", back, listWith("frame 10 a.bmp\nspeed 3\n"), "in.txt",
         "frame list line 2: expected \"plays N\", \"screen W H\" or \"frame DELAY NAME\""},
        {"name_leaves_folder", back, listWith("frame 10 ../a.bmp\n"), "in.txt",
         "frame list line 1: \"../a.bmp\" is not a plain file name"},
        {"delay_too_long", back, listWith("frame 65536 a.bmp\n"), "in.txt",
         "frame list line 1: delay must be 0 to 65535 hundredths"},
        {"no_frame", back, listWith("plays 2\n"), "in.txt", "frame list names no frame"},
        {"missing_bitmap", back, listWith("frame 10 a.bmp\nframe 10 gone.bmp\n"), "gone.bmp",
         "file not found"},
        {"corrupt_bitmap", back, listWith("frame 10 a.bmp\nframe 10 bad.bmp\n"), "bad.bmp",
         "truncated bitmap header"},
        {"size_differs", back, listWith("frame 10 a.bmp\nframe 10 wide.bmp\n"), "wide.bmp",
         "frame 2 is 7 x 4 pixels, not 6 x 4 as the first"},
        {"size_not_the_screen", back, listWith("screen 6 5\nframe 10 a.bmp\nframe 10 a.bmp\n"),
         "a.bmp", "frame is 6 x 4 pixels, not 6 x 5 as the frame list says"},
    };
}

class FrameFilesBadInput : public ::testing::TestWithParam<int> {};

TEST_P(FrameFilesBadInput, OneLineAndNothingLeftBehind) {
    const Bad c = BadCases()[static_cast<std::size_t>(GetParam())];
    QTemporaryDir dir;
    c.make(dir);
    const QStringList before = FolderEntries(dir.path());
    QStringList args = c.args;
    // List cases name in.txt as the input; the others name in.
    args.replaceInStrings("IN", dir.filePath(c.args.contains("-frames") ? "in.txt" : "in"));
    const RunResult run = RunConverter(args);
    EXPECT_EQ(run.exitCode, 1);
    // The whole error output is exactly one line: the program name, the blamed path and the
    // reason.
    EXPECT_EQ(run.errors, "nconvert: " + dir.filePath(c.blamed) + ": " + c.reason + "\n");
    // The listing is taken after setup, so any difference is a partial output or a temporary file.
    EXPECT_EQ(FolderEntries(dir.path()), before) << "output or temporary files left behind";
    // Only folder_exists creates this folder, and its one file must still be there and alone.
    if (QFile::exists(dir.filePath("in.frames"))) {
        EXPECT_EQ(FolderEntries(dir.filePath("in.frames")), QStringList({"mine.txt"}));
    }
}

// One instance for each case index, each named by its case's name.
INSTANTIATE_TEST_SUITE_P(Cases, FrameFilesBadInput,
                         ::testing::Range(0, static_cast<int>(BadCases().size())),
                         [](const auto& info) {
                             return std::string(
                                 BadCases()[static_cast<std::size_t>(info.param)].name);
                         });

}  // namespace
