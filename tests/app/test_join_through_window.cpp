// Start to finish through the window: files added by the (scripted) dialog, reordered and pruned
// with the window's commands, joined by Start Joining with the real join job and converter.

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <functional>
#include <optional>
#include <vector>

#include "app/list_handlers.h"
#include "app/main_window.h"
#include "platform/platform.h"
#include "platform/scratch_folder.h"
#include "platform/scripted_dialogs.h"
#include "tests/app/gui_test_environment.h"
#include "tests/app/palettes.h"
#include "tests/file_support.h"

namespace {

using app::Form1;
using platform::ScriptedDialogs;

// Writes a GIF of one solid colour with giflib, so that the input does not come from the code
// under test.
void writeSolidGif(const QString& path, int width, int height, QColor colour) {
    // ASSERT_* in this void helper returns only from the helper, so a failed write marks the test
    // failed while the caller carries on.
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.toLocal8Bit().constData(), false, &error);
    ASSERT_NE(gif, nullptr) << error;
    // A two-entry colour map, black at index 0 and `colour` at index 1; every pixel below is
    // written as index 1, so the whole picture is `colour`.
    GifColorType colours[2] = {
        {0, 0, 0},
        {static_cast<GifByteType>(colour.red()), static_cast<GifByteType>(colour.green()),
         static_cast<GifByteType>(colour.blue())}};
    ColorMapObject* map = GifMakeMapObject(2, colours);
    // Colour resolution 8 and background index 0 for the screen; the image then covers the whole
    // screen from 0,0, not interlaced, with no local map of its own.
    ASSERT_EQ(EGifPutScreenDesc(gif, width, height, 8, 0, map), GIF_OK);
    ASSERT_EQ(EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr), GIF_OK);
    // One row of `width` pixels, all index 1, written again for each of the `height` lines.
    std::vector<GifPixelType> row(width, 1);
    for (int y = 0; y < height; ++y) {
        ASSERT_EQ(EGifPutLine(gif, row.data(), width), GIF_OK);
    }
    // The map is freed only after both descriptors were put; EGifCloseFile then ends the file and
    // frees `gif`.
    GifFreeMapObject(map);
    ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
}

// Each channel may differ by at most 8: (220,20,20) against (212,28,20) is near, against
// (211,20,20) is not.
bool ColourNear(QColor a, QColor b) {
    return qAbs(a.red() - b.red()) <= 8 && qAbs(a.green() - b.green()) <= 8 &&
           qAbs(a.blue() - b.blue()) <= 8;
}

// List positions run from 1 to Count(), so the loop starts at 1 and returns the texts in position
// order.
QStringList entries(Form1& form) {
    QStringList texts;
    for (int i = 1; i <= form.List().Count(); ++i) {
        texts.append(form.List().Text(i));
    }
    return texts;
}

// Each pair of these colours lies far apart in at least one channel, so ColourNear never takes one
// for another.
const QColor kRed(220, 20, 20);
const QColor kGreen(20, 200, 40);
const QColor kBlue(30, 40, 230);

class JoinThroughWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.isValid());
        ASSERT_TRUE(work.isValid());
        // TEMP is pointed at `scratch` for each test and restored in TearDown, so anything the
        // join puts under TEMP lands in a folder removed with the fixture; the closing test checks
        // it is left empty.
        oldTemp = qgetenv("TEMP");
        qputenv("TEMP", scratch.path().toLocal8Bit());
        ASSERT_TRUE(QDir(work.path()).mkpath("in"));
        ASSERT_TRUE(QDir(work.path()).mkpath("out"));
        // Paths as the dialog gives them, in the platform's form.
        a = platform::NativePath(work.filePath("in/a.gif"));
        b = platform::NativePath(work.filePath("in/b.gif"));
        c = platform::NativePath(work.filePath("in/c.gif"));
        // The sizes differ so that a joined size shows which pictures were used and how: a is 10x8
        // red, b 12x6 green, c 6x10 blue.
        writeSolidGif(a, 10, 8, kRed);
        writeSolidGif(b, 12, 6, kGreen);
        writeSolidGif(c, 6, 10, kBlue);
        // The folder text ends with a separator; the done message and the result path are built by
        // appending the file name to it.
        outFolder = platform::NativePath(work.filePath("out") + "/");
        form.Text1()->setText(outFolder);
    }
    void TearDown() override { qputenv("TEMP", oldTemp); }

    QTemporaryDir scratch;
    QTemporaryDir work;
    QByteArray oldTemp;
    QString a, b, c, outFolder;
    // Declared before `form`, so the dialogs exist when the form is built with them and are
    // destroyed after it.
    ScriptedDialogs dialogs;
    Form1 form{dialogs};
};

