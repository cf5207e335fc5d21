// A stand-in converter in batch mode for the session's tests: it notes each start in starts.txt
// in its working folder and answers "ok" to each request line, but dies, exits, hangs or answers
// nonsense when the line names such a file.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main() {
#ifdef _WIN32
    // Answers end in "\n" alone, as the converter's do.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::ofstream("starts.txt", std::ios::app) << "start\n";
    std::string line;
    while (std::getline(std::cin, line)) {
        const auto names = [&line](const char* word) {
            return line.find(word) != std::string::npos;
        };
        if (names("segfault")) {
            // A sanitizer's own handler would turn the signal into an abort.
            std::signal(SIGSEGV, SIG_DFL);
            std::raise(SIGSEGV);
        } else if (names("killed")) {
#ifdef SIGKILL
            std::raise(SIGKILL);
#endif
        } else if (names("exits")) {
            return 3;
        } else if (names("hangs")) {
            std::this_thread::sleep_for(std::chrono::seconds(30));
            return 0;
        } else if (names("pauses")) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        } else if (names("nonsense")) {
            std::cout << "what?\n" << std::flush;
            continue;
        }
        std::cout << "ok\n" << std::flush;
    }
    return 0;
}
