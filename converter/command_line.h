#pragma once

#include <optional>
#include <string>
#include <vector>

#include "converter/colour_counts.h"

namespace converter {

/// The jobs the converter does: any picture to a bitmap, a bitmap to a GIF or a PNG.
enum class OutputFormat { Bmp, Gif, Png };

/// One parsed command line.
struct Command {
    OutputFormat format = OutputFormat::Bmp;
    bool dither = false;
    bool interlace = false;
    int colors = kDefaultColourCount;
    std::string input;
};

/// Result of parsing: the command, or the reason the command line is malformed.
struct ParseResult {
    std::optional<Command> command;
    std::string error;
};

/// Parses the arguments after the program name:
/// `-out bmp <in>`, `-out png <in>` or `-out gif [-dither] [-i] [-colors N] <in>`, options in any
/// order before the path, which comes last. Empty arguments (left by doubled blanks) are skipped.
ParseResult ParseCommandLine(const std::vector<std::string>& args);

/// The usage text printed with a malformed command line.
const char* UsageText();

}  // namespace converter
