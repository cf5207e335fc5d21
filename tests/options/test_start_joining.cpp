/*
 * Tests options::StartJoining, which checks the window's file list and output folder text, turns
 * that text into the folder a join writes into, runs the join with the options as they stand and
 * then shows how it ended, together with DoneText and OfferOutputFolder, which build and offer
 * that ending message. FakeWindow keeps the window's state in plain members and records each
 * running-state change. recordingJoin returns a join that notes the options, pointer and running
 * state it was called with. The shared `joining` flag is passed by reference, and the tests check
 * that it is set for the whole job, blocks a second start and is cleared on every path, including
 * refusals and a thrown error.
 */
#include "options/start_joining.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "options/output_folder.h"
#include "platform/platform.h"
#include "platform/runtime_error.h"
#include "platform/scripted_dialogs.h"
#include "tests/file_support.h"
#include "tests/options/fake_controls.h"

namespace {

using platform::ScriptedDialogs;
// Shared here so the expected messages follow the same text StartJoining uses.
const QString kFolderMissing = options::kFolderMissingText;
const QString kSep = platform::kSeparator;

// Collects reports as text, so an error thrown by the job can be checked without a dialog.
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
    // Starts away from the rest state (0, "Progress Bar"), so a refusal that must leave the bar
    // alone can be told apart from one that resets it.
    int progressValue = 37;
    QString progressText = QStringLiteral("Joining a.gif");
    std::function<void()> onDoEvents;

    int EntryCount() override { return static_cast<int>(entries.size()); }
    // Positions are 1-based: position 1 reads entries[0].
    QString EntryText(int position) override { return entries.at(position - 1); }
    void SetProgress(double value, const QString& text) override {
        // The fraction is dropped, so 50.7 would be kept as 50.
        progressValue = static_cast<int>(value);
        progressText = text;
    }
    void DoEvents() override {
        // The hook lets a test act while a job is running, as the re-entry test does.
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
        // Every call is kept, so a test can see the state go on once and off once.
        runningChanges.append(value);
    }
    QString DefaultOutputFolder() override { return defaultFolder; }

    QString defaultFolder;
    bool running = false;
    QList<bool> runningChanges;
};

// A snapshot taken inside the join: the options it got and the window's pointer and running state
// at that moment.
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
        // The folder exists and the text already ends in a separator, so only cases that change
        // the text are refused.
        window.options.setOutputFolder(dir.path() + "/");
    }

    // A join that records its call and reports `written` as its result.
    options::JoinFunction recordingJoin(QStringList written = {"/out/joined.gif"},
                                        bool cancelled = false) {
        return [this, written, cancelled](join::JoinHost& host, platform::ErrorSink&,
                                          join::JoinOptions options) {
            calls.append({options, window.pointer, window.running});
            // Setting progress and yielding mid-job gives the re-entry test its chance to start a
            // second job.
            host.SetProgress(50, QStringLiteral("Joining b.gif"));
            host.DoEvents();
            join::JoinResult result;
            result.written = written;
            // Entries and placed are equal, so DoneText adds no missing-pictures line.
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
    // Captured when the ending message appears: by then the pointer and bar are back at rest but
    // joining is still set, so a second start stays blocked until the message is answered.
    dialogs.onMessage = [&](const ScriptedDialogs::Shown&) {
        pointerAtMessage = window.pointer;
        valueAtMessage = window.progressValue;
        textAtMessage = window.progressText;
        joiningAtMessage = joining;
    };
    run(recordingJoin());

    ASSERT_EQ(calls.size(), 1);
    join::JoinOptions expected;
    // A default JoinOptions with only the folder set is what the untouched controls give.
    expected.outputFolder = dir.path() + "/";
    EXPECT_EQ(calls[0].options, expected);
    EXPECT_EQ(calls[0].pointerDuringJob, options::kPointerBusy);
    EXPECT_TRUE(calls[0].runningDuringJob);
    EXPECT_EQ(window.runningChanges, (QList<bool>{true, false}));
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"Done.\r\rWritten: /out/joined.gif\r\rOpen the output folder?"});
    EXPECT_EQ(dialogs.messages[0].style, platform::kYesNo);
    EXPECT_EQ(dialogs.messages[0].title, platform::ApplicationTitle());
    EXPECT_TRUE(dialogs.opened.isEmpty());  // answered No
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
    // The text has no trailing separator; the job still gets the path with kSep appended.
    o.setOutputFolder(dir.path());
    run(recordingJoin());
    ASSERT_EQ(calls.size(), 1);
    // Reduced size arrives as the flag true and the slider's 75 as the percent.
    const join::JoinOptions expected{join::Direction::Vertical, true, 75, 16, true, true,
                                     dir.path() + kSep};
    EXPECT_EQ(calls[0].options, expected);

    // A colour group with nothing chosen joins with the converter's own default count.
    o.setColors(std::nullopt);
    run(recordingJoin());
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[1].options.colors, 256);
}

