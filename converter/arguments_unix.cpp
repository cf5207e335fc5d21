#include "converter/arguments.h"

namespace converter {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void UseBinaryStandardStreams() {
    // Linux streams carry bytes unchanged.
}

}  // namespace converter
