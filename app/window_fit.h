#pragma once
// How the window's fixed layout fits on a screen: whole when there is room, otherwise in a
// smaller window that scrolls, so that every control (Start Joining above all) stays reachable.

#include <QSize>

namespace app {

struct WindowFit {
    QSize size;            // the window's size, without its frame
    bool scrolls = false;  // the layout does not fit: scroll bars show what is out of view
};

// The fit of a layout of size `layout` into `room` (the screen's available area less the window's
// frame), where a scroll bar takes `scrollBar` pixels: the layout's own size when it fits;
// otherwise as much of the layout as the room holds, plus the scroll bars it then needs.
WindowFit FitWindow(QSize layout, QSize room, int scrollBar);

}  // namespace app
