// The options added to the window: "Keep animations", the output format beside the colour counts
// and the "Layout..." dialog, as a person uses them, remembered across a restart.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "app/layout_dialog.h"
#include "app/main_window.h"
#include "options/option_controls.h"
#include "platform/scripted_dialogs.h"
#include "tests/app/gui_test_environment.h"
#include "tests/settings/recording_store.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using testing_support::Write;

namespace {

class WindowOptionsTest : public ::testing::Test {
  protected:
    // Members are built before this body runs, so the form already exists when HOME is changed;
    // the store is handed over here, before any test calls Form_Load, so every read and write of a
    // setting goes to the recording store.
    WindowOptionsTest() {
        savedHome = qgetenv("HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        form.SetSettingsStore(store);
    }
    // The destructor body runs before the members are destroyed, so HOME is put back while the
    // form and the temporary directory still exist.
    ~WindowOptionsTest() override { qputenv("HOME", savedHome); }

    // The options a join would use at this moment, taken from the form's options, so each check
    // sees the effect of the latest click or change.
    join::JoinOptions joinOptions() const {
        return options::CurrentJoinOptions(form.Options()).value();
    }
    // The controls that only a GIF uses.
    QList<QWidget*> gifOnly() const {
        // Check1, Check2 and Option21 to Option27: nine controls in all, which the tests expect
        // greyed for PNG and enabled for GIF.
        QList<QWidget*> controls = {form.Check(1), form.Check(2)};
        for (int n = 21; n <= 27; ++n) {
            controls.append(form.Option(n));
        }
        return controls;
    }

    QTemporaryDir home;
    QByteArray savedHome;
    testing_support::RecordingStore store;
    platform::ScriptedDialogs dialogs;
    app::Form1 form{dialogs};
};

TEST_F(WindowOptionsTest, PngGreysTheColourCountsDitheringAndInterlacing) {
    // Form_Load reads the stored settings first; clearing the writes afterwards leaves only what
    // the test's own changes store.
    form.Form_Load();
    store.writes.clear();
    QComboBox* format = form.Combo1();
    ASSERT_EQ(format->count(), 2);
    EXPECT_EQ(format->currentText(), "GIF");
    for (QWidget* w : gifOnly()) {
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    }

    // Index 1 of the two entries is PNG; the change of index alone, with no click, greys the
    // GIF-only controls and stores the format.
    format->setCurrentIndex(1);
    EXPECT_EQ(format->currentText(), "PNG");
    for (QWidget* w : gifOnly()) {
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    }
    // The explanations stay at hand.
    EXPECT_TRUE(form.PushButton(10)->isEnabled());
    EXPECT_EQ(joinOptions().format, join::OutputFormat::Png);

    format->setCurrentIndex(0);
    for (QWidget* w : gifOnly()) {
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    }
    // Two writes, in order, one for each change of index.
    EXPECT_EQ(store.writes, QList<Write>({{"Combo1", "PNG"}, {"Combo1", "GIF"}}));
}

TEST_F(WindowOptionsTest, KeepAnimationsIsRememberedAndReachesTheJob) {
    form.Form_Load();
    store.writes.clear();
    EXPECT_FALSE(joinOptions().keepAnimations);
    // Each click toggles Check3 and stores "1" or "0" at once.
    form.Check(3)->click();
    EXPECT_TRUE(joinOptions().keepAnimations);
    form.Check(3)->click();
    EXPECT_EQ(store.writes, QList<Write>({{"Check3", "1"}, {"Check3", "0"}}));
}

TEST_F(WindowOptionsTest, LayoutButtonOpensTheDialogOverTheWindowsState) {
    form.Form_Load();
    // Option2 gives the model a vertical direction, and the two appended paths give it two picture
    // entries.
    form.Option(2)->click();
    form.List().Append("/p/a.gif");
    form.List().Append("/p/b.gif");
    store.writes.clear();

    int shown = 0;
    bool confirm = false;
    // The runner receives the model the button builds from the window's state, edits it and
    // returns whether the choice is confirmed; confirm is captured by reference, so later clicks
    // see its new value.
    form.SetLayoutDialogRunner([&](options::LayoutDialogModel& model) {
        ++shown;
        EXPECT_EQ(model.direction(), join::Direction::Vertical);
        EXPECT_EQ(model.pictureSizes().size(), 2u);  // the list's two entries
        EXPECT_EQ(model.choice(), form.Options().layout());
        model.setAlignment(join::Alignment::End);
        model.setGap(6);
        model.setPerLine(3);
        model.setColorText("#204060");
        model.setLimitSize(true);
        model.setMaxBytesText("500K");
        return confirm;
    });

    form.PushButton(12)->click();  // Cancel: nothing changes
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(store.writes.isEmpty());
    // Start is the alignment before any choice is confirmed.
    EXPECT_EQ(joinOptions().alignment, join::Alignment::Start);

    confirm = true;
    // Confirming applies every edit: "#204060" becomes qRgb(0x20, 0x40, 0x60), "500K" becomes 500
    // * 1024 = 512000 bytes, and a colour background means no transparency; Margin is written as
    // "0" though the runner never set it.
    form.PushButton(12)->click();
    const join::JoinOptions joined = joinOptions();
    EXPECT_EQ(joined.alignment, join::Alignment::End);
    EXPECT_EQ(joined.gap, 6);
    EXPECT_EQ(joined.perLine, 3);
    EXPECT_EQ(joined.background, qRgb(0x20, 0x40, 0x60));
    EXPECT_FALSE(joined.transparentBackground);
    EXPECT_EQ(joined.maxBytes, 500 * 1024);
    EXPECT_EQ(store.writes, QList<Write>({{"Alignment", "end"},
                                          {"Gap", "6"},
                                          {"Margin", "0"},
                                          {"PerLine", "3"},
                                          {"Background", "color"},
                                          {"BackgroundColor", "#204060"},
                                          {"MaxBytes", "500K"}}));

    // The same choice confirmed again writes nothing.
    store.writes.clear();
    form.PushButton(12)->click();
    EXPECT_TRUE(store.writes.isEmpty());
}

TEST_F(WindowOptionsTest, TheSchematicShowsTheListsPicturesAtTheirJoinedSize) {
    form.Form_Load();
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // A PNG named .gif: the header says what it is.
    ASSERT_TRUE(picture.save(home.filePath("wide.gif"), "PNG"));
    QFile text(home.filePath("notes.gif"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    // A pipe must not hold the window: its header is never read.
#ifdef Q_OS_UNIX
    ASSERT_EQ(::mkfifo(QFile::encodeName(home.filePath("pipe.gif")).constData(), 0600), 0);
#endif
    // Four entries in this order, so seen[0] is the only readable picture.
    for (const char* name : {"wide.gif", "notes.gif", "gone.gif", "pipe.gif"}) {
        form.List().Append(home.filePath(name));
    }

    std::vector<QSize> seen;
    form.SetLayoutDialogRunner([&](options::LayoutDialogModel& model) {
        seen = model.pictureSizes();
        return false;
    });
    form.PushButton(12)->click();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], QSize(30, 20));

    // Option7 with Slider2 at 50 halves each side: 30 x 20 becomes 15 x 10.
    form.Option(7)->click();  // reduced to 50 %
    form.Slider2()->setValue(50);
    form.PushButton(12)->click();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], QSize(15, 10));
    // The others are placeholders, as for a list of unknown pictures.
    const std::vector<QSize> placeholders =
        options::LayoutDialogModel(options::LayoutChoice(), join::Direction::Horizontal, 4)
            .pictureSizes();
    // Entries 1 to 3 match, position by position, what a fresh model gives for four pictures of
    // unknown size.
    EXPECT_EQ(seen[1], placeholders[1]);
    EXPECT_EQ(seen[2], placeholders[2]);
    EXPECT_EQ(seen[3], placeholders[3]);
}

