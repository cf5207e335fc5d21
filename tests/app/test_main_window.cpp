/*
 * Tests the main window Form1, built over a ScriptedDialogs that records the messages shown and
 * answers file requests queued beforehand. The tests cover each control's caption and frame, the
 * starting state of the list, slider and progress bar, the option groups, pressing buttons from
 * the keyboard, the percentage label that follows the slider, pointer feedback with a custom hand
 * cursor, and the list commands, including locking while a job runs. Each test gets a fresh
 * fixture. Mouse and key input is built as synthetic events and sent straight to the widget
 * through sendEvent, so no real pointer is needed.
 */
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>

#include "platform/platform.h"
#include "platform/runtime_error.h"
#include "platform/scripted_dialogs.h"
#include "tests/app/gui_test_environment.h"

namespace {

using app::Form1;
using platform::ScriptedDialogs;

// Every captioned control, with the caption a person reads and the frame it appears in.
const struct {
    // name is the objectName found by findChild, caption is compared through captionOf, and holder
    // is the objectName of the control's direct parent widget.
    const char* name;
    const char* caption;
    const char* holder;
} kCaptions[] = {
    {"PushButton8", "Help", "Client"},
    {"PushButton3", "Move Up", "Client"},
    {"PushButton5", "Move Down", "Client"},
    {"PushButton1", "Add GIF File(s)", "Client"},
    {"PushButton4", "Add All GIF File(s) In Folder", "Client"},
    {"PushButton6", "Clear List", "Client"},
    {"PushButton7", "Load Sample/Example Files", "Client"},
    {"Frame2", "Picture Formation", "Client"},
    {"Option1", "Left and right (horizontal)", "Frame2"},
    {"Option2", "Up and down (vertical)", "Frame2"},
    {"Frame1", "Join Images As..", "Client"},
    {"Option6", "Full-sized", "Frame1"},
    {"Option7", "Reduced-size:", "Frame1"},
    {"Frame4", "Options", "Client"},
    {"Check1", "Apply Dithering", "Frame4"},
    {"PushButton10", "?", "Frame4"},
    {"Check2", "Apply Interlacing", "Frame4"},
    {"PushButton11", "?", "Frame4"},
    {"Frame5", "Colors", "Client"},
    {"Option21", "256", "Frame5"},
    {"Option22", "216", "Frame5"},
    {"Option23", "128", "Frame5"},
    {"Option24", "64", "Frame5"},
    {"Option25", "32", "Frame5"},
    {"Option26", "16", "Frame5"},
    {"Option27", "8", "Frame5"},
    {"Frame3", "Save Results To This Folder", "Client"},
    {"PushButton9", "...", "Frame3"},
    {"PushButton2", "Start Joining", "Client"},
    {"PushButton12", "Layout...", "Frame2"},
    {"Check3", "Keep animations", "Frame4"},
    {"Label2", "Save as:", "Frame5"},
    {"PreviewButton", "Preview", "Frame2"},
};

// Gives the button text, the group box title or the label text, and an empty string for any other
// widget, so a table entry whose widget is of another type fails the caption comparison.
QString captionOf(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        return b->text();
    }
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
        return g->title();
    }
    if (auto* l = qobject_cast<QLabel*>(w)) {
        return l->text();
    }
    return QString();
}

// dialogs is declared before form, so it is constructed before the window that is given it and
// destroyed after it.
class Form1Test : public testing::Test {
  protected:
    ScriptedDialogs dialogs;
    Form1 form{dialogs};
};

