// Termination requests on Windows: Ctrl+C and Ctrl+Break read as SIGINT; closing the console,
// logging off and shutting down as SIGTERM. The console handler runs on a thread of its own; for
// the closing events, after which Windows ends the process as soon as the handler returns, it
// waits (at most the few seconds Windows grants) until the watch is gone, so that the job cleans
// up first.
#include <windows.h>

#include <atomic>
#include <csignal>

#include "platform/interrupt.h"

namespace platform {

namespace {

std::atomic<int> received{0};
// Set when the watch ends; made once and kept, since a handler may still be waiting on it.
HANDLE watchGone = nullptr;

BOOL WINAPI Record(DWORD event) {
    const bool closing =
        event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
    int expected = 0;
    received.compare_exchange_strong(expected, closing ? SIGTERM : SIGINT);
    if (closing && watchGone != nullptr) {
        WaitForSingleObject(watchGone, 4000);
    }
    return TRUE;
}

}  // namespace

InterruptWatch::InterruptWatch() {
    received = 0;
    if (watchGone == nullptr) {
        watchGone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    } else {
        ResetEvent(watchGone);
    }
    SetConsoleCtrlHandler(Record, TRUE);
}

InterruptWatch::~InterruptWatch() {
    SetConsoleCtrlHandler(Record, FALSE);
    if (watchGone != nullptr) {
        SetEvent(watchGone);
    }
}

int InterruptWatch::Signal() const {
    return received;
}

}  // namespace platform
