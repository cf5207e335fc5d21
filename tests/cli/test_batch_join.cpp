/*
 * Tests the batch join command in two ways. The parser and usage text are called in process to
 * check how arguments, options and errors are read. The built command also runs as a child
 * process, on pictures made by an external converter, to check its output files, standard streams,
 * exit statuses and cleanup. Each BatchCommand test gets its own temporary folder: SetUp makes its
 * "temp" and "out" subfolders, and Prepare points TEMP and HOME into it, so JobFolders can see any
 * job folder a run leaves behind. Program and source folders come from environment variables.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#endif

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <ostream>

#include "cli/batch_join.h"
#include "platform/platform.h"
#include "tests/file_support.h"

// Readable QString values in failure messages.
void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The folder holding the built command and the picture converter, read from BRINDLEMARK_TEST_BIN
// on each call.
QString TestBin() {
    return qEnvironmentVariable("BRINDLEMARK_TEST_BIN");
}

// A path as the command writes it: in the platform's form ("\" on Windows).
QByteArray Native(const QString& path) {
    // Expected output is built through this, so it compares byte for byte with the paths the
    // command prints on each platform.
    return platform::NativePath(path).toUtf8();
}

// Fills a bitmap with one colour and saves it beside the target, has the converter turn it into a
// GIF, then removes the bitmap. Returns false if the save fails or the converter exits with a
// status other than 0.
bool MakeSolidGif(int width, int height, const QColor& color, const QString& gifPath) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    // The last three characters of the path are swapped for "bmp", so "/t/a.gif" becomes
    // "/t/a.bmp". The GIF is expected where the converter writes it, beside the bitmap.
    const QString bmp = gifPath.left(gifPath.size() - 3) + "bmp";
    if (!image.save(bmp, "BMP")) {
        return false;
    }
    // QProcess::execute blocks until the converter ends and returns its exit code, with negative
    // values when it cannot start or crashes, so only 0 counts as success.
    const int rc = QProcess::execute(TestBin() + "/nconvert", {"-out", "gif", bmp});
    // The bitmap is removed whether or not the conversion worked.
    QFile::remove(bmp);
    return rc == 0;
}

// An animation of solid frames, one of each colour, each shown `delay` hundredths, looping for
// ever: written by the converter from bitmaps and a frame list.
bool MakeSolidAnimation(int width, int height, const QList<QColor>& colours, int delay,
                        const QString& gifPath) {
    // Strips ".gif" and adds "-frames", so "/t/a.gif" gets the working folder "/t/a-frames".
    const QString folder = gifPath.left(gifPath.size() - 4) + "-frames";
    QDir().mkpath(folder);
    // For two colours and delay 10 the list becomes "plays 0\nframe 10 f0.bmp\nframe 10 f1.bmp\n",
    // with the bitmaps named by their index.
    QString list = "plays 0\n";
    for (int i = 0; i < colours.size(); ++i) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colours[i]);
        const QString name = QString("f%1.bmp").arg(i);
        if (!image.save(folder + "/" + name, "BMP")) {
            return false;
        }
        list += QString("frame %1 %2\n").arg(delay).arg(name);
    }
    QFile file(folder + "/frames.txt");
    // The list is ASCII, so its character count equals the UTF-8 byte count that write returns,
    // and a short write counts as failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(list.toUtf8()) != list.size()) {
        return false;
    }
    file.close();
    // The converter writes its result as "frames.gif" inside the frames folder, which is the name
    // the rename below expects.
    const int rc =
        QProcess::execute(TestBin() + "/nconvert", {"-out", "gif", "-frames", file.fileName()});
    // Short-circuit order: the rename happens only after a clean exit, and the folder is removed
    // only after the rename. QFile::rename does not overwrite, so an existing file at gifPath
    // makes this fail and leaves the frames folder in place.
    return rc == 0 && QFile::rename(folder + "/frames.gif", gifPath) &&
           QDir(folder).removeRecursively();
}

// Each argument list is parsed alone, with the temporary folder as the working folder, and its
// error text must match exactly. The cases cover a missing value at the end, the "=" form (its
// value is quoted after the colon), out-of-range numbers, case-sensitive words and an empty output
// folder.
TEST(BatchCommandLine, RefusesBadArguments) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    const struct {
        QStringList arguments;
        QString error;
    } cases[] = {
        {{}, "no files to join"},
        {{"--vertical"}, "no files to join"},
        {{"--frobnicate", "a.gif"}, "unknown option --frobnicate"},
        {{"-v", "a.gif"}, "unknown option -v"},
        {{"--reduce", "0", "a.gif"}, "percentage must be a whole number from 1 to 100: 0"},
        {{"--reduce", "101", "a.gif"}, "percentage must be a whole number from 1 to 100: 101"},
        {{"--reduce=50%", "a.gif"}, "percentage must be a whole number from 1 to 100: 50%"},
        {{"a.gif", "--reduce"}, "option --reduce needs a value"},
        {{"--colors", "100", "a.gif"}, "colours must be one of 256, 216, 128, 64, 32, 16, 8: 100"},
        {{"--colors", "many", "a.gif"},
         "colours must be one of 256, 216, 128, 64, 32, 16, 8: many"},
        {{"--output", folder + "/missing", "a.gif"},
         "output folder does not exist: " + platform::NativePath(folder + "/missing")},
        {{"--output", "", "a.gif"}, "output folder does not exist: "},
        {{"--dither=yes", "a.gif"}, "option --dither takes no value"},
        {{"--hold-last", "a.gif"}, "option --hold-last needs --animate"},
        {{"--align", "middle", "a.gif"}, "alignment must be start, center or end: middle"},
        {{"--align=Center", "a.gif"}, "alignment must be start, center or end: Center"},
        {{"--gap", "-1", "a.gif"}, "gap must be a whole number from 0 to 65535: -1"},
        {{"--gap", "65536", "a.gif"}, "gap must be a whole number from 0 to 65535: 65536"},
        {{"--margin", "2px", "a.gif"}, "margin must be a whole number from 0 to 65535: 2px"},
        {{"--per-line", "-3", "a.gif"},
         "pictures per line must be a whole number from 0 to 2147483647: -3"},
        {{"--background", "#fff", "a.gif"}, "background must be #rrggbb or transparent: #fff"},
        {{"--background", "#12345g", "a.gif"},
         "background must be #rrggbb or transparent: #12345g"},
        {{"--background", "none", "a.gif"}, "background must be #rrggbb or transparent: none"},
        {{"--format", "jpeg", "a.gif"}, "format must be gif or png: jpeg"},
        {{"--format", "PNG", "a.gif"}, "format must be gif or png: PNG"},
    };
    for (const auto& c : cases) {
        // Each failure is tagged with its arguments, because every case runs through the same two
        // lines.
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(cli::ParseCommandLine(c.arguments, folder).error, c.error);
    }
}

TEST(BatchCommandLine, ReadsEveryOption) {
    QTemporaryDir dir;
    const QString here = platform::NativePath(dir.path());  // as the command gets it
    cli::ParsedCommandLine parsed = cli::ParseCommandLine({"a.gif", "pics/b.gif"}, here);
    ASSERT_EQ(parsed.error, "");
    // A default JoinOptions must match, apart from the output folder. Without --output the result
    // goes to the working folder with a trailing separator: "/tmp/x" becomes "/tmp/x/" in native
    // form.
    join::JoinOptions expected;  // the window's defaults
    const QString folder = platform::NativePath(dir.path() + "/");
    expected.outputFolder = folder;
    EXPECT_EQ(parsed.options.join, expected);
    // Paths written with "/" come in the platform's form ("pics\b.gif" on Windows).
    EXPECT_EQ(parsed.options.files, (QStringList{"a.gif", platform::NativePath("pics/b.gif")}));

    // The working folder "/nowhere" is not used because --output names the folder. "--" ends the
    // options, so "--x.gif" is read as a file.
    parsed = cli::ParseCommandLine({"--vertical", "--reduce", "25", "--colors=8", "--dither",
                                    "--interlace", "--output", dir.path() + "/", "--", "--x.gif"},
                                   "/nowhere");
    ASSERT_EQ(parsed.error, "");
    // The brace list fills JoinOptions' leading fields in declaration order, mirroring --vertical,
    // --reduce 25, --colors=8, --dither, --interlace and the output folder, so it depends on that
    // field order.
    expected = {join::Direction::Vertical, true, 25, 8, true, true, folder};
    EXPECT_EQ(parsed.options.join, expected);
    EXPECT_EQ(parsed.options.files, QStringList{"--x.gif"});

    parsed = cli::ParseCommandLine({"--align", "center", "--gap=4", "--margin", "9", "--per-line",
                                    "3", "--background", "#0a80fF", "--format", "png", "a.gif"},
                                   here);
    ASSERT_EQ(parsed.error, "");
    expected = join::JoinOptions();
    expected.outputFolder = folder;
    expected.alignment = join::Alignment::Center;
    expected.gap = 4;
    expected.margin = 9;
    expected.perLine = 3;
    // "#0a80fF" is read without regard to the case of its hex digits, and an opaque alpha byte
    // 0xff is put in front, giving 0xff0a80ff.
    expected.background = 0xff0a80ff;
    expected.format = join::OutputFormat::Png;
    EXPECT_EQ(parsed.options.join, expected);

    // The last of repeated values counts: a colour after "transparent" takes its place.
    parsed =
        cli::ParseCommandLine({"--background", "transparent", "--align", "end", "a.gif"}, here);
    // The first list sets only "transparent", so the flag is on. The next list shows a later
    // colour clearing it again.
    EXPECT_TRUE(parsed.options.join.transparentBackground);
    EXPECT_EQ(parsed.options.join.alignment, join::Alignment::End);
    parsed = cli::ParseCommandLine(
        {"--background", "transparent", "--background", "#000000", "--format=gif", "a.gif"}, here);
    EXPECT_FALSE(parsed.options.join.transparentBackground);
    EXPECT_EQ(parsed.options.join.background, 0xff000000);
    EXPECT_EQ(parsed.options.join.format, join::OutputFormat::Gif);

    // --animate sets keepAnimations and --hold-last sets holdLast. An earlier case shows that
    // --hold-last alone is refused.
    parsed = cli::ParseCommandLine({"--animate", "--hold-last", "a.gif"}, here);
    ASSERT_EQ(parsed.error, "");
    expected = {};
    expected.outputFolder = folder;
    expected.keepAnimations = true;
    expected.holdLast = true;
    EXPECT_EQ(parsed.options.join, expected);
    EXPECT_EQ(parsed.options.files, QStringList{"a.gif"});
}

// A size is a whole number, optionally followed by K or M in either case, with 1024 as the step:
// "50K" is 50 × 1024 = 51200 and "2M" is 2 × 1048576 = 2097152. Signs, fractions, spaces, "G" and
// 0 are refused. So is "9999999999999M", about 1.05 × 10^19 bytes, which is beyond qint64.
TEST(BatchCommandLine, ReadsASizeInBytesKibOrMib) {
    const struct {
        const char* value;
        qint64 bytes;  // 0: refused
    } cases[] = {
        {"1", 1},   {"51200", 51200}, {"50K", 51200},        {"50k", 51200}, {"2M", 2097152},
        {"0", 0},   {"-5", 0},        {"1.5K", 0},           {"K", 0},       {"10G", 0},
        {" 10", 0}, {"+10", 0},       {"9999999999999M", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const cli::ParsedCommandLine parsed =
            cli::ParseCommandLine({"--max-bytes", c.value, "--plan", "a.gif"}, "/");
        // The table uses 0 to mean "refused", since no accepted size is 0.
        if (c.bytes == 0) {
            EXPECT_TRUE(parsed.error.startsWith("size must be a whole number of bytes"))
                << parsed.error.toStdString();
        } else {
            EXPECT_EQ(parsed.error, "");
            EXPECT_EQ(parsed.options.join.maxBytes, c.bytes);
            // --plan appears in every case, so this also checks that it is read next to
            // --max-bytes.
            EXPECT_TRUE(parsed.options.plan);
        }
    }
}

// The same text counts as a file or an option depending on where it stands. A lone "-" and
// everything after "--" are files. A repeated option keeps its last value. --help and --version
// need neither files nor an existing output folder.
TEST(BatchCommandLine, ReadsArgumentsThatLookLikeOptionsByPosition) {
    QTemporaryDir dir;
    const QString out = dir.path() + "/";
    const struct {
        QStringList arguments;
        QStringList files;
        int reducedTo;  // 0: not reduced
        bool help;
    } cases[] = {
        {{"-", "a.gif"}, {"-", "a.gif"}, 0, false},  // a lone dash is a file
        {{"a.gif", "--reduce", "50", "b.gif"}, {"a.gif", "b.gif"}, 50, false},
        {{"--reduce", "20", "--reduce=30", "a.gif"}, {"a.gif"}, 30, false},  // the last counts
        {{"--", "-", "--help", "--reduce=7"}, {"-", "--help", "--reduce=7"}, 0, false},
        {{"--help"}, {}, 0, true},  // no files and no output folder needed
        {{"--version", "--output", out + "missing"}, {}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const cli::ParsedCommandLine parsed = cli::ParseCommandLine(c.arguments, dir.path());
        EXPECT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.options.files, c.files);
        // The percentage is compared only when reduction is on, and 0 stands for "not reduced",
        // matching the table.
        EXPECT_EQ(parsed.options.join.reduced ? parsed.options.join.percent : 0, c.reducedTo);
        EXPECT_EQ(parsed.options.help, c.help);
    }
}

// Errors quote the argument as typed: all of "-x=1", but only the name part of "--name=value". A
// bad first --reduce is reported even though a later one is valid, so the parse stops at the first
// bad value. --output takes the next argument as its value even when it looks like an option.
TEST(BatchCommandLine, NamesTheFaultAsTheScriptWroteIt) {
    QTemporaryDir dir;
    const struct {
        QStringList arguments;
        QString error;
    } cases[] = {
        {{"-vertical", "a.gif"}, "unknown option -vertical"},  // single dash: not an option
        {{"-x=1", "a.gif"}, "unknown option -x=1"},
        {{"--=1", "a.gif"}, "option -- takes no value"},
        {{"--frobnicate=1", "a.gif"}, "option --frobnicate takes no value"},
        {{"--help=1"}, "option --help takes no value"},
        {{"--reduce", "-5", "a.gif"}, "percentage must be a whole number from 1 to 100: -5"},
        {{"--reduce", "0", "--reduce", "50", "a.gif"},
         "percentage must be a whole number from 1 to 100: 0"},
        {{"--colors=", "a.gif"}, "colours must be one of 256, 216, 128, 64, 32, 16, 8: "},
        {{"--output", "--vertical"}, "output folder does not exist: --vertical"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(cli::ParseCommandLine(c.arguments, dir.path()).error, c.error);
    }
}

// The manual page, the usage text and the parser must not drift apart: the same options and the
// same exit statuses in all three.
TEST(BatchCommandLine, ManualPageMatchesUsageAndParser) {
    // The page is read from the source tree named by BRINDLEMARK_SOURCE_DIR, not from the build
    // output.
    QFile page(qEnvironmentVariable("BRINDLEMARK_SOURCE_DIR") + "/docs/brindlemark-join.1");
    ASSERT_TRUE(page.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString manual = QString::fromUtf8(page.readAll());
    const QString usage = cli::UsageText();

    // Collects group 1 of every match, drops backslashes, sorts and joins with spaces. Two texts
    // then compare equal when they hold the same names in any order, and duplicates are kept.
    const auto names = [](const QString& text, const QRegularExpression& pattern) {
        QStringList found;
        for (const QRegularExpressionMatch& m : pattern.globalMatch(text)) {
            found.append(m.captured(1).remove(QLatin1Char('\\')));  // roff escapes a dash
        }
        found.sort();
        return found.join(' ').toStdString();
    };
    // The page writes every hyphen of an option as "\-".
    const std::string manualOptions = names(
        QString(manual).replace("\\-", "-"),
        QRegularExpression(R"(^\.TP\n\.BI? --([a-z-]+))", QRegularExpression::MultilineOption));
    // In the usage text, an option is a line that starts with two spaces and "--". In the page, it
    // is a ".TP" line followed by a ".B" or ".BI" line.
    const std::string usageOptions =
        names(usage, QRegularExpression("^  --([a-z-]+)", QRegularExpression::MultilineOption));
    EXPECT_EQ(manualOptions, usageOptions);
    // The fixed list also catches an option that was dropped from both texts at once.
    ASSERT_EQ(usageOptions,
              "align animate background colors dither format gap help hold-last interlace margin "
              "max-bytes output per-line plan reduce version vertical");
    // Each listed option is given "1" followed by a file. Only the made-up name may draw "unknown
    // option", so the parser must know every name the usage text lists.
    const QStringList probes = QString::fromStdString(usageOptions + " nonexistent").split(' ');
    for (const QString& name : probes) {
        SCOPED_TRACE(name.toStdString());
        const QString error = cli::ParseCommandLine({"--" + name, "1", "a.gif"}, "/").error;
        EXPECT_EQ(error.startsWith("unknown option"), name == "nonexistent") << error.toStdString();
    }

    // In the page, statuses are ".B <number>" lines between ".SH EXIT STATUS" and the next ".SH ".
    // In the usage text, they are lines after "Exit status:" that start with two spaces and a
    // number.
    const std::string manualStatuses =
        names(manual.section(".SH EXIT STATUS", 1, 1).section(".SH ", 0, 0),
              QRegularExpression(R"(^\.B (\d+)$)", QRegularExpression::MultilineOption));
    const std::string usageStatuses =
        names(usage.section("Exit status:", 1),
              QRegularExpression(R"(^  (\d+) )", QRegularExpression::MultilineOption));
    EXPECT_EQ(manualStatuses, usageStatuses);
    // This guards against both sides finding nothing and matching trivially.
    EXPECT_NE(usageStatuses, "");
}

TEST(BatchCommandLine, ReportsStandOnOneLine) {
    // The expected text shows "\r\n" becoming one space and each lone "\r" becoming one space, so
    // "156\r\rPlease" gives "156  Please" with two spaces.
    EXPECT_EQ(cli::OneLine("File not found: /a.gif\r\nin X at line 156\r\rPlease email"),
              "File not found: /a.gif in X at line 156  Please email");
}

// status is the exit code, or -1 when the process did not exit normally (see Start).
struct Outcome {
    int status;
    QByteArray out;
    QByteArray err;
};

class BatchCommand : public testing::Test {
  protected:
    void SetUp() override {
        // TEMP is pointed at this folder, so it must exist before the command runs.
        ASSERT_TRUE(QDir().mkpath(dir_.path() + "/temp"));
        ASSERT_TRUE(QDir().mkpath(Out()));
    }
    QString Out() const { return dir_.path() + "/out"; }
    // SetUp does not create this folder; tests make the subfolders they need under it.
    QString Home() const { return dir_.path() + "/home"; }

    // The job folders in the scratch folder (the one folder the command makes in "TEMP"): none
    // once every job has ended.
    QStringList JobFolders() const {
        // Looks two levels down: into each folder under "temp", then for "job-*" folders there,
        // hidden ones included.
        QStringList jobs;
        const QDir temp(dir_.path() + "/temp");
        for (const QString& scratch : temp.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            jobs += QDir(temp.filePath(scratch)).entryList({"job-*"}, QDir::Dirs | QDir::Hidden);
        }
        return jobs;
    }

    void Prepare(QProcess& process) {
        // Starting from the system environment keeps everything else the command needs. Only TEMP
        // and HOME move, so scratch files and "~" stay inside the test folder.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TEMP", dir_.path() + "/temp");
        env.insert("HOME", Home());
        process.setProcessEnvironment(env);
        // Relative names such as "a.gif" resolve against the test folder.
        process.setWorkingDirectory(dir_.path());
    }

    Outcome Start(const QStringList& arguments) {
        QProcess process;
        Prepare(process);
        // Text mode: Windows' "\r\n" line ends are read as "\n".
        process.start(TestBin() + "/brindlemark-join", arguments,
                      QIODevice::ReadWrite | QIODevice::Text);
        // Waits up to 120000 ms (two minutes). EXPECT rather than ASSERT lets Start still return
        // whatever output there was.
        EXPECT_TRUE(process.waitForFinished(120000));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardOutput(), process.readAllStandardError()};
    }

    QTemporaryDir dir_;
};

// "a.gif" (30×20) goes above "b.gif" (10×40), giving 30 wide by 20 + 40 = 60 high. Pixel (29,59)
// lies right of the 10-wide blue picture, so it shows the background. A relative path and an
// absolute path both work, and the output path is printed on standard output.
TEST_F(BatchCommand, JoinsIntoTheOutputFolder) {
    ASSERT_TRUE(MakeSolidGif(30, 20, Qt::red, dir_.path() + "/a.gif"));
    ASSERT_TRUE(MakeSolidGif(10, 40, Qt::blue, dir_.path() + "/b.gif"));
    const Outcome run =
        Start({"--vertical", "--colors", "16", "--output", Out(), "a.gif", dir_.path() + "/b.gif"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, Native(Out() + "/joined.gif") + "\n");
    EXPECT_EQ(run.err, "");  // no progress when standard error is not a terminal
    QImageReader reader(Out() + "/joined.gif", "gif");
    const QImage out = reader.read();
    ASSERT_EQ(out.size(), QSize(30, 60));
    EXPECT_EQ(QColor(out.pixel(0, 0)), QColor(Qt::red));
    EXPECT_EQ(QColor(out.pixel(0, 59)), QColor(Qt::blue));
    EXPECT_EQ(QColor(out.pixel(29, 59)), QColor(240, 240, 240));  // the batch background
}

// With --animate the pictures play together, and the chosen cycle is told on standard error.
TEST_F(BatchCommand, AnimatedJoinTellsItsCycle) {
    // Cycle arithmetic: a's three frames of 10 last 30 hundredths, and b's two frames of 15 also
    // last 30. Frames change at 0, 10, 20 (a) and 0, 15 (b), so the joined cycle has the 4 frames
    // starting at 0, 10, 15 and 20. Side by side the pictures make 8 + 8 = 16 wide and 6 high.
    ASSERT_TRUE(
        MakeSolidAnimation(8, 6, {Qt::red, Qt::green, Qt::blue}, 10, dir_.path() + "/a.gif"));
    ASSERT_TRUE(MakeSolidAnimation(8, 6, {Qt::black, Qt::white}, 15, dir_.path() + "/b.gif"));
    const struct {
        QStringList options;
        int frames;
        QByteArray err;
    } cases[] = {
        {{"--animate"}, 4, "brindlemark-join: Cycle: 30 hundredths (seamless)\n"},
        {{}, 1, ""},
    };
    // Both cases write "out/joined.gif". Without --animate only the first frame of each picture is
    // joined, and nothing is told on standard error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        const Outcome run = Start(c.options + QStringList{"--output", Out(), "a.gif", "b.gif"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, c.err);
        QImageReader reader(Out() + "/joined.gif", "gif");
        EXPECT_EQ(reader.imageCount(), c.frames);
        EXPECT_EQ(reader.size(), QSize(16, 6));
    }
}

// The output folder is read as the window reads its text: the result lands inside the folder
// named, whatever the spelling, or the command says why not.
TEST_F(BatchCommand, TheResultLandsInTheFolderTheOptionNames) {
    // A trailing "/", a trailing "/ " and a space after "=" all land in the same folder. A name
    // with a space and non-ASCII letters works too. A missing folder exits with 2 and names the
    // folder in native form.
    ASSERT_TRUE(MakeSolidGif(30, 20, Qt::red, dir_.path() + "/a.gif"));
    const QString nonAscii = dir_.path() + QString::fromUtf8("/Ergebnis ñ");
    ASSERT_TRUE(QDir().mkpath(nonAscii));
    const struct {
        QStringList output;
        QString folder;  // where joined.gif lands; "" when nothing is written
        int status;
        QByteArray err;
    } cases[] = {
        {{"--output", Out()}, Out(), 0, ""},
        {{"--output", Out() + "/"}, Out(), 0, ""},
        {{"--output", Out() + "/ "}, Out(), 0, ""},
        {{"--output= " + Out()}, Out(), 0, ""},
        {{"--output", nonAscii}, nonAscii, 0, ""},
        {{"--output", Out() + "/missing"},
         "",
         2,
         "brindlemark-join: output folder does not exist: " + Native(Out() + "/missing") + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output.join(' ').toStdString());
        const Outcome run = Start(c.output + QStringList{"a.gif"});
        EXPECT_EQ(run.status, c.status);
        // Only the leading bytes of standard error are compared, so text after the message does
        // not matter, and an empty expectation accepts anything.
        EXPECT_EQ(run.err.left(c.err.size()), c.err);
        // The result is removed after each case, so the next case cannot pass on a leftover file.
        if (!c.folder.isEmpty()) {
            const QString joined = c.folder + "/joined.gif";
            EXPECT_EQ(QImageReader(joined, "gif").read().size(), QSize(30, 20));
            EXPECT_TRUE(QFile::remove(joined));
        }
        // Nothing beside the folder, such as "outjoined.gif".
        EXPECT_EQ(QDir(dir_.path()).entryList({"*joined*"}, QDir::Files), QStringList());
    }
}

// Whether a process's home folder is the one "HOME" names (on Windows it is the user's profile).
bool HomeFollowsItsVariable() {
    // Sets HOME in this process to a probe path, checks whether QDir::homePath follows it, then
    // puts the old value back.
    const QByteArray was = qgetenv("HOME");
    const QString probe = QDir::cleanPath(QDir::tempPath() + "/brindlemark-home");
    qputenv("HOME", QFile::encodeName(probe));
    const bool follows = QDir::homePath() == probe;
    qputenv("HOME", was);
    return follows;
}

TEST_F(BatchCommand, ATildeStandsForTheHomeFolder) {
    // Without a home folder that can be steered, "~" would point outside the test folder.
    if (!HomeFollowsItsVariable()) {
        GTEST_SKIP() << "the home folder here is not the one \"HOME\" names";
    }
    ASSERT_TRUE(MakeSolidGif(30, 20, Qt::red, dir_.path() + "/a.gif"));
    ASSERT_TRUE(QDir().mkpath(Home() + "/h"));
    const QString joined = Home() + "/h/joined.gif";
    for (const QStringList& output :
         {QStringList{"--output=~/h"}, QStringList{"--output", "~/h/"}}) {
        SCOPED_TRACE(output.join(' ').toStdString());
        const Outcome run = Start(output + QStringList{"a.gif"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, Native(joined) + "\n");
        EXPECT_EQ(QImageReader(joined, "gif").read().size(), QSize(30, 20));
        EXPECT_TRUE(QFile::remove(joined));
    }
}

TEST_F(BatchCommand, AFolderThatTakesNoFilesIsReportedBeforeTheJob) {
    if (filetest::UnderWine()) {
        GTEST_SKIP() << "Wine stores a folder's deny entry but does not enforce it";
    }
    const QString locked = dir_.path() + "/locked";
    ASSERT_TRUE(QDir().mkpath(locked));
    // Parsed in process; "gone.gif" need not exist, because the folder check runs before any
    // picture is read, as the expected output shows.
    const cli::ParsedCommandLine parsed =
        cli::ParseCommandLine({"--output", locked, "gone.gif"}, dir_.path());
    ASSERT_EQ(parsed.error, "");
    // A temporary file stands in for standard error, so RunBatchJoin's message can be read back
    // after rewinding.
    std::FILE* err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    int status = -1;
    QByteArray denied;  // the platform's own words
    {
        // The folder is read-only only inside this block. A probe write in the same block records
        // the platform's wording for a refused write, which the expected line quotes.
        filetest::ReadOnlyFolder readOnly(locked);
        status = cli::RunBatchJoin(parsed.options, stdout, err, false);
        QFile probe(locked + "/probe");
        ASSERT_FALSE(probe.open(QIODevice::WriteOnly));
        denied = probe.errorString().toUtf8();
    }
    std::rewind(err);
    // Zeroed and read to one byte short of its size, so at most 511 bytes are compared.
    char text[512] = {};
    const size_t read = std::fread(text, 1, sizeof text - 1, err);
    std::fclose(err);
    EXPECT_EQ(status, cli::kNotWritten);
    // One line, and no report about the picture: the job never started.
    EXPECT_EQ(QByteArray(text, qsizetype(read)),
              "brindlemark-join: cannot write to " + Native(locked + "/") + ": " + denied + "\n");
}

TEST_F(BatchCommand, ArrangesAsAskedAndWritesAPng) {
    ASSERT_TRUE(MakeSolidGif(30, 20, Qt::red, dir_.path() + "/a.gif"));
    ASSERT_TRUE(MakeSolidGif(10, 40, Qt::blue, dir_.path() + "/b.gif"));
    const Outcome run =
        Start({"--align", "end", "--gap", "3", "--margin", "1", "--background", "transparent",
               "--format", "png", "--output", Out(), "a.gif", "b.gif"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(QDir(Out()).entryList(QDir::Files), QStringList{"joined.png"});
    const QImage out = QImage(Out() + "/joined.png").convertToFormat(QImage::Format_ARGB32);
    // Width is margin 1 + 30 + gap 3 + 10 + margin 1 = 45, and height is 1 + 40 + 1 = 42. The
    // 20-high red picture aligned to the end of 40 starts at row 1 + 20 = 21, the gap covers
    // columns 31 to 33, and blue starts at column 34.
    ASSERT_EQ(out.size(), QSize(1 + 30 + 3 + 10 + 1, 1 + 40 + 1));
    EXPECT_EQ(qAlpha(out.pixel(1, 20)), 0);  // above the red picture, aligned to the end
    EXPECT_EQ(out.pixel(1, 21), QColor(Qt::red).rgba());
    EXPECT_EQ(qAlpha(out.pixel(32, 10)), 0);  // the gap
    EXPECT_EQ(out.pixel(34, 1), QColor(Qt::blue).rgba());
    EXPECT_EQ(qAlpha(out.pixel(45, 41)), 0);  // the margin
}

TEST_F(BatchCommand, TheExitStatusSaysWhetherEveryPictureArrived) {
    // A text file with a ".gif" name, so the command must look at the content, not the extension.
    ASSERT_TRUE(MakeSolidGif(30, 20, Qt::red, dir_.path() + "/a.gif"));
    {
        QFile text(dir_.path() + "/notes.gif");
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
    }
    // Status 0 means every picture arrived. Status 1 means nothing was written and nothing was
    // printed. Status 3 means a partial result: the file is written, its path is printed and a
    // summary line counts the missing pictures.
    const struct {
        QStringList files;
        int status;
        QList<QByteArray> lines;  // the start of each line on standard error
    } cases[] = {
        {{"a.gif"}, 0, {}},
        {{"gone.gif"},
         1,
         {"File not found: gone.gif in Corvex2021/08/31.modJoinImages.JoinImages at line 156  "
          "Please email screenshot"}},
        {{"a.gif", "notes.gif", "gone.gif"},
         3,
         {"Not a picture this program reads (GIF, PNG, JPEG, BMP, WebP or TIFF): notes.gif in "
          "Corvex2021/08/31.modJoinImages.JoinImages at line 170  ",
          "File not found: gone.gif in",
          "brindlemark-join: 2 of 3 pictures are missing from " + Native(Out() + "/joined.gif")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files.join(' ').toStdString());
        // The output folder is emptied before each case, so the file list check sees only this
        // run's result.
        QDir(Out()).removeRecursively();
        QDir().mkpath(Out());
        const Outcome run = Start(QStringList{"--output", Out()} + c.files);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.status == 1 ? QByteArray() : Native(Out() + "/joined.gif") + "\n");
        const QList<QByteArray> lines =
            run.err.isEmpty() ? QList<QByteArray>() : run.err.trimmed().split('\n');
        ASSERT_EQ(lines.size(), c.lines.size()) << run.err.toStdString();
        for (int i = 0; i < lines.size(); ++i) {
            EXPECT_TRUE(lines[i].startsWith(c.lines[i])) << lines[i].toStdString();
        }
        EXPECT_EQ(QDir(Out()).entryList(QDir::Files),
                  c.status == 1 ? QStringList() : QStringList{"joined.gif"});
        // Each run, failed or partial, must remove its job folder.
        EXPECT_TRUE(JobFolders().isEmpty());
    }
}

// Two 9000-pixel pictures side by side do not fit one output, so the result is split. The parts
// are numbered from 1 and printed in the order they are written.
TEST_F(BatchCommand, PrintsEveryPartWrittenInOrder) {
    // Two pictures too wide for one strip: two parts.
    ASSERT_TRUE(MakeSolidGif(9000, 2, Qt::red, dir_.path() + "/wide.gif"));
    const Outcome run = Start({"--output", Out(), "wide.gif", "wide.gif"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              Native(Out() + "/joined-1.gif") + "\n" + Native(Out() + "/joined-2.gif") + "\n");
    EXPECT_EQ(QDir(Out()).entryList(QDir::Files), (QStringList{"joined-1.gif", "joined-2.gif"}));
}

// The plan is one JSON object on standard output. Entries are numbered from 1 in command-line
// order, so "gone.gif" is entry 2 under "unreadable". Nothing is written and no job folder stays.
TEST_F(BatchCommand, ThePlanIsPrintedAndNothingIsWritten) {
    ASSERT_TRUE(MakeSolidGif(30, 20, Qt::red, dir_.path() + "/a.gif"));
    const Outcome run = Start({"--plan", "--vertical", "--output", Out(), "a.gif", "gone.gif"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    ASSERT_TRUE(run.out.endsWith("\n"));
    const QJsonObject plan = QJsonDocument::fromJson(run.out).object();
    const QJsonArray outputs = plan["outputs"].toArray();
    ASSERT_EQ(outputs.size(), 1);
    EXPECT_EQ(outputs[0]["file"], "joined.gif");
    EXPECT_EQ(outputs[0]["path"], platform::NativePath(Out() + "/joined.gif"));
    EXPECT_EQ(outputs[0]["width"], 30);
    EXPECT_EQ(outputs[0]["height"], 20);
    EXPECT_EQ(outputs[0]["entries"], QJsonArray{1});
    // The estimate is only checked to be positive.
    EXPECT_GT(outputs[0]["estimated_bytes"].toInteger(), 0);
    EXPECT_EQ(plan["unreadable"],
              (QJsonArray{QJsonObject{
                  {"entry", 2}, {"path", "gone.gif"}, {"reason", "File not found: gone.gif"}}}));
    EXPECT_TRUE(QDir(Out()).isEmpty());
    EXPECT_TRUE(JobFolders().isEmpty());
}

// A 1M target is met at full size with 256 colours, and the choice is told on standard error. A
// 5-byte target cannot be met, so the run exits with 1, prints no path and names the smallest
// reachable size.
TEST_F(BatchCommand, ASizeTargetSaysWhatItChoseOrWhatIsReachable) {
    ASSERT_TRUE(MakeSolidGif(300, 200, Qt::red, dir_.path() + "/a.gif"));
    Outcome run = Start({"--max-bytes", "1M", "--output", Out(), "a.gif"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, Native(Out() + "/joined.gif") + "\n");
    EXPECT_TRUE(run.err.startsWith("brindlemark-join: Chose full size and 256 colours: "))
        << run.err.toStdString();
    run = Start({"--max-bytes", "5", "--output", Out(), "a.gif"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(
        run.err.startsWith("brindlemark-join: Nothing fits within 5 bytes: the smallest "
                           "reachable is "))
        << run.err.toStdString();
    // The earlier result stays, and the search leaves nothing behind.
    EXPECT_EQ(QDir(Out()).entryList(QDir::Files), QStringList{"joined.gif"});
    EXPECT_TRUE(JobFolders().isEmpty());
}

// Each list has 40 entries that reuse five names, p0 to p4 (i % 5). Only the first five are made:
// widths 20 to 24, colours by i % 3. Each job is first run alone for reference. Both are then
// started together three times, and each must reproduce its lone result byte for byte.
TEST_F(BatchCommand, TwoJobsAtOnceEachWriteWhatTheyWriteAlone) {
    // Both lists use the same file names, with different pictures.
    const QColor colors[2][3] = {{Qt::red, Qt::green, Qt::blue}, {Qt::yellow, Qt::cyan, Qt::black}};
    QStringList lists[2];
    for (int job = 0; job < 2; ++job) {
        const QString folder = dir_.path() + QString("/in%1").arg(job);
        QDir().mkpath(folder);
        for (int i = 0; i < 40; ++i) {
            const QString path = folder + QString("/p%1.gif").arg(i % 5);
            if (i < 5) {
                ASSERT_TRUE(MakeSolidGif(20 + i, 30, colors[job][i % 3], path));
            }
            lists[job].append(path);
        }
    }
    QByteArray alone[2];
    for (int job = 0; job < 2; ++job) {
        const QString out = dir_.path() + QString("/alone%1").arg(job);
        QDir().mkpath(out);
        ASSERT_EQ(Start(QStringList{"--output", out} + lists[job]).status, 0);
        QFile result(out + "/joined.gif");
        ASSERT_TRUE(result.open(QIODevice::ReadOnly));
        alone[job] = result.readAll();
    }
    ASSERT_NE(alone[0], alone[1]);
    for (int round = 0; round < 3; ++round) {
        QProcess processes[2];
        for (int job = 0; job < 2; ++job) {
            const QString out = dir_.path() + QString("/together%1").arg(job);
            QDir(out).removeRecursively();
            QDir().mkpath(out);
            Prepare(processes[job]);
            processes[job].start(TestBin() + "/brindlemark-join",
                                 QStringList{"--output", out} + lists[job]);
        }
        for (int job = 0; job < 2; ++job) {
            ASSERT_TRUE(processes[job].waitForFinished(120000));
            EXPECT_EQ(processes[job].exitCode(), 0)
                << processes[job].readAllStandardError().toStdString();
            QFile result(dir_.path() + QString("/together%1/joined.gif").arg(job));
            ASSERT_TRUE(result.open(QIODevice::ReadOnly));
            // Compared with ==, so a failure prints the job and round rather than the file's
            // bytes.
            EXPECT_TRUE(result.readAll() == alone[job]) << "job " << job << " round " << round;
        }
    }
    EXPECT_TRUE(JobFolders().isEmpty());
}

// Windows has no signals that one process can send another.
#ifndef _WIN32
TEST_F(BatchCommand, AnInterruptedJobWritesNothingAndLeavesNothingBehind) {
    // "earlier result" is 14 bytes, the size checked after each interrupt.
    ASSERT_TRUE(MakeSolidGif(40, 30, Qt::red, dir_.path() + "/a.gif"));
    {
        QFile earlier(Out() + "/joined.gif");
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier result");
    }
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        QProcess process;
        Prepare(process);
        process.start(TestBin() + "/brindlemark-join",
                      QStringList{"--output", Out()} + QStringList(2000, "a.gif"));
        ASSERT_TRUE(process.waitForStarted());
        // The job is under way once its folder exists.
        QElapsedTimer clock;
        clock.start();
        // Polls every 5 ms for up to 20 seconds until the job's folder appears.
        while (JobFolders().isEmpty() && clock.elapsed() < 20000) {
            QThread::msleep(5);
        }
        ASSERT_FALSE(JobFolders().isEmpty());
        ::kill(pid_t(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(60000));
        // A normal exit means the command caught the signal rather than being ended by it.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        // On Linux, SIGINT (2) gives 130 and SIGTERM (15) gives 143.
        EXPECT_EQ(process.exitCode(), 128 + signal);
        EXPECT_EQ(process.readAllStandardError(),
                  "brindlemark-join: stopped; nothing was written\n");
        EXPECT_TRUE(JobFolders().isEmpty());
        EXPECT_EQ(QDir(Out()).entryList(QDir::Files), QStringList{"joined.gif"});
        EXPECT_EQ(QFileInfo(Out() + "/joined.gif").size(), 14);
    }
}
#endif

// Four bad command lines: an unknown colour count, an out-of-range percentage, no files and an
// unknown option. Each must exit with 2, print the usage on standard error and leave the 8-byte
// "previous" file alone. The scratch folder must not even be created.
TEST_F(BatchCommand, RefusesABadCommandLineBeforeWritingAnything) {
    ASSERT_TRUE(MakeSolidGif(30, 20, Qt::red, dir_.path() + "/a.gif"));
    QFile old(Out() + "/joined.gif");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous");
    old.close();
    for (const QStringList& arguments :
         {QStringList{"--colors", "7", "--output", Out(), "a.gif"},
          QStringList{"--reduce", "200", "--output", Out(), "a.gif"},
          QStringList{"--output", Out()}, QStringList{"--bogus", "--output", Out(), "a.gif"}}) {
        const Outcome run = Start(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.err.startsWith("brindlemark-join: ")) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("Usage: brindlemark-join"));
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(QDir(Out()).entryList(QDir::Files), QStringList{"joined.gif"});
    EXPECT_EQ(QFileInfo(Out() + "/joined.gif").size(), 8);
    EXPECT_TRUE(QDir(dir_.path() + "/temp").isEmpty());
}

TEST_F(BatchCommand, HelpAndVersion) {
    Outcome run = Start({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.startsWith("Usage: brindlemark-join"));
    run = Start({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.startsWith("brindlemark-join 1."));
}

}  // namespace

// The QCoreApplication exists for the whole run. It sees the arguments before InitGoogleTest
// removes its own flags from them.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
