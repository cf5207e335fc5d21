// A stand-in converter in batch mode for the session's tests: it notes each start in starts.txt
// in its working folder and answers "ok" to each request line, but dies, exits, hangs or answers
// nonsense when the line names such a file; "w<n>.gif" it describes as n pixels wide.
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
        // "w<n>.gif" is described as n pixels wide, so a test can tell whose answer it got.
        const std::size_t w = line.find(":w");
        if (w != std::string::npos) {
            const std::string width = line.substr(w + 2, line.find('.', w) - w - 2);
            std::cout << "ok kind=gif width=" << width << " height=1 frames=1 bytes=1\n"
                      << std::flush;
            continue;
        }
        std::cout << "ok\n" << std::flush;
    }
    return 0;
}
