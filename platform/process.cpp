/*
 * Runs one program to its end. QProcess starts it with standard input and output on the null
 * device, and an event loop waits while a timer polls for cancellation and standard error is
 * gathered up to the limit. A polling wait then finishes whatever the loop did not, so every
 * return after a successful start sees the program ended.
 */
#include "platform/process.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include "platform/runtime_error.h"

namespace platform {

namespace {

// How often a running program's cancellation is checked.
constexpr int kCancelPollMilliseconds = 50;

}  // namespace

ProcessOutcome RunProcess(const QStringList& arguments,
                          const std::function<bool()>& cancelRequested) {
    ProcessOutcome outcome;
    if (arguments.isEmpty() || arguments.first().isEmpty()) {
        outcome.startError = kInvalidProcedureCall;
        return outcome;
    }
    QProcess process;
    process.setProgram(arguments.first());
    process.setArguments(arguments.mid(1));
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());

    auto keepErrorOutput = [&] {
        const QByteArray chunk = process.readAllStandardError();
        // left() of the remaining room caps the total at kErrorOutputLimit: with 65,530 bytes kept
        // and a 100-byte chunk, only 6 are appended, and once full the room is 0 and chunks are
        // read and dropped.
        outcome.errorOutput.append(chunk.left(kErrorOutputLimit - outcome.errorOutput.size()));
    };
    auto checkCancel = [&] {
        if (!outcome.cancelled && cancelRequested && cancelRequested()) {
            outcome.cancelled = true;
            process.kill();
        }
    };

    QEventLoop loop;
    QTimer poll;
    poll.setInterval(kCancelPollMilliseconds);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::readyReadStandardError, &loop, keepErrorOutput);
    QObject::connect(&poll, &QTimer::timeout, &loop, checkCancel);
    process.start();
    if (!process.waitForStarted(-1)) {
        const QFileInfo program(arguments.first());
        // A failed start is told apart only by whether the program's path exists: present gives
        // 70, absent gives 53.
        outcome.startError = program.exists() ? kPermissionDenied : kFileNotFound;
        return outcome;
    }
    outcome.started = true;
    checkCancel();
    if (process.state() != QProcess::NotRunning && QCoreApplication::instance() != nullptr) {
        poll.start();
        loop.exec();
        poll.stop();
    }
    // Without an application there is no loop to run; this also covers an error that ended it.
    while (process.state() != QProcess::NotRunning) {
        if (!process.waitForFinished(kCancelPollMilliseconds)) {
            checkCancel();
        }
    }
    keepErrorOutput();
    outcome.crashed = process.exitStatus() != QProcess::NormalExit;
    // Qt's exit code has no meaning after a crash, so -1 is stored instead.
    outcome.exitCode = outcome.crashed ? -1 : process.exitCode();
    return outcome;
}

}  // namespace platform
