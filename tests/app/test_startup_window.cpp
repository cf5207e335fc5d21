// The start-up sequence and the options panel through the real window: Qt's own change signals
// must raise the handlers exactly when a restore changes a control.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "app/main_window.h"
#include "app/sample_files.h"
#include "platform/platform.h"
#include "platform/scripted_dialogs.h"
#include "tests/app/caption_contrast.h"
#include "tests/app/gui_test_environment.h"
#include "tests/app/palettes.h"
#include "tests/app/system_desktop.h"
#include "tests/settings/recording_store.h"

using testing_support::Write;

namespace {

// Form1 runs the real start-up against a RecordingStore, with HOME and XDG_CONFIG_HOME pointed at
// a temporary folder so the desktop folder is predictable.
class StartupWindowTest : public ::testing::Test {
  protected:
    StartupWindowTest() {
        savedHome = qgetenv("HOME");
        savedConfig = qgetenv("XDG_CONFIG_HOME");
        // The old values are saved first and restored in the destructor, so later tests see the
        // real environment.
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
        // Form_Load reads and writes this store, so it is attached before any test calls
        // Form_Load.
        form.SetSettingsStore(store);
    }
    ~StartupWindowTest() override {
        qputenv("HOME", savedHome);
        qputenv("XDG_CONFIG_HOME", savedConfig);
    }

    // The writes after the sample record, which depends on the folder beside the test program.
    QList<Write> optionWrites() const {
        QList<Write> writes;
        for (const Write& w : store.writes) {
            if (w.first != "Snapshot") {
                writes.append(w);
            }
        }
        return writes;
    }

    QTemporaryDir home;
    QByteArray savedHome;
    QByteArray savedConfig;
    testing_support::RecordingStore store;
    platform::ScriptedDialogs dialogs;
    // form takes dialogs in its initialiser, so dialogs must be declared before it.
    app::Form1 form{dialogs};
};

TEST_F(StartupWindowTest, FirstStartOnAnEmptyStore) {
    form.Form_Load();

    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messageTexts().join("\n").toStdString();
    EXPECT_EQ(form.windowTitle(), "Brindlemark");
    EXPECT_EQ(platform::ApplicationTitle(), "Brindlemark");
    EXPECT_EQ(form.windowIcon().availableSizes(),
              QList<QSize>({QSize(32, 32), QSize(48, 48), QSize(128, 128), QSize(256, 256)}));
    EXPECT_EQ(form.ListView1()->columnCount(), 1);
    EXPECT_EQ(form.ListView1()->headerItem()->text(0), "GIF File(s)");
    // 400 pixels is the 6000 twips the start-up asks for, at 15 twips to a pixel.
    EXPECT_EQ(form.ListView1()->columnWidth(0), 400);
    EXPECT_EQ(form.ListView1()->topLevelItemCount(), 0);
    EXPECT_TRUE(form.Option(1)->isChecked());
    EXPECT_TRUE(form.Option(6)->isChecked());
    EXPECT_EQ(form.Slider2()->value(), 40);
    EXPECT_EQ(form.Text1()->text(), gui_test::SystemDesktop(home.path()));
    EXPECT_FALSE(form.Check(1)->isChecked());
    EXPECT_FALSE(form.Check(2)->isChecked());
    EXPECT_TRUE(form.Option(21)->isChecked());
    // No skin file lies beside the test program, so the window stays white.
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(Qt::white));
    // Only the output folder changed from its design state, so only it is written back.
    EXPECT_EQ(optionWrites(), QList<Write>({{"Text1", gui_test::SystemDesktop(home.path())}}));
    EXPECT_EQ(store.Stored("Snapshot"), "");  // no Samples beside the test program
}

