#pragma once

#include <string>
#include <vector>

namespace converter {

/// The program's arguments after its own name, in UTF-8 whatever the system's code page.
std::vector<std::string> ProgramArguments(int argc, char** argv);

/// Gives the process the converter's name in process listings, whatever path started it (a job
/// may start it from memory, by a path that ends in a number).
void ShowConverterName();

/// Makes standard input and output carry bytes unchanged (Windows translates line ends otherwise).
void UseBinaryStandardStreams();

}  // namespace converter
