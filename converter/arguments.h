#pragma once

#include <string>
#include <vector>

namespace converter {

/// The program's arguments after its own name, in UTF-8 whatever the system's code page.
std::vector<std::string> ProgramArguments(int argc, char** argv);

/// Makes standard input and output carry bytes unchanged (Windows translates line ends otherwise).
void UseBinaryStandardStreams();

}  // namespace converter
