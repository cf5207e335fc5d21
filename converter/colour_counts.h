#pragma once
// The colour counts a joined GIF can have. Plain C++ without Qt, so that the converter, the join
// engine, the batch command and the window all include this one list.

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

namespace converter {

/// The counts, most colours first; the first is the default.
inline constexpr int kColourCounts[] = {256, 216, 128, 64, 32, 16, 8};
inline constexpr int kDefaultColourCount = kColourCounts[0];

/// True when `count` is one of kColourCounts.
constexpr bool IsColourCount(int count) {
    return std::find(std::begin(kColourCounts), std::end(kColourCounts), count) !=
           std::end(kColourCounts);
}

/// The counts as text for messages, separated by ", " and the last one by `lastSeparator`:
/// "256, 216, 128, 64, 32, 16 or 8" for " or ".
inline std::string ColourCountsText(std::string_view lastSeparator = ", ") {
    std::string text;
    const std::size_t last = std::size(kColourCounts) - 1;
    for (std::size_t i = 0; i <= last; ++i) {
        if (i > 0) {
            text += i == last ? lastSeparator : std::string_view(", ");
        }
        text += std::to_string(kColourCounts[i]);
    }
    return text;
}

}  // namespace converter