TEST_F(Form1Test, EveryControlShowsItsCaptionInItsFrame) {
    for (const auto& c : kCaptions) {
        SCOPED_TRACE(c.name);
        // findChild searches all descendants, so a control nested in a frame is found by its name
        // alone; ASSERT ends the loop at the first missing name.
        auto* w = form.findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(captionOf(w), QString::fromLatin1(c.caption));
        // Only the direct parent counts, so "Client" means the control sits in the widget named
        // Client and not inside any frame.
        EXPECT_EQ(w->parentWidget()->objectName(), QString::fromLatin1(c.holder));
    }
    // The table holds 13 push buttons (PushButton1 to 12 and PreviewButton), 11 radio buttons
    // (Option1, 2, 6, 7 and 21 to 27) and 5 group boxes, so these counts rule out any extra
    // control of these types beyond the table.
    EXPECT_EQ(form.findChildren<QPushButton*>().size(), 13);  // with Layout... and Preview
    EXPECT_EQ(form.findChildren<QRadioButton*>().size(), 11);
    EXPECT_EQ(form.findChildren<QGroupBox*>().size(), 5);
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
    // The slider starts at 40, which the percentage test later expects to see as "40%".
    EXPECT_EQ(form.Slider2()->value(), 40);
    EXPECT_EQ(form.ProgressBar1()->value(), 0);
    EXPECT_EQ(form.ProgressBar1()->text(), QStringLiteral("Progress Bar"));
    EXPECT_TRUE(form.ProgressBar1()->isTextVisible());
    EXPECT_EQ(form.MousePointer(), 0);
}

TEST_F(Form1Test, OptionButtonsExcludeEachOtherOnlyWithinTheirFrame) {
    // Each frame is its own exclusive group: clicking 2, 7 and 26 clears 1, 6 and 21 in their own
    // frames, and none of the clicks clears a choice in another frame.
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
    // The check boxes are independent, so checking Check1 leaves Check2 unchecked.
    form.Check(1)->click();
    EXPECT_TRUE(form.Check(1)->isChecked());
    EXPECT_FALSE(form.Check(2)->isChecked());
}

// --- the keyboard -------------------------------------------------------------------------------

TEST_F(Form1Test, EnterAndKeypadEnterPressTheFocusedButtonAsSpaceDoes) {
    // The window must be shown and active before setFocus takes effect and
    // QApplication::focusWidget returns the button that keyClick is sent to.
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_Space, Qt::NoModifier},
                {Qt::Key_Return, Qt::NoModifier},
                {Qt::Key_Enter, Qt::KeypadModifier}};
    // Each key must act as a click: on PushButton6 (Clear List) it empties the list, and on
    // PushButton8 (Help) it records exactly one message starting with "Questions?". Key_Enter
    // carries KeypadModifier, the way the keypad sends it.
    for (const auto& k : keys) {
        SCOPED_TRACE(QKeySequence(k.key).toString().toStdString());
        // An entry is added first so that the clear is observable on every pass of the loop.
        form.List().Append(QStringLiteral("/pics/a.gif"));
        form.PushButton(6)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), k.key, k.modifiers);
        EXPECT_EQ(form.List().Count(), 0);  // Clear List

        // The message log is cleared so that the size check counts only this press.
        dialogs.messages.clear();
        form.PushButton(8)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), k.key, k.modifiers);
        ASSERT_EQ(dialogs.messages.size(), 1);  // Help
        EXPECT_TRUE(dialogs.messages[0].text.startsWith("Questions?"));
    }

    // A held key presses once; Enter elsewhere presses no button.
    dialogs.messages.clear();
    // The final true marks an auto-repeat press. Sent to Help, followed by a Return typed into
    // Text1, it must leave the log empty: a held key adds no further press, and Return in the line
    // edit presses no button.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(form.PushButton(8), &repeat);
    form.Text1()->setFocus();
    QTest::keyClick(form.Text1(), Qt::Key_Return);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// --- the reduction percentage ------------------------------------------------------------------

// The centre of the slider's handle, where a person presses to drag it.
QPoint handleCentre(QSlider* slider) {
    // The style option mirrors the slider's current range, position and steps, so the style's
    // subControlRect gives where the handle is actually drawn. A press that lands off the handle
    // would page-step the slider instead of starting a drag.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
    option.pageStep = slider->pageStep();
    option.singleStep = slider->singleStep();
    option.subControls = QStyle::SC_All;
    return slider->style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
        .center();
}

// Presses and releases name LeftButton as the button that changed, and moves name NoButton. held
// is the button state during the event, and the local point is mapped to a global one.
void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

