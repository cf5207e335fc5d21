#pragma once
// The frame list: a small text file naming an animation's frames, one bitmap each, in the folder
// of the list, with their delays and how many times the animation plays. `nconvert -out frames`
// writes one; `nconvert -out gif -frames` reads one. Example:
//
//   plays 0
//   screen 320 240
//   frame 10 frame-00001.bmp
//   frame 15 frame-00002.bmp
//
// "plays" (0: for ever; default 1) and "screen" (the frames' size) may be left out; at least one
// "frame" line, with its delay in hundredths of a second (0 to 65535) and a plain file name, is
// needed. Lines end with "\n"; nothing else may appear.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace converter {

/// One frame of a list.
struct FrameListEntry {
    int delay = 0;     ///< hundredths of a second
    std::string name;  ///< a file in the list's folder
    friend bool operator==(const FrameListEntry&, const FrameListEntry&) = default;
};

/// A parsed frame list.
struct FrameList {
    int plays = 1;                        ///< 0: for ever
    std::uint32_t width = 0, height = 0;  ///< the frames' size; 0 when not given
    std::vector<FrameListEntry> frames;
    friend bool operator==(const FrameList&, const FrameList&) = default;
};

/// The most frames a list may name.
inline constexpr std::size_t kMaxListedFrames = 100000;

/// True for a name that stays inside the list's folder: 1 to 255 letters, digits, ".", "_" and
/// "-", not "." or "..".
bool IsPlainFileName(std::string_view name);

/// Parses a frame list. Throws ConvertError naming the line and what is wrong with it, for
/// unknown keys, values out of range, names that are not plain, a repeated "plays" or "screen",
/// no frame, or more than kMaxListedFrames frames.
FrameList ParseFrameList(std::string_view text);

/// The text of a frame list, which ParseFrameList reads back as the same list.
std::string FormatFrameList(const FrameList& list);

}  // namespace converter
