#include "app/window_fit.h"

#include <algorithm>

namespace app {

WindowFit FitWindow(QSize layout, QSize room, int scrollBar) {
    if (layout.width() <= room.width() && layout.height() <= room.height()) {
        return {layout, false};
    }
    bool across = layout.width() > room.width();
    bool down = layout.height() > room.height();
    // One scroll bar takes room from the other direction and may call for the second.
    across = across || (down && layout.width() + scrollBar > room.width());
    down = down || (across && layout.height() + scrollBar > room.height());
    const int width = std::min(layout.width() + (down ? scrollBar : 0), room.width());
    const int height = std::min(layout.height() + (across ? scrollBar : 0), room.height());
    return {QSize(width, height), true};
}

}  // namespace app
