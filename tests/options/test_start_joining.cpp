#include "options/start_joining.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/runtime_error.h"
#include "platform/scripted_dialogs.h"
#include "tests/options/fake_controls.h"

namespace {

using platform::ScriptedDialogs;

class RecordingSink : public platform::ErrorSink {
  public:
    void report(const QString& message) override { reports.append(message); }
    QStringList reports;
};

// The window's values held in plain members.
class FakeWindow : public options::JoinWindow {
  public:
    QStringList entries;
    testing_support::FakeControls options;
    int pointer = options::kPointerDefault;
    int progressValue = 37;
    QString progressText = QStringLiteral("Joining a.gif");
    std::function<void()> onDoEvents;

    int EntryCount() override { return static_cast<int>(entries.size()); }
    QString EntryText(int position) override { return entries.at(position - 1); }
    void SetProgress(double value, const QString& text) override {
        progressValue = static_cast<int>(value);
        progressText = text;
    }
    void DoEvents() override {
        if (onDoEvents) {
            onDoEvents();
        }
    }
    const options::OptionControls& Options() override { return options; }
    int MousePointer() override { return pointer; }
    void SetMousePointer(int value) override { pointer = value; }
    void SetProgressValue(int value) override { progressValue = value; }
    void SetProgressText(const QString& text) override { progressText = text; }
    void SetJobRunning(bool value) override {
        running = value;
        runningChanges.append(value);
    }

    bool running = false;
    QList<bool> runningChanges;
};

struct JoinCall {
    join::JoinOptions options;
    int pointerDuringJob;
    bool runningDuringJob;
};

class StartJoiningTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        window.entries = {"/in/a.gif", "/in/b.gif"};
        window.options.setOutputFolder(dir.path() + "/");
    }

    // A join that records its call and reports `written` as its result.
    options::JoinFunction recordingJoin(QStringList written = {"/out/joined.gif"},
                                        bool cancelled = false) {
        return [this, written, cancelled](join::JoinHost& host, platform::ErrorSink&,
                                          join::JoinOptions options) {
            calls.append({options, window.pointer, window.running});
            host.SetProgress(50, QStringLiteral("Joining b.gif"));
            host.DoEvents();
            join::JoinResult result;
            result.written = written;
            result.entries = result.placed = 2;
            result.cancelled = cancelled;
            return result;
        };
    }

    void run(const options::JoinFunction& join) {
        options::StartJoining(window, joining, dialogs, errors, join);
    }

    QTemporaryDir dir;
    FakeWindow window;
    bool joining = false;
    ScriptedDialogs dialogs;
    RecordingSink errors;
    QList<JoinCall> calls;
};

TEST_F(StartJoiningTest, JoinsHorizontallyIntoTheFolderTextAndSaysDoneAtRest) {
    int pointerAtMessage = -1;
    int valueAtMessage = -1;
    QString textAtMessage;
    bool joiningAtMessage = false;
    dialogs.onMessage = [&](const ScriptedDialogs::Shown&) {
        pointerAtMessage = window.pointer;
        valueAtMessage = window.progressValue;
        textAtMessage = window.progressText;
        joiningAtMessage = joining;
    };
    run(recordingJoin());

    ASSERT_EQ(calls.size(), 1);
    join::JoinOptions expected;
    expected.outputFolder = dir.path() + "/";
    EXPECT_EQ(calls[0].options, expected);
    EXPECT_EQ(calls[0].pointerDuringJob, options::kPointerBusy);
    EXPECT_TRUE(calls[0].runningDuringJob);
    EXPECT_EQ(window.runningChanges, (QList<bool>{true, false}));
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Done.\r\rWritten: /out/joined.gif"});
    EXPECT_EQ(dialogs.messages[0].style, platform::kOkOnly);
    EXPECT_EQ(dialogs.messages[0].title, platform::ApplicationTitle());
    EXPECT_EQ(pointerAtMessage, options::kPointerDefault);
    EXPECT_EQ(valueAtMessage, 0);
    EXPECT_EQ(textAtMessage, QStringLiteral("Progress Bar"));
    EXPECT_TRUE(joiningAtMessage);
    EXPECT_FALSE(joining);
    EXPECT_TRUE(errors.reports.isEmpty());
}

TEST_F(StartJoiningTest, TheJobGetsEveryOptionAsItStandsWhenItStarts) {
    testing_support::FakeControls& o = window.options;
    o.setDirection(join::Direction::Vertical);
    o.setSize(options::PictureSize::Reduced);
    o.setPercent(75);
    o.setColors(16);
    o.setDither(true);
    o.setInterlace(true);
    o.setOutputFolder(dir.path());
    run(recordingJoin());
    ASSERT_EQ(calls.size(), 1);
    const join::JoinOptions expected{
        join::Direction::Vertical, true, 75, 16, true, true, dir.path()};
    EXPECT_EQ(calls[0].options, expected);

    // A colour group with nothing chosen joins with the converter's own default count.
    o.setColors(std::nullopt);
    run(recordingJoin());
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[1].options.colors, 256);
}

TEST_F(StartJoiningTest, NoDirectionChosenRunsNoJobButStillResets) {
    window.options.setDirection(std::nullopt);
    run(recordingJoin());
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(window.pointer, options::kPointerDefault);
    EXPECT_EQ(window.progressValue, 0);
    EXPECT_EQ(window.progressText, QStringLiteral("Progress Bar"));
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"No GIF was written to " + window.options.outputFolder() + "."});
    EXPECT_FALSE(joining);
}

