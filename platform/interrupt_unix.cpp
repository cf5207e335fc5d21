/*
 * Installs Record for SIGINT and SIGTERM while an InterruptWatch lives, keeping the first signal
 * in a flag, and restores the saved handlers when the watch is destroyed.
 */
#include <signal.h>

#include <csignal>

#include "platform/interrupt.h"

namespace platform {

namespace {

volatile std::sig_atomic_t received = 0;
struct sigaction previousInterrupt;
struct sigaction previousTerminate;

// Keeps the first signal, so a SIGTERM after a SIGINT does not overwrite it.
void Record(int signal) {
    if (received == 0) {
        received = signal;
    }
}

}  // namespace

InterruptWatch::InterruptWatch() {
    received = 0;
    struct sigaction action {};
    action.sa_handler = Record;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &previousInterrupt);
    ::sigaction(SIGTERM, &action, &previousTerminate);
}

InterruptWatch::~InterruptWatch() {
    ::sigaction(SIGINT, &previousInterrupt, nullptr);
    ::sigaction(SIGTERM, &previousTerminate, nullptr);
}

int InterruptWatch::Signal() const {
    return received;
}

}  // namespace platform
