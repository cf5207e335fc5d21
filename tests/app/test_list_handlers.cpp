/*
 * Drives a shown window's list handlers (mouse moves, outside drops and the folder button) by
 * sending Qt events straight to the list's viewport, then checks the entries, pointer, bar,
 * messages and settings that result. The fixture gives the form a memory settings store and a
 * cursor row read from `screenY` before showing it. Its helpers find each entry by 1-based
 * position. Outside drops go through enter, move and drop events in that order, and stop early
 * when the list refuses. One separate test reads the drag pointer icon from the folder an
 * environment variable names.
 */
#include "app/list_handlers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QImageReader>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include "app/main_window.h"
#include "platform/platform.h"
#include "platform/scripted_dialogs.h"
#include "settings/memory_store.h"
#include "tests/app/gui_test_environment.h"

namespace {

class ListHandlersTest : public testing::Test {
  protected:
    // `handlers` can be bound here because `form` is declared before it and so is already built.
    ListHandlersTest() : handlers(form.ListView1Handlers()) {
        form.SetSettingsStore(settings);
        // The lambda reads screenY on each call, so a test changes the cursor row just by
        // assigning it.
        handlers.SetCursorScreenY([this] { return screenY; });
        form.show();
        // EXPECT, not ASSERT: gtest's fatal assertions cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    QTreeWidget* list() const { return form.ListView1(); }
    QWidget* viewport() const { return list()->viewport(); }
    QStringList entries() const {
        QStringList texts;
        for (int i = 1; i <= form.List().Count(); ++i) {
            texts.append(form.List().Text(i));
        }
        return texts;
    }
    void fill(const QStringList& texts) {
        for (const QString& text : texts) {
            form.List().Append(text);
        }
    }
    QPoint centreOf(int position) const {
        return list()->visualItemRect(list()->topLevelItem(position - 1)).center();
    }
    // Press and release report the left button, a move none; `held` is the button state after the
    // event.
    void mouse(QEvent::Type type, const QPoint& at, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), QPointF(viewport()->mapToGlobal(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport(), &event);
    }
    void press(int position) {
        mouse(QEvent::MouseButtonPress, centreOf(position), Qt::LeftButton);
    }
    void moveTo(int position) { mouse(QEvent::MouseMove, centreOf(position), Qt::LeftButton); }
    void release(const QPoint& at) { mouse(QEvent::MouseButtonRelease, at, Qt::NoButton); }

    // Offers `data` to the list as a drag from outside, then drops it when accepted.
    bool dragAndDrop(const QMimeData& data) {
        const QPoint at(10, 10);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &move);
        // The list must answer the move as it answered the enter; a refused drag returns before
        // any drop is sent.
        EXPECT_EQ(enter.isAccepted(), move.isAccepted());
        if (!move.isAccepted()) {
            return false;
        }
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &drop);
        return drop.isAccepted();
    }

    platform::ScriptedDialogs dialogs;
    settings::MemoryStore settings;
    app::Form1 form{dialogs};
    int screenY = 330;
    app::ListHandlers& handlers;
    QTemporaryDir temp;
};

TEST_F(ListHandlersTest, DroppedFilesAndFoldersAreAppendedInOrder) {
    // The folder is walked into its subfolders: b.gif is listed, while ~scratch.gif is neither
    // listed nor counted among the files left out.
    QDir(temp.path()).mkpath("folder/sub");
    const struct {
        const char* name;
        QByteArray content;
    } files[] = {
        {"folder/sub/b.gif", "GIF89a"}, {"folder/~scratch.gif", "GIF89a"},
        {"loose.txt", "words"},         {"photo.jpg", "\x89PNG\r\n\x1a\n"},
        {"fake.gif", "not a picture"},
    };
    for (const auto& f : files) {
        QFile file(temp.path() + "/" + f.name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(f.content);
    }
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(temp.path() + "/folder"),
                  QUrl::fromLocalFile(temp.path() + "/loose.txt"),
                  QUrl::fromLocalFile(temp.path() + "/photo.jpg"),
                  QUrl::fromLocalFile(temp.path() + "/fake.gif")});
    // photo.jpg is kept and fake.gif left out, so a file's name alone does not decide whether it
    // is taken.
    EXPECT_TRUE(dragAndDrop(data));
    EXPECT_EQ(entries(), QStringList({platform::NativePath(temp.path() + "/folder/sub/b.gif"),
                                      platform::NativePath(temp.path() + "/photo.jpg")}));
    // The files left out are named in one message, once the drop has ended.
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // QTRY_COMPARE processes events until the one message arrives; the later processEvents shows
    // no second one follows.
    QTRY_COMPARE(dialogs.messages.size(), 1);
    const QString text = dialogs.messages[0].text;
    EXPECT_TRUE(text.startsWith("2 dropped files were left out:")) << text.toStdString();
    EXPECT_TRUE(text.contains(platform::NativePath(temp.path() + "/loose.txt") + ": not a"))
        << text.toStdString();
    EXPECT_TRUE(text.contains(platform::NativePath(temp.path() + "/fake.gif") + ": not a"))
        << text.toStdString();
    QApplication::processEvents();
    EXPECT_EQ(dialogs.messages.size(), 1);
}

// Plain text and a non-local URL carry no files, so both drags are refused and nothing is added.
TEST_F(ListHandlersTest, DragWithoutFilesIsRefused) {
    QMimeData text;
    text.setText(temp.path());
    EXPECT_FALSE(dragAndDrop(text));
    QMimeData web;
    web.setUrls({QUrl("https://example.org/a.gif")});
    EXPECT_FALSE(dragAndDrop(web));
    EXPECT_EQ(form.List().Count(), 0);
}

