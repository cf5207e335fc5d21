#pragma once
// The batch command brindlemark-join: joins the files named on its command line with the same join
// job the window runs, reporting on standard error instead of message boxes.

#include <QString>
#include <QStringList>
#include <cstdio>

#include "join/join_options.h"

namespace cli {

// Exit statuses of the command.
enum ExitStatus : int {
    kWritten = 0,     // the result was written with every picture
    kNotWritten = 1,  // no result was written; an earlier result is as it was
    kBadUsage = 2,    // malformed command line
    kIncomplete = 3,  // the result was written, but pictures that could not be joined are missing
    kInterrupted = 128,  // plus the signal's number: stopped by SIGINT or SIGTERM, nothing written
};

// What the command line asks for.
struct BatchOptions {
    join::JoinOptions join;  // its output folder ends in the separator
    QStringList files;
    bool plan = false;  // print the plan instead of joining
    bool help = false;
    bool version = false;
};

// The outcome of reading the command line: options, or the reason it was refused.
struct ParsedCommandLine {
    BatchOptions options;
    QString error;  // empty when the command line is sound
};

// Reads `arguments` (without the program name). `currentFolder` is the default output folder.
// Paths are taken in the platform's form, so that "/" between names works on Windows too. Nothing
// is written: a refused command line leaves every file as it was.
ParsedCommandLine ParseCommandLine(const QStringList& arguments, const QString& currentFolder);

// The usage text shown by --help and after a refused command line.
QString UsageText();

// One report on one line: carriage returns and line feeds become blanks.
QString OneLine(const QString& report);

// Runs a job for `options`. The paths written go to `out`, one a line; reports and, when
// `progress` is set, progress lines go to `err`. A
// SIGINT or SIGTERM while it runs stops the job, which removes its scratch folder and writes
// nothing. Returns the exit status.
// Prints the plan of the job `options` asks for (join::PlanJson) on `out`, writing nothing; a
// failure to read any header at all goes to `err`. Returns the exit status.
int RunPlan(const BatchOptions& options, std::FILE* out, std::FILE* err);

int RunBatchJoin(const BatchOptions& options, std::FILE* out, std::FILE* err, bool progress);

}  // namespace cli
