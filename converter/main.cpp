// nconvert: turns a picture of any kind it reads into a bitmap, or a bitmap into a GIF of at most N
// colours or into a PNG; writes a GIF's frames as bitmaps, or bitmaps named by a frame list as one
// animated GIF.
#include <cstdio>
#include <string>
#include <vector>

#include "converter/run.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return converter::Run(args, stderr);
}
