// nconvert: turns a picture of any kind it reads into a bitmap, or a bitmap into a GIF of at most N
// colours or into a PNG; writes a GIF's frames as bitmaps, or bitmaps named by a frame list as one
// animated GIF; describes a picture from its headers (-info). With -batch it carries out many such
// commands, read from standard input, in one process.
#include <cstdio>
#include <string>
#include <vector>

#include "converter/arguments.h"
#include "converter/batch.h"
#include "converter/run.h"

int main(int argc, char** argv) {
    converter::ShowConverterName();
    const std::vector<std::string> args = converter::ProgramArguments(argc, argv);
    if (args.size() == 1 && args[0] == "-batch") {
        // Requests and answers are bytes: no newline translation.
        converter::UseBinaryStandardStreams();
        return converter::ServeBatch(stdin, stdout);
    }
    return converter::Run(args, stdout, stderr);
}
