/*
 * Runs whole join jobs through the JoinJob fixture: inputs are mostly solid-colour GIFs, the
 * joined picture is read back and probed with Near at chosen pixels, and host_ and sink_ record
 * progress texts, progress values and reported messages. The tests cover both layouts, splitting
 * into numbered parts at a size limit, reduction, the colour count, entries that cannot be joined,
 * a full disk, cancellation, an unstartable converter and an unfit scratch folder. Where no new
 * result is written, the earlier result in the output folder must stay as it was, and several
 * tests require that nothing be left in the scratch folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMap>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>

#include "job_fixture.h"
#include "join/converter.h"
#include "join/join_job.h"
#include "platform/error_report.h"
#ifdef Q_OS_WIN
#include "platform/windows_support.h"
#endif
#include "test_support.h"
#include "tests/file_support.h"

using jointest::JoinJob;
using jointest::Near;

namespace {

// A name that needs quoting on the converter's command line. Windows allows no `"` in a file name;
// there a `'`, a `%` pair and an `&` stand in for it.
#ifdef Q_OS_WIN
const QString kQuotedName = QStringLiteral("say 'hi' %TEMP% & go.gif");
#else
// Used as an entry name, with the progress text that shows it checked further down.
const QString kQuotedName = QStringLiteral("say \"hi\".gif");
#endif

// What the system says of a folder that is not there.
#ifdef Q_OS_WIN
const QString kNoFolder = platform::WindowsMessage(ERROR_PATH_NOT_FOUND);
#else
// The system's text for a missing folder, expected in brackets in the scratch folder report.
const QString kNoFolder = QStringLiteral("No such file or directory");
#endif

// Leaves the converter unable to start, as a scratch folder mounted without the right to run
// programs does. Windows has no run right to take away; a file that is no program does the same.
bool MakeUnstartable(const QString& converter) {
#ifdef Q_OS_WIN
    // Overwrites the converter with 13 bytes of text and succeeds only if all 13 were written.
    QFile file(converter);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write("not a program") == 13;
#else
    // Keeps read and write for the owner but drops the run right.
    return QFile::setPermissions(converter, QFile::ReadOwner | QFile::WriteOwner);
#endif
}

// Horizontally the widths add up, 100 + 80 + 120 = 300, and the height is the tallest, 70.
// Pictures start at x 0, 100 and 180, aligned to the top, and the space below the shorter ones is
// background: (0, 50) lies just under the 50-pixel-high red picture.
TEST_F(JoinJob, LaysOutTheExampleHorizontally) {
    host_.entries = {Solid("a.gif", 100, 50, Qt::red), Solid("b.gif", 80, 70, Qt::green),
                     Solid("c.gif", 120, 40, Qt::blue)};
    const join::JoinResult result = Join(false);

    EXPECT_EQ(sink_.messages, QStringList());
    EXPECT_EQ(result.written, QStringList{Out("joined.gif")});
    const QImage out = Read(Out("joined.gif"));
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
    EXPECT_EQ(result.entries, 3);
    EXPECT_EQ(result.placed, 3);
    EXPECT_FALSE(result.cancelled);
    // Nothing of the job is left but the result.
    EXPECT_EQ(OutNames(), QStringList{"joined.gif"});
    EXPECT_EQ(ScratchLeft(), QStringList());
    EXPECT_EQ(host_.progressTexts,
              (QStringList{"Processing: a.gif", "Processing: b.gif", "Processing: c.gif"}));
    ASSERT_EQ(host_.progressValues.size(), 3);
    // Each entry advances progress by 100 / 3, so the values end at exactly 100.
    EXPECT_DOUBLE_EQ(host_.progressValues[0], 100.0 / 3.0);
    EXPECT_DOUBLE_EQ(host_.progressValues[2], 100.0);
}

// Vertically the heights add up, 50 + 70 + 40 = 160, and the width is the widest, 120. Pictures
// start at y 0, 50 and 120, aligned to the left, so (100, 0) lies right of the 100-pixel-wide red
// picture.
TEST_F(JoinJob, LaysOutTheExampleVertically) {
    host_.entries = {Solid("a.gif", 100, 50, Qt::red), Solid("b.gif", 80, 70, Qt::green),
                     Solid("c.gif", 120, 40, Qt::blue)};
    Join(true);

    EXPECT_EQ(sink_.messages, QStringList());
    const QImage out = Read(Out("joined.gif"));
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

// The side across the joining direction is always 2 pixels.
struct LimitCase {
    bool vertical;
    QList<int> lengths;              // along the joining direction, one picture each
    QList<QList<int>> partsOfParts;  // picture indexes in each part; empty: one joined.gif
};

TEST_F(JoinJob, SizeLimitWritesPartsWithEveryPictureOnce) {
    const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    // The cases set the limit at 16383 pixels across and 65535 down: 6000 + 6000 + 4383 = 16383
    // fits in one picture, and one pixel more splits it. Pictures fill a part in order until the
    // next would pass the limit: 16000 + 383 fills the first part, then 5 + 16378 the second. A
    // picture longer than the limit gets a part of its own.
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
        // The output folder is emptied each round, so the file count below sees only this round's
        // parts.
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

        // An empty list stands for every picture in one joined.gif.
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
            const QString gif =
                single ? Out("joined.gif") : Out(QString("joined-%1.gif").arg(n + 1));
            expected.append(gif);
            const QImage out = Read(gif);
            int along = 0;
            for (int i : parts[n]) {
                // Samples the middle of each picture along the part. For the part {2, 3} of the
                // fifth case, picture 2 is sampled at 2 and picture 3 at 5 + 8189 = 8194.
                const int mid = along + c.lengths[i] / 2;
                EXPECT_TRUE(Near(c.vertical ? out.pixel(0, mid) : out.pixel(mid, 0), colors[i]))
                    << "part " << n + 1 << " picture " << i;
                along += c.lengths[i];
            }
            EXPECT_EQ(c.vertical ? out.height() : out.width(), along) << gif.toStdString();
            EXPECT_EQ(c.vertical ? out.width() : out.height(), 2);
        }
        EXPECT_EQ(result.written, expected);
        // No files other than the expected parts may remain in the output folder.
        EXPECT_EQ(QDir(Out()).entryList(QDir::Files).size(), expected.size());
        ++round;
    }
}

// The same file name in two folders, one entry listed twice and a name with several dots are
// joined as four separate 10-pixel pictures, giving 40 x 10. The repeated red entry appears again
// at x 25.
TEST_F(JoinJob, SameNamesInTwoFoldersTwiceAndSeveralDots) {
    host_.entries = {Solid("one/pic.gif", 10, 10, Qt::red), Solid("two/pic.gif", 10, 10, Qt::green),
                     In("one/pic.gif"), Solid("x.y.z.gif", 10, 10, Qt::blue)};
    const join::JoinResult result = Join(false);
    EXPECT_EQ(sink_.messages, QStringList());
    ASSERT_EQ(result.written.size(), 1);
    const QImage out = Read(result.written[0]);
    ASSERT_EQ(out.size(), QSize(40, 10));
    EXPECT_TRUE(Near(out.pixel(5, 5), Qt::red));
    EXPECT_TRUE(Near(out.pixel(15, 5), Qt::green));
    EXPECT_TRUE(Near(out.pixel(25, 5), Qt::red));
    EXPECT_TRUE(Near(out.pixel(35, 5), Qt::blue));
}

// At 50 percent, 100 x 50 becomes 50 x 25, 40 x 20 becomes 20 x 10, and 60 x 90 becomes 30 x 45,
// giving 100 x 45. (0, 25) lies just under the reduced red picture.
TEST_F(JoinJob, ReducesEveryPictureToThePercentage) {
    host_.entries = {Solid("a.gif", 100, 50, Qt::red), Solid("b.gif", 40, 20, Qt::green),
                     Solid("c.gif", 60, 90, Qt::blue)};
    options_.reduced = true;
    options_.percent = 50;
    Join(false);
    EXPECT_EQ(sink_.messages, QStringList());
    const QImage out = Read(Out("joined.gif"));
    ASSERT_EQ(out.size(), QSize(50 + 20 + 30, 45));
    EXPECT_TRUE(Near(out.pixel(49, 24), Qt::red));
    EXPECT_TRUE(Near(out.pixel(0, 25), background_));
    EXPECT_TRUE(Near(out.pixel(50, 0), Qt::green));
    EXPECT_TRUE(Near(out.pixel(69, 9), Qt::green));
    EXPECT_TRUE(Near(out.pixel(50, 10), background_));
    EXPECT_TRUE(Near(out.pixel(70, 44), Qt::blue));
    EXPECT_TRUE(Near(out.pixel(99, 0), Qt::blue));
    EXPECT_EQ(ScratchLeft(), QStringList());

    // Not reduced, the percentage is not used.
    options_.reduced = false;
    // Unreduced, the full sizes give 100 + 40 + 60 = 200 across and 90 down.
    Join(false);
    EXPECT_EQ(Read(Out("joined.gif")).size(), QSize(100 + 40 + 60, 90));
}

// At 1 percent, 40 x 300 gives 0.4 x 3. The width that rounds to zero is kept at 1 pixel, so the
// result is 1 x 3.
TEST_F(JoinJob, AReducedSideThatRoundsToZeroKeepsOnePixel) {
    host_.entries = {Solid("a.gif", 40, 300, Qt::red)};
    options_.reduced = true;
    options_.percent = 1;
    Join(false);
    EXPECT_EQ(sink_.messages, QStringList());
    EXPECT_EQ(Read(Out("joined.gif")).size(), QSize(1, 3));
}

TEST_F(JoinJob, ColourOptionsReachTheConverter) {
    // Every column has its own colour, so the count of distinct colours in the first row shows how
    // many colours the converter kept.
    QImage ramp(256, 4, QImage::Format_RGB32);
    for (int x = 0; x < 256; ++x) {
        for (int y = 0; y < 4; ++y) {
            ramp.setPixel(x, y, qRgb(x, 255 - x, (x * 7) % 256));
        }
    }
    ASSERT_TRUE(jointest::MakeGif(ramp, In("ramp.gif")));
    host_.entries = {In("ramp.gif")};
    for (int colors : {8, 256}) {
        options_.colors = colors;
        Join(false);
        const QImage out = Read(Out("joined.gif"));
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

using filetest::Contents;
using filetest::Write;

TEST_F(JoinJob, EveryEntryThatCanBeJoinedArrivesInOrderAndEveryOtherIsReportedOnce) {
    // The earlier result, which is an entry of this job.
    ASSERT_TRUE(jointest::MakeSolidGif(6, 10, Qt::magenta, Out("joined.gif")));
    const QString missing = In("missing.gif");
    const QString notes = In("notes.gif");
    Write(notes, "these are notes, not a picture");
    const QString folder = In("folder.gif");
    QDir().mkpath(folder);
    const QString truncated = Solid("truncated.gif", 30, 30, Qt::gray);
    // Cutting 40 bytes from the end must produce the truncated-GIF report rather than a broken
    // picture.
    QFile::resize(truncated, QFileInfo(truncated).size() - 40);
    // The joined widths add up to 10 + 8 + 6 + 5 + 7 + 9 = 45 columns, laid out in entry order.
    const struct {
        QString path;
        int width;  // 0: not joined
        QColor color;
        QString report;
    } entries[] = {
        {Solid("a.gif", 10, 10, Qt::red), 10, Qt::red, {}},
        {missing, 0, {}, Report("File not found: " + missing, 156)},
        {Solid("photos/noext", 8, 10, Qt::green), 8, Qt::green, {}},
        {notes,
         0,
         {},
         Report("Not a picture this program reads (GIF, PNG, JPEG, BMP, WebP or TIFF): " + notes,
                170)},
        {folder, 0, {}, Report("Is a folder: " + folder, 156)},
        {Out("joined.gif"), 6, Qt::magenta, {}},
        {Solid(kQuotedName, 5, 10, Qt::blue), 5, Qt::blue, {}},
        {truncated, 0, {}, Report("Truncated GIF data: " + truncated, 170)},
        {Solid("nconvert", 7, 10, Qt::yellow), 7, Qt::yellow, {}},
        {Solid("b.gif", 9, 10, Qt::cyan), 9, Qt::cyan, {}},
    };
    // Leftovers of older jobs in the scratch folder and a file "bmp" where the job runs: none of
    // them may be used or touched.
    QDir().mkpath(Scratch());
    // The scratch folder is made writable so that the stale files can be placed in it.
    QFile::setPermissions(Scratch(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString marker = dir_.path() + "/stale converter ran";
    // A stale converter that would leave a marker file if it were run; the last check requires
    // that the marker is absent.
    Write(Scratch("nconvert"), "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\nexit 0\n");
    QFile::setPermissions(Scratch("nconvert"), QFile::ReadOwner | QFile::ExeOwner);
    ASSERT_TRUE(jointest::MakeSolidGif(10, 10, Qt::black, Scratch("a.gif")));
    // A stale copy in scratch named like the missing entry, which must not be used in its place.
    ASSERT_TRUE(QFile::copy(Scratch("a.gif"), Scratch("missing.gif")));
    Write(Scratch("noext.bmp"), "stale");
    Write(Scratch("entry-2.bmp"), "stale");
    const QString work = dir_.path() + "/work";
    QDir().mkpath(work);
    Write(work + "/bmp", "the user's own file");
    const QString savedCurrent = QDir::currentPath();
    // Running from work puts the "bmp" file in the current folder. The previous folder is restored
    // right after the job.
    QDir::setCurrent(work);
    // A snapshot of every file under the test folder, compared with the one taken after the job.
    QMap<QString, QByteArray> before = Contents(dir_.path());
    before.remove("/out/joined.gif");

    for (const auto& e : entries) {
        host_.entries.append(e.path);
    }
    const join::JoinResult result = Join(false);
    QDir::setCurrent(savedCurrent);

    QStringList reports;
    int width = 0;
    for (const auto& e : entries) {
        if (!e.report.isEmpty()) {
            reports.append(e.report);
        }
        width += e.width;
    }
    EXPECT_EQ(sink_.messages, reports);
    EXPECT_EQ(result.written, QStringList{Out("joined.gif")});
    // Ten entries: six placed and four reported, each reported once.
    EXPECT_EQ(result.entries, 10);
    EXPECT_EQ(result.placed, 6);
    EXPECT_EQ(result.failures, 4);
    const QImage out = Read(Out("joined.gif"));
    ASSERT_EQ(out.size(), QSize(width, 10));
    int x = 0;
    for (const auto& e : entries) {
        if (e.width > 0) {
            SCOPED_TRACE(e.path.toStdString());
            // For each joined strip, the top left and the bottom right pixel must show the entry's
            // colour.
            EXPECT_TRUE(Near(out.pixel(x, 0), e.color));
            EXPECT_TRUE(Near(out.pixel(x + e.width - 1, 9), e.color));
            x += e.width;
        }
    }
    // The progress text shows the file name only, without the photos folder.
    EXPECT_EQ(host_.progressTexts[2], "Processing: noext");
    EXPECT_EQ(host_.progressTexts[6], "Processing: " + kQuotedName);

    QMap<QString, QByteArray> after = Contents(dir_.path());
    after.remove("/out/joined.gif");
    EXPECT_EQ(after, before);
    EXPECT_FALSE(QFileInfo::exists(marker));
}

// Two 9000-wide pictures, 18000 in all, pass the 16383 limit and become two parts. goodWrites sets
// how many staged files are written before the disk counts as full.
TEST_F(JoinJob, AFullDiskLeavesTheEarlierResultAsItWas) {
    const struct {
        const char* name;
        QList<int> widths;
        int goodWrites;  // staged result files written before the failing one
        QString failing;
        int step;
    } cases[] = {
        {"one result", {30, 40}, 0, "joined.gif", 258},
        {"first of two parts", {9000, 9000}, 0, "joined-1.gif", 224},
        {"last of two parts", {9000, 9000}, 1, "joined-2.gif", 266},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(Out()).removeRecursively();
        QDir().mkpath(Out());
        // Earlier results, including a joined-3.gif that no case writes, must all stay byte for
        // byte.
        for (const char* name : {"joined.gif", "joined-1.gif", "joined-2.gif", "joined-3.gif"}) {
            Write(Out(name), QByteArray("earlier ") + name);
        }
        const QMap<QString, QByteArray> before = Contents(Out());
        sink_.messages.clear();
        host_.entries.clear();
        for (int i = 0; i < c.widths.size(); ++i) {
            host_.entries.append(Solid(QString("w%1.gif").arg(i), c.widths[i], 2, Qt::red));
        }
        join::JoinResult result;
        {
            // The full disk lasts only for the job; the checks that follow run with normal writes.
            const filetest::FullDiskAfter fullDisk(c.goodWrites);
            result = Join(false);
        }

        EXPECT_EQ(sink_.messages,
                  QStringList{Report("No space left on device: " + Out(c.failing), c.step)});
        EXPECT_TRUE(result.written.isEmpty());
        EXPECT_EQ(Contents(Out()), before);
        EXPECT_EQ(ScratchLeft(), QStringList());
    }
}

TEST_F(JoinJob, ACancelledJobStopsAfterThePictureAndWritesNothing) {
    Write(Out("joined.gif"), "earlier result");
    host_.entries = {Solid("a.gif", 10, 10, Qt::red), Solid("b.gif", 10, 10, Qt::green),
                     Solid("c.gif", 10, 10, Qt::blue)};
    // Cancel answers true once two progress values have been recorded. The job must then stop with
    // one picture placed, two progress texts, no report and nothing written.
    host_.cancel = [&] { return host_.progressValues.size() >= 2; };
    const join::JoinResult result = Join(false);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.placed, 1);
    EXPECT_TRUE(result.written.isEmpty());
    EXPECT_EQ(host_.progressTexts.size(), 2);
    EXPECT_EQ(sink_.messages, QStringList());
    EXPECT_EQ(OutNames(), QStringList{"joined.gif"});
    QFile earlier(Out("joined.gif"));
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "earlier result");
    EXPECT_EQ(ScratchLeft(), QStringList());
}

TEST_F(JoinJob, NothingJoinedWritesNothingAndKeepsTheEarlierResult) {
    Write(Out("joined.gif"), "previous result");
    // The only entry is missing, so nothing is placed and no output may be written.
    host_.entries = {In("missing.gif")};
    const join::JoinResult result = Join(true);
    EXPECT_TRUE(result.written.isEmpty());
    EXPECT_EQ(sink_.messages, QStringList{Report("File not found: " + In("missing.gif"), 156)});
    QFile previous(Out("joined.gif"));
    ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
    EXPECT_EQ(previous.readAll(), "previous result");
    EXPECT_EQ(OutNames(), QStringList{"joined.gif"});
}

TEST_F(JoinJob, AConverterThatCannotStartIsReportedOnceAndEndsTheJob) {
    Write(Out("joined.gif"), "previous result");
    host_.entries = {Solid("a.gif", 10, 10, Qt::red), Solid("b.gif", 10, 10, Qt::green),
                     Solid("c.gif", 10, 10, Qt::blue)};
    // The job starts its one converter at the first conversion, so it is spoilt before that: the
    // converter is written into the job's folder for it, not sealed in memory.
    platform::SealedProgram::AllowForTesting(false);
    // The guard allows sealing again even when an assertion ends the test early.
    const auto allowAgain = qScopeGuard([] { platform::SealedProgram::AllowForTesting(true); });
    QString converter;
    host_.onProgress = [&](int entry) {
        if (entry == 1) {
            // A failing ASSERT here returns only from the callback and leaves the converter
            // untouched. The job's single job-* folder holds the converter file that is spoilt.
            const QStringList jobs = QDir(Scratch()).entryList({"job-*"}, QDir::Dirs);
            ASSERT_EQ(jobs.size(), 1);
            converter = join::ConverterFile(Scratch(jobs.first()));
            ASSERT_TRUE(MakeUnstartable(converter));
        }
    };
    const join::JoinResult result = Join(false);
    // One report and one progress text: the failed start ends the job before the second entry.
    EXPECT_EQ(sink_.messages, QStringList{Report("Permission denied: " + converter, 170)});
    EXPECT_EQ(host_.progressTexts.size(), 1);
    EXPECT_TRUE(result.written.isEmpty());
    EXPECT_EQ(filetest::Read(Out("joined.gif")), "previous result");
    EXPECT_EQ(ScratchLeft(), QStringList());
}

TEST_F(JoinJob, AnUnfitScratchFolderIsReportedOnceAndNeverUsed) {
    QDir().mkpath(dir_.path() + "/elsewhere");
    const struct {
        const char* name;
        std::function<void()> make;
        QString report;
    } cases[] = {
        {"a file", [&] { Write(Scratch(), "a file of the user's"); },
         Report("Permission denied: " + Scratch() + " (it is not a folder)", 102)},
#ifndef Q_OS_WIN
        // Windows' link to a folder is a junction, which Wine cannot make; the scratch folder's
        // own Windows tests refuse one where the file system has them.
        {"a link",
         [&] {
             // Replaces the file left by the "a file" case, so the order of the cases matters.
             ASSERT_TRUE(QFile::remove(Scratch()));
             ASSERT_TRUE(QFile::link(dir_.path() + "/elsewhere", Scratch()));
         },
         Report("Permission denied: " + Scratch() + " (it is a link)", 102)},
#endif
        {"a missing temporary folder", [&] { QDir(Temp()).removeRecursively(); },
         Report("Path not found: " + Scratch() + " (" + kNoFolder + ")", 102)},
    };
    host_.entries = {Solid("a.gif", 10, 10, Qt::red)};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sink_.messages.clear();
        c.make();
        const join::JoinResult result = Join(false);
        EXPECT_EQ(sink_.messages, QStringList{c.report});
        EXPECT_TRUE(result.written.isEmpty());
        // The link case must not have led the job to write into the folder it points at.
        EXPECT_TRUE(QDir(dir_.path() + "/elsewhere").isEmpty());
        // Nothing may be written to the output folder.
        EXPECT_TRUE(QDir(Out()).isEmpty());
    }
}

}  // namespace
