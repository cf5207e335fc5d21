#pragma once
// Starting a program and waiting for it.
//
// Mapping on Linux: a command line is split into the program and its arguments, quotation marks
// delimiting arguments that contain blanks, and the program is started directly, never through a
// shell, so no path can change what runs. Window styles have no meaning here. While the program
// runs, pending events keep being delivered by an event loop that ends when the program ends.

#include <QString>
#include <QStringList>

namespace platform {

// Splits a command line into the program and its arguments; quotation marks delimit an argument.
QStringList SplitCommandLine(const QString& commandLine);

// How a started program ended.
struct ProcessOutcome {
    bool started = false;
    int startError = 0;  // runtime error number when the start failed (53 program not found, ...)
    int exitCode = 0;
};

// Starts `arguments[0]` with the remaining arguments, no console input and its output discarded,
// and waits for it to end while pending events are delivered.
ProcessOutcome RunProcess(const QStringList& arguments);

}  // namespace platform
