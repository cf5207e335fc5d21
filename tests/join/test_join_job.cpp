#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPalette>
#include <QSet>
#include <QTemporaryDir>
#include <filesystem>
#include <system_error>

#include "join/converter.h"
#include "join/join_job.h"
#include "platform/error_report.h"
#include "platform/platform.h"
#include "platform/scratch_folder.h"
#include "test_support.h"

using jointest::Near;

namespace {

const QString kLocation = QStringLiteral("in Corvex2021/08/31.modJoinImages.JoinImages ");
// Paths are put together as the program does, with the platform's separator.
const QString kSep = QString(platform::kSeparator);

class JoinJob : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir().mkpath(Temp()));
        ASSERT_TRUE(QDir().mkpath(Out()));
        ASSERT_TRUE(QDir().mkpath(In()));
        savedTemp_ = qgetenv("TEMP");
        qputenv("TEMP", Temp().toLocal8Bit());
        host_.folder = Out() + kSep;
    }
    void TearDown() override { qputenv("TEMP", savedTemp_); }

    QString Temp() const { return platform::NativePath(dir_.path() + kSep + "temp"); }
    QString Scratch() const { return platform::ScratchFolder(); }  // inside Temp()
    QString Out() const { return platform::NativePath(dir_.path() + kSep + "out"); }
    QString In() const { return platform::NativePath(dir_.path() + kSep + "in"); }

    // A solid GIF in the input folder; returns its path.
    QString Solid(const QString& name, int width, int height, const QColor& color) {
        const QString path = platform::NativePath(In() + "/" + name);
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(jointest::MakeSolidGif(width, height, color, path)) << name.toStdString();
        return path;
    }

    join::JoinResult Join(bool vertical) {
        return join::JoinImages(host_, sink_, host_.folder + "joined.bmp", vertical);
    }

    static QImage Read(const QString& path) {
        QImageReader reader(path, "gif");
        return reader.read();
    }

    QString Report(const QString& description, int step) const {
        return platform::ErrorReportText(description, kLocation, step);
    }

    QTemporaryDir dir_;
    QByteArray savedTemp_;
    jointest::TestHost host_;
    jointest::RecordingSink sink_;
    const QColor background_ = QGuiApplication::palette().color(QPalette::Window);
};

TEST_F(JoinJob, LaysOutTheExampleHorizontally) {
    host_.entries = {Solid("a.gif", 100, 50, Qt::red), Solid("b.gif", 80, 70, Qt::green),
                     Solid("c.gif", 120, 40, Qt::blue)};
    const join::JoinResult result = Join(false);

    EXPECT_EQ(sink_.messages, QStringList());
    EXPECT_EQ(result.written, QStringList{Out() + kSep + "joined.gif"});
    const QImage out = Read(Out() + kSep + "joined.gif");
    ASSERT_EQ(out.size(), QSize(300, 70));
    const struct {
        int x, y;
        QColor color;
    } probes[] = {
        {0, 0, Qt::red},        {99, 49, Qt::red},      {100, 0, Qt::green},  {179, 69, Qt::green},
        {180, 0, Qt::blue},     {299, 39, Qt::blue},    {0, 50, background_}, {99, 69, background_},
        {180, 40, background_}, {299, 69, background_},
    };
    for (const auto& p : probes) {
        EXPECT_TRUE(Near(out.pixel(p.x, p.y), p.color)) << p.x << "," << p.y;
    }
    // Nothing of the job is left but the result and the scratch copies.
    EXPECT_FALSE(QFileInfo::exists(Out() + kSep + "joined.bmp"));
    EXPECT_FALSE(QFileInfo::exists(join::ConverterFile(Scratch())));
    EXPECT_FALSE(QFileInfo::exists(Scratch() + kSep + "a.bmp"));
    EXPECT_TRUE(QFileInfo::exists(Scratch() + kSep + "a.gif"));
    EXPECT_EQ(host_.progressTexts,
              (QStringList{"Processing: a.gif", "Processing: b.gif", "Processing: c.gif"}));
    ASSERT_EQ(host_.progressValues.size(), 3);
    EXPECT_DOUBLE_EQ(host_.progressValues[0], 100.0 / 3.0);
    EXPECT_DOUBLE_EQ(host_.progressValues[2], 100.0);
}

