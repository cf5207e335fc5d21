#pragma once
// The batch command brindlemark-join: joins the files named on its command line with the same join
// job the window runs, reporting on standard error instead of message boxes.

#include <QString>
#include <QStringList>
#include <cstdio>

namespace cli {

// Exit statuses of the command.
enum ExitStatus : int {
    kWritten = 0,     // the result was written
    kNotWritten = 1,  // no result was written
    kBadUsage = 2,    // malformed command line
};

// What the command line asks for.
struct BatchOptions {
    bool vertical = false;
    bool reduced = false;
    int percent = 100;
    int colors = 256;
    bool dither = false;
    bool interlace = false;
    QString outputFolder;  // ends in the separator
    QStringList files;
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

// Runs a job for `options`. Reports and, when `progress` is set, progress lines go to `err`.
// Returns kWritten or kNotWritten.
int RunBatchJoin(const BatchOptions& options, std::FILE* err, bool progress);

}  // namespace cli