TEST_F(StartJoiningTest, AStoppedJobShowsNoMessageAndEndsTheRunningState) {
    run(recordingJoin({}, true));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(dialogs.messageTexts(), QStringList());
    EXPECT_EQ(window.runningChanges, (QList<bool>{true, false}));
    EXPECT_EQ(window.pointer, options::kPointerDefault);
    EXPECT_FALSE(joining);
}

TEST(DoneText, NamesWhatWasWrittenAndWhatIsMissing) {
    const struct {
        QStringList written;
        int entries;
        int placed;
        const char* text;
    } cases[] = {
        {{"/out/joined.gif"}, 3, 3, "Done.\r\rWritten: /out/joined.gif"},
        {{"/out/joined-1.gif", "/out/joined-2.gif", "/out/joined-3.gif"},
         7,
         7,
         "Done.\r\rWritten: 3 parts, /out/joined-1.gif to /out/joined-3.gif"},
        {{"/out/joined.gif"},
         10,
         8,
         "Done.\r\rWritten: /out/joined.gif\r\r2 of 10 pictures could not be joined and are "
         "missing."},
    };
    for (const auto& c : cases) {
        join::JoinResult result;
        result.written = c.written;
        result.entries = c.entries;
        result.placed = c.placed;
        EXPECT_EQ(options::DoneText(result), c.text);
    }
}

TEST_F(StartJoiningTest, AJobThatWroteNothingIsNotReportedAsDone) {
    run(recordingJoin({}));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"No GIF was written to " + window.options.outputFolder() + "."});
    EXPECT_EQ(dialogs.messages[0].style, platform::kOkOnly);
}

struct RefusalCase {
    const char* name;
    bool emptyList;
    enum { Existing, Missing, Empty, NamesAFile } folder;
    const char* message;
};

class StartJoiningRefusal : public StartJoiningTest,
                            public testing::WithParamInterface<RefusalCase> {};

TEST_P(StartJoiningRefusal, ShowsOneMessageAndLeavesEverythingAsItWas) {
    const RefusalCase& c = GetParam();
    if (c.emptyList) {
        window.entries.clear();
    }
    switch (c.folder) {
        case RefusalCase::Existing:
            break;
        case RefusalCase::Missing:
            window.options.setOutputFolder(dir.path() + "/missing/");
            break;
        case RefusalCase::Empty:
            window.options.setOutputFolder("");
            break;
        case RefusalCase::NamesAFile: {
            QFile file(dir.path() + "/plain.txt");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            window.options.setOutputFolder(file.fileName());
            break;
        }
    }
    run(recordingJoin());
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(dialogs.messageTexts(), QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(dialogs.messages[0].style, platform::kOkOnly);
    EXPECT_EQ(window.pointer, options::kPointerDefault);
    EXPECT_EQ(window.progressValue, 37);
    EXPECT_EQ(window.progressText, QStringLiteral("Joining a.gif"));
    EXPECT_FALSE(joining);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartJoiningRefusal,
    testing::Values(RefusalCase{"EmptyList", true, RefusalCase::Existing, "No files added."},
                    RefusalCase{"EmptyListAndMissingFolder", true, RefusalCase::Missing,
                                "No files added."},
                    RefusalCase{"MissingFolder", false, RefusalCase::Missing,
                                "Folder does not exist. Please select another folder."},
                    RefusalCase{"EmptyFolderText", false, RefusalCase::Empty,
                                "Folder does not exist. Please select another folder."},
                    RefusalCase{"FolderTextNamesAFile", false, RefusalCase::NamesAFile,
                                "Folder does not exist. Please select another folder."}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST_F(StartJoiningTest, ASecondStartDuringTheJobDoesNothing) {
    int nestedMessages = -1;
    window.onDoEvents = [&] {
        window.onDoEvents = nullptr;
        const int before = static_cast<int>(dialogs.messages.size());
        run(recordingJoin());
        nestedMessages = static_cast<int>(dialogs.messages.size()) - before;
        EXPECT_TRUE(joining);
        EXPECT_EQ(window.pointer, options::kPointerBusy);
    };
    run(recordingJoin());
    EXPECT_EQ(calls.size(), 1);
    EXPECT_EQ(nestedMessages, 0);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Done.\r\rWritten: /out/joined.gif"});
    EXPECT_FALSE(joining);
}

TEST_F(StartJoiningTest, AFailingJobIsReportedAndTheFlagStillClears) {
    run([](join::JoinHost&, platform::ErrorSink&, join::JoinOptions) -> join::JoinResult {
        throw platform::RuntimeError(5, QStringLiteral("Invalid procedure call or argument"));
    });
    ASSERT_EQ(errors.reports.size(), 1);
    EXPECT_TRUE(errors.reports[0].startsWith(
        "Invalid procedure call or argument\r\nin Corvex2021/08/31.Form1.PushButton2_Click at "
        "line 118\r\r"));
    EXPECT_EQ(window.pointer, options::kPointerDefault);
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"No GIF was written to " + window.options.outputFolder() + "."});
    EXPECT_FALSE(joining);
}

}  // namespace