TEST_F(JoinThroughWindowTest, AddMoveRemoveAndJoinGivesThePicturesInListOrder) {
    // Each queued answer serves one open-files request, here all three files at once in this
    // order.
    dialogs.openFilesAnswers.enqueue({{a, b, c}});
    form.PushButton(1)->click();
    ASSERT_EQ(entries(form), QStringList({a, b, c}));

    // Position 3 is c; Move Up swaps it with b, giving a, c, b, and Delete on position 1 then
    // removes a.
    form.List().Select(3);
    form.PushButton(3)->click();  // Move Up: a, c, b
    form.List().Select(1);
    form.ListView1_KeyDown(Qt::Key_Delete);  // c, b
    ASSERT_EQ(entries(form), QStringList({c, b}));

    const QString done = "Done.\r\rWritten: " + outFolder + "joined.gif\r\rOpen the output folder?";
    int doneShown = 0;
    // onMessage runs while the message is shown, so these checks see the window at the moment the
    // done message appears.
    dialogs.onMessage = [&](const ScriptedDialogs::Shown& shown) {
        if (shown.text == done) {
            ++doneShown;
            EXPECT_EQ(form.MousePointer(), 0);
            EXPECT_EQ(form.ProgressBar1()->value(), 0);
            EXPECT_EQ(form.ProgressBar1()->text(), QStringLiteral("Progress Bar"));
        }
    };
    form.PushButton(2)->click();

    EXPECT_EQ(dialogs.messageTexts(), QStringList{done});
    EXPECT_EQ(doneShown, 1);
    EXPECT_FALSE(form.Joining());

    QImage joined(outFolder + "joined.gif");
    ASSERT_FALSE(joined.isNull());
    // Side by side the widths add, 6 + 12, and the height is the taller picture's, c's 10.
    EXPECT_EQ(joined.size(), QSize(6 + 12, 10));
    // Column 2 lies in c on the left; columns 6 and 17 are the first and last of b, rows 0 and 5
    // the first and last of its 6 rows.
    EXPECT_TRUE(ColourNear(joined.pixelColor(2, 8), kBlue))
        << joined.pixelColor(2, 8).name().toStdString();
    EXPECT_TRUE(ColourNear(joined.pixelColor(6, 0), kGreen));
    EXPECT_TRUE(ColourNear(joined.pixelColor(17, 5), kGreen));
    // Below the shorter picture lies the background, not a picture.
    EXPECT_FALSE(ColourNear(joined.pixelColor(10, 8), kGreen));
    EXPECT_FALSE(ColourNear(joined.pixelColor(10, 8), kBlue));
    EXPECT_FALSE(QFile::exists(outFolder + "joined.bmp"));
}

TEST_F(JoinThroughWindowTest, VerticalStacksThePictures) {
    // The layout option is set before adding; a then c come from two separate requests, so the
    // list is a, c.
    form.Option(2)->click();
    dialogs.openFilesAnswers.enqueue({{a}});
    form.PushButton(1)->click();
    dialogs.openFilesAnswers.enqueue({{c}});
    form.PushButton(1)->click();
    form.PushButton(2)->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Done.\r\rWritten: " + outFolder +
                                                  "joined.gif\r\rOpen the output folder?"});
    QImage joined(outFolder + "joined.gif");
    ASSERT_FALSE(joined.isNull());
    // Stacked, the width is the wider picture's, 10, and the heights add: 8 + 10.
    EXPECT_EQ(joined.size(), QSize(10, 8 + 10));
    // Row 2 lies in a at the top, row 12 in c, which starts at row 8.
    EXPECT_TRUE(ColourNear(joined.pixelColor(5, 2), kRed));
    EXPECT_TRUE(ColourNear(joined.pixelColor(2, 12), kBlue));
}

