/*
 * Turns a parsed command line into a run of the join job, or into a printed plan, reporting on
 * standard error as it goes. RunBatchJoin builds one Terminal and shares it between BatchHost,
 * which feeds the job the files and draws its progress, and TerminalSink, which passes the job's
 * error reports on. Because both go through that one Terminal, a report always clears the progress
 * line first. The output folder is checked before any job starts, a byte limit switches the job to
 * JoinWithinSize, and the job's result is mapped to an ExitStatus.
 */
#include "cli/batch_join.h"

#include <QFile>

#include "join/join_job.h"
#include "join/plan.h"
#include "join/size_target.h"
#include "platform/error_report.h"
#include "platform/interrupt.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/runtime_error.h"

namespace cli {

namespace {

// Progress and reports on standard error. The progress line is redrawn in place and cleared
// before a report, so each report stands on a line of its own.
class Terminal {
  public:
    Terminal(std::FILE* err, bool progress) : err_(err), progress_(progress) {}
    // Clears a progress line still on screen when the run ends, so the next output does not start
    // after it.
    ~Terminal() { ClearProgress(); }

    // With progress off, for example when standard error is not a terminal, nothing is drawn and
    // shown_ stays false, so ClearProgress never writes either.
    void Progress(double value, const QString& text) {
        if (!progress_) {
            return;
        }
        // "\r\033[K" returns to the start of the line and erases it, so each call overwrites the
        // last one; the value is rounded, so 49.6 prints as " 50%".
        std::fprintf(err_, "\r\033[K%s %3d%%", text.toLocal8Bit().constData(), int(value + 0.5));
        std::fflush(err_);
        shown_ = true;
    }

    void Report(const QString& message) {
        ClearProgress();
        std::fprintf(err_, "%s\n", OneLine(message).toLocal8Bit().constData());
        std::fflush(err_);
    }

  private:
    void ClearProgress() {
        if (shown_) {
            std::fputs("\r\033[K", err_);
            std::fflush(err_);
            shown_ = false;
        }
    }

    std::FILE* err_;
    bool progress_;
    bool shown_ = false;
};

class BatchHost : public join::JoinHost {
  public:
    BatchHost(const BatchOptions& options, Terminal& terminal,
              const platform::InterruptWatch& interrupt)
        : options_(options), terminal_(terminal), interrupt_(interrupt) {}

    int EntryCount() override { return int(options_.files.size()); }
    // The job counts positions from 1: position 1 is files.at(0).
    QString EntryText(int position) override { return options_.files.at(position - 1); }
    void SetProgress(double value, const QString& text) override {
        terminal_.Progress(value, text);
    }
    void DoEvents() override { platform::DoEvents(); }
    bool CancelRequested() override { return interrupt_.Requested(); }

  private:
    // Only references are held, so the options, terminal and watch must outlive the host;
    // RunBatchJoin keeps all three on its own stack.
    const BatchOptions& options_;
    Terminal& terminal_;
    const platform::InterruptWatch& interrupt_;
};

class TerminalSink : public platform::ErrorSink {
  public:
    explicit TerminalSink(Terminal& terminal) : terminal_(terminal) {}
    void report(const QString& message) override { terminal_.Report(message); }

  private:
    Terminal& terminal_;
};

}  // namespace

int RunBatchJoin(const BatchOptions& options, std::FILE* out, std::FILE* err, bool progress) {
    // The host and sink refer to the terminal and the watch, so they are declared after them and
    // destroyed first; the terminal's destructor then clears any leftover progress line.
    const platform::InterruptWatch interrupt;
    Terminal terminal(err, progress);
    BatchHost host(options, terminal, interrupt);
    TerminalSink sink(terminal);
    // A folder that takes no files is found before the job, not once per result file after it.
    const QString problem = platform::FolderWriteProblem(options.join.outputFolder);
    if (!problem.isEmpty()) {
        terminal.Report(QStringLiteral("brindlemark-join: cannot write to %1: %2")
                            .arg(options.join.outputFolder, problem));
        return kNotWritten;
    }
    join::JoinResult result;
    // A limit of 0 means no limit; the parser accepts only sizes of at least 1.
    if (options.join.maxBytes > 0) {
        const join::SizeTargetOutcome outcome = join::JoinWithinSize(host, sink, options.join);
        result = outcome.result;
        // A cancelled job writes nothing, so no size outcome is worth reporting.
        if (!result.cancelled) {
            terminal.Report(QStringLiteral("brindlemark-join: ") +
                            join::SizeTargetText(outcome, options.join.maxBytes));
        }
    } else {
        result = join::JoinImages(host, sink, options.join);
    }
    if (result.cancelled) {
        terminal.Report(QStringLiteral("brindlemark-join: stopped; nothing was written"));
        // The status is 128 plus the signal's number: SIGINT (2) gives 130 and SIGTERM (15) gives
        // 143, the values the usage text promises.
        return kInterrupted + interrupt.Signal();
    }
    if (result.written.isEmpty()) {
        return kNotWritten;
    }
    // One path a line, so that a script can read what to pick up.
    for (const QString& path : result.written) {
        // encodeName gives the path in the file system's own encoding, so a script can open
        // exactly the file that was written.
        std::fprintf(out, "%s\n", QFile::encodeName(path).constData());
    }
    std::fflush(out);
    if (!result.cycle.isEmpty()) {
        terminal.Report(QStringLiteral("brindlemark-join: ") + result.cycle);
    }
    // Fewer pictures placed than given means files were written with gaps. For example, with 10
    // entries, 8 placed and 3 parts, the report reads "2 of 10 pictures are missing from the 3
    // parts".
    if (result.placed < result.entries) {
        terminal.Report(QStringLiteral("brindlemark-join: %1 of %2 pictures are missing from %3")
                            .arg(result.entries - result.placed)
                            .arg(result.entries)
                            .arg(result.written.size() == 1
                                     ? result.written.first()
                                     : QStringLiteral("the %1 parts").arg(result.written.size())));
        return kIncomplete;
    }
    return kWritten;
}

int RunPlan(const BatchOptions& options, std::FILE* out, std::FILE* err) {
    join::JoinPlan plan;
    try {
        join::ConverterHeaderSource headers;
        plan = join::PlanJoin(options.files, options.join, headers, &headers);
    } catch (const platform::RuntimeError& e) {
        std::fprintf(err, "brindlemark-join: %s\n",
                     OneLine(e.description()).toLocal8Bit().constData());
        return kNotWritten;
    }
    std::fprintf(out, "%s\n", join::PlanJson(plan).constData());
    std::fflush(out);
    return kWritten;
}

}  // namespace cli
