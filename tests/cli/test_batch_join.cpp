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
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <ostream>

#include "cli/batch_join.h"
#include "platform/platform.h"

// Readable QString values in failure messages.
void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

QString TestBin() {
    return qEnvironmentVariable("BRINDLEMARK_TEST_BIN");
}

bool MakeSolidGif(int width, int height, const QColor& color, const QString& gifPath) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    const QString bmp = gifPath.left(gifPath.size() - 3) + "bmp";
    if (!image.save(bmp, "BMP")) {
        return false;
    }
    const int rc = QProcess::execute(TestBin() + "/nconvert", {"-out", "gif", bmp});
    QFile::remove(bmp);
    return rc == 0;
}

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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(cli::ParseCommandLine(c.arguments, folder).error, c.error);
    }
}

TEST(BatchCommandLine, ReadsEveryOption) {
    QTemporaryDir dir;
    cli::ParsedCommandLine parsed =
        cli::ParseCommandLine({"a.gif", "pics/b.gif"}, platform::NativePath(dir.path()));
    ASSERT_EQ(parsed.error, "");
    join::JoinOptions expected;  // the window's defaults
    const QString folder = platform::NativePath(dir.path() + "/");
    expected.outputFolder = folder;
    EXPECT_EQ(parsed.options.join, expected);
    // Paths written with "/" come in the platform's form ("pics\b.gif" on Windows).
    EXPECT_EQ(parsed.options.files, (QStringList{"a.gif", platform::NativePath("pics/b.gif")}));

    parsed = cli::ParseCommandLine({"--vertical", "--reduce", "25", "--colors=8", "--dither",
                                    "--interlace", "--output", dir.path() + "/", "--", "--x.gif"},
                                   "/nowhere");
    ASSERT_EQ(parsed.error, "");
    expected = {join::Direction::Vertical, true, 25, 8, true, true, folder};
    EXPECT_EQ(parsed.options.join, expected);
    EXPECT_EQ(parsed.options.files, QStringList{"--x.gif"});
}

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
        EXPECT_EQ(parsed.options.join.reduced ? parsed.options.join.percent : 0, c.reducedTo);
        EXPECT_EQ(parsed.options.help, c.help);
    }
}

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
    QFile page(qEnvironmentVariable("BRINDLEMARK_SOURCE_DIR") + "/docs/brindlemark-join.1");
    ASSERT_TRUE(page.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString manual = QString::fromUtf8(page.readAll());
    const QString usage = cli::UsageText();

    const auto names = [](const QString& text, const QRegularExpression& pattern) {
        QStringList found;
        for (const QRegularExpressionMatch& m : pattern.globalMatch(text)) {
            found.append(m.captured(1));
        }
        found.sort();
        return found.join(' ').toStdString();
    };
    const std::string manualOptions = names(
        manual,
        QRegularExpression(R"(^\.TP\n\.BI? \\-\\-([a-z]+))", QRegularExpression::MultilineOption));
    const std::string usageOptions =
        names(usage, QRegularExpression("^  --([a-z]+)", QRegularExpression::MultilineOption));
    EXPECT_EQ(manualOptions, usageOptions);
    ASSERT_EQ(usageOptions, "colors dither help interlace output reduce version vertical");
    const QStringList probes = QString::fromStdString(usageOptions + " nonexistent").split(' ');
    for (const QString& name : probes) {
        SCOPED_TRACE(name.toStdString());
        const QString error = cli::ParseCommandLine({"--" + name, "1", "a.gif"}, "/").error;
        EXPECT_EQ(error.startsWith("unknown option"), name == "nonexistent") << error.toStdString();
    }

    const std::string manualStatuses =
        names(manual.section(".SH EXIT STATUS", 1, 1).section(".SH ", 0, 0),
              QRegularExpression(R"(^\.B (\d+)$)", QRegularExpression::MultilineOption));
    const std::string usageStatuses =
        names(usage.section("Exit status:", 1),
              QRegularExpression(R"(^  (\d+) )", QRegularExpression::MultilineOption));
    EXPECT_EQ(manualStatuses, usageStatuses);
    EXPECT_NE(usageStatuses, "");
}

TEST(BatchCommandLine, ReportsStandOnOneLine) {
    EXPECT_EQ(cli::OneLine("File not found: /a.gif\r\nin X at line 156\r\rPlease email"),
              "File not found: /a.gif in X at line 156  Please email");
}

