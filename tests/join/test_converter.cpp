#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QOperatingSystemVersion>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "join/converter.h"
#include "platform/platform.h"
#include "test_support.h"

namespace {

// The built converter.
QString BuiltConverter() {
    return jointest::TestBin() + "/nconvert" + platform::kExecutableSuffix;
}

// This test program run as a slow program that ignores its other arguments (see main()).
QString SlowProgram(int milliseconds) {
    return "\"" + QCoreApplication::applicationFilePath() + "\" --sleep-ms " +
           QString::number(milliseconds);
}

// Windows has no permission bits: group and others read as the owner.
bool PermissionBitsExist() {
    return QOperatingSystemVersion::currentType() != QOperatingSystemVersion::Windows;
}

struct OptionsCase {
    bool dither;
    bool interlace;
    int colors;
    const char* options;
};

TEST(Converter, OptionsAndCommandLinesForEveryCombination) {
    const OptionsCase cases[] = {
        {false, false, 0, ""},
        {true, false, 0, "-dither "},
        {false, true, 0, "-i "},
        {true, true, 0, "-dither -i "},
        {false, false, 256, "-colors 256"},
        {false, false, 216, "-colors 216"},
        {false, false, 128, "-colors 128"},
        {false, false, 64, "-colors 64"},
        {false, false, 32, "-colors 32"},
        {false, false, 16, "-colors 16"},
        {false, false, 8, "-colors 8"},
        {true, false, 8, "-dither -colors 8"},
        {false, true, 16, "-i -colors 16"},
        {true, true, 256, "-dither -i -colors 256"},
        {true, true, 100, "-dither -i "},  // not a choice of the panel: no colour piece
    };
    for (const OptionsCase& c : cases) {
        SCOPED_TRACE(c.options);
        const QString options = join::ConverterOptions(c.dither, c.interlace, c.colors);
        EXPECT_EQ(options, QString::fromLatin1(c.options));
        EXPECT_EQ(join::GifCommandLine("/t", options, "/o/joined.bmp"),
                  "\"" + join::ConverterFile("/t") + "\" -out gif " +
                      QString::fromLatin1(c.options) + " \"/o/joined.bmp\"");
    }
    const QString t = "\"" + join::ConverterFile("/t") + "\"";
    EXPECT_EQ(join::GifCommandLine("/t", "", "/o/joined.bmp"), t + " -out gif  \"/o/joined.bmp\"");
    EXPECT_EQ(join::GifCommandLine("/t", "-dither ", "/o/joined.bmp"),
              t + " -out gif -dither  \"/o/joined.bmp\"");
    EXPECT_EQ(join::BitmapCommandLine("/tmp/a b", "/tmp/a b/x.y.gif"),
              "\"" + join::ConverterFile("/tmp/a b") + "\" -out bmp \"/tmp/a b/x.y.gif\"");
}

TEST(Converter, RunAndWaitOfAMissingProgramGivesTheStartError) {
    QTemporaryDir dir;
    const QString missing = dir.path() + "/no such/nconvert";
    for (int style : {0, 6, 7, -1}) {
        EXPECT_EQ(join::RunAndWait("\"" + missing + "\" -out bmp \"x.gif\"", style), -2147221451);
    }
    EXPECT_EQ(join::RunAndWait(""), 5 + join::kStartErrorBase);
}

TEST(Converter, RunAndWaitReturnsTheExitCodeAndKeepsQuotedPathsWhole) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/with blank";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString converter = join::ConverterFile(folder);
    ASSERT_TRUE(QFile::copy(BuiltConverter(), converter));
    ASSERT_TRUE(jointest::MakeSolidGif(3, 2, Qt::red, folder + "/a picture.gif"));

    EXPECT_EQ(join::RunAndWait(join::BitmapCommandLine(folder, folder + "/a picture.gif"), 0), 0);
    EXPECT_TRUE(QFileInfo::exists(folder + "/a picture.bmp"));
    EXPECT_EQ(join::RunAndWait("\"" + converter + "\" -out bmp \"" + folder + "/gone.gif\""), 1);
    EXPECT_EQ(join::RunAndWait("\"" + converter + "\" -out"), 2);
}

TEST(Converter, RunAndWaitDeliversPendingEventsWhileItWaits) {
    bool delivered = false;
    QTimer::singleShot(0, [&] { delivered = true; });
    EXPECT_EQ(join::RunAndWait(SlowProgram(200), 0), 0);
    EXPECT_TRUE(delivered);
}

TEST(Converter, RunAndWaitNeverGoesThroughAShell) {
    QTemporaryDir dir;
    const QString marker = dir.path() + "/marker";
    // What a POSIX shell or the Windows command interpreter would take as a second command.
    for (const QString& rest :
         {"x; touch \"" + marker + "\"", "$(touch \"" + marker + "\")",
          "x & type nul > \"" + marker + "\"", "x | type nul > \"" + marker + "\""}) {
        EXPECT_EQ(join::RunAndWait(SlowProgram(0) + " " + rest, 0), 0) << rest.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(marker));
}

TEST(Converter, ResourceHoldsTheBuiltConverter) {
    QFile built(BuiltConverter());
    ASSERT_TRUE(built.open(QIODevice::ReadOnly));
    EXPECT_EQ(join::LoadConverterResource(), built.readAll());
}

TEST(Converter, InstallReusesOnlyAnEqualFile) {
    QTemporaryDir dir;
    const QString path = join::ConverterFile(dir.path());
    EXPECT_EQ(path, dir.path() + platform::kSeparator + "nconvert" + platform::kExecutableSuffix);
    const QByteArray bytes("#!/bin/true\nconverter bytes");

    join::InstallConverter(bytes, path);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), bytes);
    written.close();
    EXPECT_TRUE(QFileInfo(path).isExecutable());
    if (PermissionBitsExist()) {
        EXPECT_EQ(QFileInfo(path).permissions() & 0x0077, 0);  // nothing for group or others
    }

    // An equal file is kept as it is, not rewritten.
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    join::InstallConverter(bytes, path);
    EXPECT_EQ(QFileInfo(path).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());

    // A different file is written afresh.
    {
        QFile planted(path);
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly | QIODevice::Truncate));
        planted.write("planted");
    }
    join::InstallConverter(bytes, path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), bytes);
    written.close();

    // A link in its place is replaced by a plain file; the link's target is left alone.
    const QString target = dir.path() + "/target";
    {
        QFile t(target);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write(bytes);
    }
    QFile::remove(path);
    std::error_code error;
    std::filesystem::create_symlink(target.toStdU16String(), path.toStdU16String(), error);
    if (error) {
        GTEST_SKIP() << "links cannot be made here: " << error.message();
    }
    join::InstallConverter(bytes, path);
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_TRUE(QFileInfo(path).isFile());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--sleep-ms") == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
        return 0;
    }
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
