#pragma once
// Which way the pictures of a join run.

namespace join {

enum class Direction {
    Horizontal,  // side by side, left to right
    Vertical,    // stacked, top to bottom
};

}  // namespace join
