/*
 * Checks the folder-add command from start to finish: an input box asks for an extension, a folder
 * picker asks for the start folder, and the matching files under that folder are appended to the
 * list. Files come breadth first and in natural order, and names starting with "~" are skipped.
 * Each FolderAddRun holds an in-memory list and settings, scripted dialogs, kept reports, a
 * recording pointer and a FolderAccess whose hooks a test may replace. Answers must be queued
 * before run(), and a dialog whose queue is empty answers as Cancel would. The stored "Extension"
 * and "LastFolder" settings carry over from one run to the next.
 */
#include "filelist/add_folder.h"

#include <gtest/gtest.h>

#include "filelist/file_list.h"
#include "folder_test_support.h"
#include "platform/runtime_error.h"
#include "platform/scripted_dialogs.h"

namespace {

using filelist::MemoryList;
using folder_tests::KeptReports;
using folder_tests::MemorySettings;
using folder_tests::RecordingPointer;
using folder_tests::Tree;

// `names` (in natural order) led by ".hidden.gif" unless the file system makes it exactly archived
// and hidden, as paths in `tree`.
QStringList WithHidden(const Tree& tree, QStringList names) {
    // When the file system marks the file as exactly archived and hidden, the command leaves it
    // out, so it is dropped from the expected list; otherwise it sorts ahead of every letter name.
    if (!folder_tests::ArchivedAndHidden(tree.path(".hidden.gif"))) {
        names.prepend(".hidden.gif");
    }
    // Expected entries are absolute paths, so each name is joined to the tree's root.
    QStringList paths;
    for (const QString& name : names) {
        paths.append(tree.path(name));
    }
    return paths;
}

// The window around one run of the command, answering the input box and the picker from queues.
struct FolderAddRun {
    MemoryList list;
    MemorySettings settings;
    // Answers the input box from inputAnswers and the picker from folderAnswers, and records every
    // prompt, default and folder request.
    platform::ScriptedDialogs dialogs;
    KeptReports reports;
    // Records every pointer change in history and keeps the current value in pointer.
    RecordingPointer pointer;
    // Left at its defaults, so the real file system is read unless a test replaces a hook such as
    // doEvents or readSubFolders.
    filelist::FolderAccess access;