TEST_F(JoinJob, LaysOutTheExampleVertically) {
    host_.entries = {Solid("a.gif", 100, 50, Qt::red), Solid("b.gif", 80, 70, Qt::green),
                     Solid("c.gif", 120, 40, Qt::blue)};
    Join(true);

    EXPECT_EQ(sink_.messages, QStringList());
    const QImage out = Read(Out() + kSep + "joined.gif");
    ASSERT_EQ(out.size(), QSize(120, 160));
    const struct {
        int x, y;
        QColor color;
    } probes[] = {
        {0, 0, Qt::red},         {99, 49, Qt::red},      {0, 50, Qt::green},
        {79, 119, Qt::green},    {0, 120, Qt::blue},     {119, 159, Qt::blue},
        {100, 0, background_},   {119, 49, background_}, {80, 50, background_},
        {119, 119, background_},
    };
    for (const auto& p : probes) {
        EXPECT_TRUE(Near(out.pixel(p.x, p.y), p.color)) << p.x << "," << p.y;
    }
}

struct LimitCase {
    bool vertical;
    QList<int> lengths;              // along the joining direction, one picture each
    QList<QList<int>> partsOfParts;  // picture indexes in each part; empty: one joined.gif
};

TEST_F(JoinJob, SizeLimitWritesPartsWithEveryPictureOnce) {
    const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    const LimitCase cases[] = {
        {false, {6000, 6000, 4383}, {}},
        {false, {6000, 6000, 4384}, {{0, 1}, {2}}},
        {false, {20000, 100}, {{0}, {1}}},  // wider than the limit on its own
        {false, {100, 16383, 16383, 7}, {{0}, {1}, {2}, {3}}},
        {false, {16000, 383, 5, 16378}, {{0, 1}, {2, 3}}},
        {true, {30000, 30000, 5535}, {}},
        {true, {30000, 30000, 5536}, {{0, 1}, {2}}},
    };
    int round = 0;
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(round);
        QDir(Out()).removeRecursively();
        QDir().mkpath(Out());
        sink_.messages.clear();
        host_.entries.clear();
        for (int i = 0; i < c.lengths.size(); ++i) {
            const int length = c.lengths[i];
            host_.entries.append(Solid(QString("r%1-%2.gif").arg(round).arg(i),
                                       c.vertical ? 2 : length, c.vertical ? length : 2,
                                       colors[i]));
        }
        const join::JoinResult result = Join(c.vertical);
        EXPECT_EQ(sink_.messages, QStringList());

        QList<QList<int>> parts = c.partsOfParts;
        const bool single = parts.isEmpty();
        if (single) {
            parts.append(QList<int>());
            for (int i = 0; i < c.lengths.size(); ++i) {
                parts.last().append(i);
            }
        }
        QStringList expected;
        for (int n = 0; n < parts.size(); ++n) {
            const QString gif = single ? Out() + kSep + "joined.gif"
                                       : Out() + kSep + QString("joined-%1.gif").arg(n + 1);
            expected.append(gif);
            const QImage out = Read(gif);
            int along = 0;
            for (int i : parts[n]) {
                const int mid = along + c.lengths[i] / 2;
                EXPECT_TRUE(Near(c.vertical ? out.pixel(0, mid) : out.pixel(mid, 0), colors[i]))
                    << "part " << n + 1 << " picture " << i;
                along += c.lengths[i];
            }
            EXPECT_EQ(c.vertical ? out.height() : out.width(), along) << gif.toStdString();
            EXPECT_EQ(c.vertical ? out.width() : out.height(), 2);
        }
        EXPECT_EQ(result.written, expected);
        EXPECT_EQ(QDir(Out()).entryList(QDir::Files).size(), expected.size());
        ++round;
    }
}

