#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "platform/platform.h"
#include "platform/runtime_error.h"
#include "platform/scripted_dialogs.h"
#include "tests/app/gui_test_environment.h"

namespace {

using app::Form1;
using platform::ScriptedDialogs;

struct ControlCase {
    const char* name;
    const char* kind;
    const char* caption;
    const char* parent;
    int left, top, width, height;  // twips
};

// Every control of the window, in twips as designed.
const ControlCase kControls[] = {
    {"PushButton8", "QPushButton", "Help", "Form1", 120, 120, 7800, 405},
    {"ListView1", "QTreeWidget", "", "Form1", 120, 630, 6840, 2535},
    {"PushButton3", "app::PictureButton", "Move Up", "Form1", 7080, 630, 840, 1200},
    {"PushButton5", "app::PictureButton", "Move Down", "Form1", 7080, 1950, 840, 1200},
    {"PushButton1", "QPushButton", "Add GIF File(s)", "Form1", 120, 3250, 3840, 405},
    {"PushButton4", "QPushButton", "Add All GIF File(s) In Folder", "Form1", 4080, 3250, 3840, 405},
    {"PushButton6", "QPushButton", "Clear List", "Form1", 120, 3760, 3840, 405},
    {"PushButton7", "QPushButton", "Load Sample/Example Files", "Form1", 4080, 3760, 3840, 405},
    {"Frame2", "QGroupBox", "Picture Formation", "Form1", 120, 4230, 7800, 1160},
    {"Option1", "QRadioButton", "Left and right (horizontal)", "Frame2", 240, 330, 3495, 255},
    {"Option2", "QRadioButton", "Up and down (vertical)", "Frame2", 240, 705, 2295, 255},
    {"Frame1", "QGroupBox", "Join Images As..", "Form1", 8040, 0, 7800, 1635},
    {"Option6", "QRadioButton", "Full-sized", "Frame1", 240, 300, 1335, 255},
    {"Option7", "QRadioButton", "Reduced-size:", "Frame1", 240, 650, 1935, 255},
    {"Slider2", "QSlider", "", "Frame1", 240, 960, 7335, 495},
    {"Frame4", "QGroupBox", "Options", "Form1", 8040, 1680, 7800, 1095},
    {"Check1", "QCheckBox", "Apply Dithering", "Frame4", 240, 300, 1695, 255},
    {"PushButton10", "QPushButton", "?", "Frame4", 2040, 300, 480, 255},
    {"Check2", "QCheckBox", "Apply Interlacing", "Frame4", 240, 650, 1730, 255},
    {"PushButton11", "QPushButton", "?", "Frame4", 2040, 650, 480, 255},
    {"Frame5", "QGroupBox", "Colors", "Form1", 8040, 2820, 7800, 675},
    {"Option21", "QRadioButton", "256", "Frame5", 240, 300, 735, 255},
    {"Option22", "QRadioButton", "216", "Frame5", 960, 300, 735, 255},
    {"Option23", "QRadioButton", "128", "Frame5", 1680, 300, 735, 255},
    {"Option24", "QRadioButton", "64", "Frame5", 2400, 300, 735, 255},
    {"Option25", "QRadioButton", "32", "Frame5", 3120, 300, 735, 255},
    {"Option26", "QRadioButton", "16", "Frame5", 3840, 300, 735, 255},
    {"Option27", "QRadioButton", "8", "Frame5", 4560, 300, 735, 255},
    {"Frame3", "QGroupBox", "Save Results To This Folder", "Form1", 8040, 3540, 7800, 810},
    {"Text1", "QLineEdit", "", "Frame3", 240, 300, 6495, 345},
    {"PushButton9", "QPushButton", "...", "Frame3", 6840, 300, 720, 345},
    {"PushButton2", "QPushButton", "Start Joining", "Form1", 8040, 4470, 7800, 405},
    {"ProgressBar1", "QProgressBar", "Progress Bar", "Form1", 8040, 4980, 7800, 405},
};

QString captionOf(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        return b->text();
    }
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
        return g->title();
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        return e->text();
    }
    if (auto* p = qobject_cast<QProgressBar*>(w)) {
        return p->text();
    }
    return QString();
}

int px(int twips) {
    return qRound(twips / 15.0);
}

class Form1Test : public testing::Test {
  protected:
    ScriptedDialogs dialogs;
    Form1 form{dialogs};
};