TEST_F(StartJoiningTest, NoDirectionChosenRunsNoJobButStillResets) {
    // Direction is checked after the list and folder pass, unlike the refusals below: here the bar
    // is reset to 0 and "Progress Bar", while a refusal keeps 37 and "Joining a.gif".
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

TEST_F(StartJoiningTest, AStoppedJobSaysCancelledOnTheBarAndEndsTheRunningState) {
    // Cancelled with nothing written: no message at all, and the bar says "Cancelled." instead of
    // returning to rest.
    run(recordingJoin({}, true));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(dialogs.messageTexts(), QStringList());
    EXPECT_EQ(window.runningChanges, (QList<bool>{true, false}));
    EXPECT_EQ(window.pointer, options::kPointerDefault);
    EXPECT_EQ(window.progressValue, 0);
    EXPECT_EQ(window.progressText, QStringLiteral("Cancelled."));
    EXPECT_FALSE(joining);

    // The next job that ends puts the bar back to rest.
    run(recordingJoin());
    EXPECT_EQ(window.progressText, QStringLiteral("Progress Bar"));
}

// Worked numbers: 10 entries with 8 placed give "2 of 10"; three written files are named by their
// count, the first and the last.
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
    join::JoinResult animated;
    animated.written = {"/out/joined.gif"};
    animated.entries = animated.placed = 2;
    // A cycle line, when set, follows the written line.
    animated.cycle = "Cycle: 30 hundredths (seamless)";
    EXPECT_EQ(options::DoneText(animated),
              "Done.\r\rWritten: /out/joined.gif\r\rCycle: 30 hundredths (seamless)");
}

TEST(OfferOutputFolder, YesOpensTheFolderOfTheResultAndAFailureIsShown) {
    // The results' folder as the platform spells it in full ("Z:/out/sub" when on drive Z:).
    const QString sub = QFileInfo("/out/sub").absoluteFilePath();
    const struct {
        int answer;
        QStringList failures;  // what the desktop answers
        QStringList opened;
        int messages;
    } cases[] = {
        {platform::kAnswerNo, {}, {}, 1},
        {platform::kAnswerYes, {}, {sub}, 1},
        {platform::kAnswerYes, {"no program is set up to open it"}, {sub}, 2},
    };
    for (const auto& c : cases) {
        ScriptedDialogs dialogs;
        dialogs.messageAnswers.enqueue(c.answer);
        dialogs.openFailures.append(c.failures);
        join::JoinResult result;
        // The folder offered is that of the written files, made absolute, not the files
        // themselves.
        result.written = {"/out/sub/joined-1.gif", "/out/sub/joined-2.gif"};
        result.entries = result.placed = 2;
        options::OfferOutputFolder(dialogs, result);
        ASSERT_EQ(dialogs.messages.size(), c.messages);
        EXPECT_EQ(dialogs.messages[0].text,
                  options::DoneText(result) + "\r\rOpen the output folder?");
        EXPECT_EQ(dialogs.messages[0].style, platform::kYesNo);
        EXPECT_EQ(dialogs.opened, c.opened);
        if (c.messages == 2) {
            EXPECT_EQ(dialogs.messages[1].text,
                      platform::ShellOpenFailedMessage(sub, true, c.failures.first()));
        }
    }
}

