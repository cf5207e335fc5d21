/*
 * Runs a given opener program on a URL without waiting for it to finish. The process is started
 * and only its start is awaited. Its exit is reported later through `ended` from the event loop,
 * with exit codes 2 to 4 turned into reasons. If the start fails, the reason is returned at once
 * and the process is discarded.
 */
#include <QProcess>

#include "platform/desktop_open.h"

namespace platform {

namespace {

// Codes that are not listed name the program and the code, e.g. code 1 from program P gives "P
// ended with code 1".
QString ReasonForExitCode(const QString& program, int code) {
    switch (code) {
        case 2:
            return QStringLiteral("it does not exist");
        case 3:
            return kNobodyOpensIt;
        case 4:
            return QStringLiteral("the program set up to open it failed");
        default:
            return QStringLiteral("%1 ended with code %2").arg(program).arg(code);
    }
}

}  // namespace

std::optional<QString> OpenWithProgram(const QString& program, const QUrl& url, OpenerEnded ended) {
    // Without a parent, so that leaving the program never stops a browser the opener still runs.
    auto* process = new QProcess;
    process->setProgram(program);
    // The URL is passed percent-encoded as a single argument.
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    // All three standard streams use the null device, so the opener reads nothing and its output
    // is not collected.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // Using the process as the context object ends the connection when the process is deleted.
    // deleteLater runs only after `ended` has been called.
    QObject::connect(process, &QProcess::finished, process,
                     [process, program, ended](int code, QProcess::ExitStatus status) {
                         // A crash is reported the same way whatever exit code it left.
                         if (status != QProcess::NormalExit) {
                             ended(QStringLiteral("%1 stopped unexpectedly").arg(program));
                         } else {
                             ended(code == 0 ? QString() : ReasonForExitCode(program, code));
                         }
                         process->deleteLater();
                     });
    process->start();
    // On a failed start the process is deleted here, which drops the connection, so `ended` is not
    // called and the returned reason is the only report.
    if (!process->waitForStarted()) {
        const QString reason =
            QStringLiteral("%1 could not be started (%2)").arg(program, process->errorString());
        delete process;
        return reason;
    }
    return std::nullopt;
}

}  // namespace platform
