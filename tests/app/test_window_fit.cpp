// The window on screens too small for its fixed layout: it shrinks to the screen and scrolls, and
// Start Joining stays within reach of the mouse and the keyboard. The program runs at scale factor
// 2 on two virtual screens: 1400 x 900 pixels (700 x 450 at that scale, too small for the layout)
// and 3000 x 1400 (room enough).

#include "app/window_fit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "app/main_window.h"
#include "platform/scripted_dialogs.h"
#include "tests/app/virtual_screens.h"

namespace {

// --- the fit itself, for given sizes
// --------------------------------------------------------------

TEST(FitWindow, WholeWhenItFitsElseWhatTheRoomHoldsWithTheScrollBarsItNeeds) {
    const QSize layout(1064, 367);
    const int bar = 16;
    struct Case {
        QSize room;
        QSize size;
        bool scrolls;
    };
    const Case cases[] = {
        {{1920, 1040}, {1064, 367}, false},     {{1064, 367}, {1064, 367}, false},  // exactly
        {{700, 430}, {700, 367 + bar}, true},    // too narrow: a bar across
        {{1200, 300}, {1064 + bar, 300}, true},  // too low: a bar down
        {{1070, 300}, {1070, 300}, true},  // too low, and the bar down then makes it too narrow
        {{700, 370}, {700, 370}, true},    // too narrow, and the bar across then makes it too low
        {{500, 200}, {500, 200}, true},
    };
    for (const Case& c : cases) {
        const app::WindowFit fit = app::FitWindow(layout, c.room, bar);
        EXPECT_EQ(fit.size, c.size) << c.room.width() << "x" << c.room.height();
        EXPECT_EQ(fit.scrolls, c.scrolls) << c.room.width() << "x" << c.room.height();
    }
}

// --- the window on the two virtual screens
// --------------------------------------------------------

testing::Environment* const kScreens =
    testing::AddGlobalTestEnvironment(new gui_test::VirtualScreens(R"([
        {"name": "small", "x": 0, "y": 0, "width": 1400, "height": 900,
         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "large", "x": 1400, "y": 0, "width": 3000, "height": 1400,
         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}])",
                                                                   2));

QScreen* screenNamed(const char* name) {
    for (QScreen* s : QGuiApplication::screens()) {
        if (s->name() == QLatin1String(name)) {
            return s;
        }
    }
    return nullptr;
}

class WindowFitTest : public testing::Test {
  protected:
    void SetUp() override {
        small = screenNamed("small");
        large = screenNamed("large");
        ASSERT_NE(small, nullptr);
        ASSERT_NE(large, nullptr);
        ASSERT_EQ(small->availableGeometry().width(), 700);  // scale factor 2 in effect
        scroll = form.findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
    }

    void showOn(QScreen* screen) {
        form.move(screen->availableGeometry().topLeft());
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    // The widget a click at the centre of `control`, as the window shows it now, would reach.
    QWidget* atCentreOf(QWidget* control) const {
        return form.childAt(control->mapTo(&form, control->rect().center()));
    }

    QScreen* small = nullptr;
    QScreen* large = nullptr;
    QScrollArea* scroll = nullptr;
    platform::ScriptedDialogs dialogs;
    app::Form1 form{dialogs};
};

TEST_F(WindowFitTest, WithRoomTheWholeLayoutShowsAtAFixedSize) {
    showOn(large);
    EXPECT_EQ(form.size(), QSize(app::Form1::kClientWidth, app::Form1::kClientHeight));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    EXPECT_EQ(atCentreOf(form.PushButton(2)), form.PushButton(2));
}

TEST_F(WindowFitTest, OnASmallScreenTheWindowFitsAndStartJoiningIsReachable) {
    showOn(small);
    EXPECT_TRUE(small->availableGeometry().contains(form.frameGeometry()))
        << form.frameGeometry().width() << "x" << form.frameGeometry().height();
    EXPECT_LT(form.width(), app::Form1::kClientWidth);
    ASSERT_TRUE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_EQ(form.Client()->size(), QSize(app::Form1::kClientWidth, app::Form1::kClientHeight));

    // Start Joining lies in the right column, out of view at first.
    EXPECT_NE(atCentreOf(form.PushButton(2)), form.PushButton(2));

    // By the mouse: scrolled to the right, it is there to be clicked.
    scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
    ASSERT_EQ(atCentreOf(form.PushButton(2)), form.PushButton(2));
    QTest::mouseClick(atCentreOf(form.PushButton(2)), Qt::LeftButton);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"No files added."});

    // By the keyboard: tabbing to it brings it into view.
    scroll->horizontalScrollBar()->setValue(0);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.ListView1()->setFocus();
    for (int presses = 0; presses < 40 && QApplication::focusWidget() != form.PushButton(2);
         ++presses) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), form.PushButton(2));
    EXPECT_EQ(atCentreOf(form.PushButton(2)), form.PushButton(2));
    QTest::keyClick(form.PushButton(2), Qt::Key_Space);
    EXPECT_EQ(dialogs.messageTexts().size(), 2);
}

TEST_F(WindowFitTest, MovingToAnotherScreenFitsTheWindowAgain) {
    showOn(large);
    ASSERT_EQ(form.width(), app::Form1::kClientWidth);
    form.move(small->availableGeometry().topLeft());
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return small->availableGeometry().contains(form.frameGeometry()) &&
               scroll->horizontalScrollBar()->isVisible();
    }));
    form.move(large->availableGeometry().topLeft());
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return form.size() == QSize(app::Form1::kClientWidth, app::Form1::kClientHeight) &&
               !scroll->horizontalScrollBar()->isVisible();
    }));
}

}  // namespace
