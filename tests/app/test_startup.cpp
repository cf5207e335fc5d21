/*
 * Tests RunStartupSequence against a fake window that logs every call and holds option controls in
 * their design state. It also tests the start-up helpers one at a time: the occasional home-page
 * visit, the title cut from the program name, the desktop folder and the skin. StartupTest points
 * HOME and XDG_CONFIG_HOME at a temporary folder so the desktop folder comes from there. It
 * connects the fake controls to an OptionsPanel, so a restored value that changes a control writes
 * back to the store, and it restores the environment afterwards. Each start uses a fixed random
 * fraction, so the home-page draw is known.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/sample_files.h"
#include "app/startup.h"
#include "options/options_panel.h"
#include "platform/platform.h"
#include "platform/runtime_error.h"
#include "platform/scripted_dialogs.h"
#include "tests/app/system_desktop.h"
#include "tests/options/fake_controls.h"
#include "tests/settings/recording_store.h"

using testing_support::Write;
using Kind = app::SkinTarget::ControlKind;
using gui_test::kWindows;
using gui_test::SystemDesktop;

namespace {

// Creates an empty file, making its parent folders first.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// The window as the start-up sees it: option controls with their design state, plus a log of the
// other calls.
class FakeWindow : public app::StartupWindow {
  public:
    options::OptionControls& Options() override { return options; }
    void SetWindowBackgroundButtonFace() override { calls << "window button face"; }
    QList<Kind> ControlKinds() const override { return kinds; }
    void SetControlBackgroundButtonFace(int index) override {
        calls << QString("button face %1").arg(index);
    }
    void LoadCustomPointer(const QString& path) override { calls << "pointer " + path; }
    void SetCaption(const QString& caption) override { calls << "caption " + caption; }
    void SetProgramIcon() override { calls << "icon"; }
    void AddListColumn(const QString& header) override { calls << "column " + header; }
    // Logs the width in twips as asked; the real window shows the same 6000 twips as 400 pixels.
    void SetListColumnWidth(int twips) override { calls << QString("width %1").arg(twips); }

    testing_support::FakeControls options;
    // By index, the skin paints 0, 2, 3 and 4 (frame, option button, check box, label) and skips
    // both entries of kind Other.
    QList<Kind> kinds = {Kind::Frame,    Kind::Other, Kind::OptionButton,
                         Kind::CheckBox, Kind::Label, Kind::Other};
    QStringList calls;
};

// Every option but the output folder as the window is designed.
void ExpectDesignState(const testing_support::FakeControls& o) {
    EXPECT_EQ(o.direction(), join::Direction::Horizontal);
    EXPECT_EQ(o.size(), options::PictureSize::Full);
    EXPECT_EQ(o.percent(), 40);
    EXPECT_FALSE(o.dither());
    EXPECT_FALSE(o.interlace());
    EXPECT_EQ(o.colors(), 256);
}

// An environment for one start: program folder, home folder and store in temporary folders.
class StartupTest : public ::testing::Test {
  protected:
    StartupTest()
        : program(platform::NativePath(root.filePath("program"))), home(root.filePath("home")) {
        QDir().mkpath(program);
        QDir().mkpath(home);
        // The old values are saved before they are overwritten, so the destructor can put them
        // back for later tests.
        savedHome = qgetenv("HOME");
        savedConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", home.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home + "/.config").toLocal8Bit());
        // Wires the fake controls' change handlers to the panel, which writes each change to the
        // store. Without this, no write-back would be recorded.
        testing_support::ConnectHandlers(window.options, panel);
        // Clears the shared application title, so each test sees start-up set it again.
        platform::SetApplicationTitleText(QString());
    }
    ~StartupTest() override {
        qputenv("HOME", savedHome);
        qputenv("XDG_CONFIG_HOME", savedConfig);
    }

    void start() {
        // The last member supplies the random fraction. It reads fraction when it is called, so a
        // test may change fraction before calling start.
        app::StartupContext context{store,   dialogs,  errors,
                                    program, homePage, [this] { return fraction; }};
        if (desktopFails) {
            // DesktopFolderFrom raises error 5 for an empty path, so this makes the desktop step
            // fail.
            context.desktopFolder = []() -> QString { return app::DesktopFolderFrom(QString()); };
        }
        app::RunStartupSequence(window, context);
    }

    QStringList keysWritten() const {
        QStringList keys;
        for (const Write& w : store.writes) {
            keys << w.first;
        }
        return keys;
    }

    QTemporaryDir root;
    QString program;
    QString home;
    QByteArray savedHome;
    QByteArray savedConfig;
    testing_support::RecordingStore store;
    platform::ScriptedDialogs dialogs;
    platform::DialogErrorSink errors{dialogs};
    FakeWindow window;
    options::OptionsPanel panel{window.options, store, dialogs, errors};
    QString homePage;
    // 0.5 draws 51, not 7, so ordinary starts open no page.
    double fraction = 0.5;
    bool desktopFails = false;
};

TEST_F(StartupTest, FirstStartOnAnEmptyStore) {
    // Two samples make the record non-empty, so Snapshot is written once.
    touch(program + "/Samples/a.gif");
    touch(program + "/Samples/b.gif");
    start();

    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messageTexts().join("\n").toStdString();
    // The calls come in order: caption, icon, one list column and its width. There is no pointer
    // file or skin beside the program, so neither appears.
    EXPECT_EQ(window.calls,
              QStringList({"caption Brindlemark", "icon", "column GIF File(s)", "width 6000"}));
    EXPECT_EQ(platform::ApplicationTitle(), "Brindlemark");
    ExpectDesignState(window.options);
    EXPECT_EQ(window.options.outputFolder(), SystemDesktop(home));
    // Only the controls that changed from their design state write back: the output folder.
    EXPECT_EQ(keysWritten(), QStringList({"Snapshot", "Text1"}));
    EXPECT_EQ(store.Stored("Text1"), SystemDesktop(home));
    QStringList samples = app::UnscrambledRecord(store.Stored("Snapshot")).split('|');
    samples.sort();
    EXPECT_EQ(samples, QStringList({platform::NativePath(program + "/Samples/a.gif"),
                                    platform::NativePath(program + "/Samples/b.gif")}));
}

TEST_F(StartupTest, EmptySamplesFolderIsListedTwiceAndARecordIsKept) {
    start();
    // With no samples, Snapshot is written twice before the output folder. The second part shows
    // that a stored non-empty record is left alone.
    EXPECT_EQ(keysWritten(), QStringList({"Snapshot", "Snapshot", "Text1"}));

    testing_support::RecordingStore second;
    // A seeded record names a file that no longer exists; a new sample beside the program still
    // does not replace it.
    second.Seed("Snapshot", app::ScrambledRecord("/old/Samples/a.gif"));
    touch(program + "/Samples/new.gif");
    app::StartupContext context{second, dialogs, errors, program, {}, [] { return 0.5; }};
    FakeWindow other;
    app::RunStartupSequence(other, context);
    EXPECT_EQ(app::UnscrambledRecord(second.Stored("Snapshot")), "/old/Samples/a.gif");
}

TEST_F(StartupTest, RestoresStoredValuesAndWritesBackInOrder) {
    const QList<Write> stored = {
        {"Option1", "0"},
        {"Option2", "1"},
        {"Option6", "False"},
        {"Option7", "True"},
        {"Slider2", "75"},
        {"Text1", ""},
        {"Check1", "1"},
        {"Check2", "0"},
        {"Option21", "0"},
        {"Option23", "True"},
        {"Snapshot", app::ScrambledRecord("/s/a.gif")},
    };
    window.options.setOutputFolder("/design");  // so that the stored empty text is a change
    for (const Write& w : stored) {
        store.Seed(w.first, w.second);
    }
    // Clears the log of the seeding writes, so only the start-up's writes are compared.
    store.writes.clear();
    start();

    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messageTexts().join("\n").toStdString();
    const testing_support::FakeControls& o = window.options;
    EXPECT_EQ(o.direction(), join::Direction::Vertical);
    EXPECT_EQ(o.size(), options::PictureSize::Reduced);
    EXPECT_EQ(o.percent(), 75);
    EXPECT_EQ(o.outputFolder(), "");
    EXPECT_TRUE(o.dither());
    EXPECT_FALSE(o.interlace());
    EXPECT_EQ(o.colors(), 128);
    // Option buttons accept both 0/1 and False/True and write back False/True. Check2 matches its
    // design state and writes nothing. Choosing Option23 writes all seven of Option21..27 in
    // order. Snapshot is not rewritten because a record already exists.
    const QList<Write> expected = {
        {"Option1", "False"},  {"Option2", "True"},   {"Option6", "False"},  {"Option7", "True"},
        {"Slider2", "75"},     {"Text1", ""},         {"Check1", "1"},       {"Option21", "False"},
        {"Option22", "False"}, {"Option23", "True"},  {"Option24", "False"}, {"Option25", "False"},
        {"Option26", "False"}, {"Option27", "False"},
    };
    EXPECT_EQ(store.writes, expected);
}

TEST_F(StartupTest, ValueThatDoesNotConvertFailsItsStepOnly) {
    struct Case {
        const char* key;
        const char* value;
        int step;
        const char* description;
    };
    // Each key reports its own step number, and a bad value aborts only that step. For Slider2, 0
    // and 250 are out of range while 75 passes, and 99999999999 cannot be converted at all. An
    // empty text is a type mismatch for an option button.
    const Case cases[] = {
        {"Option1", "yes", 132, "Type mismatch"},
        {"Option6", "maybe", 136, "Type mismatch"},
        {"Slider2", "forty", 140, "Type mismatch"},
        {"Slider2", "250", 140, "Invalid property value"},
        {"Slider2", "0", 140, "Invalid property value"},
        {"Slider2", "99999999999", 140, "Overflow"},
        {"Check1", "x", 144, "Type mismatch"},
        {"Check2", "7", 146, "Invalid property value"},
        {"Option21", "", 148, "Type mismatch"},
        {"Option27", "1.5.2", 160, "Type mismatch"},
    };
    for (const Case& c : cases) {
        // A fresh store, window, dialogs and panel for each case, so one case's state cannot leak
        // into the next.
        testing_support::RecordingStore fresh;
        fresh.Seed(c.key, c.value);
        FakeWindow window;
        platform::ScriptedDialogs dialogs;
        platform::DialogErrorSink errors(dialogs);
        options::OptionsPanel panel(window.options, fresh, dialogs, errors);
        testing_support::ConnectHandlers(window.options, panel);
        // No home page and fraction 0.5, so no page visit adds to the dialogs.
        app::RunStartupSequence(window, {fresh, dialogs, errors, program, {}, [] { return 0.5; }});

        ASSERT_EQ(dialogs.messages.size(), 1) << c.key << "=" << c.value;
        EXPECT_EQ(dialogs.messages[0].text,
                  platform::ErrorReportText(c.description, "in Corvex2021/08/31.Form1.Form_Load ",
                                            c.step))
            << c.key << "=" << c.value;
        EXPECT_EQ(dialogs.messages[0].title, "Application Error");
        // The control keeps its design state and the bad value stays stored.
        ExpectDesignState(window.options);
        EXPECT_EQ(fresh.Stored(c.key), c.value);
        // Later steps still ran.
        EXPECT_EQ(window.options.outputFolder(), SystemDesktop(home));
    }
}

TEST_F(StartupTest, NoDesktopSkipsTheOutputFolderEvenWhenStored) {
    // When the desktop step fails, a stored output folder is not applied: the control stays empty
    // and the stored text is not overwritten.
    store.Seed("Text1", "/stored/");
    desktopFails = true;
    start();
    ASSERT_EQ(dialogs.messages.size(), 1);
    // The desktop step's error is reported at step 142.
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(
        "Invalid procedure call or argument\r\nin Corvex2021/08/31.Form1.Form_Load at line 142"));
    EXPECT_EQ(window.options.outputFolder(), "");
    EXPECT_EQ(store.Stored("Text1"), "/stored/");
}

TEST_F(StartupTest, HandPointerIsLoadedOnlyWhenPresent) {
    start();
    // Without a pointer file there is no pointer call and no error.
    EXPECT_FALSE(window.calls.join(",").contains("pointer"));
    touch(program + "/HAND-M.CUR");
    window.calls.clear();
    start();
    // The pointer path is handed over in native form.
    EXPECT_TRUE(window.calls.contains("pointer " + platform::NativePath(program + "/HAND-M.CUR")));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(StartupTest, SkinFilePaintsOptionsChecksFramesAndLabels) {
    start();
    EXPECT_FALSE(window.calls.join(",").contains("button face"));
    QDir().mkpath(program + "/x/o.cjs");  // a folder of that name is no skin
    window.calls.clear();
    app::ApplySkin(window, program);
    EXPECT_TRUE(window.calls.isEmpty());

    touch(program + "/x/skin/o.cjs");
    QDir(program + "/x/o.cjs").removeRecursively();
    // Replacing the folder with a file of the same name is what makes the skin apply.
    touch(program + "/x/o.cjs");
    app::ApplySkin(window, program);
    // The window comes first, then each control of kind Frame, OptionButton, CheckBox or Label, by
    // index.
    EXPECT_EQ(window.calls, QStringList({"window button face", "button face 0", "button face 2",
                                         "button face 3", "button face 4"}));
}

TEST_F(StartupTest, HomePageVisitOnADrawOfSeven) {
    homePage = "https://maker.example/";
    fraction = 0.065;  // draws 7
    start();
    // The page is opened as a quoted target.
    EXPECT_EQ(dialogs.opened, QStringList({"\"https://maker.example/\""}));
}

TEST(OccasionalHomePage, DrawsAndVisits) {
    struct Case {
        double fraction;
        int draw;
    };
    // The cases fit a draw equal to the whole part of fraction times 100, plus one. For example,
    // 0.0599 gives 5.99, so 6; 0.07 gives 7, so 8; 0.99999 gives 99.999, so 100. A page opens only
    // on a draw of 7.
    for (const Case c : {Case{0.0, 1}, Case{0.0599, 6}, Case{0.06, 7}, Case{0.0699, 7},
                         Case{0.07, 8}, Case{0.5, 51}, Case{0.99999, 100}}) {
        EXPECT_EQ(app::HomePageDraw(c.fraction), c.draw) << c.fraction;
        platform::ScriptedDialogs dialogs;
        app::OccasionalHomePage(dialogs, "https://maker.example/", [&] { return c.fraction; });
        EXPECT_EQ(dialogs.opened.size(), c.draw == 7 ? 1 : 0) << c.fraction;
    }
    platform::ScriptedDialogs dialogs;
    // An empty page is never opened, even on a draw of 7.
    app::OccasionalHomePage(dialogs, "", [] { return 0.06; });
    EXPECT_TRUE(dialogs.opened.isEmpty());
}

TEST(OccasionalHomePage, PageThatCannotBeOpenedRaises) {
    platform::ScriptedDialogs dialogs;
    dialogs.openFailures.enqueue(QStringLiteral("no program is set up to open it"));
    // A failed page open is raised to the caller, whereas a failed sample-folder open becomes a
    // message.
    EXPECT_THROW(app::OccasionalHomePage(dialogs, "https://maker.example/", [] { return 0.06; }),
                 platform::RuntimeError);
}

TEST(ApplicationTitle, CutsAtBlanks) {
    const QString longRest = "Alpha Beta Gamma Delta Epsilon Zeta Eta Theta";  // 45 characters
    const QString noBlank41 = QString(41, 'w');
    // The title is cut at the last blank that falls early enough. For the 50-character name, the
    // blank at index 39 after Eta is used, not the one at 45 after Theta, while a blank at index
    // 41 still counts. Text with no blank stays whole however long it is, and a leading blank
    // leaves an empty title.
    const QList<QPair<QString, QString>> cases = {
        {"Brindlemark", "Brindlemark"},
        {"Brindlemark Studio", "Brindlemark"},
        {"Brindlemark Picture Joiner", "Brindlemark Picture"},
        {longRest + " Iota", "Alpha Beta Gamma Delta Epsilon Zeta Eta"},
        {noBlank41 + " Edition", noBlank41},
        {QString(50, 'x'), QString(50, 'x')},
        {" Lead", ""},
    };
    for (const auto& [name, title] : cases) {
        EXPECT_EQ(app::ApplicationTitleFor(name), title) << name.toStdString();
    }
}

TEST(DesktopFolder, OneSeparatorAppendedOrError5) {
    EXPECT_EQ(app::SpecialFolderPath(5), "");  // only the desktop is known
    const auto n = [](const char* path) { return platform::NativePath(path); };
    EXPECT_EQ(app::DesktopFolderFrom(n("/home/u/Desktop")), n("/home/u/Desktop/"));
    // A single separator is appended even to the root, giving two.
    EXPECT_EQ(app::DesktopFolderFrom(n("/")), n("//"));
    try {
        app::DesktopFolderFrom("");
        FAIL() << "no error";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.number(), 5);
    }
}

}  // namespace
