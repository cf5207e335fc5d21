// The window's fixed layout as a person sees it, at the scale factor this program is built for
// (BRINDLEMARK_TEST_SCALE, 1 or 2): every caption fits its control, no two controls overlap
// unless a frame holds one of them, and Tab visits every control that takes the focus once.

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QTreeWidget>

#include "app/main_window.h"
#include "app/picture_button.h"
#include "platform/scripted_dialogs.h"
#include "tests/app/virtual_screens.h"

#ifndef BRINDLEMARK_TEST_SCALE
#define BRINDLEMARK_TEST_SCALE 1
#endif
// The suite's name carries the scale, so that both programs' tests have names of their own.
#define SCALE_SUITE_NAME(suite, scale) suite##At##scale##x
#define SCALE_SUITE(suite, scale) SCALE_SUITE_NAME(suite, scale)
#define LAYOUT_SUITE SCALE_SUITE(WindowLayout, BRINDLEMARK_TEST_SCALE)

namespace {

constexpr int kScale = BRINDLEMARK_TEST_SCALE;

// One screen large enough for the whole window at the scale factor.
testing::Environment* const kScreen =
    testing::AddGlobalTestEnvironment(new gui_test::VirtualScreens(R"([{"name": "wide",
        "x": 0, "y": 0, "width": 2600, "height": 1200, "logicalDpi": 96, "logicalBaseDpi": 96,
        "dpr": 1}])",
                                                                   kScale));

// What a caption needs and the room its control gives it, in the control's own coordinates.
struct CaptionRoom {
    QString name;
    QString caption;
    QSize needed;
    QRect room;
};

// The window's controls: what stands on the client or in one of its frames.
QList<QWidget*> Controls(app::Form1& form) {
    QList<QWidget*> controls;
    for (QWidget* w : form.Client()->findChildren<QWidget*>()) {
        QWidget* holder = w->parentWidget();
        if (holder == form.Client() || qobject_cast<QGroupBox*>(holder) != nullptr) {
            controls.append(w);
        }
    }
    return controls;
}

// The size of `text` as drawn: as wide as its advance or its ink, whichever is wider, and as
// high as its ink.
QSize InkSize(const QFontMetrics& metrics, const QString& text) {
    const QRect ink = metrics.tightBoundingRect(text);
    return QSize(std::max(metrics.horizontalAdvance(text), ink.width()), ink.height());
}

QStyleOptionButton ButtonOption(QAbstractButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return option;
}

// The room of every caption of the window. A push button's caption lies in its contents; a
// picture button's caption lies below its picture, word-wrapped; an option button's or check
// box's caption lies right of its indicator; a frame's title lies in the frame's top edge; the
// percentage label and the progress bar show their widest text (100 %, the resting caption).
QList<CaptionRoom> CaptionRooms(app::Form1& form) {
    QList<CaptionRoom> rooms;
    for (QWidget* w : Controls(form)) {
        const QFontMetrics metrics = w->fontMetrics();
        QStyle* style = w->style();
        CaptionRoom r{w->objectName(), {}, {}, {}};
        if (auto* picture = qobject_cast<app::PictureButton*>(w)) {
            const QStyleOptionButton option = ButtonOption(picture);
            const QRect contents = style->subElementRect(QStyle::SE_PushButtonContents, &option, w);
            r.caption = picture->text();
            int widest = 0;
            for (const QString& word : r.caption.split(QLatin1Char(' '))) {
                widest = std::max(widest, metrics.horizontalAdvance(word));
            }
            const QRect wrapped =
                metrics.boundingRect(contents, Qt::AlignHCenter | Qt::TextWordWrap, r.caption);
            r.needed = QSize(widest, picture->iconSize().height() + wrapped.height());
            r.room = contents;
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            const QStyleOptionButton option = ButtonOption(button);
            r.caption = button->text();
            r.needed = InkSize(metrics, r.caption);
            r.room = style->subElementRect(QStyle::SE_PushButtonContents, &option, w);
        } else if (qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w)) {
            auto* box = static_cast<QAbstractButton*>(w);
            const QStyleOptionButton option = ButtonOption(box);
            r.caption = box->text();
            r.needed = InkSize(metrics, r.caption);
            r.room = style->subElementRect(qobject_cast<QRadioButton*>(w)
                                               ? QStyle::SE_RadioButtonContents
                                               : QStyle::SE_CheckBoxContents,
                                           &option, w);
        } else if (auto* frame = qobject_cast<QGroupBox*>(w)) {
            QStyleOptionGroupBox option;
            option.initFrom(frame);
            option.text = frame->title();
            option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            const QRect label =
                style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, w);
            r.caption = frame->title();
            r.needed = InkSize(metrics, r.caption);
            // The title must lie within the frame, beginning where the style puts it.
            r.room = QRect(label.topLeft(), frame->rect().bottomRight());
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            r.caption = QStringLiteral("100%");
            r.needed = InkSize(metrics, r.caption);
            r.room = label->contentsRect();
        } else if (auto* bar = qobject_cast<QProgressBar*>(w)) {
            r.caption = bar->text();
            r.needed = InkSize(metrics, r.caption);
            r.room = bar->contentsRect();
        } else {
            continue;
        }
        rooms.append(r);
    }
    return rooms;
}

