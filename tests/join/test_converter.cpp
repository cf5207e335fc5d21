#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QOperatingSystemVersion>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <thread>

#include "join/converter.h"
#include "platform/platform.h"
#include "platform/runtime_error.h"
#include "test_support.h"

namespace {

// The built converter.
QString BuiltConverter() {
    return jointest::TestBin() + "/nconvert" + platform::kExecutableSuffix;
}

const bool kWindows = QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows;

// This test program, which stands in for a converter that waits and ends with a given status
// (see main()).
QString SelfProgram() {
    return QCoreApplication::applicationFilePath();
}

// The arguments that make SelfProgram() wait `milliseconds` and end with `exitCode`, followed
// by `rest` (which it ignores).
QStringList SelfArguments(int milliseconds, int exitCode, const QStringList& rest = {"x.gif"}) {
    return QStringList{"--wait-ms", QString::number(milliseconds), QString::number(exitCode)} +
           rest;
}

// What the system says when a file is to replace a folder: Linux's EISDIR; on Windows the system's
// own words for ERROR_ACCESS_DENIED (5), without the closing full stop, as the converter gives
// them.
QString ReplaceOntoFolderReason() {
    if (!kWindows) {
        return "Is a directory";
    }
    QString reason = qt_error_string(5).trimmed();
    while (reason.endsWith('.')) {
        reason.chop(1);
    }
    return reason;
}

// Windows has no permission bits: group and others read as the owner.
bool PermissionBitsExist() {
    return !kWindows;
}

struct OptionsCase {
    bool dither;
    bool interlace;
    int colors;
    const char* options;
};

TEST(Converter, OptionsAndArgumentsForEveryCombination) {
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
        const QStringList expected = QStringList{"-out", "gif"} +
                                     options.split(' ', Qt::SkipEmptyParts) +
                                     QStringList{"/o/a b/joined.bmp"};
        EXPECT_EQ(join::GifArguments(options, "/o/a b/joined.bmp"), expected);
    }
    EXPECT_EQ(join::BitmapArguments("/t/entry-1.gif"),
              (QStringList{"-out", "bmp", "/t/entry-1.gif"}));
}

class RunConverterTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString converter() const { return BuiltConverter(); }

    // The description RunConverter throws, or "" when it succeeds.
    QString failure(const QString& program, const QStringList& arguments, const QString& shown) {
        try {
            EXPECT_TRUE(join::RunConverter(program, arguments, shown));
            return QString();
        } catch (const platform::RuntimeError& e) {
            return e.description();
        }
    }

    QTemporaryDir dir;
};

TEST_F(RunConverterTest, TheConvertersReasonNamesTheFileTheUserKnows) {
    const QString text = dir.path() + "/entry-1.gif";
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("just some text");
    }
    const QString truncated = dir.path() + "/entry-2.gif";
    ASSERT_TRUE(jointest::MakeSolidGif(40, 30, Qt::red, truncated));
    QFile::resize(truncated, QFileInfo(truncated).size() - 20);
    const QString folderInput = dir.path() + "/entry-3.gif";
    QDir().mkpath(folderInput);
    ASSERT_TRUE(jointest::MakeSolidGif(4, 3, Qt::red, dir.path() + "/entry-4.gif"));
    const QString folderOutput = dir.path() + "/entry-4.bmp";
    QDir().mkpath(folderOutput);

    const struct {
        QString input;
        QString expected;
    } cases[] = {
        {text,
         "Not a picture this program reads (GIF, PNG, JPEG, BMP, WebP or TIFF): "
         "/pictures/notes.gif"},
        {truncated, "Truncated GIF data: /pictures/notes.gif"},
        {folderInput, "Is a folder, not a file: /pictures/notes.gif"},
        // A fault of the scratch folder names the scratch file: the user's file is not at fault.
        {dir.path() + "/entry-4.gif",
         "Cannot replace output file: " + ReplaceOntoFolderReason() + ": " + folderOutput},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(failure(converter(), join::BitmapArguments(c.input), "/pictures/notes.gif"),
                  c.expected);
    }
}

TEST_F(RunConverterTest, StartFailuresCrashesAndSilentFailuresAreReported) {
    const QString missing = dir.path() + "/no such/nconvert";
    EXPECT_EQ(failure(missing, join::BitmapArguments("x.gif"), "/p/x.gif"),
              "File not found: " + missing);
    if (!kWindows) {
        EXPECT_EQ(failure("/bin/sh", {"-c", "kill -KILL $$", "x.gif"}, "/p/x.gif"),
                  "The converter ended abnormally: /p/x.gif");
    }
    EXPECT_EQ(failure(SelfProgram(), SelfArguments(0, 4), "/p/x.gif"),
              "The converter failed (exit status 4): /p/x.gif");
    // Success without the output file is no success.
    EXPECT_EQ(failure(SelfProgram(), SelfArguments(0, 0, {dir.path() + "/x.gif"}), "/p/x.gif"),
              "The converter wrote nothing: /p/x.gif");
}