// The label, the slider value and the slider's tooltip must all show the same "N%" through key
// steps and a mouse drag.
TEST_F(Form1Test, ThePercentageBesideReducedSizeFollowsTheSliderByKeysAndMouse) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QSlider* slider = form.Slider2();
    QLabel* label = form.Label1();
    const auto expectShown = [&](int value) {
        const QString text = QString::number(value) + "%";
        EXPECT_EQ(slider->value(), value);
        EXPECT_EQ(label->text(), text);
        EXPECT_EQ(slider->toolTip(), text);
    };
    expectShown(40);

    // Beside the caption, inside the frame, over no other control.
    EXPECT_EQ(label->parentWidget(), form.Frame(1));
    EXPECT_TRUE(label->isVisible());
    // label->geometry() is in the frame's coordinates because the label is the frame's child, so
    // containment in rect() means it is fully inside the frame.
    EXPECT_TRUE(form.Frame(1)->rect().contains(label->geometry()));
    // The label starts at or right of Option7's right edge and shares its top, so it reads as part
    // of the "Reduced-size:" line.
    EXPECT_GE(label->x(), form.Option(7)->geometry().right());
    EXPECT_EQ(label->y(), form.Option(7)->y());
    for (QWidget* other : form.Frame(1)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other != label) {
            EXPECT_FALSE(label->geometry().intersects(other->geometry()))
                << other->objectName().toStdString();
        }
    }
    // "100%" is the widest text the label shows, so it must fit in the contents width.
    EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance("100%"));

    slider->setFocus();
    const struct {
        Qt::Key key;
        int value;
    } keys[] = {{Qt::Key_Right, 41},    {Qt::Key_PageUp, 46}, {Qt::Key_Left, 45},
                {Qt::Key_PageDown, 40}, {Qt::Key_End, 100},   {Qt::Key_Home, 1}};
    for (const auto& k : keys) {
        QTest::keyClick(slider, k.key);
        expectShown(k.value);
    }

    // Dragging the handle to each end; the tip follows while the button is held.
    sendMouse(slider, QEvent::MouseButtonPress, handleCentre(slider), Qt::LeftButton);
    sendMouse(slider, QEvent::MouseMove, QPoint(slider->width() - 1, slider->height() / 2),
              Qt::LeftButton);
    expectShown(100);
    EXPECT_EQ(QToolTip::text(), "100%");
    // The middle of the widget only roughly matches 50, depending on the style's groove margins,
    // so the check is loose at 30 to 70.
    sendMouse(slider, QEvent::MouseMove, QPoint(slider->width() / 2, slider->height() / 2),
              Qt::LeftButton);
    EXPECT_GT(slider->value(), 30);
    EXPECT_LT(slider->value(), 70);
    expectShown(slider->value());
    // Releasing keeps the dragged value, and the label and tip still match it.
    sendMouse(slider, QEvent::MouseButtonRelease, QPoint(slider->width() / 2, slider->height() / 2),
              Qt::NoButton);
    expectShown(slider->value());
}

// --- pointer feedback -------------------------------------------------------------------------

QString handPointerFile() {
    // The cursor file is looked up in the directory named by BRINDLEMARK_TEST_BIN.
    return qEnvironmentVariable("BRINDLEMARK_TEST_BIN") + QStringLiteral("/HAND-M.CUR");
}

void moveOver(QWidget* w) {
    // A single buttonless move at (3, 3) in the widget's own coordinates is enough to trigger its
    // hover handling.
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
}

TEST_F(Form1Test, TheHandPointerFileBesideTheProgramLoadsWithItsHotSpot) {
    // Without the variable, the path would be just "/HAND-M.CUR", so the test stops before loading
    // it.
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("BRINDLEMARK_TEST_BIN"));
    form.LoadCustomPointer(handPointerFile());
    ASSERT_TRUE(form.HasCustomPointer());
    // Value 99 selects the loaded custom pointer, which must become a 32 by 32 bitmap cursor with
    // its hot spot at (5, 0).
    form.SetMousePointer(99);
    EXPECT_EQ(form.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(form.cursor().hotSpot(), QPoint(5, 0));
    EXPECT_EQ(form.cursor().pixmap().size(), QSize(32, 32));
}

