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
    // GIF files first, then every kind the join reads.
    EXPECT_EQ(dialogs.openFilesRequests[0].filter,
              QStringLiteral("GIF Files (*.gif);;All Supported Pictures (*.gif *.png *.jpg *.jpeg "
                             "*.bmp *.webp *.tif *.tiff)"));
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

// The dialog's buffer holds 30000 characters: the folder, a NUL, and every name followed by a NUL
// but the last. A selection that does not fit adds nothing and says so.
TEST(AddByDialogLimit, ASelectionIsAddedExactlyWhenItFitsTheBuffer) {
    const struct {
        const char* name;
        QString folder;
        int count;
        int nameLength;
        int extraName;  // a further name of this many characters; 0: none
        bool added;
    } cases[] = {
        // 5 + 1 + 30000 + 999 characters.
        {"1000 names of 30", "/pics", 1000, 30, 0, false},
        // 3 + 10 * 2999 - 1 = 29992 characters.
        {"2999 names of 9", "/p", 2999, 9, 0, true},
        // 29992 + 1 + 7 = 30000 characters: just fits.
        {"one more of 7", "/p", 2999, 9, 7, true},
        {"one more of 8", "/p", 2999, 9, 8, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList paths = manyFiles(c.folder, c.count, c.nameLength);
        if (c.extraName > 0) {
            paths.append(platform::NativePath(c.folder + "/" + QString(c.extraName, 'y')));
        }
        MemoryList list(QStringList{"/keep.gif"});
        ScriptedDialogs dialogs;
        dialogs.openFilesAnswers.enqueue({paths});
        RecordingSink errors;
        filelist::AddFilesByDialog(list, dialogs, errors);

        EXPECT_EQ(list.entries(),
                  c.added ? QStringList{"/keep.gif"} + paths : QStringList{"/keep.gif"});
        EXPECT_EQ(dialogs.messageTexts(), c.added ? QStringList() : QStringList{kTooMany});
        if (!c.added) {
            EXPECT_EQ(dialogs.messages[0].style, platform::kOkOnly);
        }
        EXPECT_TRUE(errors.reports.isEmpty());
    }
}

}  // namespace
