#pragma once
// The converter invocation: the converter travels inside the program as a resource, is sealed in
// memory or written into the job's scratch folder, and is run on files of that folder with one of
// two argument lists. Its exit status and its one-line reason on standard error decide what the job
// reports.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <thread>

#include "platform/runtime_error.h"
#include "platform/sealed_program.h"

namespace join {

// Qt resource holding the converter's executable (the program resource "CUSTOM" 101).
inline constexpr char kConverterResource[] = ":/converter/nconvert";

// The converter file in `folder`: folder + separator + "nconvert" (+ ".exe" on Windows).
QString ConverterFile(const QString& folder);

// The embedded converter's bytes. Throws platform::RuntimeError when the resource is missing.
QByteArray LoadConverterResource();

// Writes `bytes` to `path` with its run bit. A file already there is kept only when it is a plain
// file holding exactly these bytes; anything else is removed and written afresh. Throws
// platform::RuntimeError when it cannot.
void InstallConverter(const QByteArray& bytes, const QString& path);

// Makes the converter ready for a job whose folder is `folder`: sealed in memory where the system
// starts programs from there (once per process; `sealed` then keeps it alive), otherwise written
// into the folder by InstallConverter. Returns the path to start it by. Throws as InstallConverter.
QString ReadyConverter(const QByteArray& bytes, const QString& folder,
                       std::shared_ptr<const platform::SealedProgram>& sealed);

// Seals the converter in memory on a thread of its own while the caller goes on, where the system
// starts programs from there, so that the process's first ReadyConverter finds it made instead of
// making it then. Nothing is reported: a failure shows again when a job readies the converter.
// The object waits for the thread when it goes.
class ConverterAhead {
  public:
    ConverterAhead();
    ~ConverterAhead();
    ConverterAhead(const ConverterAhead&) = delete;
    ConverterAhead& operator=(const ConverterAhead&) = delete;

  private:
    std::thread thread_;
};

// The option arguments: "-dither " when dithering, "-i " when interlacing, then "-colors N" for a
// colour count N of converter::kColourCounts (any other count gives no colour piece).
QString ConverterOptions(bool dither, bool interlace, int colors);

// The arguments that turn the GIF `input` into a bitmap beside it: -out bmp <input>.
QStringList BitmapArguments(const QString& input);

// The arguments that turn the bitmap `input` into a GIF beside it: -out gif <options> <input>,
// the option text split at its blanks. Every path is one argument, whatever characters it holds.
QStringList GifArguments(const QString& options, const QString& input);

// The arguments that turn the bitmap `input` into a lossless PNG beside it: -out png <input>.
QStringList PngArguments(const QString& input);

// The converter could not be started at all: every later conversion would fail alike.
class ConverterNotStarted : public platform::RuntimeError {
  public:
    using platform::RuntimeError::RuntimeError;
};

// The converter could not be started: ConverterNotStarted naming the converter, "File not
// found: ..." or "Permission denied: ...", from the platform's start error number.
ConverterNotStarted ConverterNotStartedError(const QString& converter, int startError);

// The file the converter writes for `arguments`: the input (their last) without its last
// extension, followed by the output format ("-out bmp" gives ".bmp"; "-out frames" a folder).
QString ConverterOutputOf(const QStringList& arguments);

// Throws "The converter wrote nothing: <shownPath>" when a conversion the converter called done
// left no output; a description (-info) writes nothing and passes.
void CheckConverterOutput(const QStringList& arguments, const QString& shownPath);

// The error a failed conversion stands for, from the converter's one-line reason
// "nconvert: <file>: <reason>": the reason followed by `shownPath` when the file is the input (so
// the user reads the name of the file they know), by the file it names otherwise;
// "The converter failed (exit status <exitCode>): <shownPath>" when it gave no reason.
platform::RuntimeError ConverterFailure(const QByteArray& reasonLine, const QStringList& arguments,
                                        const QString& shownPath, int exitCode);

// Runs `converter` with `arguments` (whose last one is the file it reads) and waits for it while
// pending events run. `cancelRequested` is asked while it runs; once it answers true the converter
// is stopped and false returned. Returns true when the converter finished its work. Otherwise
// throws platform::RuntimeError with the converter's own reason followed by the file it names:
// `shownPath` when that is its input (so the user reads the name of the file they know, "Not a
// GIF file: /pictures/notes.gif"), the job's file otherwise; ConverterNotStarted, naming the
// converter, when it could not be started.
bool RunConverter(const QString& converter, const QStringList& arguments, const QString& shownPath,
                  const std::function<bool()>& cancelRequested = {});

}  // namespace join