TEST_F(WindowOptionsTest, ARestartRestoresTheOptionsAndBadTextsGiveTheDefaults) {
    // These texts are read back by Form_Load as a previous run's settings; "2M" gives 2 << 20 =
    // 2097152 bytes and "lots" gives a margin of 0 with no message.
    store.Seed("Check3", "1");
    store.Seed("Combo1", "PNG");
    store.Seed("Alignment", "center");
    store.Seed("Gap", "12");
    store.Seed("Margin", "lots");  // bad: no margin
    store.Seed("PerLine", "4");
    store.Seed("Background", "transparent");
    store.Seed("MaxBytes", "2M");
    form.Form_Load();

    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messageTexts().join("\n").toStdString();
    EXPECT_TRUE(form.Check(3)->isChecked());
    EXPECT_EQ(form.Combo1()->currentText(), "PNG");
    // With PNG restored, Option21 is greyed as in the first test.
    EXPECT_FALSE(form.Option(21)->isEnabled());
    const join::JoinOptions joined = joinOptions();
    EXPECT_TRUE(joined.keepAnimations);
    EXPECT_EQ(joined.format, join::OutputFormat::Png);
    EXPECT_EQ(joined.alignment, join::Alignment::Center);
    EXPECT_EQ(joined.gap, 12);
    EXPECT_EQ(joined.margin, 0);
    EXPECT_EQ(joined.perLine, 4);
    EXPECT_TRUE(joined.transparentBackground);
    EXPECT_EQ(joined.maxBytes, 2 << 20);

    // Bad texts everywhere: every option as today, and no error report.
    testing_support::RecordingStore bad;
    for (const char* key : {"Check3", "Combo1", "Alignment", "Gap", "Margin", "PerLine",
                            "Background", "BackgroundColor", "MaxBytes"}) {
        bad.Seed(key, "??");
    }
    platform::ScriptedDialogs quiet;
    app::Form1 fresh(quiet);
    fresh.SetSettingsStore(bad);
    fresh.Form_Load();
    EXPECT_TRUE(quiet.messages.isEmpty()) << quiet.messageTexts().join("\n").toStdString();
    // A default JoinOptions with only the output folder copied from the form; every other field
    // must come out at its default.
    join::JoinOptions today;
    today.outputFolder = fresh.Options().outputFolder();
    EXPECT_EQ(options::CurrentJoinOptions(fresh.Options()), today);
}