// A running job is stopped by Start Joining, which reads "Cancel" meanwhile, or by Esc, wherever
// the focus is: the earlier result stays as it was, nothing else is written, and the bar says so.
TEST_F(JoinThroughWindowTest, ACancelledJobLeavesTheEarlierResultAndSaysCancelled) {
    // Shown and made active so that the Esc key clicks reach the window's widgets.
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    dialogs.openFilesAnswers.enqueue({{a}});
    form.PushButton(1)->click();
    // A first run with a alone writes joined.gif, whose bytes are kept to show the cancelled runs
    // leave it untouched.
    form.PushButton(2)->click();
    ASSERT_EQ(dialogs.messageTexts(), QStringList{"Done.\r\rWritten: " + outFolder +
                                                  "joined.gif\r\rOpen the output folder?"});
    const QByteArray earlier = filetest::Read(outFolder + "joined.gif");
    dialogs.openFilesAnswers.enqueue({{b, c}});
    form.PushButton(1)->click();

    const std::function<void()> cancelBy[] = {
        [&] { form.PushButton(2)->click(); },
        [&] { QTest::keyClick(form.Text1(), Qt::Key_Escape); },
        [&] { QTest::keyClick(form.ListView1(), Qt::Key_Escape); },
    };
    for (const auto& cancel : cancelBy) {
        dialogs.messages.clear();
        QString captionDuringJob;
        bool asked = false;
        // The zero timer fires only when the event loop runs, which the test expects while the job
        // started by the click below is in progress; it reads the caption, cancels one way, then
        // records whether the form took the request.
        QTimer::singleShot(0, &form, [&] {
            captionDuringJob = form.PushButton(2)->text();
            cancel();
            asked = form.CancelRequested();
        });
        // The checks below assume this click returns only after the job has ended.
        form.PushButton(2)->click();

        EXPECT_EQ(captionDuringJob, QStringLiteral("Cancel"));
        EXPECT_TRUE(asked);
        EXPECT_FALSE(form.JobRunning());
        EXPECT_FALSE(form.Joining());
        EXPECT_EQ(form.PushButton(2)->text(), QStringLiteral("Start Joining"));
        EXPECT_EQ(form.ProgressBar1()->text(), QStringLiteral("Cancelled."));
        EXPECT_EQ(form.ProgressBar1()->value(), 0);
        EXPECT_EQ(form.MousePointer(), 0);
        EXPECT_EQ(dialogs.messageTexts(), QStringList());
        EXPECT_EQ(filetest::Read(outFolder + "joined.gif"), earlier);
        // Hidden files are listed too, so no partial or scratch file may stay in out/.
        EXPECT_EQ(QDir(work.filePath("out")).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"joined.gif"});
    }

    // Esc without a job asks nothing of the next one, which runs to the end.
    QTest::keyClick(form.Text1(), Qt::Key_Escape);
    EXPECT_FALSE(form.CancelRequested());
    form.PushButton(2)->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Done.\r\rWritten: " + outFolder +
                                                  "joined.gif\r\rOpen the output folder?"});
    EXPECT_EQ(form.ProgressBar1()->text(), QStringLiteral("Progress Bar"));
    // All three pictures side by side: 10 + 12 + 6 wide and 10 high.
    EXPECT_EQ(QImage(outFolder + "joined.gif").size(), QSize(10 + 12 + 6, 10));
}

