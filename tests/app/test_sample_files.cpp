/*
 * Tests the sample-file feature: a byte scrambler that keeps every byte in 1..255, the record of
 * sample paths that BuildSampleList writes scrambled under the Snapshot setting, and
 * LoadSampleFiles, which appends recorded files that still exist and are not yet listed and then
 * asks whether to open the Samples folder. The fixture builds a program folder with a Samples
 * folder inside a temporary directory. Each test pairs a RecordingStore with ScriptedDialogs, so
 * store writes, shown messages and opened paths can be checked afterwards. The last test inspects
 * the pictures found beside the test program named by BRINDLEMARK_TEST_BIN.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>

#include "app/sample_files.h"
#include "filelist/list_control.h"
#include "platform/platform.h"
#include "platform/runtime_error.h"
#include "platform/scripted_dialogs.h"
#include "tests/settings/recording_store.h"

namespace {

// Builds raw bytes from codes 0..255. Codes above 127 pass through char and come back as the same
// byte, so expected values can be written as plain numbers.
QByteArray codes(std::initializer_list<int> list) {
    QByteArray bytes;
    for (int c : list) {
        bytes.append(static_cast<char>(c));
    }
    return bytes;
}

TEST(ScrambleText, KnownCodesAndBoundaries) {
    // 'a' + 'l' = 205, 'b' + 'a' = 195.
    EXPECT_EQ(app::ScrambleText("ab", "lanterns"), codes({205, 195}));
    // With key "l" (108): 147 + 108 = 255 stays, 148 + 108 = 256 becomes 1, 255 + 108 = 363 -> 108.
    EXPECT_EQ(app::ScrambleText(codes({147, 148, 255}), "l"), codes({255, 1, 108}));
    // Unscrambling: 108 - 108 = 0 becomes 255, 1 - 108 = -107 becomes 148, 255 - 108 = 147.
    EXPECT_EQ(app::UnscrambleText(codes({108, 1, 255}), "l"), codes({255, 148, 147}));
    EXPECT_EQ(app::ScrambleText("", "lanterns"), "");
}

TEST(ScrambleText, RoundTripsShorterEqualAndLongerThanTheKey) {
    QByteArray all;
    // Codes 1..255, every nonzero byte, so each wrap-around case of the scrambler is met in one
    // text.
    for (int c = 1; c <= 255; ++c) {
        all.append(static_cast<char>(c));
    }
    for (const QByteArray& text : {QByteArray("/a"), QByteArray("12345678"),
                                   QByteArray("/opt/brindlemark/Samples/x.gif"), all}) {
        const QByteArray scrambled = app::ScrambleText(text, app::kSampleListKey);
        EXPECT_EQ(scrambled.size(), text.size());
        EXPECT_FALSE(scrambled.contains('\0'));
        EXPECT_EQ(app::UnscrambleText(scrambled, app::kSampleListKey), text);
    }
    // A key that differs in one character must change the output, so this fails if the key's
    // characters were ignored.
    EXPECT_NE(app::ScrambleText("12345678", app::kSampleListKey),
              app::ScrambleText("12345678", "lanternt"));
}

TEST(ScrambleText, EmptyKeyIsAnInvalidCall) {
    try {
        app::ScrambleText("x", "");
        FAIL() << "no error";
    } catch (const platform::RuntimeError& e) {
        // The raised error carries number 5, the same number DesktopFolderFrom raises for an empty
        // path.
        EXPECT_EQ(e.number(), 5);
    }
    EXPECT_THROW(app::UnscrambleText("x", ""), platform::RuntimeError);
}

TEST(ScrambleText, NonAsciiPathSurvivesTheRealStore) {
    const QString plain =
        QString::fromUtf8("/home/jörg/Bilder für Ærø/日本/Samples/ä.gif|/x/b.gif");
    testing_support::RecordingStore store;
    // ScrambledRecord takes the whole QString. Every stored character lies in 1..255 even though
    // the path holds characters outside Latin-1, which the loop checks one by one.
    const QString stored = app::ScrambledRecord(plain);
    for (QChar c : stored) {
        EXPECT_TRUE(c.unicode() >= 1 && c.unicode() <= 255);
    }
    store.WriteSetting("Snapshot", stored);
    store.Reopen();
    // After Reopen the stored text must match exactly, and unscrambling what is read back must
    // give the original bar-joined list.
    EXPECT_EQ(store.Stored("Snapshot"), stored);
    EXPECT_EQ(app::UnscrambledRecord(store.ReadSetting("Snapshot", "")), plain);
}

// A program folder with a Samples folder beside the program.
class SampleFilesTest : public ::testing::Test {
  protected:
    // root must stay declared before program: members are initialised in declaration order, and
    // this initialiser already calls root.filePath.
    SampleFilesTest() : program(platform::NativePath(root.filePath("Brindlemark"))) {
        QDir().mkpath(program + "/Samples");
    }

    // Writes a six-byte GIF header so the file exists with content. It returns the native path,
    // the same form the record holds, so the tests compare the two directly.
    QString addSample(const QString& name) {
        const QString path = platform::NativePath(program + "/Samples/" + name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("GIF89a");
        return path;
    }

    QString record() { return app::UnscrambledRecord(store.ReadSetting("Snapshot", "<none>")); }

    QTemporaryDir root;
    QString program;
    testing_support::RecordingStore store;
    platform::ScriptedDialogs dialogs;
    filelist::MemoryList list;
};

TEST_F(SampleFilesTest, RecordHoldsFullPathsJoinedByBars) {
    const QString a = addSample("a.gif");
    const QString b = addSample("b.gif");
    // An empty subfolder inside Samples shows that only files are recorded, not folders.
    QDir().mkpath(program + "/Samples/sub");
    app::BuildSampleList(store, program);
    QStringList entries = record().split('|');
    entries.sort();  // the folder listing's own order
    EXPECT_EQ(entries, QStringList({a, b}));
    EXPECT_FALSE(record().startsWith('|'));
    EXPECT_FALSE(record().endsWith('|'));
    EXPECT_NE(store.Stored("Snapshot"), record());  // stored scrambled
}

TEST_F(SampleFilesTest, EmptyOrMissingFolderRecordsEmptyText) {
    app::BuildSampleList(store, program);
    EXPECT_EQ(store.Stored("Snapshot"), "");
    app::BuildSampleList(store, root.filePath("Elsewhere"));
    EXPECT_EQ(store.Stored("Snapshot"), "");
    // A missing folder is no error: each call writes empty text, so exactly two writes are logged.
    EXPECT_EQ(store.writes.size(), 2);
}

TEST_F(SampleFilesTest, ButtonAddsOnceAndAsksEachTime) {
    const QString a = addSample("a.gif");
    const QString b = addSample("b.gif");
    app::BuildSampleList(store, program);
    platform::SetApplicationTitleText("Brindlemark");

    app::LoadSampleFiles(list, store, dialogs, program);
    QStringList added = list.entries();
    added.sort();
    EXPECT_EQ(added, QStringList({a, b}));
    app::LoadSampleFiles(list, store, dialogs, program);
    // The second call finds both paths already listed and adds nothing, but it still asks the
    // question.
    EXPECT_EQ(list.Count(), 2);

    ASSERT_EQ(dialogs.messages.size(), 2);
    for (const auto& shown : dialogs.messages) {
        EXPECT_EQ(shown.text, app::kOpenSamplesQuestion);
        EXPECT_EQ(shown.style, platform::kYesNo);
        EXPECT_EQ(shown.title, "Brindlemark");
    }
    EXPECT_TRUE(dialogs.opened.isEmpty());  // answered No
}

TEST_F(SampleFilesTest, MissingAndListedEntriesAreSkippedExactly) {
    const QString a = addSample("a.gif");
    // B.gif is in upper case so that a listed b.gif, differing only in case, does not keep it out.
    const QString b = addSample("B.gif");
    const QString c = addSample("c.gif");
    app::BuildSampleList(store, program);
    // c.gif is in the record but removed before loading, so it must be skipped without any
    // message.
    QFile::remove(c);
    list.Append(a);
    const QString lower = platform::NativePath(program + "/Samples/b.gif");
    list.Append(lower);  // differs in case only: not the same entry

    app::LoadSampleFiles(list, store, dialogs, program);
    // Existing entries keep their place and new ones are appended. a was already listed, so only B
    // is added, after the two appended entries.
    EXPECT_EQ(list.entries(), QStringList({a, lower, b}));
    // Only the question is shown; the missing file raises no message.
    EXPECT_EQ(dialogs.messages.size(), 1);
}

TEST_F(SampleFilesTest, AbsentRecordAddsNothingButStillAsks) {
    addSample("a.gif");
    // No BuildSampleList call, so no record exists. Nothing is added, yet the question is still
    // asked.
    app::LoadSampleFiles(list, store, dialogs, program);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(dialogs.messages.size(), 1);
}

TEST_F(SampleFilesTest, YesOpensTheSamplesFolderOfTheCurrentProgramFolder) {
    addSample("a.gif");
    app::BuildSampleList(store, program);
    // The program moves: the recorded files are gone, the new folder has its own samples.
    const QString moved = platform::NativePath(root.filePath("Moved"));
    // Renaming moves the recorded files away, so none of them exists when loading.
    ASSERT_TRUE(QDir().rename(program, moved));

    dialogs.messageAnswers.enqueue(platform::kAnswerYes);
    app::LoadSampleFiles(list, store, dialogs, moved);
    EXPECT_EQ(list.Count(), 0);
    // The folder opened comes from the program folder passed in, not from the record. It is quoted
    // and ends with a separator.
    EXPECT_EQ(dialogs.opened,
              QStringList({"\"" + platform::NativePath(moved + "/Samples/") + "\""}));
}

TEST_F(SampleFilesTest, AFolderTheDesktopCannotOpenIsNamedInAMessage) {
    dialogs.messageAnswers.enqueue(platform::kAnswerYes);
    dialogs.openFailures.enqueue("no program is set up to open it");
    // Yes is answered and the open fails with the queued reason, which the second message quotes.
    app::LoadSampleFiles(list, store, dialogs, program);
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[1].text,
              "The folder could not be opened: no program is set up to open it.\r\nIts "
              "path:\r\n\r\n" +
                  platform::NativePath(program + "/Samples/"));
    EXPECT_EQ(dialogs.messages[1].style, platform::kOkOnly | platform::kExclamation);

    // No answers the question: nothing is opened, nothing more is said.
    app::LoadSampleFiles(list, store, dialogs, program);
    EXPECT_EQ(dialogs.opened.size(), 1);
    EXPECT_EQ(dialogs.messages.size(), 3);
}

TEST_F(SampleFilesTest, ClickReportsAFailureAsStep100) {
    // Reading the store fails, and LoadSamplesClick reports the failure through the error sink as
    // one message that names step 100.
    store.failReads = true;
    platform::DialogErrorSink errors(dialogs);
    app::LoadSamplesClick(list, store, dialogs, errors, program);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(
        "store unreadable\r\nin Corvex2021/08/31.Form1.PushButton7_Click at line 100\r\r"));
    EXPECT_EQ(dialogs.messages[0].title, "Application Error");
}

TEST(SamplePictures, TravelBesideTheProgramAsGifsOfDifferentSizes) {
    // Names the folder of the built test program; its Samples folder must hold four to six files.
    const QString folder = qEnvironmentVariable("BRINDLEMARK_TEST_BIN") + "/Samples";
    const QStringList names = QDir(folder).entryList(QDir::Files);
    EXPECT_GE(names.size(), 4);
    EXPECT_LE(names.size(), 6);
    QSet<QPair<int, int>> sizes;
    for (const QString& name : names) {
        QImage picture;
        // Each file must decode as GIF; the failure message names the file.
        ASSERT_TRUE(picture.load(folder + "/" + name, "GIF")) << name.toStdString();
        sizes.insert({picture.width(), picture.height()});
    }
    // Putting each width-height pair into a set and comparing counts proves that no two pictures
    // share a size.
    EXPECT_EQ(sizes.size(), names.size());
}

}  // namespace
