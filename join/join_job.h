#pragma once
// The join job: lays the listed pictures side by side or stacked onto one composite, has the
// converter turn it into the final GIF, and reports each failing step once. An entry that cannot
// be joined is reported with its own path and left out; the job goes on with the next one. The
// job works in a scratch folder of its own, removed however it ends, and its results are renamed
// into place only once they are all written, so that a failed job leaves the earlier result as
// it was.

#include <QString>
#include <QStringList>

#include "join/join_options.h"
#include "platform/error_report.h"

namespace join {

// What stays live while a job runs: the list it joins, the progress it shows, the events it lets
// run and the request to stop. The window implements it over its controls; the batch command and
// tests over plain values. The options are no part of it: the job takes them when it starts.
class JoinHost {
  public:
    virtual ~JoinHost() = default;

    // Number of list entries and the text of entry `position` (1-based).
    virtual int EntryCount() = 0;
    virtual QString EntryText(int position) = 0;

    // Sets the progress bar's value (0 to 100) and the text drawn on it.
    virtual void SetProgress(double value, const QString& text) = 0;

    // Lets pending window events run.
    virtual void DoEvents() = 0;

    // True once the job has been asked to stop (the window is closing, the batch command got a
    // termination request). The job then stops after the current picture, stops a running
    // conversion, writes nothing and removes its scratch folder.
    virtual bool CancelRequested() { return false; }
};

// What a job did.
struct JoinResult {
    // The result files it put in place: the final GIF, or the part GIFs in order. Empty when it
    // wrote nothing; the earlier result is then as it was.
    QStringList written;
    int entries = 0;         // entries in the list when the job started
    int placed = 0;          // entries whose picture is in the result
    int failures = 0;        // steps that failed and were reported
    bool cancelled = false;  // it stopped because it was asked to
};

// Runs one job with `options`. The result is the output folder text followed by "joined.gif", or
// numbered parts "joined-1.gif", "joined-2.gif", ... beside it. The gap between pictures of
// different sizes is light grey (240, 240, 240), whatever the desktop's theme, so that the window
// and the batch command write the same file for the same job. Reports go to `errors` with the
// location text of the join job (join/job_steps.h).
JoinResult JoinImages(JoinHost& host, platform::ErrorSink& errors, JoinOptions options);

// The text after the last separator of `path`, or the whole path when it has none.
QString FileNameOf(const QString& path);

}  // namespace join