// Where the result lands for each spelling of the output folder, and the one message instead of a
// job when it cannot.
TEST_F(JoinThroughWindowTest, TheResultLandsInTheFolderTheTextNames) {
    // Typed in the platform's form, as a user there types them.
    const QString sep = platform::kSeparator;
    // Three real folders: a plain one, one whose name has a space and a non-ASCII letter, and one
    // made read-only in its case.
    const QString d = platform::NativePath(work.filePath("d"));
    const QString nonAscii = platform::NativePath(work.path() + QString::fromUtf8("/Ergebnis ñ"));
    const QString locked = platform::NativePath(work.filePath("locked"));
    for (const QString& folder : {d, nonAscii, locked}) {
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    // A folder inside the real home directory, so the ~ spelling resolves to it; QTemporaryDir
    // removes it at the end.
    QTemporaryDir inHome(QDir::homePath() + "/out-XXXXXX");
    ASSERT_TRUE(inHome.isValid());
    const QString tilde = "~" + sep + QFileInfo(inHome.path()).fileName();
    const QString missing = "Folder does not exist. Please select another folder.\r\r";
    // A trailing separator, or separator plus space, still means d; a missing or unwritable folder
    // gives its message with one separator appended to the path.
    const struct {
        QString text;
        QString folder;   // where joined.gif lands; "" when no job runs
        QString message;  // the message instead of a job
        bool readOnly;
    } cases[] = {
        {d, d, "", false},
        {d + sep, d, "", false},
        {d + sep + " ", d, "", false},
        {tilde, platform::NativePath(inHome.path()), "", false},
        {nonAscii, nonAscii, "", false},
        {d + sep + "missing", "", missing + d + sep + "missing" + sep, false},
        {locked, "",
         "Cannot write to this folder: Permission denied. Please select another folder.\r\r" +
             locked + sep,
         true},
    };
    // a and b side by side give 10 + 12 by 8 in every case that writes.
    dialogs.openFilesAnswers.enqueue({{a, b}});
    form.PushButton(1)->click();
    for (const auto& c : cases) {
        // Under Wine the read-only case is passed over here and the skip reported after the loop,
        // so the other cases still run.
        if (c.readOnly && filetest::UnderWine()) {
            continue;  // told below
        }
        SCOPED_TRACE(c.text.toStdString());
        dialogs.messages.clear();
        form.Text1()->setText(c.text);
        {
            // The folder is read-only only for the click; leaving this scope ends that before the
            // checks, including the listing of locked.
            std::optional<filetest::ReadOnlyFolder> readOnly;
            if (c.readOnly) {
                readOnly.emplace(locked);
            }
            form.PushButton(2)->click();
        }
        if (c.folder.isEmpty()) {
            EXPECT_EQ(dialogs.messageTexts(), QStringList{c.message});
        } else {
            const QString joined = c.folder + sep + "joined.gif";
            EXPECT_EQ(dialogs.messageTexts(),
                      QStringList{"Done.\r\rWritten: " + joined + "\r\rOpen the output folder?"});
            EXPECT_EQ(QImage(joined).size(), QSize(10 + 12, 8));
            // Removed so the next case landing in the same folder is judged on a fresh result.
            ASSERT_TRUE(QFile::remove(joined));
        }
        // Nothing beside the folder: no "djoined.gif" in its parent.
        EXPECT_EQ(QDir(work.path()).entryList(QDir::Files), QStringList());
        // The read-only folder stays empty in every case, hidden entries included.
        EXPECT_EQ(QDir(locked).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList());
        // The text is left as typed, trailing space and ~ included.
        EXPECT_EQ(form.Text1()->text(), c.text);
        EXPECT_FALSE(form.Joining());
    }
    if (filetest::UnderWine()) {
        GTEST_SKIP() << "the read-only folder is left out: Wine stores a folder's deny entry but "
                        "does not enforce it";
    }
}

TEST_F(JoinThroughWindowTest, AJobThatWritesNothingSaysSoInsteadOfDone) {
    const QString missing = work.filePath("in/missing.gif");
    dialogs.openFilesAnswers.enqueue({{missing}});
    form.PushButton(1)->click();
    form.PushButton(2)->click();
    ASSERT_FALSE(dialogs.messages.isEmpty());
    // Earlier messages are not checked; only the last must name the output folder.
    EXPECT_EQ(dialogs.messages.last().text, "No GIF was written to " + outFolder + ".");
    EXPECT_FALSE(dialogs.messageTexts().contains("Done."));
    EXPECT_EQ(form.MousePointer(), 0);
    EXPECT_FALSE(form.Joining());
}

// Offers a drag of `paths` from outside to the list and drops it; true when the list took it.
bool dropFiles(Form1& form, const QStringList& paths) {
    // The events hold a pointer to `data`, which outlives both sends on this frame.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths) {
        urls.append(QUrl::fromLocalFile(path));
    }
    data.setUrls(urls);
    QWidget* viewport = form.ListView1()->viewport();
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    return enter.isAccepted() && drop.isAccepted();
}

