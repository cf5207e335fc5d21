#pragma once
// Animations as files of frames: a GIF's frames written out as bitmaps with a frame list, and
// bitmaps named by a frame list written as one animated GIF. Together they let another process
// take a GIF's frames apart and put new ones together while the converter does all decoding and
// encoding.

#include <cstdint>
#include <string>

#include "converter/animated_gif_writer.h"

namespace converter {

/// The name of the frame list in a folder of frames.
inline constexpr char kFrameListName[] = "frames.txt";

/// The most bytes of bitmaps a GIF's frames may take on disk; a GIF of many frames on a large
/// screen could otherwise fill the disk from a small file.
inline constexpr std::uint64_t kMaxFrameFolderBytes = std::uint64_t{8} << 30;

/// Writes every frame of the GIF at `gif`, composed as browsers play it (GifFrameReader), as
/// "frame-00001.bmp", "frame-00002.bmp" and on into a new folder at `folder`, with a frame list
/// kFrameListName giving the screen, each frame's delay as played and the loop count. The folder
/// appears whole or not at all. Throws ConvertError; `blamed` names the file the failure concerns.
void WriteFrameFolder(const std::string& gif, const std::string& folder, std::string& blamed);

/// Writes the bitmaps that the frame list at `list` names, in its folder, as one animated GIF at
/// `output` (WriteAnimatedGif; the list's "plays" replaces options.plays). Each bitmap is read
/// when needed, twice. Throws ConvertError for a malformed list, a frame that cannot be read or
/// whose size differs from the list's screen or the first frame's, and when writing fails;
/// `blamed` names the file the failure concerns.
void WriteGifFromFrameList(const std::string& list, AnimationOptions options,
                           const std::string& output, std::string& blamed);

}  // namespace converter
