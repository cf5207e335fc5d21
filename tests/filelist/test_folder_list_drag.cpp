#include "filelist/list_drag.h"

#include <gtest/gtest.h>

#include "folder_test_support.h"

namespace {

using filelist::MemoryList;
using folder_tests::RecordingPointer;

// A list with its drag state, a recorded list pointer and a settable screen row.
struct DragFixture {
    explicit DragFixture(QStringList entries)
        : list(std::move(entries)),
          drag(
              list, window, [this](int p) { listPointer = p; }, [this] { return screenY; }) {}

    // Press on the entry at `position`: the list selects it, then reports the press and click.
    void pressOn(int position) {
        list.Select(position);
        drag.MouseDown();
        drag.ItemClick();
    }

    MemoryList list;
    RecordingPointer window;
    int listPointer = 0;
    int screenY = 330;  // between the scroll rows
    filelist::ListDrag drag;
};

TEST(ListDrag, SlowMoveWalksTheTextDown) {
    DragFixture f({"A", "B", "C"});
    f.pressOn(1);
    EXPECT_EQ(f.listPointer, filelist::kListPointerDrag);
    f.drag.MouseMove(2);
    f.drag.MouseMove(3);
    EXPECT_EQ(f.list.entries(), QStringList({"B", "C", "A"}));
    EXPECT_EQ(f.list.SelectedIndex(), 3);
    EXPECT_EQ(f.drag.DragItem(), 3);
}

TEST(ListDrag, FastMoveExchangesOnlyTheTwoEntries) {
    DragFixture f({"A", "B", "C"});
    f.pressOn(1);
    f.drag.MouseMove(3);
    EXPECT_EQ(f.list.entries(), QStringList({"C", "B", "A"}));
    EXPECT_EQ(f.list.SelectedIndex(), 3);
}

TEST(ListDrag, SameTextOrNoEntryChangesNothing) {
    DragFixture f({"A", "A", "B"});
    f.pressOn(1);
    f.drag.MouseMove(1);
    f.drag.MouseMove(2);
    f.drag.MouseMove(0);
    EXPECT_EQ(f.list.entries(), QStringList({"A", "A", "B"}));
    EXPECT_EQ(f.list.SelectedIndex(), 1);
    EXPECT_EQ(f.list.lastEnsuredVisible, 0);
}

TEST(ListDrag, MoveWithoutButtonOnlyResetsTheWindowPointer) {
    DragFixture f({"A", "B"});
    f.list.Select(1);
    f.drag.ItemClick();
    f.window.pointer = 99;
    f.drag.MouseMove(2);
    EXPECT_EQ(f.window.pointer, filelist::kWindowPointerDefault);
    EXPECT_EQ(f.list.entries(), QStringList({"A", "B"}));

    f.window.pointer = filelist::kWindowPointerBusy;  // the hourglass stays
    f.drag.MouseDown();
    f.drag.MouseMove(2);
    EXPECT_EQ(f.window.pointer, filelist::kWindowPointerBusy);
    // Dragging works while a long task runs.
    EXPECT_EQ(f.list.entries(), QStringList({"B", "A"}));
}

TEST(ListDrag, ScreenRowsDecideScrolling) {
    struct Case {
        int row;
        int hover;
        int expectedVisible;  // 0: nothing scrolled
    };
    const Case cases[] = {
        {300, 4, 3}, {304, 4, 3}, {305, 4, 0}, {340, 4, 0},
        {364, 4, 0}, {365, 4, 5}, {400, 4, 5}, {400, 6, 0},  // no entry below the last
        {300, 1, 0},                                         // no entry above the first
    };
    for (const Case& c : cases) {
        DragFixture f({"1", "2", "3", "4", "5", "6"});
        f.pressOn(c.hover == 1 ? 2 : 3);
        f.screenY = c.row;
        f.drag.MouseMove(c.hover);
        EXPECT_EQ(f.list.lastEnsuredVisible, c.expectedVisible)
            << "row " << c.row << " hover " << c.hover;
    }
}

TEST(ListDrag, ReleaseShowsTheArrowAndKeepsTheDraggedEntry) {
    DragFixture f({"A", "B", "C", "D"});
    f.pressOn(1);
    f.drag.MouseMove(2);
    f.drag.MouseUp();
    EXPECT_EQ(f.listPointer, filelist::kListPointerArrow);
    EXPECT_FALSE(f.drag.ListButtonDown());
    f.drag.MouseMove(4);  // no button: nothing moves
    EXPECT_EQ(f.list.entries(), QStringList({"B", "A", "C", "D"}));

    // A press that clicks no entry, then a move, drags the last clicked text again.
    f.drag.MouseDown();
    f.drag.MouseMove(4);
    EXPECT_EQ(f.list.entries(), QStringList({"B", "D", "C", "A"}));
}

TEST(ListDrag, DraggedEntryThatLeftTheListCountsAsNone) {
    DragFixture f({"A", "B", "C"});
    f.pressOn(3);
    f.drag.MouseUp();
    f.list.Remove(3);
    f.list.Append("D");
    f.drag.MouseDown();
    f.drag.MouseMove(1);
    EXPECT_EQ(f.list.entries(), QStringList({"A", "B", "D"}));
    EXPECT_EQ(f.drag.DragItem(), 0);

    f.list.Clear();
    f.drag.MouseMove(1);
    EXPECT_EQ(f.list.Count(), 0);

    // A click with nothing selected arms nothing.
    f.list.Append("X");
    f.list.Append("Y");
    f.drag.ItemClick();
    f.drag.MouseMove(2);
    EXPECT_EQ(f.list.entries(), QStringList({"X", "Y"}));
}

}  // namespace
