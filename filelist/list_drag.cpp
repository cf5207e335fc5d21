/*
 * Tracks one dragged entry by its position and text: ItemClick records it, MouseDown and MouseUp
 * track the button, and MouseMove, while the button is held, swaps the dragged text with the
 * hovered entry's and follows it to its new position, scrolling by one entry near the screen rows
 * given in the header.
 */
#include "filelist/list_drag.h"

namespace filelist {

ListDrag::ListDrag(ListControl& list, WindowPointer& window,
                   std::function<void(int)> setListPointer, std::function<int()> cursorScreenY)
    : list_(list),
      window_(window),
      setListPointer_(std::move(setListPointer)),
      cursorScreenY_(std::move(cursorScreenY)) {}

void ListDrag::ItemClick() {
    setListPointer_(kListPointerDrag);
    dragPosition_ = list_.SelectedIndex();
    // With nothing selected the drag is empty and DragItem answers 0.
    dragText_ = dragPosition_ > 0 ? list_.Text(dragPosition_) : QString();
}

void ListDrag::MouseDown() {
    buttonDown_ = true;
}

void ListDrag::MouseUp() {
    buttonDown_ = false;
    setListPointer_(kListPointerArrow);
}

int ListDrag::DragItem() const {
    // The text is compared as well, so an entry that was moved or removed by the list commands
    // ends the drag.
    if (dragPosition_ < 1 || dragPosition_ > list_.Count() ||
        list_.Text(dragPosition_) != dragText_) {
        return 0;
    }
    return dragPosition_;
}

void ListDrag::MouseMove(int hoverPosition) {
    // The busy pointer is left alone; any other is set to the default on every move, button held
    // or not.
    if (window_.MousePointer() != kWindowPointerBusy) {
        window_.SetMousePointer(kWindowPointerDefault);
    }
    if (!buttonDown_) {
        return;
    }
    const int hover = hoverPosition >= 1 && hoverPosition <= list_.Count() ? hoverPosition : 0;
    const int drag = DragItem();
    if (hover == 0 || drag == 0) {
        return;
    }
    const QString hoverText = list_.Text(hover);
    // The same text means the pointer is still over the dragged entry, or over an entry with the
    // same text; nothing is exchanged.
    if (hoverText == dragText_) {
        return;
    }
    // Example: drag at 2 holding X, hover at 3 holding Y gives Y at 2 and X at 3, and the drag
    // follows X to 3.
    list_.SetText(drag, hoverText);
    list_.SetText(hover, dragText_);
    list_.Select(hover);
    dragPosition_ = hover;

    const int row = cursorScreenY_();
    // Example: the pointer at screen row 300 over entry 4 shows entry 3; at row 370 entry 5 is
    // shown if it exists.
    if (row < kScrollUpBelowRow && hover >= 2) {
        list_.EnsureVisible(hover - 1);
    } else if (row >= kScrollDownFromRow && hover + 1 <= list_.Count()) {
        list_.EnsureVisible(hover + 1);
    }
}

}  // namespace filelist