TEST_F(JoinJob, SameNamesInTwoFoldersTwiceAndSeveralDots) {
    host_.entries = {Solid("one/pic.gif", 10, 10, Qt::red), Solid("two/pic.gif", 10, 10, Qt::green),
                     platform::NativePath(In() + "/one/pic.gif"),
                     Solid("x.y.z.gif", 10, 10, Qt::blue)};
    const join::JoinResult result = Join(false);
    EXPECT_EQ(sink_.messages, QStringList());
    ASSERT_EQ(result.written.size(), 1);
    const QImage out = Read(result.written[0]);
    ASSERT_EQ(out.size(), QSize(40, 10));
    EXPECT_TRUE(Near(out.pixel(5, 5), Qt::red));
    EXPECT_TRUE(Near(out.pixel(15, 5), Qt::green));
    EXPECT_TRUE(Near(out.pixel(25, 5), Qt::red));
    EXPECT_TRUE(Near(out.pixel(35, 5), Qt::blue));
    EXPECT_TRUE(QFileInfo::exists(Scratch() + kSep + "x.y.z.gif"));
}

TEST_F(JoinJob, ReducesWithTheOptionsReadForEveryEntry) {
    host_.entries = {Solid("a.gif", 100, 50, Qt::red), Solid("b.gif", 100, 50, Qt::green),
                     Solid("c.gif", 100, 50, Qt::blue)};
    host_.reduced = true;
    host_.percent = 50;
    // The user changes the options while the job runs: entry 2 at 20 %, entry 3 at full size.
    host_.onProgress = [&](int entry) {
        if (entry == 2) {
            host_.percent = 20;
        } else if (entry == 3) {
            host_.reduced = false;
        }
    };
    Join(false);
    EXPECT_EQ(sink_.messages, QStringList());
    const QImage out = Read(Out() + kSep + "joined.gif");
    ASSERT_EQ(out.size(), QSize(50 + 20 + 100, 50));
    EXPECT_TRUE(Near(out.pixel(49, 24), Qt::red));
    EXPECT_TRUE(Near(out.pixel(50, 0), Qt::green));
    EXPECT_TRUE(Near(out.pixel(69, 9), Qt::green));
    EXPECT_TRUE(Near(out.pixel(50, 10), background_));
    EXPECT_TRUE(Near(out.pixel(70, 49), Qt::blue));
    EXPECT_TRUE(QFileInfo::exists(Scratch() + kSep + "001.bmp"));
    EXPECT_TRUE(QFileInfo::exists(Scratch() + kSep + "002.bmp"));
}

TEST_F(JoinJob, AReducedSideThatRoundsToZeroKeepsOnePixel) {
    host_.entries = {Solid("a.gif", 40, 300, Qt::red)};
    host_.reduced = true;
    host_.percent = 1;
    Join(false);
    EXPECT_EQ(sink_.messages, QStringList());
    EXPECT_EQ(Read(Out() + kSep + "joined.gif").size(), QSize(1, 3));
}

TEST_F(JoinJob, ColourOptionsReachTheConverter) {
    QImage ramp(256, 4, QImage::Format_RGB32);
    for (int x = 0; x < 256; ++x) {
        for (int y = 0; y < 4; ++y) {
            ramp.setPixel(x, y, qRgb(x, 255 - x, (x * 7) % 256));
        }
    }
    ASSERT_TRUE(jointest::MakeGif(ramp, In() + kSep + "ramp.gif"));
    host_.entries = {In() + kSep + "ramp.gif"};
    for (int colors : {8, 256}) {
        host_.colors = colors;
        Join(false);
        const QImage out = Read(Out() + kSep + "joined.gif");
        ASSERT_EQ(out.size(), QSize(256, 4));
        QSet<QRgb> distinct;
        for (int x = 0; x < 256; ++x) {
            distinct.insert(out.pixel(x, 0));
        }
        if (colors == 8) {
            EXPECT_LE(distinct.size(), 8);
        } else {
            EXPECT_GT(distinct.size(), 64);
        }
    }
}

