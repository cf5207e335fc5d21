#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "converter/command_line.h"

namespace converter {

/// Exit statuses of the converter.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

/// What one command came to.
struct Outcome {
    bool ok = false;
    bool malformed = false;  ///< the arguments were not a command
    std::string fields;      ///< what the command gives back (-info: FormatPictureInfo)
    /// Why it failed, on one line: "nconvert: <file>: <reason>", or "nconvert: <reason>" for
    /// malformed arguments. Control characters (a newline in a path) show as "?".
    std::string reason;
};

/// The text with every control character (a newline in a path) shown as "?", so that it stays
/// on one line.
std::string OneLine(std::string text);

/// Carries out one parsed command. On failure it leaves no output file behind and the outcome
/// names the file and the reason.
Outcome Perform(const Command& command);

/// Parses the arguments of one command (those after the program name) and carries it out.
Outcome Perform(const std::vector<std::string>& args);

/// The single-shot form: carries out the arguments after the program name, prints the fields
/// a command gives back as one line on `out`, and a failure's reason on `errors` (with the usage
/// text when the command line is malformed). Returns kExitOk, kExitFailed or kExitUsage.
int Run(const std::vector<std::string>& args, std::FILE* out, std::FILE* errors);

}  // namespace converter
