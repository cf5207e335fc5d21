/*
 * Drives options::OptionsPanel through fake controls, a recording settings store and scripted
 * dialogs, and checks what each handler writes to the store, in what order, and what it shows or
 * opens. ConnectHandlers links the fake controls' setters to the panel's handlers, so each setter
 * call acts as a user change. The table tests build a fresh store, controls and panel for each
 * case so the recorded writes belong to that case alone, while the fixture's dialogs and error
 * sink are shared across cases. The folder picker tests script the picker's answers and read back
 * the request it received, including the folder it opened at.
 */
#include <gtest/gtest.h>

#include <QColor>

#include "options/options_panel.h"
#include "platform/platform.h"
#include "platform/scripted_dialogs.h"
#include "tests/options/fake_controls.h"
#include "tests/settings/recording_store.h"

using testing_support::Write;

namespace {

// A folder the picker could give, written with "/": in the platform's form, and on Windows
// beginning at a drive ("/" is the root, "C:\\" there).
QString Folder(const QString& path) {
#ifdef Q_OS_WIN
    // Prefixing "C:" before the conversion turns "/" into the drive root, so the root case in
    // FolderPickerResults ends in a separator on every platform.
    return platform::NativePath("C:" + path);
#else
    return path;
#endif
}

// The first address is the base the question buttons build article addresses from; the second is
// the contact page the help message names.
const options::WebAddresses kAddresses{"https://encyclopedia.example",
                                       "https://maker.example/contact/"};

class OptionsPanelTest : public ::testing::Test {
  protected:
    // Without this link the fake setters would only change values, and no handler would write to
    // the store.
    OptionsPanelTest() { testing_support::ConnectHandlers(controls, panel); }

