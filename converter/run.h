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

/// Carries out one parsed command. On failure prints one line to `errors` naming the file and the
/// reason, leaves no output file behind and returns kExitFailed.
int Execute(const Command& command, std::FILE* errors);

/// Parses the arguments after the program name and executes them; a malformed command line gets
/// the reason and the usage text on `errors` and kExitUsage.
int Run(const std::vector<std::string>& args, std::FILE* errors);

}  // namespace converter