// Drags entry `from` onto entry `to` with the mouse, inside the list.
void dragEntry(Form1& form, int from, int to) {
    QTreeWidget* list = form.ListView1();
    QWidget* viewport = list->viewport();
    // Positions are 1-based, topLevelItem is 0-based.
    auto centre = [&](int position) {
        return list->visualItemRect(list->topLevelItem(position - 1)).center();
    };
    auto send = [&](QEvent::Type type, const QPoint& at, Qt::MouseButton button,
                    Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), QPointF(viewport->mapToGlobal(at)), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    // One press, a single move straight to `to` with the button held, and a release with no button
    // held.
    send(QEvent::MouseButtonPress, centre(from), Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, centre(to), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, centre(to), Qt::LeftButton, Qt::NoButton);
}

TEST_F(JoinThroughWindowTest, NothingChangesTheListWhileAJobRuns) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    dialogs.openFilesAnswers.enqueue({{a, b, c}});
    form.PushButton(1)->click();
    const QStringList listed{a, b, c};
    ASSERT_EQ(entries(form), listed);
    // d.gif is created after the list is filled and named without NativePath; a drop later lists
    // it as NativePath(d).
    const QString d = work.filePath("in/d.gif");
    writeSolidGif(d, 4, 4, kRed);
    // Answers are queued for each dialog the list commands could open; the request counts below
    // show none was taken during the job.
    dialogs.openFilesAnswers.enqueue({{d}});
    dialogs.inputAnswers.enqueue("gif");
    dialogs.folderAnswers.enqueue(work.filePath("in"));

    bool running = false;
    bool busyPointer = false;
    QList<int> enabledDuringJob;
    bool dropTaken = true;
    QStringList during;
    QTimer::singleShot(0, &form, [&] {
        running = form.JobRunning() && form.ListLocked();
        busyPointer = form.MousePointer() == 11;
        // Every button but Start Joining must be disabled while the job runs.
        for (int n : {1, 3, 4, 5, 6, 7}) {
            if (form.PushButton(n)->isEnabled()) {
                enabledDuringJob.append(n);
            }
        }
        // Every way of editing the list, buttons pressed in code as well.
        form.PushButton1_Click();
        form.ListView1Handlers().PushButton4_Click();
        form.PushButton7_Click();
        form.List().Select(2);
        form.PushButton3_Click();
        form.PushButton5_Click();
        form.ListView1_KeyDown(Qt::Key_Delete);
        form.ListView1_DblClick();
        dropTaken = dropFiles(form, {d});
        dragEntry(form, 1, 3);
        form.PushButton6_Click();
        during = entries(form);
    });
    form.PushButton(2)->click();

    EXPECT_TRUE(running);
    EXPECT_TRUE(busyPointer);
    EXPECT_EQ(enabledDuringJob, QList<int>());
    EXPECT_FALSE(dropTaken);
    EXPECT_EQ(during, listed);
    EXPECT_EQ(entries(form), listed);
    // No command got as far as asking anything.
    EXPECT_EQ(dialogs.openFilesRequests.size(), 1);
    EXPECT_TRUE(dialogs.inputPrompts.isEmpty());
    EXPECT_TRUE(dialogs.folderRequests.isEmpty());
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Done.\r\rWritten: " + outFolder +
                                                  "joined.gif\r\rOpen the output folder?"});
    QImage joined(outFolder + "joined.gif");
    // The job joined a, b and c, 10 + 12 + 6 by 10; d was never added.
    EXPECT_EQ(joined.size(), QSize(10 + 12 + 6, 10));

    // Once the job has ended, the same drop and drag do change the list.
    EXPECT_FALSE(form.ListLocked());
    for (int n : {1, 3, 4, 5, 6, 7}) {
        EXPECT_TRUE(form.PushButton(n)->isEnabled()) << n;
    }
    EXPECT_TRUE(dropFiles(form, {d}));
    const QString dropped = platform::NativePath(d);  // as a drop names it
    EXPECT_EQ(entries(form), (QStringList{a, b, c, dropped}));
    form.List().Select(1);
    // A single move straight from 1 to 3 exchanges those two entries: a, b, c, d becomes c, b, a,
    // d.
    dragEntry(form, 1, 3);
    EXPECT_EQ(entries(form), (QStringList{c, b, a, dropped}));
}