TEST_F(StartJoiningTest, AJobThatWroteNothingIsNotReportedAsDone) {
    // Not cancelled but with nothing written, the job ends with the OK-only no-GIF message rather
    // than the Done question.
    run(recordingJoin({}));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"No GIF was written to " + window.options.outputFolder() + "."});
    EXPECT_EQ(dialogs.messages[0].style, platform::kOkOnly);
}

// With a largest file chosen, the window's job is the batch command's search: a stand-in join
// writes percent x colours bytes, so that what fits is known.
TEST_F(StartJoiningTest, ALargestFileIsKeptByTheSearchAndTheMessageSaysWhatItChose) {
    const options::JoinFunction sizedJoin = [this](join::JoinHost&, platform::ErrorSink&,
                                                   join::JoinOptions options) {
        calls.append({options, window.pointer, window.running});
        // Percent counts only when reduced; full size counts as 100, so full size at 256 colours
        // gives 25600 bytes.
        const int percent = options.reduced ? options.percent : 100;
        const QString path = options.outputFolder + "joined.gif";
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(qsizetype(percent) * options.colors, 'x'));
        join::JoinResult result;
        result.written = {path};
        result.entries = result.placed = 2;
        return result;
    };
    const struct {
        qint64 maxBytes;
        qint64 written;  // 0: nothing
        const char* note;
    } cases[] = {
        {30000, 25600, "Chose full size and 256 colours: 25600 bytes, within 30000."},
        {5000, 4864, "Chose 19 % and 256 colours: 4864 bytes, within 5000."},
        {100, 64, "Chose 1 % and 64 colours: 64 bytes, within 100."},
        {5, 0,
         "Nothing fits within 5 bytes: the smallest reachable is 8 bytes (1 % and 8 "
         "colours)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxBytes);
        // The window, dialogs and folder are shared across cases, so the previous case's message
        // and file are removed first.
        dialogs.messages.clear();
        QFile::remove(dir.filePath("joined.gif"));
        options::LayoutChoice layout;
        layout.maxBytes = c.maxBytes;
        // A layout with only maxBytes set is enough to make the window's job the search.
        window.options.setLayout(layout);
        run(sizedJoin);
        ASSERT_EQ(dialogs.messages.size(), 1);
        const QString folder = window.options.outputFolder();
        if (c.written > 0) {
            join::JoinResult shown;
            shown.written = {folder + "joined.gif"};
            shown.entries = shown.placed = 2;
            EXPECT_EQ(dialogs.messages[0].text,
                      options::DoneText(shown, c.note) + "\r\rOpen the output folder?");
            EXPECT_EQ(QFileInfo(dir.filePath("joined.gif")).size(), c.written);
        } else {
            EXPECT_EQ(dialogs.messages[0].text,
                      "No GIF was written to " + folder + ".\r\r" + c.note);
            EXPECT_FALSE(QFileInfo::exists(dir.filePath("joined.gif")));
        }
        // Only the chosen file is in the output folder: every candidate was made elsewhere.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
                  c.written > 0 ? QStringList{"joined.gif"} : QStringList());
    }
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
    // Each kind makes a folder text that names no existing folder; Existing keeps the fixture's
    // temporary folder.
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
            // The file is created and left in place, so the text names something that exists but
            // is not a folder.
            QFile file(dir.path() + "/plain.txt");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            window.options.setOutputFolder(file.fileName());
            break;
        }
    }
    run(recordingJoin());
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(
        dialogs.messageTexts(),
        QStringList{
            QString::fromUtf8(c.message).replace("<dir>", dir.path()).replace("<sep>", kSep)});
    EXPECT_EQ(dialogs.messages[0].style, platform::kOkOnly);
    EXPECT_EQ(window.pointer, options::kPointerDefault);
    // A refusal comes before the bar is touched, so the fixture's 37 and its text survive.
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
                                "Folder does not exist. Please select another folder.\r\r"
                                "<dir>/missing/"},
                    RefusalCase{"EmptyFolderText", false, RefusalCase::Empty,
                                "Folder does not exist. Please select another folder."},
                    RefusalCase{"FolderTextNamesAFile", false, RefusalCase::NamesAFile,
                                "Folder does not exist. Please select another folder.\r\r"
                                "<dir>/plain.txt<sep>"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// How each spelling of the output folder text is read: the folder the job writes into, or the one
// message shown instead of a job.
TEST_F(StartJoiningTest, TheOutputFolderTextNamesTheFolderTheJobWritesInto) {
    // Typed in the platform's form, as a user there types them.
    const QString d = platform::NativePath(dir.path() + "/d");
    // Non-ASCII characters must reach the job unchanged.
    const QString nonAscii = platform::NativePath(dir.path() + QString::fromUtf8("/Bilder ñ"));
    const QString locked = platform::NativePath(dir.path() + "/locked");
    for (const QString& folder : {d, nonAscii, locked}) {
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    // "~" is the home folder of the tests' environment.
    QTemporaryDir inHome(QDir::homePath() + "/out-XXXXXX");
    ASSERT_TRUE(inHome.isValid());
    const QString homeName = QFileInfo(inHome.path()).fileName();
    const QString home = platform::NativePath(inHome.path());
    const QString missing = kFolderMissing + QStringLiteral("\r\r");
    // Spaces and tabs around the text are trimmed, one separator is appended, and "~" followed by
    // a separator becomes the home folder; a missing folder is named in that resolved form, so
    // "~", the home folder's name and "missing " become the home path plus "missing" and kSep.
    const struct {
        QString text;
        QString folder;   // what the job is given; "" when no job runs
        QString message;  // the message shown instead of a job
        bool readOnly;
    } cases[] = {
        {d, d + kSep, "", false},
        {d + kSep, d + kSep, "", false},
        {d + kSep + " ", d + kSep, "", false},
        {"  " + d + "\t", d + kSep, "", false},
        {"~" + kSep + homeName, home + kSep, "", false},
        {"~" + kSep + homeName + kSep, home + kSep, "", false},
        {nonAscii, nonAscii + kSep, "", false},
        {d + kSep + "missing", "", missing + d + kSep + "missing" + kSep, false},
        {"~" + kSep + homeName + kSep + "missing ", "", missing + home + kSep + "missing" + kSep,
         false},
        {locked, "",
         "Cannot write to this folder: Permission denied. Please select another folder.\r\r" +
             locked + kSep,
         true},
    };
    for (const auto& c : cases) {
        // The read-only case is left out when filetest::UnderWine() is true; the skip itself is
        // reported after the loop.
        if (c.readOnly && filetest::UnderWine()) {
            continue;  // told below
        }
        SCOPED_TRACE(c.text.toStdString());
        calls.clear();
        dialogs.messages.clear();
        window.options.setOutputFolder(c.text);
        {
            // The optional's scope ends right after the run, so any lock covers only that call.
            std::optional<filetest::ReadOnlyFolder> readOnly;
            if (c.readOnly) {
                readOnly.emplace(locked);
            }
            run(recordingJoin());
        }
        if (c.folder.isEmpty()) {
            EXPECT_TRUE(calls.isEmpty());
            // Messages are joined with "|" so an extra message shows up in the failure text.
            EXPECT_EQ(dialogs.messageTexts().join("|").toStdString(), c.message.toStdString());
        } else {
            ASSERT_EQ(calls.size(), 1);
            EXPECT_EQ(calls[0].options.outputFolder, c.folder);
            EXPECT_EQ(dialogs.messageTexts(),
                      QStringList{"Done.\r\rWritten: /out/joined.gif\r\rOpen the output folder?"});
        }
        EXPECT_FALSE(joining);
        // The text stays as the user typed it.
        EXPECT_EQ(window.options.outputFolder(), c.text);
    }
    // Skipping only after the loop lets every other case's expectations run first.
    if (filetest::UnderWine()) {
        GTEST_SKIP() << "the read-only folder is left out: Wine stores a folder's deny entry but "
                        "does not enforce it";
    }
}

TEST_F(StartJoiningTest, AMissingDesktopFolderIsOfferedToBeCreated) {
    const QString desktop =
        platform::NativePath(dir.path() + QString::fromUtf8("/home/Schreibtisch"));
    // The default folder and the text are the same missing path, which makes StartJoining ask to
    // create it instead of refusing.
    window.defaultFolder = desktop + kSep;
    window.options.setOutputFolder(desktop + kSep);
    const QString question =
        kFolderMissing + "\r\r" + desktop + kSep + "\r\rIt is your desktop folder. Create it now?";

    // No: nothing is made and no job runs.
    run(recordingJoin());
    EXPECT_EQ(dialogs.messageTexts(), QStringList{question});
    EXPECT_EQ(dialogs.messages[0].style, platform::kYesNo);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(desktop));

    // Yes: the folder is made, every missing level of it, and the job writes into it.
    dialogs.messages.clear();
    dialogs.messageAnswers.enqueue(platform::kAnswerYes);
    // The question is asked again; on Yes the folder is made and the job runs.
    run(recordingJoin());
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].options.outputFolder, desktop + kSep);
    EXPECT_TRUE(QFileInfo(desktop).isDir());
    EXPECT_EQ(
        dialogs.messageTexts(),
        (QStringList{question, "Done.\r\rWritten: /out/joined.gif\r\rOpen the output folder?"}));

    // A folder that cannot be made is named with the reason.
    calls.clear();
    dialogs.messages.clear();
    // A plain file sits where a folder level is needed, so making the folder below it fails.
    filetest::Write(dir.path() + "/file", "x");
    window.defaultFolder = platform::NativePath(dir.path() + "/file/Desktop");
    // The text, padded with spaces and ending in a separator, still matches defaultFolder, which
    // here has no trailing separator, so the question is asked.
    window.options.setOutputFolder(" " + window.defaultFolder + kSep + " ");
    dialogs.messageAnswers.enqueue(platform::kAnswerYes);
    run(recordingJoin());
    EXPECT_TRUE(calls.isEmpty());
    ASSERT_EQ(dialogs.messages.size(), 2);
    // The second message gives the system's reason and the folder with its separator.
    EXPECT_EQ(dialogs.messages[1].text, "The folder could not be created: Not a directory.\r\r" +
                                            window.defaultFolder + kSep);
    EXPECT_FALSE(joining);
}

