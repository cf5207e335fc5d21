/*
 * Reads each listed picture's size from its header through QImageReader without decoding pixels.
 * Index k of the result answers list position k + 1.
 */
#include "app/picture_sizes.h"

#include <QFileInfo>
#include <QImageReader>
#include <algorithm>

#include "join/canvas.h"

namespace app {

std::vector<QSize> ListPictureSizes(const filelist::ListControl& list, int count, bool reduced,
                                    int percent) {
    std::vector<QSize> sizes;
    // Positions are 1-based and run to `count` or the list's length, whichever is smaller; a count
    // of zero or less gives an empty vector.
    const int last = std::min(count, list.Count());
    for (int position = 1; position <= last; ++position) {
        const QString path = list.Text(position);
        // Only regular files: a pipe or a device would hold the window until something writes.
        if (!QFileInfo(path).isFile()) {
            // An empty QSize keeps later sizes at their positions when an entry is not a regular
            // file or has no readable header.
            sizes.emplace_back();
            continue;
        }
        QImageReader reader(path);
        QSize size = reader.size();
        if (!size.isValid()) {
            sizes.emplace_back();
            continue;
        }
        // Any stored transformation that includes a quarter turn swaps width and height.
        if (reader.transformation() & QImageIOHandler::TransformationRotate90) {
            size.transpose();
        }
        if (reduced) {
            size = QSize(join::ReducedSide(size.width(), percent),
                         join::ReducedSide(size.height(), percent));
        }
        sizes.push_back(size);
    }
    return sizes;
}

}  // namespace app
