#pragma once

#include <optional>
#include <string>
#include <vector>

#include "converter/colour_counts.h"

namespace converter {

/// What the converter writes: a bitmap of any picture it reads (a GIF's first frame), a GIF, a PNG,
/// or every frame of a GIF as bitmaps with a frame list.
enum class OutputFormat { Bmp, Gif, Png, Frames };

/// One parsed command line.
struct Command {
    OutputFormat format = OutputFormat::Bmp;
    bool dither = false;
    bool interlace = false;
    int colors = kDefaultColourCount;
    bool frameList = false;  ///< the input is a frame list naming bitmaps (-out gif only)
    bool info = false;       ///< -info: describe the input (PictureInfo) and write nothing
    /// -palette <bitmap> (-out gif of a bitmap only): the palette is chosen from that bitmap's
    /// colours and the input mapped to it, so that part of a picture is written as the whole
    /// would be.
    std::string paletteFrom;
    std::string input;
};

/// Result of parsing: the command, or the reason the command line is malformed.
struct ParseResult {
    std::optional<Command> command;
    std::string error;
};

/// Parses the arguments after the program name:
/// `-out bmp <in>`, `-out png <in>`, `-out frames <in>`,
/// `-out gif [-dither] [-i] [-colors N] [-frames | -palette <bitmap>] <in>` or `-info <in>`,
/// options in any order
/// before the path, which comes last. Empty arguments (left by doubled blanks) are skipped.
ParseResult ParseCommandLine(const std::vector<std::string>& args);

/// The usage text printed with a malformed command line.
const char* UsageText();

}  // namespace converter