TEST_F(Form1Test, EveryControlHasItsNameKindCaptionPlaceAndSize) {
    for (const ControlCase& c : kControls) {
        SCOPED_TRACE(c.name);
        auto* w = form.findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(w, nullptr);
        EXPECT_STREQ(w->metaObject()->className(), c.kind);
        EXPECT_EQ(captionOf(w), QString::fromLatin1(c.caption));
        EXPECT_EQ(w->parentWidget()->objectName(), QString::fromLatin1(c.parent));
        EXPECT_EQ(w->geometry(), QRect(px(c.left), px(c.top), px(c.width), px(c.height)));
    }
    EXPECT_EQ(form.findChildren<QPushButton*>().size(), 11);
    EXPECT_EQ(form.findChildren<QRadioButton*>().size(), 11);
    EXPECT_EQ(form.findChildren<QGroupBox*>().size(), 5);
}

TEST_F(Form1Test, WindowIsFixedWhiteAndUsesBoldArial) {
    EXPECT_EQ(form.minimumSize(), QSize(1064, 367));
    EXPECT_EQ(form.maximumSize(), QSize(1064, 367));
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_TRUE(form.autoFillBackground());
    for (QWidget* w : {static_cast<QWidget*>(form.ListView1()),
                       static_cast<QWidget*>(form.Frame(1)), static_cast<QWidget*>(form.Option(21)),
                       static_cast<QWidget*>(form.Check(2)), static_cast<QWidget*>(form.Text1())}) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_EQ(w->font().family(), QStringLiteral("Arial"));
        EXPECT_TRUE(w->font().bold());
        EXPECT_DOUBLE_EQ(w->font().pointSizeF(), 9.0);
        EXPECT_EQ(w->palette().color(QPalette::Window), QColor(Qt::white));
    }
    for (int n = 1; n <= 11; ++n) {
        EXPECT_DOUBLE_EQ(form.PushButton(n)->font().pointSizeF(), 11.25) << n;
        EXPECT_TRUE(form.PushButton(n)->font().bold()) << n;
    }
}

TEST_F(Form1Test, ListSliderAndProgressBarStartAsDesigned) {
    QTreeWidget* list = form.ListView1();
    EXPECT_EQ(list->columnCount(), 1);
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("GIF File(s)"));
    EXPECT_FALSE(list->rootIsDecorated());
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(list->toolTip(),
              QStringLiteral("Drag and drop files here. Double-click item to remove it. Move | "
                             "line to right and out of window to reveal full names."));
    EXPECT_EQ(form.Slider2()->minimum(), 1);
    EXPECT_EQ(form.Slider2()->maximum(), 100);
    EXPECT_EQ(form.Slider2()->value(), 40);
    EXPECT_EQ(form.Slider2()->pageStep(), 5);
    EXPECT_EQ(form.Slider2()->singleStep(), 1);
    EXPECT_EQ(form.ProgressBar1()->value(), 0);
    EXPECT_EQ(form.ProgressBar1()->text(), QStringLiteral("Progress Bar"));
    EXPECT_TRUE(form.ProgressBar1()->isTextVisible());
    EXPECT_EQ(form.MousePointer(), 0);
}

TEST_F(Form1Test, OptionButtonsExcludeEachOtherOnlyWithinTheirFrame) {
    EXPECT_TRUE(form.Option(1)->isChecked());
    EXPECT_TRUE(form.Option(6)->isChecked());
    EXPECT_TRUE(form.Option(21)->isChecked());
    form.Option(2)->click();
    form.Option(7)->click();
    form.Option(26)->click();
    EXPECT_FALSE(form.Option(1)->isChecked());
    EXPECT_TRUE(form.Option(2)->isChecked());
    EXPECT_FALSE(form.Option(6)->isChecked());
    EXPECT_TRUE(form.Option(7)->isChecked());
    for (int n = 21; n <= 27; ++n) {
        EXPECT_EQ(form.Option(n)->isChecked(), n == 26) << n;
    }
    form.Check(1)->click();
    EXPECT_TRUE(form.Check(1)->isChecked());
    EXPECT_FALSE(form.Check(2)->isChecked());
}

