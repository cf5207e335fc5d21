#pragma once
// A program kept running between requests: each request is written to its standard input and
// its answer is the next line of its standard output. Its standard error passes through to ours.
//
// Mapping on Linux: the program is started directly with its arguments as a list, never through a
// shell. While an answer is awaited, pending events keep being delivered by an event loop (or, with
// no application object, the pipe is polled).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QProcess;

namespace platform {

// The longest answer line accepted; a program that writes more without a newline is stopped.
inline constexpr qsizetype kMaxAnswerBytes = qsizetype{16} << 20;

// What became of one request.
struct Exchange {
    enum class Status { Answered, Cancelled, Ended };
    Status status = Status::Ended;
    QByteArray answer;      // Answered: the line without its newline
    bool crashed = false;   // Ended: it was ended by a signal
    int exitCode = 0;       // Ended: its exit status, or the signal's number when it crashed
    bool overlong = false;  // Ended: it was stopped for an answer longer than kMaxAnswerBytes
};

class PipedProcess {
  public:
    PipedProcess();
    // Stop()s the program.
    ~PipedProcess();
    PipedProcess(const PipedProcess&) = delete;
    PipedProcess& operator=(const PipedProcess&) = delete;

    // Starts `program` with `arguments` in `workingFolder`; a program already running is stopped
    // first. Returns 0, or the runtime error number when it cannot start (53 program not found,
    // 70 not allowed to run).
    int Start(const QString& program, const QStringList& arguments, const QString& workingFolder);

    // True while the program runs.
    bool Running() const;

    // Writes `request` and waits for the answer line while pending events are delivered
    // (Post, then Await).
    Exchange Send(const QByteArray& request, const std::function<bool()>& cancelRequested = {});

    // Writes `request` without waiting for its answer, so that the program works on it while the
    // caller does something else; its answer is the next line Await gives that no earlier request
    // takes. False when the program does not run. Never throws.
    bool Post(const QByteArray& request);

    // Waits for the next answer line while pending events are delivered. `cancelRequested`, when
    // given, is asked every few milliseconds; once it answers true the program is killed and the
    // status is Cancelled. A program that ends (or is stopped for an overlong answer) before a
    // whole line is there gives Ended; either way it no longer runs. Never throws. Not
    // re-entrant: a handler that runs while it waits must not call it.
    Exchange Await(const std::function<bool()>& cancelRequested = {});

    // Tells the program that no request follows: its input is closed, so that a program reading
    // requests ends by itself once it has answered them, while the caller goes on. Stop still
    // waits for it.
    void CloseInput();
    // Ends the program: its input is closed, so that a program reading requests ends by itself;
    // one that has not ended within a short while is killed.
    void Stop();

  private:
    Exchange Ended(bool overlong);
    void Kill();

    std::unique_ptr<QProcess> process_;
};

}  // namespace platform
