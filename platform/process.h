#pragma once
// Starting a program and waiting for it.
//
// Mapping on Linux: the program is started directly with its arguments as a list, never through a
// shell, so no path or name can change what runs. Window styles have no meaning here. While the
// program runs, pending events keep being delivered by an event loop that ends when it ends.

#include <QByteArray>
#include <QStringList>
#include <functional>

namespace platform {

// How a started program ended.
struct ProcessOutcome {
    bool started = false;
    int startError = 0;      // runtime error number when the start failed (53 program not found)
    int exitCode = 0;        // its exit status when it ended by itself
    bool crashed = false;    // it was ended by a signal
    bool cancelled = false;  // it was stopped because cancellation was requested
    QByteArray errorOutput;  // what it wrote to standard error (at most kErrorOutputLimit bytes)
};

// Standard error kept of a program; the rest is read and dropped.
inline constexpr qsizetype kErrorOutputLimit = 64 * 1024;

// Starts `arguments[0]` with the remaining arguments, no console input and its standard output
// discarded, and waits for it to end while pending events are delivered. `cancelRequested`, when
// given, is asked every few milliseconds; once it answers true the program is killed and the
// outcome says `cancelled`. Never throws.
ProcessOutcome RunProcess(const QStringList& arguments,
                          const std::function<bool()>& cancelRequested = {});

}  // namespace platform
