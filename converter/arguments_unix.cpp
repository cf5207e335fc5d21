/*
 * Passes the arguments on as given, minus the program's name, and on Linux names the process;
 * standard streams need no change here.
 */
#include "converter/arguments.h"

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace converter {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void ShowConverterName() {
#ifdef __linux__
    ::prctl(PR_SET_NAME, "nconvert", 0, 0, 0);
#endif
}

void UseBinaryStandardStreams() {
    // Linux streams carry bytes unchanged.
}

}  // namespace converter
