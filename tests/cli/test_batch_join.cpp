#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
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
    EXPECT_FALSE(parsed.options.vertical);
    EXPECT_FALSE(parsed.options.reduced);
    EXPECT_EQ(parsed.options.colors, 256);
    EXPECT_FALSE(parsed.options.dither);
    EXPECT_FALSE(parsed.options.interlace);
    const QString folder = platform::NativePath(dir.path() + "/");
    EXPECT_EQ(parsed.options.outputFolder, folder);
    // Paths written with "/" come in the platform's form ("pics\b.gif" on Windows).
    EXPECT_EQ(parsed.options.files, (QStringList{"a.gif", platform::NativePath("pics/b.gif")}));

    parsed = cli::ParseCommandLine({"--vertical", "--reduce", "25", "--colors=8", "--dither",
                                    "--interlace", "--output", dir.path() + "/", "--", "--x.gif"},
                                   "/nowhere");
    ASSERT_EQ(parsed.error, "");
    EXPECT_TRUE(parsed.options.vertical);
    EXPECT_TRUE(parsed.options.reduced);
    EXPECT_EQ(parsed.options.percent, 25);
    EXPECT_EQ(parsed.options.colors, 8);
    EXPECT_TRUE(parsed.options.dither);
    EXPECT_TRUE(parsed.options.interlace);
    EXPECT_EQ(parsed.options.outputFolder, folder);
    EXPECT_EQ(parsed.options.files, QStringList{"--x.gif"});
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

    Outcome Start(const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TEMP", dir_.path() + "/temp");
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir_.path());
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

TEST_F(BatchCommand, PrintsEachFailureOnOneLineAndFailsWithoutAResult) {
    const Outcome run = Start({"--output", Out(), "gone.gif"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    const QList<QByteArray> lines = run.err.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3) << run.err.toStdString();
    EXPECT_TRUE(
        lines[0].startsWith("File not found: gone.gif in Corvex2021/08/31.modJoinImages"
                            ".JoinImages at line 156  Please email screenshot"));
    EXPECT_TRUE(lines[1].contains("at line 198"));
    EXPECT_TRUE(lines[2].contains("at line 252"));
    EXPECT_TRUE(QDir(Out()).isEmpty());
}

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