TEST_F(StartJoiningTest, ASecondStartDuringTheJobDoesNothing) {
    int nestedMessages = -1;
    // The hook clears itself first, so a DoEvents inside the nested start cannot call it again.
    window.onDoEvents = [&] {
        window.onDoEvents = nullptr;
        const int before = static_cast<int>(dialogs.messages.size());
        // The nested start comes while joining is set: it must show nothing and call no join,
        // leaving the first job's pointer and flag as they are.
        run(recordingJoin());
        nestedMessages = static_cast<int>(dialogs.messages.size()) - before;
        EXPECT_TRUE(joining);
        EXPECT_EQ(window.pointer, options::kPointerBusy);
    };
    run(recordingJoin());
    EXPECT_EQ(calls.size(), 1);
    EXPECT_EQ(nestedMessages, 0);
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"Done.\r\rWritten: /out/joined.gif\r\rOpen the output folder?"});
    EXPECT_FALSE(joining);
}

TEST_F(StartJoiningTest, AFailingJobIsReportedAndTheFlagStillClears) {
    run([](join::JoinHost&, platform::ErrorSink&, join::JoinOptions) -> join::JoinResult {
        // A runtime error thrown by the join carries a number and a text, and StartJoining catches
        // it.
        throw platform::RuntimeError(5, QStringLiteral("Invalid procedure call or argument"));
    });
    // The error goes once to the sink, starting with its text and followed by where it was caught,
    // and not to a dialog; only the no-GIF message is shown.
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
