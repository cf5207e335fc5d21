#pragma once
// The Start Joining command (PushButton2): refuses an empty list or a missing output folder, else
// marks the job running, shows the hourglass, runs the join job with the options as they stand
// when it starts, puts the pointer and the progress bar back to rest and tells the user what was
// written.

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
};

// The job runner: join::JoinImages in the program, a stand-in in tests.
using JoinFunction =
    std::function<join::JoinResult(join::JoinHost&, platform::ErrorSink&, join::JoinOptions)>;

// The progress bar's resting caption.
QString ProgressBarRestText();

// The message after a job that wrote `result`: "Done.", what was written, and how many pictures
// are missing when some could not be joined.
QString DoneText(const join::JoinResult& result);

// Runs the command. `joining` is the window's flag: a call while it is set returns at once.
void StartJoining(JoinWindow& window, bool& joining, platform::Dialogs& dialogs,
                  platform::ErrorSink& errors, const JoinFunction& joinImages);

}  // namespace options