TEST_F(JoinThroughWindowTest, ClosingTheWindowDuringAJobStopsItAndThenCloses) {
    // The QApplication is shared by all tests, so quitting when the last window closes is turned
    // off around the close and back on afterwards.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    dialogs.openFilesAnswers.enqueue({{a, b, c}});
    form.PushButton(1)->click();
    {
        // joined.gif is written with known text so the test can show the stopped job leaves it as
        // it was.
        QFile earlier(outFolder + "joined.gif");
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier result");
    }
    bool closedAtOnce = true;
    // close() during the job returns false: the window does not close at once, yet is closed and
    // the job stopped by the time click() returns.
    QTimer::singleShot(0, &form, [&] { closedAtOnce = form.close(); });
    form.PushButton(2)->click();
    QGuiApplication::setQuitOnLastWindowClosed(true);

    EXPECT_FALSE(closedAtOnce);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.JobRunning());
    EXPECT_TRUE(dialogs.messages.isEmpty());
    QFile earlier(outFolder + "joined.gif");
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "earlier result");
    EXPECT_EQ(QDir(work.filePath("out")).entryList(QDir::Files), QStringList{"joined.gif"});
    const QDir scratchParent(platform::ScratchFolder());  // inside "TEMP", set to `scratch`
    EXPECT_EQ(scratchParent.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(JoinThroughWindowTest, ClosingTheWindowWithoutAJobClosesItAtOnce) {
    QGuiApplication::setQuitOnLastWindowClosed(false);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
    QGuiApplication::setQuitOnLastWindowClosed(true);
}

TEST_F(JoinThroughWindowTest, TheGapFillIsTheSameLightGreyInLightAndDarkThemes) {
    dialogs.openFilesAnswers.enqueue({{a, c}});
    form.PushButton(1)->click();
    // Each palette is set for one run and restored when `scoped` ends with the iteration.
    for (const QPalette& theme : {gui_test::LightPalette(), gui_test::DarkPalette()}) {
        const gui_test::ScopedPalette scoped(theme);
        dialogs.messages.clear();
        form.PushButton(2)->click();
        ASSERT_EQ(dialogs.messageTexts(), QStringList{"Done.\r\rWritten: " + outFolder +
                                                      "joined.gif\r\rOpen the output folder?"});
        const QImage joined(outFolder + "joined.gif");
        // a and c side by side: 10 + 6 wide, 10 high.
        ASSERT_EQ(joined.size(), QSize(10 + 6, 10));
        // Below the 8-pixel-high red picture lies the fill.
        EXPECT_EQ(joined.pixelColor(4, 9), QColor(240, 240, 240))
            << theme.color(QPalette::Window).name().toStdString();
    }
}

}  // namespace
