#include "platform/piped_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include "platform/runtime_error.h"

namespace platform {

namespace {

// How often cancellation is checked while an answer is awaited.
constexpr int kCancelPollMilliseconds = 50;
// How long an answer is awaited without running the event loop.
constexpr int kQuickAnswerMilliseconds = 2;
// How long a program whose input was closed may take to end before it is killed.
constexpr int kEndMilliseconds = 2000;

}  // namespace

PipedProcess::PipedProcess() = default;

PipedProcess::~PipedProcess() {
    Stop();
}

int PipedProcess::Start(const QString& program, const QStringList& arguments,
                        const QString& workingFolder) {
    Stop();
    if (program.isEmpty()) {
        return kInvalidProcedureCall;
    }
    process_ = std::make_unique<QProcess>();
    process_->setProgram(program);
    process_->setArguments(arguments);
    process_->setWorkingDirectory(workingFolder);
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->start();
    if (!process_->waitForStarted(-1)) {
        process_.reset();
        return QFileInfo(program).exists() ? kPermissionDenied : kFileNotFound;
    }
    return 0;
}

bool PipedProcess::Running() const {
    return process_ && process_->state() == QProcess::Running;
}

Exchange PipedProcess::Send(const QByteArray& request,
                            const std::function<bool()>& cancelRequested) {
    if (!Post(request)) {
        return Ended(false);
    }
    return Await(cancelRequested);
}

bool PipedProcess::Post(const QByteArray& request) {
    if (!Running()) {
        return false;
    }
    process_->write(request);
    // Handed to the pipe now, not when a wait next runs: the program should start on it at once.
    // A request is far smaller than a pipe holds, so this does not wait for the program.
    process_->waitForBytesWritten(0);
    return true;
}

Exchange PipedProcess::Await(const std::function<bool()>& cancelRequested) {
    if (!process_) {
        return Ended(false);
    }
    QProcess& process = *process_;
    bool cancelled = false;
    auto checkCancel = [&] {
        if (!cancelled && cancelRequested && cancelRequested()) {
            cancelled = true;
        }
    };
    // Waiting ends with a whole line, an overlong one, the program's end or a cancel.
    auto waiting = [&] {
        return !cancelled && !process.canReadLine() &&
               process.bytesAvailable() <= kMaxAnswerBytes && process.state() == QProcess::Running;
    };
    checkCancel();
    // Most answers come within a fraction of a millisecond; waiting that long for them blocks
    // less than starting an event loop costs.
    QElapsedTimer quick;
    quick.start();
    while (waiting() && quick.elapsed() < kQuickAnswerMilliseconds) {
        process.waitForReadyRead(kQuickAnswerMilliseconds);
    }
    if (waiting() && QCoreApplication::instance() != nullptr) {
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(kCancelPollMilliseconds);
        auto check = [&] {
            checkCancel();
            if (!waiting()) {
                loop.quit();
            }
        };
        QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, check);
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        QObject::connect(&poll, &QTimer::timeout, &loop, check);
        poll.start();
        loop.exec();
    }
    // Without an application there is no loop to run; this also covers an error that ended it.
    while (waiting()) {
        process.waitForReadyRead(kCancelPollMilliseconds);
        checkCancel();
    }
    if (cancelled) {
        Kill();
        Exchange exchange;
        exchange.status = Exchange::Status::Cancelled;
        return exchange;
    }
    if (process.canReadLine()) {
        Exchange exchange;
        exchange.status = Exchange::Status::Answered;
        exchange.answer = process.readLine();
        exchange.answer.chop(1);
        return exchange;
    }
    return Ended(process.bytesAvailable() > kMaxAnswerBytes);
}

Exchange PipedProcess::Ended(bool overlong) {
    Exchange exchange;
    exchange.overlong = overlong;
    if (process_) {
        if (overlong || process_->state() != QProcess::NotRunning) {
            Kill();
        }
        exchange.crashed = !overlong && process_->exitStatus() != QProcess::NormalExit;
        exchange.exitCode = process_->exitCode();
    }
    return exchange;
}

void PipedProcess::Kill() {
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(-1);
    }
}

void PipedProcess::CloseInput() {
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->closeWriteChannel();
    }
}

void PipedProcess::Stop() {
    if (!process_) {
        return;
    }
    if (process_->state() != QProcess::NotRunning) {
        process_->closeWriteChannel();
        if (!process_->waitForFinished(kEndMilliseconds)) {
            Kill();
        }
    }
    process_.reset();
}

}  // namespace platform