TEST_F(Form1Test, TabOrderFollowsTheDesignAndTheListHasTheFirstFocus) {
    const QStringList expected = {
        "ListView1",    "Option2",      "Option1",     "PushButton3", "PushButton5", "Option6",
        "Option7",      "Slider2",      "PushButton1", "PushButton4", "PushButton2", "PushButton6",
        "PushButton7",  "PushButton8",  "Text1",       "PushButton9", "Check1",      "Check2",
        "PushButton10", "PushButton11", "Option21",    "Option22",    "Option23",    "Option24",
        "Option25",     "Option26",     "Option27"};
    QStringList chain;
    QWidget* w = form.ListView1();
    do {
        if (w->focusPolicy() & Qt::TabFocus) {
            chain.append(w->objectName());
        }
        w = w->nextInFocusChain();
    } while (w != form.ListView1() && chain.size() < 100);
    // Only named controls count (the list's inner widgets have no name).
    chain.removeAll(QString());
    EXPECT_EQ(chain, expected);

    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(QApplication::focusWidget(), form.ListView1());
}

// --- pointer feedback -------------------------------------------------------------------------

QString handPointerFile() {
    return qEnvironmentVariable("BRINDLEMARK_TEST_BIN") + QStringLiteral("/HAND-M.CUR");
}

void moveOver(QWidget* w) {
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
}

TEST_F(Form1Test, TheHandPointerFileBesideTheProgramLoadsWithItsHotSpot) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("BRINDLEMARK_TEST_BIN"));
    form.LoadCustomPointer(handPointerFile());
    ASSERT_TRUE(form.HasCustomPointer());
    form.SetMousePointer(99);
    EXPECT_EQ(form.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(form.cursor().hotSpot(), QPoint(5, 0));
    EXPECT_EQ(form.cursor().pixmap().size(), QSize(32, 32));
}

TEST_F(Form1Test, AFileThatIsNoPointerIsRefused) {
    QTemporaryDir dir;
    QFile file(dir.filePath("HAND-M.CUR"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a cursor");
    file.close();
    EXPECT_THROW(form.LoadCustomPointer(file.fileName()), platform::RuntimeError);
    EXPECT_FALSE(form.HasCustomPointer());
}

struct HoverCase {
    const char* target;
    int before;
    int after;
};

class PointerFeedbackTest : public Form1Test, public testing::WithParamInterface<HoverCase> {};

TEST_P(PointerFeedbackTest, ButtonsAskForTheHandFramesAndBackgroundForTheArrowNeverOverBusy) {
    form.LoadCustomPointer(handPointerFile());
    const HoverCase& c = GetParam();
    form.SetMousePointer(c.before);
    QWidget* target = QString::fromLatin1(c.target) == "Form1"
                          ? static_cast<QWidget*>(&form)
                          : form.findChild<QWidget*>(QString::fromLatin1(c.target));
    ASSERT_NE(target, nullptr);
    moveOver(target);
    EXPECT_EQ(form.MousePointer(), c.after);
    const Qt::CursorShape shape = c.after == 11   ? Qt::WaitCursor
                                  : c.after == 99 ? Qt::BitmapCursor
                                                  : Qt::ArrowCursor;
    EXPECT_EQ(form.cursor().shape(), shape);
}

INSTANTIATE_TEST_SUITE_P(Table, PointerFeedbackTest,
                         testing::Values(HoverCase{"PushButton1", 0, 99},
                                         HoverCase{"PushButton11", 0, 99},
                                         HoverCase{"PushButton3", 0, 99},
                                         HoverCase{"PushButton9", 99, 99},
                                         HoverCase{"PushButton2", 11, 11},
                                         HoverCase{"Frame1", 99, 0}, HoverCase{"Frame3", 99, 0},
                                         HoverCase{"Frame5", 0, 0}, HoverCase{"Frame2", 11, 11},
                                         HoverCase{"Form1", 99, 0}, HoverCase{"Form1", 11, 11}));

TEST_F(Form1Test, AfterTheBusyPointerIsResetButtonsShowTheHandAgain) {
    form.LoadCustomPointer(handPointerFile());
    form.SetMousePointer(11);
    moveOver(form.PushButton(7));
    EXPECT_EQ(form.MousePointer(), 11);
    form.SetMousePointer(0);
    moveOver(form.PushButton(7));
    EXPECT_EQ(form.MousePointer(), 99);
    moveOver(form.Frame(4));
    EXPECT_EQ(form.MousePointer(), 0);
}

// --- the list's commands through the window ----------------------------------------------------

QStringList entries(Form1& form) {
    QStringList texts;
    for (int i = 1; i <= form.List().Count(); ++i) {
        texts.append(form.List().Text(i));
    }
    return texts;
}

// A path as the file dialog gives it, in the platform's form.
QString P(const char* path) {
    return platform::NativePath(QString::fromLatin1(path));
}

class Form1ListTest : public Form1Test {
  protected:
    void SetUp() override {
        dialogs.openFilesAnswers.enqueue({{P("/pics/a.gif"), P("/pics/b.gif"), P("/pics/c.gif")}});
        form.PushButton(1)->click();
        ASSERT_EQ(entries(form),
                  QStringList({P("/pics/a.gif"), P("/pics/b.gif"), P("/pics/c.gif")}));
    }

    void pressDelete(Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, modifiers);
        QCoreApplication::sendEvent(form.ListView1(), &key);
    }
    void doubleClick() {
        QWidget* viewport = form.ListView1()->viewport();
        const QPointF where(viewport->width() - 2, viewport->height() - 2);
        QMouseEvent click(QEvent::MouseButtonDblClick, where, viewport->mapToGlobal(where),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &click);
    }
};

TEST_F(Form1ListTest, TheFirstAddedEntryIsSelected) {
    EXPECT_EQ(form.List().SelectedIndex(), 1);
}

TEST_F(Form1ListTest, MoveButtonsMoveTheSelectedEntry) {
    form.List().Select(3);
    form.PushButton(3)->click();
    EXPECT_EQ(entries(form), QStringList({P("/pics/a.gif"), P("/pics/c.gif"), P("/pics/b.gif")}));
    EXPECT_EQ(form.List().SelectedIndex(), 2);
    form.List().Select(1);
    form.PushButton(5)->click();
    EXPECT_EQ(entries(form), QStringList({P("/pics/c.gif"), P("/pics/a.gif"), P("/pics/b.gif")}));
    EXPECT_EQ(form.List().SelectedIndex(), 2);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(Form1ListTest, MoveUpOnTheFirstEntryGivesTheListTheFocus) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.Text1()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), form.Text1());
    form.List().Select(1);
    form.PushButton(3)->click();
    EXPECT_EQ(entries(form), QStringList({P("/pics/a.gif"), P("/pics/b.gif"), P("/pics/c.gif")}));
    EXPECT_EQ(QApplication::focusWidget(), form.ListView1());

    form.PushButton(6)->click();
    form.Text1()->setFocus();
    form.PushButton(5)->click();  // empty list: the focus stays
    EXPECT_EQ(QApplication::focusWidget(), form.Text1());
}