TEST_F(Form1Test, AFileThatIsNoPointerIsRefused) {
    // A file with the cursor's name but other bytes must throw RuntimeError and leave no custom
    // pointer loaded.
    QTemporaryDir dir;
    QFile file(dir.filePath("HAND-M.CUR"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a cursor");
    file.close();
    EXPECT_THROW(form.LoadCustomPointer(file.fileName()), platform::RuntimeError);
    EXPECT_FALSE(form.HasCustomPointer());
}

// target is an objectName, or "Form1" for the window itself; before is the pointer value set
// first, and after is the value expected once the pointer has moved over the target.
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
    // findChild searches only descendants, so the window itself is chosen by the special name.
    QWidget* target = QString::fromLatin1(c.target) == "Form1"
                          ? static_cast<QWidget*>(&form)
                          : form.findChild<QWidget*>(QString::fromLatin1(c.target));
    ASSERT_NE(target, nullptr);
    moveOver(target);
    EXPECT_EQ(form.MousePointer(), c.after);
    // The test maps 11 to WaitCursor, 99 to the loaded bitmap and any other value to the arrow, so
    // the window's cursor must agree with MousePointer.
    const Qt::CursorShape shape = c.after == 11   ? Qt::WaitCursor
                                  : c.after == 99 ? Qt::BitmapCursor
                                                  : Qt::ArrowCursor;
    EXPECT_EQ(form.cursor().shape(), shape);
}

// Buttons turn 0 or 99 into 99, frames, the form and Client turn 99 or 0 into 0, and 11 stays 11
// over anything.
INSTANTIATE_TEST_SUITE_P(Table, PointerFeedbackTest,
                         testing::Values(HoverCase{"PushButton1", 0, 99},
                                         HoverCase{"PushButton11", 0, 99},
                                         HoverCase{"PushButton3", 0, 99},
                                         HoverCase{"PushButton9", 99, 99},
                                         HoverCase{"PushButton2", 11, 11},
                                         HoverCase{"Frame1", 99, 0}, HoverCase{"Frame3", 99, 0},
                                         HoverCase{"Frame5", 0, 0}, HoverCase{"Frame2", 11, 11},
                                         HoverCase{"Form1", 99, 0}, HoverCase{"Form1", 11, 11},
                                         HoverCase{"Client", 99, 0}, HoverCase{"Client", 11, 11}));

// Once 11 is reset to 0, hovering Load Sample again gives 99, and a frame then gives 0.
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
    // List indices are 1-based, so the loop runs from 1 to Count inclusive.
    QStringList texts;
    for (int i = 1; i <= form.List().Count(); ++i) {
        texts.append(form.List().Text(i));
    }
    return texts;
}

// A path as the file dialog gives it, in the platform's form.
QString P(const char* path) {
    // Expected entries are passed through NativePath so that they compare equal to what the file
    // dialog hands back on the current platform.
    return platform::NativePath(QString::fromLatin1(path));
}

class Form1ListTest : public Form1Test {
  protected:
    // The queued answer is consumed by Add GIF File(s), so every test of this fixture starts with
    // a, b and c, in that order.
    void SetUp() override {
        dialogs.openFilesAnswers.enqueue({{P("/pics/a.gif"), P("/pics/b.gif"), P("/pics/c.gif")}});
        form.PushButton(1)->click();
        ASSERT_EQ(entries(form),
                  QStringList({P("/pics/a.gif"), P("/pics/b.gif"), P("/pics/c.gif")}));
    }

    void pressDelete(Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, modifiers);
        // The key goes straight to the list widget, with no need for focus or a shown window.
        QCoreApplication::sendEvent(form.ListView1(), &key);
    }
    void doubleClick() {
        QWidget* viewport = form.ListView1()->viewport();
        // The double click lands at the bottom-right corner of the viewport; the removal test
        // expects it to remove the selected entry even there.
        const QPointF where(viewport->width() - 2, viewport->height() - 2);
        QMouseEvent click(QEvent::MouseButtonDblClick, where, viewport->mapToGlobal(where),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &click);
    }
};

TEST_F(Form1ListTest, TheFirstAddedEntryIsSelected) {
    // Index 1 is the first entry, because SelectedIndex is 1-based like Text.
    EXPECT_EQ(form.List().SelectedIndex(), 1);
}