class LAYOUT_SUITE : public testing::Test {
  protected:
    platform::ScriptedDialogs dialogs;
    app::Form1 form{dialogs};
};

TEST_F(LAYOUT_SUITE, EveryCaptionFitsItsControl) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_DOUBLE_EQ(form.devicePixelRatioF(), double(kScale));
    const QList<CaptionRoom> rooms = CaptionRooms(form);
    QStringList names;
    for (const CaptionRoom& r : rooms) {
        names.append(r.name);
        EXPECT_LE(r.needed.width(), r.room.width())
            << r.name.toStdString() << " \"" << r.caption.toStdString() << "\"";
        EXPECT_LE(r.needed.height(), r.room.height())
            << r.name.toStdString() << " \"" << r.caption.toStdString() << "\"";
    }
    // Every kind of captioned control was measured.
    for (const char* name : {"PushButton4", "PushButton3", "Option1", "Option21", "Check2",
                             "Frame3", "Label1", "ProgressBar1"}) {
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
    }
    EXPECT_EQ(rooms.size(), 11 + 11 + 2 + 5 + 1 + 1);
}

TEST_F(LAYOUT_SUITE, NoTwoControlsOverlapAndEachLiesWithinWhatHoldsIt) {
    const QList<QWidget*> controls = Controls(form);
    ASSERT_GT(controls.size(), 30);
    for (QWidget* a : controls) {
        QWidget* holder = a->parentWidget();
        EXPECT_TRUE(holder->rect().contains(a->geometry()))
            << a->objectName().toStdString() << " sticks out of "
            << holder->objectName().toStdString();
        for (QWidget* b : controls) {
            // Controls of one holder share its surface; a frame's own controls lie in the frame.
            if (a < b && b->parentWidget() == holder) {
                EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                    << a->objectName().toStdString() << " overlaps "
                    << b->objectName().toStdString();
            }
        }
    }
}

// Tab stops once at each control that takes the focus; a group of option buttons is one stop, its
// chosen button, and the arrow keys move within it.
TEST_F(LAYOUT_SUITE, TabVisitsEveryControlOnceStartingAtTheList) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ASSERT_EQ(QApplication::focusWidget(), form.ListView1());

    QList<QWidget*> stops;
    QList<QButtonGroup*> groups;
    for (QWidget* w : Controls(form)) {
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(&form) || !w->isEnabled()) {
            continue;
        }
        auto* option = qobject_cast<QRadioButton*>(w);
        if (option == nullptr) {
            stops.append(w);
        } else if (option->isChecked()) {
            stops.append(w);
            groups.append(option->group());
        }
    }
    ASSERT_EQ(groups.size(), 3);

    QList<QWidget*> visited{form.ListView1()};
    for (int presses = 0; presses <= stops.size(); ++presses) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (now == form.ListView1()) {
            break;
        }
        visited.append(now);
    }
    EXPECT_EQ(QApplication::focusWidget(), form.ListView1());
    QStringList names;
    for (QWidget* w : visited) {
        names.append(w->objectName());
    }
    for (QWidget* w : stops) {
        EXPECT_EQ(visited.count(w), 1)
            << w->objectName().toStdString() << " in " << names.join(' ').toStdString();
    }
    EXPECT_EQ(visited.size(), stops.size()) << names.join(' ').toStdString();

    // Within a group the arrow keys move, and choose, from button to button.
    for (QButtonGroup* group : groups) {
        group->buttons().first()->setFocus();
        for (QAbstractButton* next : group->buttons().mid(1)) {
            const bool below = next->y() > QApplication::focusWidget()->y();
            QTest::keyClick(QApplication::focusWidget(), below ? Qt::Key_Down : Qt::Key_Right);
            EXPECT_EQ(QApplication::focusWidget(), next);
            EXPECT_TRUE(next->isChecked()) << next->objectName().toStdString();
        }
    }
}

}  // namespace
