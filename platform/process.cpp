#include "platform/process.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>

#include "platform/runtime_error.h"

namespace platform {

QStringList SplitCommandLine(const QString& commandLine) {
    return QProcess::splitCommand(commandLine);
}

ProcessOutcome RunProcess(const QStringList& arguments) {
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
    process.setStandardErrorFile(QProcess::nullDevice());

    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    process.start();
    if (!process.waitForStarted(-1)) {
        const QFileInfo program(arguments.first());
        outcome.startError = program.exists() ? kPermissionDenied : kFileNotFound;
        return outcome;
    }
    outcome.started = true;
    if (process.state() != QProcess::NotRunning) {
        if (QCoreApplication::instance() != nullptr) {
            loop.exec();
        }
        // Without an application there is no loop to run; also covers an error that ended it.
        process.waitForFinished(-1);
    }
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return outcome;
}

}  // namespace platform