struct Outcome {
    int status;
    QByteArray out;
    QByteArray err;
};

class BatchCommand : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(dir_.path() + "/temp"));
        ASSERT_TRUE(QDir().mkpath(Out()));
    }
    QString Out() const { return dir_.path() + "/out"; }

    // The job folders in the scratch folder (the one folder the command makes in "TEMP"): none
    // once every job has ended.
    QStringList JobFolders() const {
        QStringList jobs;
        const QDir temp(dir_.path() + "/temp");
        for (const QString& scratch : temp.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            jobs += QDir(temp.filePath(scratch)).entryList({"job-*"}, QDir::Dirs | QDir::Hidden);
        }
        return jobs;
    }

    void Prepare(QProcess& process) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TEMP", dir_.path() + "/temp");
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir_.path());
    }

    Outcome Start(const QStringList& arguments) {
        QProcess process;
        Prepare(process);
        process.start(TestBin() + "/brindlemark-join", arguments);
        EXPECT_TRUE(process.waitForFinished(120000));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardOutput(), process.readAllStandardError()};
    }

    QTemporaryDir dir_;
};

TEST_F(BatchCommand, JoinsIntoTheOutputFolder) {
    ASSERT_TRUE(MakeSolidGif(30, 20, Qt::red, dir_.path() + "/a.gif"));
    ASSERT_TRUE(MakeSolidGif(10, 40, Qt::blue, dir_.path() + "/b.gif"));
    const Outcome run =
        Start({"--vertical", "--colors", "16", "--output", Out(), "a.gif", dir_.path() + "/b.gif"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");  // no progress when standard error is not a terminal
    QImageReader reader(Out() + "/joined.gif", "gif");
    const QImage out = reader.read();
    ASSERT_EQ(out.size(), QSize(30, 60));
    EXPECT_EQ(QColor(out.pixel(0, 0)), QColor(Qt::red));
    EXPECT_EQ(QColor(out.pixel(0, 59)), QColor(Qt::blue));
    EXPECT_EQ(QColor(out.pixel(29, 59)), QColor(240, 240, 240));  // the batch background
}

TEST_F(BatchCommand, TheExitStatusSaysWhetherEveryPictureArrived) {
    ASSERT_TRUE(MakeSolidGif(30, 20, Qt::red, dir_.path() + "/a.gif"));
    {
        QFile text(dir_.path() + "/notes.gif");
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
    }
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
          "brindlemark-join: 2 of 3 pictures are missing from " +
              platform::NativePath(Out() + "/joined.gif").toUtf8()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files.join(' ').toStdString());
        QDir(Out()).removeRecursively();
        QDir().mkpath(Out());
        const Outcome run = Start(QStringList{"--output", Out()} + c.files);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, "");
        const QList<QByteArray> lines =
            run.err.isEmpty() ? QList<QByteArray>() : run.err.trimmed().split('\n');
        ASSERT_EQ(lines.size(), c.lines.size()) << run.err.toStdString();
        for (int i = 0; i < lines.size(); ++i) {
            EXPECT_TRUE(lines[i].startsWith(c.lines[i])) << lines[i].toStdString();
        }
        EXPECT_EQ(QDir(Out()).entryList(QDir::Files),
                  c.status == 1 ? QStringList() : QStringList{"joined.gif"});
        EXPECT_TRUE(JobFolders().isEmpty());
    }
}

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
            EXPECT_TRUE(result.readAll() == alone[job]) << "job " << job << " round " << round;
        }
    }
    EXPECT_TRUE(JobFolders().isEmpty());
}

// Windows has no signals that one process can send another.
#ifndef _WIN32
TEST_F(BatchCommand, AnInterruptedJobWritesNothingAndLeavesNothingBehind) {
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
        while (JobFolders().isEmpty() && clock.elapsed() < 20000) {
            QThread::msleep(5);
        }
        ASSERT_FALSE(JobFolders().isEmpty());
        ::kill(pid_t(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 128 + signal);
        EXPECT_EQ(process.readAllStandardError(),
                  "brindlemark-join: stopped; nothing was written\n");
        EXPECT_TRUE(JobFolders().isEmpty());
        EXPECT_EQ(QDir(Out()).entryList(QDir::Files), QStringList{"joined.gif"});
        EXPECT_EQ(QFileInfo(Out() + "/joined.gif").size(), 14);
    }
}
#endif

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

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
