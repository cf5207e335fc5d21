/*
 * Carries out the list's buttons: removing the selected entry, moving it one place up or down, and
 * clearing the list. Each does nothing while `busy` is set. The move and clear commands hand every
 * check and step, under its own number, to a platform::ErrorReport made with the command's
 * location text. A move inserts a copy of the entry at its new place, removes the old one, then
 * selects and shows the copy.
 */
#include "filelist/file_list.h"

namespace filelist {

namespace {
// Location texts that each command's error report is made with.
const QString kMoveUpLocation = QStringLiteral("in Corvex2021/08/31.Form1.PushButton3_Click ");
const QString kMoveDownLocation = QStringLiteral("in Corvex2021/08/31.Form1.PushButton5_Click ");
const QString kClearLocation = QStringLiteral("in Corvex2021/08/31.Form1.PushButton6_Click ");
}  // namespace

void RemoveSelected(ListControl& list, bool busy) {
    if (busy || list.Count() == 0) {
        return;
    }
    const int selected = list.SelectedIndex();
    // Positions are 1-based, so 0 (nothing selected) returns here, as does a position past the
    // end.
    if (selected < 1 || selected > list.Count()) {
        return;
    }
    list.Remove(selected);
}

void MoveUp(ListControl& list, bool busy, platform::ErrorSink& errors) {
    platform::ErrorReport report(errors, kMoveUpLocation);
    if (report.test(100, [&] { return busy; })) {
        return;
    }
    if (report.test(102, [&] { return list.Count() == 0; })) {
        return;
    }
    const int i = report.value<int>(
        104, [&] { return list.SelectedIndex(); }, 0);
    // Position 1 has nowhere to go and 0 means nothing is selected; either way only the focus goes
    // back to the list.
    if (report.test(106, [&] { return i < 2; })) {
        report.step(108, [&] { list.SetFocus(); });
        return;
    }
    // Example with A B C and C selected (i = 3): inserting C at 2 gives A C B C, the old entry now
    // sits at i + 1 = 4 and removing it leaves A C B, then position 2 is selected and shown.
    report.step(110, [&] { list.Insert(i - 1, list.Text(i)); });
    report.step(112, [&] { list.Remove(i + 1); });
    report.step(114, [&] { list.Select(i - 1); });
    report.step(116, [&] { list.EnsureVisible(i - 1); });
    report.step(118, [&] { list.SetFocus(); });
}

void MoveDown(ListControl& list, bool busy, platform::ErrorSink& errors) {
    platform::ErrorReport report(errors, kMoveDownLocation);
    if (report.test(100, [&] { return busy; })) {
        return;
    }
    if (report.test(102, [&] { return list.Count() == 0; })) {
        return;
    }
    const int i = report.value<int>(
        104, [&] { return list.SelectedIndex(); }, 0);
    // No selected entry counts like the last one: nothing to move.
    if (report.test(106, [&] { return i < 1 || i >= list.Count(); })) {
        report.step(108, [&] { list.SetFocus(); });
        return;
    }
    // Example with A B C and A selected (i = 1): inserting A at 3 gives A B A C, removing position
    // 1 leaves B A C, and the moved entry is at i + 1 = 2; i + 2 is at most Count() + 1 because i
    // < Count().
    report.step(110, [&] { list.Insert(i + 2, list.Text(i)); });
    report.step(112, [&] { list.Remove(i); });
    report.step(114, [&] { list.Select(i + 1); });
    report.step(116, [&] { list.EnsureVisible(i + 1); });
    report.step(118, [&] { list.SetFocus(); });
}

void ClearList(ListControl& list, bool busy, platform::ErrorSink& errors) {
    platform::ErrorReport report(errors, kClearLocation);
    if (report.test(100, [&] { return busy; })) {
        return;
    }
    report.step(102, [&] { list.Clear(); });
}

}  // namespace filelist