TEST_F(RunConverterTest, AnyCharacterInAPathReachesTheConverterUnchanged) {
    // Names as odd as the platform allows ("\"" is not allowed in a Windows name).
    const QString folder =
        dir.path() + (kWindows ? "/a 'quoted' %folder%; x" : "/a \"quoted\" $(folder); x");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString odd = kWindows ? "it's & %PATH% ^here" : "it's \"here\" & $HOME";
    const QString input = folder + "/" + odd + ".gif";
    ASSERT_TRUE(jointest::MakeSolidGif(3, 2, Qt::red, input));
    EXPECT_EQ(failure(converter(), join::BitmapArguments(input), input), "");
    EXPECT_TRUE(QFileInfo::exists(folder + "/" + odd + ".bmp"));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/a "));
}

TEST_F(RunConverterTest, ACancelStopsTheRunningProgramAtOnce) {
    QElapsedTimer clock;
    clock.start();
    int asked = 0;
    const bool finished = join::RunConverter(SelfProgram(), SelfArguments(20000, 0), "/p/x.gif",
                                             [&] { return ++asked >= 3; });
    EXPECT_FALSE(finished);
    EXPECT_GE(asked, 3);
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST_F(RunConverterTest, PendingEventsRunWhileItWaits) {
    bool delivered = false;
    QTimer::singleShot(0, [&] { delivered = true; });
    EXPECT_EQ(failure(SelfProgram(), SelfArguments(200, 3), "/p/x.gif"),
              "The converter failed (exit status 3): /p/x.gif");
    EXPECT_TRUE(delivered);
}

TEST(Converter, ResourceHoldsTheBuiltConverter) {
    // The converter as embedded: the built one without its debugging information.
    QFile built(jointest::TestBin() + "/embedded/nconvert" + platform::kExecutableSuffix);
    ASSERT_TRUE(built.open(QIODevice::ReadOnly));
    EXPECT_EQ(join::LoadConverterResource(), built.readAll());
}

TEST(Converter, InstallRewritesAFileOfTheSameSizeThatDiffersAnywhere) {
    // Longer than the blocks the comparison reads, so that a difference past the first counts.
    QByteArray bytes(200 * 1024 + 7, 'c');
    bytes[0] = '#';
    for (const qsizetype at : {qsizetype{0}, qsizetype{65536}, bytes.size() - 1}) {
        QTemporaryDir dir;
        const QString path = join::ConverterFile(dir.path());
        QByteArray planted = bytes;
        planted[at] = 'x';
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(planted), planted.size());
        }
        join::InstallConverter(bytes, path);
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_TRUE(written.readAll() == bytes) << "differing at " << at;
    }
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

TEST(Converter, ReadyConverterRunsFromSealedMemoryOrFromTheFolder) {
    const QByteArray bytes = join::LoadConverterResource();
    for (const bool sealing : {true, false}) {
        SCOPED_TRACE(sealing ? "sealed in memory" : "written into the folder");
        platform::SealedProgram::AllowForTesting(sealing);
        QTemporaryDir dir;
        const QString gif = dir.path() + "/in.gif";
        ASSERT_TRUE(jointest::MakeSolidGif(4, 3, Qt::red, gif));
        std::shared_ptr<const platform::SealedProgram> sealed;
        const QString converter = join::ReadyConverter(bytes, dir.path(), sealed);
        platform::SealedProgram::AllowForTesting(true);
        EXPECT_TRUE(join::RunConverter(converter, join::BitmapArguments(gif), gif));
        const QImage bitmap(dir.path() + "/in.bmp");
        ASSERT_EQ(bitmap.size(), QSize(4, 3));
        EXPECT_EQ(bitmap.pixel(3, 2), QColor(Qt::red).rgb());
        const bool written = QFileInfo::exists(join::ConverterFile(dir.path()));
        // Exactly one of the two: sealed in memory, or written into the folder.
        EXPECT_EQ(written, sealed == nullptr);
        if (!sealing) {
            EXPECT_EQ(sealed, nullptr);
        }
#ifdef __linux__
        if (sealing && !sealed && QFileInfo(QStringLiteral("/proc/self/fd")).isDir()) {
            ADD_FAILURE() << "Linux with /proc starts programs from memory";
        }
        if (sealed) {
            EXPECT_FALSE(converter.startsWith(dir.path()));
            // One sealed copy serves every job of the process.
            QTemporaryDir other;
            std::shared_ptr<const platform::SealedProgram> again;
            EXPECT_EQ(join::ReadyConverter(bytes, other.path(), again), converter);
            EXPECT_EQ(again, sealed);
            // Sealed: nothing can change the bytes once they are checked.
            const int fd = ::open(QFile::encodeName(converter).constData(), O_WRONLY);
            if (fd >= 0) {
                EXPECT_EQ(::write(fd, "x", 1), -1);
                ::close(fd);
            }
            QFile copy(converter);
            ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
            EXPECT_TRUE(copy.readAll() == bytes);
            // The resource is copied from the program's file; bytes anywhere else are written
            // from memory, and come out the same.
            const QByteArray onHeap(bytes.constData(), bytes.size());
            const auto fromHeap = platform::SealedProgram::Create(onHeap, "nconvert");
            ASSERT_NE(fromHeap, nullptr);
            QFile heapCopy(fromHeap->Path());
            ASSERT_TRUE(heapCopy.open(QIODevice::ReadOnly));
            EXPECT_TRUE(heapCopy.readAll() == bytes);
        }
#else
        EXPECT_EQ(sealed, nullptr);
#endif
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "--wait-ms") == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
        return std::atoi(argv[3]);
    }
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
