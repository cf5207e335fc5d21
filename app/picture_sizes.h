#pragma once
// The sizes of the list's pictures as a join would place them, read from the files' headers only:
// for the "Layout..." dialog's schematic, never for the join itself.

#include <QSize>
#include <vector>

#include "filelist/list_control.h"

namespace app {

// The sizes of entries 1 to `count` of `list` (fewer when the list is shorter): each file's
// stored size, turned as its stored orientation says and reduced to `percent` when `reduced`.
// An empty size where the header cannot be read.
std::vector<QSize> ListPictureSizes(const filelist::ListControl& list, int count, bool reduced,
                                    int percent);

}  // namespace app
