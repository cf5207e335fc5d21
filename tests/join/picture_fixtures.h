#pragma once
// Small pictures of the join engine's own kind for the tests of its drawing.

#include "join/picture.h"

namespace jointest {

inline constexpr join::Argb kRed = join::ArgbOf(255, 0, 0);
inline constexpr join::Argb kGreen = join::ArgbOf(0, 255, 0);
inline constexpr join::Argb kBlue = join::ArgbOf(0, 0, 255);

// A `width` x `height` picture of one colour, with an alpha channel when `alpha`.
inline join::Picture Filled(int width, int height, join::Argb colour, bool alpha = false) {
    join::Picture picture(width, height, alpha);
    picture.Fill(colour);
    return picture;
}

}  // namespace jointest