    testing_support::RecordingStore store;
    testing_support::FakeControls controls;
    platform::ScriptedDialogs dialogs;
    platform::DialogErrorSink errors{dialogs};
    // Members are built in declaration order, so the store, controls, dialogs and error sink exist
    // before the panel takes them; errors wraps dialogs, so its reports appear in
    // dialogs.messages.
    options::OptionsPanel panel{controls, store, dialogs, errors, kAddresses};
};

TEST_F(OptionsPanelTest, EachHandlerWritesItsKeysInOrder) {
    struct Case {
        const char* name;
        std::function<void(testing_support::FakeControls&)> change;
        QList<Write> writes;
    };
    // Exclusive choices are stored as paired "True"/"False" keys and check boxes as "1"/"0", and
    // every change writes again, so turning a box on and then off gives two writes rather than
    // none.
    const QList<Case> cases = {
        {"vertical",
         [](auto& c) { c.setDirection(join::Direction::Vertical); },
         {{"Option1", "False"}, {"Option2", "True"}}},
        {"horizontal again",
         [](auto& c) {
             c.setDirection(join::Direction::Vertical);
             // Going back to horizontal writes both keys again, not only the one that changed.
             c.setDirection(join::Direction::Horizontal);
         },
         {{"Option1", "False"}, {"Option2", "True"}, {"Option1", "True"}, {"Option2", "False"}}},
        {"reduced",
         [](auto& c) { c.setSize(options::PictureSize::Reduced); },
         {{"Option6", "False"}, {"Option7", "True"}}},
        {"16 colours",
         [](auto& c) { c.setColors(16); },
         {{"Option21", "False"},
          {"Option22", "False"},
          {"Option23", "False"},
          {"Option24", "False"},
          {"Option25", "False"},
          {"Option26", "True"},
          {"Option27", "False"}}},
        {"dithering on and off",
         [](auto& c) {
             c.setDither(true);
             c.setDither(false);
         },
         {{"Check1", "1"}, {"Check1", "0"}}},
        {"interlacing", [](auto& c) { c.setInterlace(true); }, {{"Check2", "1"}}},
        {"slider with full size chosen", [](auto& c) { c.setPercent(75); }, {{"Slider2", "75"}}},
        {"typing down to empty",
         [](auto& c) {
             // Each text is written as typed, down to the empty text, with no separator added and
             // no check that the folder exists.
             c.setOutputFolder("/t");
             c.setOutputFolder("/");
             c.setOutputFolder("");
         },
         {{"Text1", "/t"}, {"Text1", "/"}, {"Text1", ""}}},
        {"keep animations on and off",
         [](auto& c) {
             c.setKeepAnimations(true);
             c.setKeepAnimations(false);
         },
         {{"Check3", "1"}, {"Check3", "0"}}},
        {"PNG, then GIF",
         [](auto& c) {
             c.setFormat(join::OutputFormat::Png);
             c.setFormat(join::OutputFormat::Gif);
         },
         {{"Combo1", "PNG"}, {"Combo1", "GIF"}}},
        {"arrangement",
         [](auto& c) {
             options::LayoutChoice layout;
             layout.alignment = join::Alignment::Center;
             layout.gap = 4;
             layout.margin = 12;
             layout.perLine = 3;
             layout.background = options::BackgroundKind::Transparent;
             // The colour is written as lowercase "#rrggbb": qRgb(0x12, 0xab, 0xef) becomes
             // "#12abef"; alignment and background are written as lowercase words.
             layout.color = qRgb(0x12, 0xab, 0xef);
             layout.maxBytes = 1536;
             // One layout change writes all seven layout keys at once, in a fixed order.
             c.setLayout(layout);
         },
         {{"Alignment", "center"},
          {"Gap", "4"},
          {"Margin", "12"},
          {"PerLine", "3"},
          {"Background", "transparent"},
          {"BackgroundColor", "#12abef"},
          {"MaxBytes", "1536"}}},
    };
    for (const Case& c : cases) {
        testing_support::RecordingStore fresh;
        testing_support::FakeControls controls;
        // Only the store and controls are new for each case, so a message from any case still
        // lands in the fixture's dialogs and is caught after the loop.
        options::OptionsPanel panel(controls, fresh, dialogs, errors, kAddresses);
        testing_support::ConnectHandlers(controls, panel);
        c.change(controls);
        EXPECT_EQ(fresh.writes, c.writes) << c.name;
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(OptionsPanelTest, ColourClickLeavesOneChosenKeyWhateverWasStored) {
    // Several keys seeded "True" is a state no click makes; the handler still writes all seven, so
    // only Option26, the key for 16 colours, stays "True".
    for (const char* key : {"Option21", "Option23", "Option27"}) {
        store.Seed(key, "True");
    }
    controls.setColors(16);
    for (int n = 21; n <= 27; ++n) {
        EXPECT_EQ(store.Stored(QString("Option%1").arg(n)), n == 26 ? "True" : "False") << n;
    }
}

TEST_F(OptionsPanelTest, FolderPickerResults) {
    struct Case {
        QString answer;
        QString text1;          // Text1 afterwards
        QString lastFolderDot;  // stored afterwards
        QList<Write> writes;
    };
    const QString pictures = Folder("/home/u/Pictures");
    const QString root = Folder("/");
    // A picked folder gets one separator appended in Text1 but is stored without it; the root
    // already ends in one and is taken as is; an empty answer means cancel and writes nothing.
    const QList<Case> cases = {
        {pictures,
         pictures + platform::kSeparator,
         pictures,
         {{"LastFolderDot", pictures}, {"Text1", pictures + platform::kSeparator}}},
        {root, root, root, {{"LastFolderDot", root}, {"Text1", root}}},
        {"", "/typed", "/before", {}},  // cancelled
    };
    for (const Case& c : cases) {
        testing_support::RecordingStore fresh;
        fresh.Seed("LastFolderDot", "/before");
        testing_support::FakeControls controls;
        controls.setOutputFolder("/typed");
        options::OptionsPanel panel(controls, fresh, dialogs, errors, kAddresses);
        testing_support::ConnectHandlers(controls, panel);
        // The dialogs object outlives the loop, so earlier cases' requests are cleared to keep the
        // size check at one.
        dialogs.folderRequests.clear();
        dialogs.folderAnswers.enqueue(c.answer);

        panel.PushButton9_Click();

        ASSERT_EQ(dialogs.folderRequests.size(), 1);
        EXPECT_EQ(dialogs.folderRequests[0].first, "Please select folder:");
        EXPECT_EQ(dialogs.folderRequests[0].second, "/before");
        EXPECT_EQ(controls.outputFolder(), c.text1) << c.answer.toStdString();
        EXPECT_EQ(fresh.Stored("LastFolderDot"), c.lastFolderDot);
        EXPECT_EQ(fresh.writes, c.writes);
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(OptionsPanelTest, FolderPickerOpensAtTheLastChoiceAfterARestart) {
    dialogs.folderAnswers.enqueue("/data/out");
    panel.PushButton9_Click();
    // Reopen and a new panel take the place of a restart; the second request can open at
    // "/data/out" only if the first click stored it.
    store.Reopen();
    options::OptionsPanel restarted(controls, store, dialogs, errors, kAddresses);
    restarted.PushButton9_Click();  // cancelled
    ASSERT_EQ(dialogs.folderRequests.size(), 2);
    // With nothing stored yet, the first request opens at the empty folder.
    EXPECT_EQ(dialogs.folderRequests[0].second, "");
    EXPECT_EQ(dialogs.folderRequests[1].second, "/data/out");
    EXPECT_EQ(restarted.CachedLastFolderDot(), "/data/out");
}

TEST_F(OptionsPanelTest, UnreadableStoreIsReportedAndThePickerStillOpens) {
    // Every read now fails, so the click's read of the last folder is reported through the error
    // sink as an "Application Error" message, and the handler carries on.
    store.failReads = true;
    dialogs.folderAnswers.enqueue(Folder("/x"));
    panel.PushButton9_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(
        "store unreadable\r\nin Corvex2021/08/31.Form1.PushButton9_Click at line 100\r\r"));
    EXPECT_EQ(dialogs.messages[0].title, "Application Error");
    EXPECT_EQ(dialogs.folderRequests.size(), 1);
    EXPECT_EQ(controls.outputFolder(), Folder("/x/"));
}

TEST_F(OptionsPanelTest, QuestionButtonsOpenTheArticlesAndHelpNamesTheContactPage) {
    platform::SetApplicationTitleText("Brindlemark");
    panel.PushButton10_Click();
    panel.PushButton11_Click();
    panel.PushButton8_Click();
    // Each article address is passed wrapped in double quotes and built on the first base in
    // kAddresses.
    EXPECT_EQ(dialogs.opened,
              QStringList({"\"https://encyclopedia.example/wiki/Dither\"",
                           "\"https://encyclopedia.example/wiki/GIF#Interlacing\""}));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text,
              "Questions? Please contact Team Tevalon at https://maker.example/contact/");
    EXPECT_EQ(dialogs.messages[0].style, platform::kOkOnly);
    EXPECT_EQ(dialogs.messages[0].title, "Brindlemark");
    EXPECT_TRUE(store.writes.isEmpty());
}

TEST_F(OptionsPanelTest, AnArticleTheDesktopCannotOpenIsNamedInAMessage) {
    platform::SetApplicationTitleText("Brindlemark");
    // Failures are used in order, one per opening attempt, so the first goes with the dither
    // article and the second with the interlacing one.
    dialogs.openFailures.enqueue("no program is set up to open it");
    dialogs.openFailures.enqueue("it does not exist");
    panel.PushButton10_Click();
    panel.PushButton11_Click();
    ASSERT_EQ(dialogs.messages.size(), 2);
    // The failure message gives the reason and then the address without the quotes used when
    // opening it.
    EXPECT_EQ(dialogs.messages[0].text,
              "The page could not be opened: no program is set up to open it.\r\nIts "
              "address:\r\n\r\nhttps://encyclopedia.example/wiki/Dither");
    EXPECT_EQ(dialogs.messages[0].style, platform::kOkOnly | platform::kExclamation);
    EXPECT_EQ(dialogs.messages[0].title, "Brindlemark");
    EXPECT_TRUE(dialogs.messages[1].text.endsWith(
        "it does not exist.\r\nIts address:\r\n\r\nhttps://encyclopedia.example/wiki/"
        "GIF#Interlacing"));
}

}  // namespace