TEST_F(Form1ListTest, DeleteWithOrWithoutShiftAndDoubleClickRemoveTheSelectedEntry) {
    form.List().Select(2);
    pressDelete(Qt::ShiftModifier);
    EXPECT_EQ(entries(form), QStringList({P("/pics/a.gif"), P("/pics/c.gif")}));
    form.List().Select(2);
    doubleClick();
    EXPECT_EQ(entries(form), QStringList({P("/pics/a.gif")}));
    form.List().Select(1);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(form.ListView1(), &other);
    EXPECT_EQ(entries(form), QStringList({P("/pics/a.gif")}));
    pressDelete();
    EXPECT_TRUE(entries(form).isEmpty());
    pressDelete();  // empty list
    EXPECT_TRUE(entries(form).isEmpty());
}

TEST_F(Form1ListTest, NothingEditsTheListWhileTheHourglassShows) {
    form.List().Select(3);
    form.SetMousePointer(11);
    pressDelete();
    doubleClick();
    form.PushButton(3)->click();
    form.PushButton(5)->click();
    form.PushButton(6)->click();
    EXPECT_EQ(entries(form), QStringList({P("/pics/a.gif"), P("/pics/b.gif"), P("/pics/c.gif")}));
    form.SetMousePointer(0);
    form.PushButton(6)->click();
    EXPECT_TRUE(entries(form).isEmpty());
}

// --- closing -----------------------------------------------------------------------------------

TEST(Form1DeathTest, ClosingTheWindowDuringAJobEndsTheProgramAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QTemporaryDir dir;
            ScriptedDialogs dialogs;
            Form1 form(dialogs);
            form.List().Append(P("/pics/a.gif"));
            form.Text1()->setText(dir.path() + "/");
            form.SetJoinFunction(
                [&](join::JoinHost& host, platform::ErrorSink&, const QString&, bool) {
                    host.DoEvents();
                    form.close();
                    std::exit(3);  // not reached when closing ends the program
                    return join::JoinResult{};
                });
            form.show();
            form.PushButton(2)->click();
            std::exit(4);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