// The dialog's widgets pass every edit to the model and draw the schematic from it.
TEST(LayoutDialog, ControlsEditTheModelAndTheSchematicShowsTheBackground) {
    platform::ScriptedDialogs dialogs;
    // A horizontal model for three pictures, edited through the dialog's widgets.
    options::LayoutDialogModel model(options::LayoutChoice(), join::Direction::Horizontal, 3);
    app::LayoutDialog dialog(model, dialogs);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);

    dialog.Gap()->setValue(9);
    dialog.Margin()->setValue(20);
    dialog.PerLine()->setValue(2);
    // Index 2 of the alignment list is End, captioned "Bottom right".
    dialog.Alignment()->setCurrentIndex(2);
    EXPECT_EQ(model.choice().gap, 9);
    EXPECT_EQ(model.choice().margin, 20);
    EXPECT_EQ(model.choice().perLine, 2);
    EXPECT_EQ(model.choice().alignment, join::Alignment::End);
    EXPECT_EQ(dialog.Alignment()->currentText(), "Bottom right");

    dialog.ColourText()->clear();
    // Typing a colour switches the background to colour on its own.
    QTest::keyClicks(dialog.ColourText(), "#ff0000");
    EXPECT_TRUE(dialog.Colour()->isChecked());
    EXPECT_EQ(model.choice().color, qRgb(255, 0, 0));
    EXPECT_TRUE(ok->isEnabled());
    // One backspace leaves "#ff000", which is no colour, so OK turns off.
    QTest::keyClick(dialog.ColourText(), Qt::Key_Backspace);
    EXPECT_FALSE(ok->isEnabled());

    // The queued answer is what the colour chooser returns; clicking "Choose..." puts it in the
    // field as "#0000ff".
    dialogs.colorAnswers.enqueue(qRgb(0, 0, 255));
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
        if (b->text() == "Choose...") {
            b->click();
        }
    }
    EXPECT_EQ(dialog.ColourText()->text(), "#0000ff");
    EXPECT_TRUE(ok->isEnabled());

    // The margin around the pictures is drawn in the chosen colour.
    const QImage drawn = dialog.Schematic()->grab().toImage();
    const join::LayoutPart part = model.schematic().front();
    // The schematic is fitted into the widget inset by 8 on each side, scaled by the smaller ratio
    // and centred; for an area of 200 x 100 and a part of 100 x 100, scale = min(2, 1) = 1.
    const QRectF area = QRectF(dialog.Schematic()->rect()).adjusted(8, 8, -8, -8);
    const double scale =
        std::min(area.width() / part.size.width(), area.height() / part.size.height());
    const QPointF origin =
        area.center() - QPointF(part.size.width() * scale / 2, part.size.height() * scale / 2);
    // The point (10, 10) in join units lies inside the margin of 20 set above, so it shows the
    // background.
    const QPoint inMargin = (origin + QPointF(10, 10) * scale).toPoint();
    const double ratio = drawn.devicePixelRatio();
    // Logical points are multiplied by the image's pixel ratio: at ratio 2 the point (x, y) is
    // pixel (2x, 2y).
    EXPECT_EQ(drawn.pixelColor((QPointF(inMargin) * ratio).toPoint()), QColor(0, 0, 255));

    dialog.Transparent()->click();
    // A transparent background needs no colour text, so OK stays enabled.
    EXPECT_EQ(model.choice().background, options::BackgroundKind::Transparent);
    EXPECT_TRUE(ok->isEnabled());

    // "Largest file:": off, the field is idle and any size goes; on, the field's size is the
    // limit, and a text that is no size keeps OK from being pressed.
    EXPECT_FALSE(dialog.LimitSize()->isChecked());
    EXPECT_FALSE(dialog.MaxBytesText()->isEnabled());
    dialog.LimitSize()->click();
    EXPECT_TRUE(dialog.MaxBytesText()->isEnabled());
    // On with an empty field: no size yet, so OK is off.
    EXPECT_FALSE(ok->isEnabled());  // on, with no size yet
    QTest::keyClicks(dialog.MaxBytesText(), "2M");
    EXPECT_EQ(model.choice().maxBytes, 2 << 20);
    EXPECT_TRUE(ok->isEnabled());
    // "2M" followed by "B" gives "2MB", which the field does not take as a size: the limit drops
    // to 0 and OK turns off.
    QTest::keyClicks(dialog.MaxBytesText(), "B");
    EXPECT_EQ(model.choice().maxBytes, 0);
    EXPECT_FALSE(ok->isEnabled());
    dialog.LimitSize()->click();  // off again: no limit, whatever the text
    // With the limit off, the maximum is 0 whatever the field holds, and OK is enabled again.
    EXPECT_EQ(model.choice().maxBytes, 0);
    EXPECT_TRUE(ok->isEnabled());
}

}  // namespace