TEST_F(StartupWindowTest, RestoresWriteBackThroughTheHandlersInOrder) {
    const QList<Write> stored = {
        {"Option1", "0"},
        {"Option2", "1"},
        {"Option7", "True"},
        {"Slider2", "75"},
        {"Text1", ""},
        {"Check1", "1"},
        {"Check2", "0"},
        {"Option21", "False"},
        {"Option22", "0"},
        {"Option26", "True"},
        {"Snapshot", app::ScrambledRecord("/s/a.gif")},
    };
    for (const Write& w : stored) {
        store.Seed(w.first, w.second);
    }
    form.Form_Load();

    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messageTexts().join("\n").toStdString();
    EXPECT_TRUE(form.Option(2)->isChecked());
    EXPECT_FALSE(form.Option(1)->isChecked());
    EXPECT_TRUE(form.Option(7)->isChecked());
    EXPECT_EQ(form.Slider2()->value(), 75);
    EXPECT_EQ(form.Text1()->text(), "");
    EXPECT_TRUE(form.Check(1)->isChecked());
    EXPECT_TRUE(form.Option(26)->isChecked());
    // Option6 is written False once Option7 is chosen. Text1 ends empty and is not written back,
    // and Check2 keeps its design state and writes nothing.
    const QList<Write> expected = {
        {"Option1", "False"},  {"Option2", "True"},   {"Option6", "False"},  {"Option7", "True"},
        {"Slider2", "75"},     {"Check1", "1"},       {"Option21", "False"}, {"Option22", "False"},
        {"Option23", "False"}, {"Option24", "False"}, {"Option25", "False"}, {"Option26", "True"},
        {"Option27", "False"},
    };
    EXPECT_EQ(store.writes, expected);
}

TEST_F(StartupWindowTest, StoredFalseForEveryButtonOfAGroupLeavesNoneChosen) {
    store.Seed("Option1", "False");
    store.Seed("Option2", "False");
    form.Form_Load();
    EXPECT_FALSE(form.Option(1)->isChecked());
    EXPECT_FALSE(form.Option(2)->isChecked());
    EXPECT_EQ(optionWrites().size(), 1);  // the output folder only: clearing is no click
    // A real click chooses Option2 and writes both buttons of its group.
    form.Option(2)->click();
    EXPECT_EQ(store.Stored("Option1"), "False");
    EXPECT_EQ(store.Stored("Option2"), "True");
}

TEST_F(StartupWindowTest, BadSliderValueKeepsTheDesignValueAndTheStoredText) {
    // 101 is out of the slider's range, so the restore fails at step 140.
    store.Seed("Slider2", "101");
    form.Form_Load();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text,
              platform::ErrorReportText("Invalid property value",
                                        "in Corvex2021/08/31.Form1.Form_Load ", 140));
    EXPECT_EQ(form.Slider2()->value(), 40);
    EXPECT_EQ(store.Stored("Slider2"), "101");
    // The handler is still connected after the failed restore, so a later change writes at once.
    form.Slider2()->setValue(55);
    EXPECT_EQ(store.Stored("Slider2"), "55");
}

TEST_F(StartupWindowTest, ControlsWriteTheMomentTheyChange) {
    form.Form_Load();
    store.writes.clear();
    // Clicking a button of a group writes every button of that group in order, with the chosen one
    // True. Clearing the line edit writes its empty text.
    form.Option(2)->click();
    form.Option(7)->click();
    form.Check(2)->click();
    form.Option(27)->click();
    form.Text1()->clear();
    const QList<Write> expected = {
        {"Option1", "False"},  {"Option2", "True"},   {"Option6", "False"},  {"Option7", "True"},
        {"Check2", "1"},       {"Option21", "False"}, {"Option22", "False"}, {"Option23", "False"},
        {"Option24", "False"}, {"Option25", "False"}, {"Option26", "False"}, {"Option27", "True"},
        {"Text1", ""},
    };
    EXPECT_EQ(store.writes, expected);
}

