#pragma once
// The join job: lays the listed pictures side by side or stacked onto one composite, has the
// converter turn it into the final GIF, and reports each failing step once. An entry that cannot
// be joined is reported with its own path and left out; the job goes on with the next one. The
// job works in a scratch folder of its own, removed however it ends, and its results are renamed
// into place only once they are all written, so that a failed job leaves the earlier result as
// it was.

#include <QColor>
#include <QString>
#include <QStringList>

#include "platform/error_report.h"

namespace join {

// What the job reads and drives while it runs. The window implements it over its live controls;
// the batch tool and tests implement it over plain values. Option values are read at the moment
// the job needs them, so a change made during a job takes effect at the next read.
class JoinHost {
  public:
    virtual ~JoinHost() = default;

    // Number of list entries and the text of entry `position` (1-based).
    virtual int EntryCount() = 0;
    virtual QString EntryText(int position) = 0;

    // "Reduced-size:" chosen, and the slider's percentage (1 to 100).
    virtual bool Reduced() = 0;
    virtual int Percentage() = 0;

    // Dithering and interlacing ticked, and the chosen colour count (0 when no colour is chosen).
    virtual bool Dither() = 0;
    virtual bool Interlace() = 0;
    virtual int Colors() = 0;

    // The output folder text, unchanged.
    virtual QString OutputFolder() = 0;

    // Sets the progress bar's value (0 to 100) and the text drawn on it.
    virtual void SetProgress(double value, const QString& text) = 0;

    // Lets pending window events run.
    virtual void DoEvents() = 0;

    // True once the job has been asked to stop (the window is closing, the batch command got a
    // termination request). The job then stops after the current picture, stops a running
    // conversion, writes nothing and removes its scratch folder.
    virtual bool CancelRequested() { return false; }

    // The composite's background: light grey (240, 240, 240) whatever the desktop's theme, so
    // that the window and the batch command write the same file for the same job.
    virtual QColor Background();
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

// Runs one job. `outputPath` is the output folder text followed by "joined.bmp": the results are
// that path with ".gif" for ".bmp", or numbered parts "-1.gif", "-2.gif", ... beside it. Reports
// go to `errors` with the location text of the join job (join/job_steps.h).
JoinResult JoinImages(JoinHost& host, platform::ErrorSink& errors, const QString& outputPath,
                      bool vertical);

// The text after the last separator of `path`, or the whole path when it has none.
QString FileNameOf(const QString& path);

}  // namespace join