TEST_F(JoinJob, FailingEntriesAreReportedLeftOutAndTheJobGoesOn) {
    QFile text(In() + kSep + "notes.gif");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("this is not a picture");
    text.close();
    const QStringList entries = {Solid("a.gif", 10, 10, Qt::red), In() + kSep + "missing.gif",
                                 In() + kSep + "notes.gif", Solid("b.gif", 10, 10, Qt::green)};
    // Full size fails at the load of the converted bitmap, reduced size at its measuring load.
    for (const auto& [reduced, loadStep] : {std::pair{false, 198}, std::pair{true, 182}}) {
        SCOPED_TRACE(reduced ? "reduced" : "full size");
        sink_.messages.clear();
        host_.entries = entries;
        host_.reduced = reduced;
        host_.percent = 100;
        const join::JoinResult result = Join(false);

        EXPECT_EQ(
            sink_.messages,
            (QStringList{Report("File not found: " + In() + kSep + "missing.gif", 156),
                         Report("File not found: " + Scratch() + kSep + "missing.bmp", loadStep),
                         Report("File not found: " + Scratch() + kSep + "notes.bmp", loadStep)}));
        EXPECT_EQ(result.failures, 3);
        ASSERT_EQ(result.written, QStringList{Out() + kSep + "joined.gif"});
        // The entries that failed leave no trace: the two good pictures sit side by side.
        const QImage out = Read(Out() + kSep + "joined.gif");
        ASSERT_EQ(out.size(), QSize(20, 10));
        EXPECT_TRUE(Near(out.pixel(0, 0), Qt::red));
        EXPECT_TRUE(Near(out.pixel(9, 9), Qt::red));
        EXPECT_TRUE(Near(out.pixel(10, 0), Qt::green));
        EXPECT_TRUE(Near(out.pixel(19, 9), Qt::green));
    }
}

TEST_F(JoinJob, NothingLoadedWritesNoResultAndRemovesTheOldOne) {
    QFile old(Out() + kSep + "joined.gif");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous result");
    old.close();
    host_.entries = {In() + kSep + "missing.gif"};
    const join::JoinResult result = Join(true);
    EXPECT_TRUE(result.written.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Out() + kSep + "joined.gif"));
    EXPECT_EQ(sink_.messages.size(), 3);
    EXPECT_TRUE(sink_.messages.last().contains("at line 252\r\r"));
}

TEST_F(JoinJob, AnUnsafeScratchFolderIsNeverUsed) {
    const QString elsewhere = platform::NativePath(dir_.path() + "/elsewhere");
    QDir().mkpath(elsewhere);
    std::error_code error;
    std::filesystem::create_directory_symlink(elsewhere.toStdU16String(),
                                              Scratch().toStdU16String(), error);
    if (error) {
        GTEST_SKIP() << "links cannot be made here: " << error.message();
    }
    host_.entries = {Solid("a.gif", 10, 10, Qt::red)};
    const join::JoinResult result = Join(false);
    const QString refused = "Permission denied: " + Scratch() + " (it is a link)";
    ASSERT_GE(sink_.messages.size(), 3);
    EXPECT_EQ(sink_.messages[0], Report(refused, 102));
    EXPECT_EQ(sink_.messages[1], Report(refused, 156));
    EXPECT_EQ(sink_.messages[2], Report(refused, 170));
    EXPECT_TRUE(result.written.isEmpty());
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

}  // namespace

int main(int argc, char** argv) {
    // Test discovery runs the program without the test environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
