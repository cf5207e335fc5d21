#pragma once
// The window's numbered option buttons and check boxes, and the choice each one stands for. The
// numbers are the controls' names (Option1, Check2); this is the one place that gives them meaning.

#include <cstddef>

#include "converter/colour_counts.h"
#include "join/join_options.h"
#include "options/option_controls.h"

namespace app {

template <class Choice>
struct OptionButton {
    int number;  // OptionN
    Choice choice;
};

inline constexpr OptionButton<join::Direction> kDirectionButtons[] = {
    {1, join::Direction::Horizontal},
    {2, join::Direction::Vertical},
};
inline constexpr OptionButton<options::PictureSize> kSizeButtons[] = {
    {6, options::PictureSize::Full},
    {7, options::PictureSize::Reduced},
};
// Option21 to Option27 choose the colour counts in the order of converter::kColourCounts.
inline constexpr int kFirstColorButton = 21;
inline constexpr int kColorButtonCount = int(std::size(converter::kColourCounts));

inline constexpr int kDitherCheck = 1;
inline constexpr int kInterlaceCheck = 2;

}  // namespace app
