// nconvert: turns a GIF into a bitmap, or a bitmap into a GIF of at most N colours.
#include <cstdio>

#include "converter/arguments.h"
#include "converter/run.h"

int main(int argc, char** argv) {
    return converter::Run(converter::ProgramArguments(argc, argv), stderr);
}
