// nconvert: turns a picture of any kind it reads into a bitmap, or a bitmap into a GIF of at most N
// colours or into a PNG; writes a GIF's frames as bitmaps, or bitmaps named by a frame list as one
// animated GIF; describes a picture from its headers (-info). With -batch it carries out many such
// commands, read from standard input, in one process.
#include <cstdio>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "converter/batch.h"
#include "converter/run.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (args.size() == 1 && args[0] == "-batch") {
#if defined(_WIN32)
        // Requests and answers are bytes: no newline translation.
        _setmode(_fileno(stdin), _O_BINARY);
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        return converter::ServeBatch(stdin, stdout);
    }
    return converter::Run(args, stdout, stderr);
}