TEST_F(ListHandlersTest, PressingAndMovingCarriesTheTextAlong) {
    fill({"A", "B", "C"});
    EXPECT_FALSE(list()->dragEnabled());  // the list never starts a drag of its own entries
    press(1);
    // The press alone marks entry 1 as the dragged one.
    EXPECT_EQ(handlers.Drag().DragItem(), 1);
    // drag.ico is not beside the test program: any pointer will do, but the list shows one.
    EXPECT_EQ(viewport()->cursor().shape(), Qt::DragMoveCursor);
    // Each move exchanges the dragged entry with the one under the pointer: A, B, C becomes B, A,
    // C, then B, C, A, and the selection follows A to 3.
    moveTo(2);
    moveTo(3);
    EXPECT_EQ(entries(), QStringList({"B", "C", "A"}));
    EXPECT_EQ(form.List().SelectedIndex(), 3);
    release(centreOf(3));
    EXPECT_EQ(viewport()->cursor().shape(), Qt::ArrowCursor);

    // Release keeps DragItem: a press below the last entry and a move drag "A" again.
    const QPoint below(centreOf(3).x(), viewport()->height() - 2);
    // From B, C, A the dragged A sits at 3; moving onto 1 exchanges them into A, C, B.
    mouse(QEvent::MouseButtonPress, below, Qt::LeftButton);
    moveTo(1);
    EXPECT_EQ(entries(), QStringList({"A", "C", "B"}));
    release(below);
}

TEST_F(ListHandlersTest, MovingWithoutButtonResetsTheWindowPointerUnlessBusy) {
    fill({"A", "B"});
    // A move with no button puts the pointer back to 0 from 99 but leaves 11, and never moves an
    // entry.
    form.SetMousePointer(99);
    mouse(QEvent::MouseMove, centreOf(2), Qt::NoButton);
    EXPECT_EQ(form.MousePointer(), 0);
    form.SetMousePointer(11);
    mouse(QEvent::MouseMove, centreOf(1), Qt::NoButton);
    EXPECT_EQ(form.MousePointer(), 11);
    EXPECT_EQ(entries(), QStringList({"A", "B"}));
}

TEST_F(ListHandlersTest, ExchangeScrollsOnlyFromTheBottomScreenRows) {
    for (int i = 1; i <= 40; ++i) {
        form.List().Append(QString::number(i));
    }
    // An entry counts as visible only when its whole rectangle lies inside the viewport.
    auto visible = [this](int position) {
        return viewport()->rect().contains(
            list()->visualItemRect(list()->topLevelItem(position - 1)));
    };
    int last = 1;
    while (visible(last + 1)) {
        ++last;
    }
    // Entries must remain below the visible ones, or no scroll could show.
    ASSERT_LT(last, 39);

    // Between the scroll rows an exchange onto the last visible entry scrolls nothing.
    screenY = 340;
    press(last - 1);
    moveTo(last);
    EXPECT_FALSE(visible(last + 1));
    release(centreOf(last));

    // At row 400 the same exchange brings the entry below it into view.
    screenY = 400;
    press(last - 1);
    moveTo(last);
    EXPECT_TRUE(visible(last + 1));
    release(centreOf(last));
}

TEST_F(ListHandlersTest, FolderButtonAddsTheTreeUnderTheHourglass) {
    QDir(temp.path()).mkpath("pics/sub");
    // The files are created empty; the match ignores case, so b.GIF is found and notes.txt is not.
    for (const char* name : {"pics/a.gif", "pics/sub/b.GIF", "pics/notes.txt"}) {
        QFile file(temp.path() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    dialogs.inputAnswers.enqueue("gif");
    const QString pics = platform::NativePath(temp.path() + "/pics");
    dialogs.folderAnswers.enqueue(pics);
    form.PushButton(4)->click();
    EXPECT_EQ(entries(), QStringList({platform::NativePath(pics + "/a.gif"),
                                      platform::NativePath(pics + "/sub/b.GIF")}));
    // Both answers are saved to the settings store.
    EXPECT_EQ(settings.ReadSetting("Extension", ""), "gif");
    EXPECT_EQ(settings.ReadSetting("LastFolder", ""), pics);
    EXPECT_EQ(form.MousePointer(), 0);
    EXPECT_EQ(form.ProgressBar1()->text(), "2 files added");
    EXPECT_EQ(form.ProgressBar1()->value(), 0);
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // Nothing found: a message names the extension as typed and the folder; the bar is left.
    dialogs.inputAnswers.enqueue("Png");
    // Given without NativePath, and the message repeats the folder in that form.
    dialogs.folderAnswers.enqueue(temp.path() + "/pics");
    form.PushButton(4)->click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, "No .Png files found in " + temp.path() + "/pics");
    EXPECT_EQ(dialogs.messages[0].style, platform::kOkOnly);
    EXPECT_EQ(form.ProgressBar1()->text(), "2 files added");

    // Cancelling says nothing.
    form.PushButton(4)->click();
    EXPECT_EQ(dialogs.messages.size(), 1);
}

// The icon must be 32 by 32 with alpha: its corner pixel fully transparent and pixel 16,15 fully
// opaque.
TEST(DragPointerFile, BesideTheProgramIsA32PixelIconWithTransparency) {
    const QString path = qEnvironmentVariable("BRINDLEMARK_TEST_BIN") + "/drag.ico";
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
    QImageReader reader(path);
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(image.size(), QSize(32, 32));
    EXPECT_TRUE(image.hasAlphaChannel());
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(16, 15)), 255);
}

}  // namespace
