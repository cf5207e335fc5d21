#pragma once
// Termination requests of a batch process (Ctrl+C, a polite kill) turned into a flag that a running
// job reads as its cancel request, so that it cleans up before the process ends.
//
// Mapping on Linux: SIGINT and SIGTERM are caught while an InterruptWatch lives; the handler only
// records the signal. Interrupted system calls are restarted. On Windows a console handler records
// Ctrl+C and Ctrl+Break as SIGINT, closing the console, logging off and shutting down as SIGTERM.

namespace platform {

class InterruptWatch {
  public:
    // Catches the signals until the object goes; then the earlier handlers are back.
    InterruptWatch();
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // True once a termination request arrived.
    bool Requested() const { return Signal() != 0; }
    // The number of the first signal that arrived, 0 while none has.
    int Signal() const;
};

}  // namespace platform
