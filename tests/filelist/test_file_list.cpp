/*
 * Checks the list helpers against in-memory lists: path normalisation on each platform, exact
 * lookup, and the move, clear and remove commands. Each group is a parameter table fed to one test
 * body. MemoryList records the focus and ensure-visible requests a command makes, and
 * RecordingSink keeps any error reports, so both can be compared with the table. A list whose
 * Insert throws shows that a failing step is reported with its handler's location while the rest
 * of the command still runs.
 */
#include "filelist/file_list.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "platform/platform.h"
#include "platform/runtime_error.h"

namespace {

using filelist::MemoryList;

// A raw input path and the exact text NormalizePath must return.
struct NormalizeCase {
    const char* path;
    const char* expected;
};

class NormalizePathTest : public testing::TestWithParam<NormalizeCase> {};

// Pairs are collapsed left to right in one pass, not repeatedly. So "///" becomes "//" (the first
// pair becomes one separator, the third is left), and four separators become two.
TEST_P(NormalizePathTest, CollapsesPairsInOnePass) {
    EXPECT_EQ(filelist::NormalizePath(QString::fromUtf8(GetParam().path)),
              QString::fromUtf8(GetParam().expected));
}

// Linux has no network paths: leading separators collapse like any other pair.
const NormalizeCase kLinuxCases[] = {
    {"", ""},
    {"pics/a.gif", "pics/a.gif"},
    {"/home/u/a.gif", "/home/u/a.gif"},
    {"/home//a.gif", "/home/a.gif"},
    {"/home///a.gif", "/home//a.gif"},
    {"//a.gif", "/a.gif"},
    {"////srv/share", "//srv/share"},
    {"///", "//"},
    {"/", "/"},
    {"//", "/"},
    {"mnt//a.gif", "mnt/a.gif"},
    {"mnt///a.gif", "mnt//a.gif"},
    {"mnt////a.gif", "mnt//a.gif"},
    {"mnt/x//y//z.gif", "mnt/x/y/z.gif"},
    {"C:\\\\a.gif", "C:\\\\a.gif"},
};

// On Windows a network path keeps its two leading separators, however many it had.
const NormalizeCase kWindowsCases[] = {
    {"", ""},
    {"C:\\pics\\a.gif", "C:\\pics\\a.gif"},
    {"C:\\\\a.gif", "C:\\a.gif"},
    {"C:\\\\\\a.gif", "C:\\\\a.gif"},
    {"C:\\x\\\\y\\\\z.gif", "C:\\x\\y\\z.gif"},
    {"\\\\srv\\share\\a.gif", "\\\\srv\\share\\a.gif"},
    {"\\\\srv\\share\\\\a.gif", "\\\\srv\\share\\a.gif"},
    {"\\\\\\\\srv\\share", "\\\\srv\\share"},
    {"\\\\\\srv", "\\\\srv"},
    {"\\\\", "\\\\"},
    {"\\a.gif", "\\a.gif"},
    {"C:/pics//a.gif", "C:/pics//a.gif"},
};

// Picks the table by whether the platform defines a network-path prefix. Only one table runs in a
// build, so each platform sees only its own rules.
INSTANTIATE_TEST_SUITE_P(
    Table, NormalizePathTest,
    testing::ValuesIn(
        platform::kNetworkPathPrefix
            ? std::vector<NormalizeCase>(std::begin(kWindowsCases), std::end(kWindowsCases))
            : std::vector<NormalizeCase>(std::begin(kLinuxCases), std::end(kLinuxCases))));

// The list's entries, the text searched for, and whether it must be found.
struct InListCase {
    QStringList entries;
    const char* text;
    bool expected;
};

class IsInListTest : public testing::TestWithParam<InListCase> {};

// The match is on the whole text and is case-sensitive: "/A.gif" and the prefix "/a.gi" miss. An
// empty text is found only when an entry is empty, and a duplicate entry still gives a plain true.
TEST_P(IsInListTest, ComparesWholeTextsExactly) {
    MemoryList list(GetParam().entries);
    EXPECT_EQ(filelist::IsInList(list, QString::fromUtf8(GetParam().text)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, IsInListTest,
                         testing::Values(InListCase{{}, "/a.gif", false}, InListCase{{}, "", false},
                                         InListCase{{"/a.gif", "/b.gif"}, "/b.gif", true},
                                         InListCase{{"/a.gif", "/b.gif"}, "/A.gif", false},
                                         InListCase{{"/a.gif"}, "/a.gi", false},
                                         InListCase{{"/a.gif", "/a.gif"}, "/a.gif", true},
                                         InListCase{{"", "/a.gif"}, "", true}));

// Records error reports instead of showing them.
class RecordingSink : public platform::ErrorSink {
  public:
    void report(const QString& message) override { reports.append(message); }
    QStringList reports;
};

enum class Command { MoveUp, MoveDown, Clear, Remove };

// selected and expectedSelected are 1-based list positions with 0 for none. expectedFocus counts
// focus requests, and expectedVisible is the last row scrolled into view (0 if none).
struct CommandCase {
    const char* name;
    Command command;
    QStringList entries;
    int selected;  // 0: none
    bool busy;
    QStringList expected;
    int expectedSelected;
    int expectedFocus;
    int expectedVisible;
};

class ListCommandTest : public testing::TestWithParam<CommandCase> {};

// Only RemoveSelected takes no error sink, so the switch passes errors to the other three commands
// alone.
TEST_P(ListCommandTest, EditsTheListAsTheTableSays) {
    const CommandCase& c = GetParam();
    MemoryList list(c.entries);
    if (c.selected > 0) {
        list.Select(c.selected);
    }
    RecordingSink errors;
    switch (c.command) {
        case Command::MoveUp:
            filelist::MoveUp(list, c.busy, errors);
            break;
        case Command::MoveDown:
            filelist::MoveDown(list, c.busy, errors);
            break;
        case Command::Clear:
            filelist::ClearList(list, c.busy, errors);
            break;
        case Command::Remove:
            filelist::RemoveSelected(list, c.busy);
            break;
    }
    EXPECT_EQ(list.entries(), c.expected);
    EXPECT_EQ(list.SelectedIndex(), c.expectedSelected);
    EXPECT_EQ(list.focusRequests, c.expectedFocus);
    EXPECT_EQ(list.lastEnsuredVisible, c.expectedVisible);
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.reports.join("\n").toStdString();
}

const QStringList kABC = {"a", "b", "c"};

// UpFromThree traced: "c" at 3 swaps with "b" to give a, c, b. The selection follows to 2, the
// list is focused once and row 2 is made visible. At either end a move still focuses the list but
// scrolls nothing, an empty list gets no focus, and a busy flag leaves everything as it was.
INSTANTIATE_TEST_SUITE_P(
    Table, ListCommandTest,
    testing::Values(
        CommandCase{"UpFromThree", Command::MoveUp, kABC, 3, false, {"a", "c", "b"}, 2, 1, 2},
        CommandCase{"UpFromTwo", Command::MoveUp, kABC, 2, false, {"b", "a", "c"}, 1, 1, 1},
        CommandCase{"UpOnFirst", Command::MoveUp, kABC, 1, false, kABC, 1, 1, 0},
        CommandCase{"UpWithoutSelection", Command::MoveUp, kABC, 0, false, kABC, 0, 1, 0},
        CommandCase{"UpOnEmpty", Command::MoveUp, {}, 0, false, {}, 0, 0, 0},
        CommandCase{"UpWhileBusy", Command::MoveUp, kABC, 3, true, kABC, 3, 0, 0},
        CommandCase{"DownFromOne", Command::MoveDown, kABC, 1, false, {"b", "a", "c"}, 2, 1, 2},
        CommandCase{"DownFromTwo", Command::MoveDown, kABC, 2, false, {"a", "c", "b"}, 3, 1, 3},
        CommandCase{"DownOnLast", Command::MoveDown, kABC, 3, false, kABC, 3, 1, 0},
        CommandCase{"DownWithoutSelection", Command::MoveDown, kABC, 0, false, kABC, 0, 1, 0},
        CommandCase{"DownOnEmpty", Command::MoveDown, {}, 0, false, {}, 0, 0, 0},
        CommandCase{"DownWhileBusy", Command::MoveDown, kABC, 1, true, kABC, 1, 0, 0},
        CommandCase{"DuplicateMovesOnlyOne",
                    Command::MoveDown,
                    {"x", "y", "x"},
                    1,
                    false,
                    {"y", "x", "x"},
                    2,
                    1,
                    2},
        CommandCase{
            "DuplicateUp", Command::MoveUp, {"x", "x", "y"}, 3, false, {"x", "y", "x"}, 2, 1, 2},
        CommandCase{"Clear", Command::Clear, kABC, 2, false, {}, 0, 0, 0},
        CommandCase{"ClearWhileBusy", Command::Clear, kABC, 2, true, kABC, 2, 0, 0},
        CommandCase{"RemoveSelected", Command::Remove, kABC, 2, false, {"a", "c"}, 0, 0, 0},
        CommandCase{"RemoveWithoutSelection", Command::Remove, kABC, 0, false, kABC, 0, 0, 0},
        CommandCase{"RemoveWhileBusy", Command::Remove, kABC, 2, true, kABC, 2, 0, 0},
        CommandCase{"RemoveOnEmpty", Command::Remove, {}, 0, false, {}, 0, 0, 0}),
    [](const testing::TestParamInfo<CommandCase>& info) { return info.param.name; });

// A list whose insert fails, to see the command's error report.
class FailingInsertList : public MemoryList {
  public:
    using MemoryList::MemoryList;
    // Every insert throws with code 7, so any command that re-inserts an entry hits the error
    // during its move.
    void Insert(int, const QString&) override {
        throw platform::RuntimeError(7, QStringLiteral("Out of memory"));
    }
};

TEST(ListCommandErrors, AFailingStepIsReportedWithTheButtonsLocationAndTheCommandGoesOn) {
    FailingInsertList list(QStringList{"a", "b", "c"});
    list.Select(2);
    RecordingSink errors;
    filelist::MoveUp(list, false, errors);
    ASSERT_EQ(errors.reports.size(), 1);
    // The report opens with the error's text, then CRLF and a line naming the clicked button's
    // handler and source line, then two CRs.
    EXPECT_TRUE(errors.reports[0].startsWith(
        "Out of memory\r\nin Corvex2021/08/31.Form1.PushButton3_Click at line 110\r\r"))
        << errors.reports[0].toStdString();
    // The later steps still run: the list gets the focus at the end.
    EXPECT_EQ(list.focusRequests, 1);

    // MoveDown fails the same way but reports a different handler, so each command names its own
    // button.
    FailingInsertList other(QStringList{"a", "b", "c"});
    other.Select(1);
    RecordingSink downErrors;
    filelist::MoveDown(other, false, downErrors);
    ASSERT_EQ(downErrors.reports.size(), 1);
    EXPECT_TRUE(downErrors.reports[0].contains("PushButton5_Click at line 110"));
}

}  // namespace
