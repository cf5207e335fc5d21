#pragma once
// The Start Joining command (PushButton2): refuses an empty list or an output folder that is
// missing or cannot be written to, else marks the job running, shows the hourglass, runs the join
// job with the options as they stand when it starts, puts the pointer and the progress bar back to
// rest and tells the user what was written, or shows "Cancelled." on the bar when the job was
// stopped.

#include <QString>
#include <functional>

#include "join/join_job.h"
#include "options/option_controls.h"
#include "platform/dialogs.h"
#include "platform/error_report.h"

namespace options {

// Window pointer values.
inline constexpr int kPointerDefault = 0;
inline constexpr int kPointerBusy = 11;
inline constexpr int kPointerCustom = 99;

// What the command needs of the window besides what the join job reads.
class JoinWindow : public join::JoinHost {
  public:
    // The option controls, read once when a job starts.
    virtual const OptionControls& Options() = 0;

    virtual int MousePointer() = 0;
    virtual void SetMousePointer(int pointer) = 0;

    virtual void SetProgressValue(int value) = 0;
    virtual void SetProgressText(const QString& text) = 0;

    // Called with true just before the job starts and with false once it has returned: while it
    // runs, nothing may change the file list.
    virtual void SetJobRunning(bool running) = 0;

    // The folder the output folder text holds until the user names another (the desktop); ""
    // when there is none. When it is missing, Start Joining offers to create it.
    virtual QString DefaultOutputFolder() { return QString(); }
};

// The job runner: join::JoinImages in the program, a stand-in in tests.
using JoinFunction =
    std::function<join::JoinResult(join::JoinHost&, platform::ErrorSink&, join::JoinOptions)>;

// The progress bar's resting caption.
QString ProgressBarRestText();

// The progress bar's caption after a job that was asked to stop.
QString CancelledText();

// The message after a job that wrote `result`: "Done.", what was written, `note` when there is one
// (what a size target chose), and how many pictures are missing when some could not be joined.
QString DoneText(const join::JoinResult& result, const QString& note = {});

// Shows DoneText for `result`, which wrote something, asking whether to open the folder it was
// written to; on Yes asks the desktop to open it, and tells the user when that fails.
void OfferOutputFolder(platform::Dialogs& dialogs, const join::JoinResult& result,
                       const QString& note = {});

// Runs the command. `joining` is the window's flag: a call while it is set returns at once. With a
// largest file chosen, the job is join::JoinWithinSize over `joinImages`, and the message says what
// it chose, or, when nothing fits, the smallest size reachable (nothing is then written).
void StartJoining(JoinWindow& window, bool& joining, platform::Dialogs& dialogs,
                  platform::ErrorSink& errors, const JoinFunction& joinImages);

}  // namespace options