TEST_F(StartupWindowTest, SmallButtonsOfThePanelAndTheSampleButton) {
    form.Form_Load();
    platform::SetApplicationTitleText("Brindlemark");
    const QString out = platform::NativePath("/srv/out");
    // The folder dialog answers with out. The output folder gets a trailing separator, while
    // LastFolderDot keeps the path without it.
    dialogs.folderAnswers.enqueue(out);
    form.PushButton(9)->click();
    EXPECT_EQ(form.Text1()->text(), out + platform::kSeparator);
    EXPECT_EQ(store.Stored("Text1"), out + platform::kSeparator);
    EXPECT_EQ(store.Stored("LastFolderDot"), out);

    // The two small help buttons each open a quoted page.
    form.PushButton(10)->click();
    form.PushButton(11)->click();
    ASSERT_EQ(dialogs.opened.size(), 2);
    EXPECT_TRUE(dialogs.opened[0].endsWith("/wiki/Dither\""));
    EXPECT_TRUE(dialogs.opened[1].endsWith("/wiki/GIF#Interlacing\""));

    // Shows a contact message titled with the application title.
    form.PushButton(8)->click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith("Questions? Please contact Team Tevalon at "));
    EXPECT_EQ(dialogs.messages[0].title, "Brindlemark");

    // The sample button: a record of one existing file.
    QTemporaryDir samples;
    const QString picture = platform::NativePath(samples.filePath("a.gif"));
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A record of one existing file replaces whatever Form_Load wrote.
    store.WriteSetting("Snapshot", app::ScrambledRecord(picture));
    // Yes answers only the first press; the second press gets No and adds nothing, since the file
    // is already listed.
    dialogs.messageAnswers.enqueue(platform::kAnswerYes);
    form.PushButton(7)->click();
    form.PushButton(7)->click();
    EXPECT_EQ(form.List().Count(), 1);
    EXPECT_EQ(form.List().Text(1), picture);
    // The contact message plus one question for each press.
    EXPECT_EQ(dialogs.messages.size(), 3);
    // The folder opened is the Samples folder beside the test program, quoted.
    EXPECT_EQ(dialogs.opened.last(),
              "\"" + platform::ProgramFolder() + platform::NativePath("/Samples/") + "\"");
}

// Runs the start-up of `window` with a skin file beside the test program, removed again after.
void LoadWithSkinFile(app::Form1& window) {
    const QString skin = platform::ProgramFolder() + "/x/o.cjs";
    // The file must not already exist; one left over would make every later start skinned.
    ASSERT_FALSE(QFile::exists(skin)) << "a skin file is left beside the test program";
    QDir().mkpath(platform::ProgramFolder() + "/x");
    QFile file(skin);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    window.Form_Load();
    // Removed right after Form_Load, so later tests start without a skin.
    QDir(platform::ProgramFolder() + "/x").removeRecursively();
}

TEST_F(StartupWindowTest, SkinFileBesideTheProgramPaintsButtonFace) {
    LoadWithSkinFile(form);

    const QColor face = QApplication::palette().color(QPalette::Button);
    // The face must differ from white, or the checks below could not tell a skinned window from an
    // unskinned one.
    ASSERT_NE(face, QColor(Qt::white));
    EXPECT_EQ(form.palette().color(QPalette::Window), face);
    for (QWidget* w : {static_cast<QWidget*>(form.Frame(1)), static_cast<QWidget*>(form.Option(2)),
                       static_cast<QWidget*>(form.Check(1))}) {
        EXPECT_EQ(w->palette().color(QPalette::Window), face) << w->objectName().toStdString();
        // autoFillBackground makes a child widget paint its palette's window colour instead of
        // showing its parent through.
        EXPECT_TRUE(w->autoFillBackground());
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(StartupWindowTest, SkinnedCaptionsReadInALightAndADarkTheme) {
    // Fusion paints from the application palette, so each theme's colours are the ones measured.
    QApplication::setStyle(QStringLiteral("Fusion"));
    for (const QPalette& palette : {gui_test::LightPalette(), gui_test::DarkPalette()}) {
        const gui_test::ScopedPalette theme(palette);
        app::Form1 skinned(dialogs);
        skinned.SetSettingsStore(store);
        LoadWithSkinFile(skinned);
        skinned.show();
        // Captions can only be measured once the window is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&skinned));
        ASSERT_EQ(skinned.Frame(1)->palette().color(QPalette::Window),
                  palette.color(QPalette::Button));
        for (const gui_test::CaptionContrast& c : gui_test::MeasureCaptions(skinned.Client())) {
            // Every caption on the skinned face must reach a contrast ratio of at least 4.5, in
            // both themes.
            EXPECT_GE(c.ratio, 4.5) << c.name.toStdString() << " on "
                                    << palette.color(QPalette::Button).name().toStdString();
        }
    }
}

}  // namespace
