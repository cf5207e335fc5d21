#pragma once
// Dragging an entry inside the list with the mouse: after an entry is clicked, moving the pointer
// with a button held exchanges the dragged text with the entry under the pointer, and the list
// scrolls by one entry when the pointer is near the top or bottom rows of the screen. The list
// never starts a drag-and-drop operation of its own; this only moves texts.

#include <QString>
#include <functional>

#include "filelist/list_control.h"
#include "filelist/window_pointer.h"

namespace filelist {

// Pointer values of the list itself.
inline constexpr int kListPointerArrow = 1;
inline constexpr int kListPointerDrag = 99;  // the picture of "drag.ico"

// Screen rows (pixels from the top of the screen) that scroll the list during an exchange.
inline constexpr int kScrollUpBelowRow = 305;
inline constexpr int kScrollDownFromRow = 365;

class ListDrag {
  public:
    // `setListPointer` shows kListPointerDrag or kListPointerArrow on the list; `cursorScreenY`
    // answers the pointer's vertical screen position.
    ListDrag(ListControl& list, WindowPointer& window, std::function<void(int)> setListPointer,
             std::function<int()> cursorScreenY);

    // An entry was clicked: shows the drag pointer and takes the selected entry as DragItem.
    void ItemClick();
    // A button went down on the list.
    void MouseDown();
    // A button went up: shows the arrow. DragItem stays.
    void MouseUp();
    // The pointer moved; `hoverPosition` is the entry under it (0 for none).
    void MouseMove(int hoverPosition);

    // The position of DragItem, or 0 when there is none or its entry has left the list.
    int DragItem() const;
    bool ListButtonDown() const { return buttonDown_; }

  private:
    ListControl& list_;
    WindowPointer& window_;
    std::function<void(int)> setListPointer_;
    std::function<int()> cursorScreenY_;
    bool buttonDown_ = false;
    // DragItem as a position and the text it held: an entry counts as gone once its position no
    // longer holds that text (removed, cleared or moved by the list commands).
    int dragPosition_ = 0;
    QString dragText_;
};

}  // namespace filelist
