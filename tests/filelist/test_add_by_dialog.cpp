#include <gtest/gtest.h>

#include "filelist/file_list.h"
#include "platform/platform.h"
#include "platform/scripted_dialogs.h"

namespace {

// Paths are written here with "/"; the dialog gives them in the platform's form, and on Windows
// absolute paths begin at a drive.
#ifdef Q_OS_WIN
const QString kRoot = QStringLiteral("C:");
#else
const QString kRoot;
#endif

QStringList Native(const QStringList& paths) {
    QStringList native;
    for (const QString& path : paths) {
        native.append(platform::NativePath(path.startsWith('/') ? kRoot + path : path));
    }
    return native;
}

using filelist::MemoryList;
using platform::ScriptedDialogs;

class RecordingSink : public platform::ErrorSink {
  public:
    void report(const QString& message) override { reports.append(message); }
    QStringList reports;
};

const QString kTooMany = QStringLiteral(
    "You've selected too many files to add.\r\rPlease try adding via the \"Add All\" button.");

struct DialogCase {
    const char* name;
    QStringList existing;
    QStringList returned;  // what the dialog gave back; empty = cancelled
    QStringList expected;
};

class AddByDialogTest : public testing::TestWithParam<DialogCase> {};

TEST_P(AddByDialogTest, AppendsInTheDialogsOrder) {
    const DialogCase& c = GetParam();
    MemoryList list(Native(c.existing));
    ScriptedDialogs dialogs;
    dialogs.openFilesAnswers.enqueue({Native(c.returned)});
    RecordingSink errors;
    filelist::AddFilesByDialog(list, dialogs, errors);

    EXPECT_EQ(list.entries(), Native(c.expected));
    ASSERT_EQ(dialogs.openFilesRequests.size(), 1);
    EXPECT_EQ(dialogs.openFilesRequests[0].title,
              QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"));
    EXPECT_EQ(dialogs.openFilesRequests[0].filter, QStringLiteral("GIF Files (*.gif)"));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(errors.reports.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, AddByDialogTest,
    testing::Values(DialogCase{"Cancel", {"/x.gif"}, {}, {"/x.gif"}},
                    // One file is appended exactly as returned, even with a doubled separator.
                    DialogCase{"Single", {}, {"/pics//one.gif"}, {"/pics//one.gif"}},
                    DialogCase{"SingleOtherType", {}, {"/pics/notes.txt"}, {"/pics/notes.txt"}},
                    DialogCase{"Several",
                               {"/old.gif"},
                               {"/pics/c.gif", "/pics/a.gif", "/pics/b.gif"},
                               {"/old.gif", "/pics/c.gif", "/pics/a.gif", "/pics/b.gif"}},
                    // At the root the folder already ends in the separator; joining doubles it,
                    // and normalising takes the doubled separator back to one.
                    DialogCase{"SeveralAtRoot", {}, {"/a.gif", "/b.gif"}, {"/a.gif", "/b.gif"}},
                    DialogCase{"SeveralInRelativeFolder",
                               {},
                               {"pics/a.gif", "pics/b.gif"},
                               {"pics/a.gif", "pics/b.gif"}},
                    DialogCase{"SameFileTwice",
                               {"/pics/a.gif"},
                               {"/pics/a.gif"},
                               {"/pics/a.gif", "/pics/a.gif"}}),
    [](const testing::TestParamInfo<DialogCase>& info) { return info.param.name; });

QStringList manyFiles(const QString& folder, int count, int nameLength) {
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString number = QString::number(i).rightJustified(5, '0');
        paths.append(
            platform::NativePath(folder + "/" + number + QString(nameLength - 9, 'x') + ".gif"));
    }
    return paths;
}

TEST(AddByDialogLimit, ASelectionOverTheBufferAddsNothingAndSaysSo) {
    // "/pics" + NUL + 1000 names of 30 characters joined by NUL: 5 + 1 + 30000 + 999 characters.
    MemoryList list(QStringList{"/keep.gif"});
    ScriptedDialogs dialogs;
    dialogs.openFilesAnswers.enqueue({manyFiles("/pics", 1000, 30)});
    RecordingSink errors;
    filelist::AddFilesByDialog(list, dialogs, errors);

    EXPECT_EQ(list.entries(), QStringList{"/keep.gif"});
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, kTooMany);
    EXPECT_EQ(dialogs.messages[0].style, platform::kOkOnly);
    EXPECT_TRUE(errors.reports.isEmpty());
}

TEST(AddByDialogLimit, ASelectionThatJustFitsIsAdded) {
    // "/p" + NUL + names of 9 characters: 3 + 10 * n - 1 characters; n = 2999 gives 29992.
    QStringList paths = manyFiles("/p", 2999, 9);
    MemoryList list;
    ScriptedDialogs dialogs;
    dialogs.openFilesAnswers.enqueue({paths});
    RecordingSink errors;
    filelist::AddFilesByDialog(list, dialogs, errors);
    EXPECT_EQ(list.entries(), paths);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST(AddByDialogLimit, TheLimitIsThirtyThousandCharacters) {
    // 29992 characters as above; one more name of 7 characters (and its NUL) makes 30000, which
    // fits, while a name of 8 does not.
    for (int extra : {7, 8}) {
        QStringList paths = manyFiles("/p", 2999, 9);
        paths.append(platform::NativePath("/p/" + QString(extra, 'y')));
        MemoryList list;
        ScriptedDialogs dialogs;
        dialogs.openFilesAnswers.enqueue({paths});
        RecordingSink errors;
        filelist::AddFilesByDialog(list, dialogs, errors);
        EXPECT_EQ(list.Count(), extra == 7 ? 3000 : 0) << "extra " << extra;
        EXPECT_EQ(dialogs.messages.size(), extra == 7 ? 0 : 1) << "extra " << extra;
    }
}

}  // namespace