    // Each call is one run of the command and takes at most one answer from each queue; the list
    // and the settings keep their state between calls.
    filelist::FolderAddResult run() {
        return filelist::AddAllFilesInFolder(list, settings, dialogs, reports, pointer, access);
    }
};

// top/ holds a.gif, b.GIF, notes.txt, ~temp.gif and .hidden.gif; top/sub/ holds c.gif.
void Fill(const Tree& tree) {
    // The two .txt files match only "txt" or "*", and ~temp.gif tests the tilde rule.
    for (const char* name :
         {"a.gif", "b.GIF", "notes.txt", "~temp.gif", ".hidden.gif", "sub/c.gif", "sub/d.txt"}) {
        tree.file(QString::fromLatin1(name));
    }
}

TEST(FolderAdd, AsksForTheExtensionWithTheStoredDefault) {
    FolderAddRun run;
    // No answers are queued, so the input box comes back empty and the run stops after asking.
    run.run();
    run.settings.WriteSetting("Extension", "png");
    run.run();
    ASSERT_EQ(run.dialogs.inputPrompts.size(), 2);
    EXPECT_EQ(run.dialogs.inputPrompts[0],
              "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for "
              "all doc files, etc.)");
    // With nothing stored, the default offered is "gif"; the second run offers the "png" written
    // between the two runs.
    EXPECT_EQ(run.dialogs.inputDefaults, QStringList({"gif", "png"}));
}

TEST(FolderAdd, GifAnswerAddsMatchingFilesBreadthFirstAndSkipsTildeNames) {
    Tree tree;
    Fill(tree);
    FolderAddRun run;
    // An upper-case answer still matches a.gif and sub/c.gif, because matching ignores case.
    run.dialogs.inputAnswers.enqueue("GIF");
    run.dialogs.folderAnswers.enqueue(tree.root());
    run.run();

    // Hidden files are added: only the exact value 34 (archive and hidden) is left out.
    EXPECT_EQ(run.list.entries(), WithHidden(tree, {"a.gif", "b.GIF", "sub/c.gif"}));
    // The answer is stored exactly as typed, case included.
    EXPECT_EQ(run.settings.ReadSetting("Extension", ""), "GIF");
    EXPECT_EQ(run.settings.ReadSetting("LastFolder", ""), tree.root());
    // Each folder request is a pair of the picker's title and its start folder.
    EXPECT_EQ(run.dialogs.folderRequests.value(0).first, "Please select folder:");
    EXPECT_TRUE(run.reports.messages.isEmpty());
}

TEST(FolderAdd, StarAnswerAddsEveryFileOfTheTree) {
    Tree tree;
    Fill(tree);
    FolderAddRun run;
    // The stored LastFolder becomes the picker's start folder, as checked below.
    run.settings.WriteSetting("LastFolder", "/somewhere/else");
    run.dialogs.inputAnswers.enqueue("*");
    run.dialogs.folderAnswers.enqueue(tree.root());
    run.run();

    // "*" takes every file whatever its extension, both .txt files included, while ~temp.gif is
    // still left out.
    const QStringList expected =
        WithHidden(tree, {"a.gif", "b.GIF", "notes.txt", "sub/c.gif", "sub/d.txt"});
    EXPECT_EQ(run.list.entries(), expected);
    EXPECT_EQ(run.settings.ReadSetting("Extension", ""), "*");
    EXPECT_EQ(run.dialogs.folderRequests.value(0).second, "/somewhere/else");

    // A second run appends everything again.
    run.dialogs.inputAnswers.enqueue("*");
    run.dialogs.folderAnswers.enqueue(tree.root());
    run.run();
    // Nothing checks for duplicates, so the second run appends the same paths again.
    EXPECT_EQ(run.list.entries(), expected + expected);
}

TEST(FolderAdd, CancelAtEachStepAndWhatIsStored) {
    // Empty answer (or Cancel): nothing stored, no picker.
    FolderAddRun empty;
    empty.settings.WriteSetting("Extension", "png");
    empty.run();
    EXPECT_EQ(empty.settings.ReadSetting("Extension", ""), "png");
    EXPECT_TRUE(empty.dialogs.folderRequests.isEmpty());
    EXPECT_TRUE(empty.pointer.history.isEmpty());

    // Cancelled picker: the answer is stored, LastFolder stays, nothing is added.
    FolderAddRun picker;
    // This entry shows that a cancelled picker leaves the list as it was.
    picker.list.Append("kept");
    picker.settings.WriteSetting("LastFolder", "/old");
    picker.dialogs.inputAnswers.enqueue("txt");
    // Only the extension is queued, so the picker's queue is empty and the picker is cancelled.
    picker.run();
    EXPECT_EQ(picker.settings.ReadSetting("Extension", ""), "txt");
    EXPECT_EQ(picker.settings.ReadSetting("LastFolder", ""), "/old");
    EXPECT_EQ(picker.list.entries(), QStringList({"kept"}));
    EXPECT_TRUE(picker.pointer.history.isEmpty());
}

TEST(FolderAdd, NoMatchAddsNothingAndRestoresThePointer) {
    Tree tree;
    Fill(tree);
    FolderAddRun run;
    run.dialogs.inputAnswers.enqueue("jpeg");
    run.dialogs.folderAnswers.enqueue(tree.root());
    const filelist::FolderAddResult result = run.run();
    EXPECT_EQ(run.list.Count(), 0);
    // The pointer changed exactly twice, to the busy value while listing and then back, even
    // though nothing was found.
    EXPECT_EQ(run.pointer.history, QList<int>({11, 0}));
    // With a zero count, the note gives the extension with a leading dot and the folder that was
    // searched.
    EXPECT_EQ(filelist::FolderAddNote(result), "No .jpeg files found in " + tree.root());
}

// Numbers inside names are compared by value and case is ignored, so 1, 2, 10 and IMG3, img20 keep
// that order. Files come level by level: the start folder first, then S2 and s10, then each deeper
// folder, every level's folders ordered by their parents.
TEST(FolderAdd, NumberedNamesAndFoldersComeInNaturalOrderBreadthFirst) {
    Tree tree;
    for (const char* name :
         {"10.gif", "2.gif", "1.gif", "IMG3.gif", "img20.GIF", "notes.txt", "s10/2.gif",
          "s10/10.gif", "S2/b.gif", "S2/A.gif", "S2/deeper/1.gif", "s10/deeper/1.gif"}) {
        tree.file(QString::fromLatin1(name));
    }
    FolderAddRun run;
    run.dialogs.inputAnswers.enqueue("gif");
    run.dialogs.folderAnswers.enqueue(tree.root());
    const filelist::FolderAddResult result = run.run();

    QStringList expected;
    for (const char* name :
         {"1.gif", "2.gif", "10.gif", "IMG3.gif", "img20.GIF", "S2/A.gif", "S2/b.gif", "s10/2.gif",
          "s10/10.gif", "S2/deeper/1.gif", "s10/deeper/1.gif"}) {
        expected.append(tree.path(QString::fromLatin1(name)));
    }
    EXPECT_EQ(run.list.entries(), expected);
    // added counts the appended entries: eleven .gif files, with notes.txt left out.
    EXPECT_EQ(result.added, 11);
    EXPECT_EQ(filelist::FolderAddNote(result), "11 files added");
}

TEST(FolderAdd, AFolderWithAPathOf342CharactersIsAddedWithItsTree) {
    Tree tree;
    QString deep = QStringLiteral("long");
    // Adds 50-character segments while one more segment and its separator (51 characters) stays
    // under 342, then pads with one last segment. Example: a 40-character start grows to 295 after
    // five steps (346 would not fit), and the last segment is "/" plus 46 g's, making 342.
    while (tree.path(deep).size() + 51 < 342) {
        deep += QLatin1Char('/') + QString(50, QLatin1Char('f'));
    }
    deep += QLatin1Char('/') + QString(342 - tree.path(deep).size() - 1, QLatin1Char('g'));
    ASSERT_EQ(tree.path(deep).size(), 342);
    // One file in the long folder itself and one a level below, so that both the folder and its
    // sub-folders are read.
    tree.file(deep + "/top.gif");
    tree.file(deep + "/below/inner.gif");
    FolderAddRun run;
    run.dialogs.inputAnswers.enqueue("gif");
    run.dialogs.folderAnswers.enqueue(tree.path(deep));
    const filelist::FolderAddResult result = run.run();
    EXPECT_EQ(run.list.entries(),
              QStringList({tree.path(deep + "/top.gif"), tree.path(deep + "/below/inner.gif")}));
    EXPECT_EQ(filelist::FolderAddNote(result), "2 files added");
    // No report means that no step failed on the long paths.
    EXPECT_TRUE(run.reports.messages.isEmpty());
}

TEST(FolderAddNote, CountOrWhatWasLookedForAndWhere) {
    struct Case {
        filelist::FolderAddResult result;
        QString note;
    };
    // Fields in order: the flag, the extension, the folder and the count. A false flag gives an
    // empty note, a count of 1 takes the singular "file", and "*" leaves the extension out of the
    // note.
    const Case cases[] = {
        {{true, "gif", "/p", 1}, "1 file added"},
        {{true, "gif", "/p", 2000}, "2000 files added"},
        {{true, "gif", "/home/u/My Pictures", 0}, "No .gif files found in /home/u/My Pictures"},
        {{true, "GIF", "/p", 0}, "No .GIF files found in /p"},
        {{true, "*", "/p", 0}, "No files found in /p"},
        {{false, "gif", "", 0}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(filelist::FolderAddNote(c.result), c.note) << c.note.toStdString();
    }
}

TEST(FolderAdd, BusyPointerShowsWhileListingAndListCommandsDoNothing) {
    Tree tree;
    Fill(tree);
    FolderAddRun run;
    run.list.Append("first");
    // Selects the earlier entry, so that a RemoveSelected which was not blocked would have
    // something to delete.
    run.list.Select(1);
    run.dialogs.inputAnswers.enqueue("gif");
    run.dialogs.folderAnswers.enqueue(tree.root());
    int eventsWhileBusy = 0;
    // Runs whenever the listing lets events through; with busy set, both list commands must leave
    // the list alone.
    run.access.doEvents = [&] {
        // What a click on Clear List or the Delete key would do while events run.
        const bool busy = run.pointer.MousePointer() == filelist::kWindowPointerBusy;
        eventsWhileBusy += busy ? 1 : 0;
        filelist::ClearList(run.list, busy, run.reports);
        filelist::RemoveSelected(run.list, busy);
    };
    run.run();
    EXPECT_GT(eventsWhileBusy, 0);
    // The earlier entry survived every event, and the matches were appended after it.
    EXPECT_EQ(run.list.Text(1), "first");
    EXPECT_EQ(run.list.Count(), 1 + WithHidden(tree, {"a.gif", "b.GIF", "sub/c.gif"}).size());
    // The pointer is back to the default once the run ends.
    EXPECT_EQ(run.pointer.pointer, filelist::kWindowPointerDefault);
}

TEST(FolderAdd, UnreadableFolderIsLeftOutWithItsFiles) {
    Tree tree;
    Fill(tree);
    tree.file("gone/e.gif");
    FolderAddRun run;
    run.dialogs.inputAnswers.enqueue("gif");
    run.dialogs.folderAnswers.enqueue(tree.root());
    // Keeps the real reader, so that every folder other than gone/ is still read from disk.
    const auto realRead = run.access.readSubFolders;
    run.access.readSubFolders = [&](const QString& folder,
                                    const std::function<void(const QString&)>& found) {
        // Folder paths handed to the reader end in a separator, so the comparison uses "gone/".
        if (folder == tree.path("gone/")) {
            throw platform::RuntimeError(platform::kPermissionDenied, "Permission denied");
        }
        realRead(folder, found);
    };
    // The denial removes gone/ and its file quietly, while sub/ is still listed.
    run.run();
    EXPECT_FALSE(run.list.entries().contains(tree.path("gone/e.gif")));
    EXPECT_TRUE(run.list.entries().contains(tree.path("sub/c.gif")));
    EXPECT_TRUE(run.reports.messages.isEmpty());
}

TEST(FolderAdd, FailingStepIsReportedAndTheCommandGoesOn) {
    Tree tree;
    Fill(tree);
    FolderAddRun run;
    // Each write of LastFolder fails, which is the only failing step in this run.
    run.settings.failWritesOf = "LastFolder";
    run.dialogs.inputAnswers.enqueue("txt");
    run.dialogs.folderAnswers.enqueue(tree.root());
    run.run();
    // The failure gives one report, and the run goes on to add the files and reset the pointer.
    ASSERT_EQ(run.reports.messages.size(), 1);
    EXPECT_TRUE(run.reports.messages[0].startsWith(
        "store unwritable\r\nin Corvex2021/08/31.Form1.PushButton4_Click at line 110\r\r"));
    EXPECT_EQ(run.list.entries(), QStringList({tree.path("notes.txt"), tree.path("sub/d.txt")}));
    EXPECT_EQ(run.pointer.pointer, filelist::kWindowPointerDefault);
}

TEST(FolderAdd, DoubledSeparatorsAreCollapsed) {
    Tree tree;
    tree.file("a.gif");
    FolderAddRun run;
    run.dialogs.inputAnswers.enqueue("gif");
    // Joining file names to this answer would double the separator, and the entries must show a
    // single one.
    run.dialogs.folderAnswers.enqueue(tree.path(""));  // a picker answer ending in a separator
    run.run();
    EXPECT_EQ(run.list.entries(), QStringList({tree.path("a.gif")}));
}

}  // namespace