TEST_F(Form1ListTest, MoveButtonsMoveTheSelectedEntry) {
    // Selecting c (index 3) and moving it up gives a, c, b with the selection following it to 2.
    // Selecting a and moving it down gives c, a, b, with the selection again at 2.
    form.List().Select(3);
    form.PushButton(3)->click();
    EXPECT_EQ(entries(form), QStringList({P("/pics/a.gif"), P("/pics/c.gif"), P("/pics/b.gif")}));
    EXPECT_EQ(form.List().SelectedIndex(), 2);
    form.List().Select(1);
    form.PushButton(5)->click();
    EXPECT_EQ(entries(form), QStringList({P("/pics/c.gif"), P("/pics/a.gif"), P("/pics/b.gif")}));
    EXPECT_EQ(form.List().SelectedIndex(), 2);
    // Neither move at a valid position shows a message.
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(Form1ListTest, MoveUpOnTheFirstEntryGivesTheListTheFocus) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.Text1()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), form.Text1());
    form.List().Select(1);
    // Moving the first entry up leaves the order unchanged but moves the focus from Text1 to the
    // list.
    form.PushButton(3)->click();
    EXPECT_EQ(entries(form), QStringList({P("/pics/a.gif"), P("/pics/b.gif"), P("/pics/c.gif")}));
    EXPECT_EQ(QApplication::focusWidget(), form.ListView1());

    form.PushButton(6)->click();
    form.Text1()->setFocus();
    // After Clear List, Move Down has no entry to act on and leaves the focus where it was.
    form.PushButton(5)->click();  // empty list: the focus stays
    EXPECT_EQ(QApplication::focusWidget(), form.Text1());
}

TEST_F(Form1ListTest, DeleteWithOrWithoutShiftAndDoubleClickRemoveTheSelectedEntry) {
    form.List().Select(2);
    // Shift+Delete removes the selected b, giving a, c. The double click then removes the selected
    // c.
    pressDelete(Qt::ShiftModifier);
    EXPECT_EQ(entries(form), QStringList({P("/pics/a.gif"), P("/pics/c.gif")}));
    form.List().Select(2);
    doubleClick();
    EXPECT_EQ(entries(form), QStringList({P("/pics/a.gif")}));
    form.List().Select(1);
    // Backspace is not a removal key, so a stays.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(form.ListView1(), &other);
    EXPECT_EQ(entries(form), QStringList({P("/pics/a.gif")}));
    pressDelete();
    EXPECT_TRUE(entries(form).isEmpty());
    // Delete on an empty list does nothing.
    pressDelete();  // empty list
    EXPECT_TRUE(entries(form).isEmpty());
}

TEST_F(Form1ListTest, NothingEditsTheListWhileAJobRuns) {
    form.List().Select(3);
    // While a job runs, every list-editing button is disabled, but Start Joining stays enabled.
    form.SetJobRunning(true);
    EXPECT_TRUE(form.ListLocked());
    for (int n : {1, 3, 4, 5, 6, 7}) {
        EXPECT_FALSE(form.PushButton(n)->isEnabled()) << n;
    }
    EXPECT_TRUE(form.PushButton(2)->isEnabled());
    pressDelete();
    doubleClick();
    // The handlers are called directly, bypassing the disabled buttons, so they must check the
    // lock themselves: the list is unchanged, and no second file request is made.
    form.PushButton3_Click();
    form.PushButton5_Click();
    form.PushButton6_Click();
    form.PushButton1_Click();
    EXPECT_EQ(entries(form), QStringList({P("/pics/a.gif"), P("/pics/b.gif"), P("/pics/c.gif")}));
    EXPECT_EQ(dialogs.openFilesRequests.size(), 1);  // only the one of SetUp
    form.SetJobRunning(false);
    for (int n : {1, 3, 4, 5, 6, 7}) {
        EXPECT_TRUE(form.PushButton(n)->isEnabled()) << n;
    }
    // The hourglass alone locks nothing: the state is the window's, not the pointer's.
    form.SetMousePointer(11);
    form.PushButton(6)->click();
    EXPECT_TRUE(entries(form).isEmpty());
}

}  // namespace
