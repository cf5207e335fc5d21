#pragma once
// The converter invocation: the converter travels inside the program as a resource, is written to
// the scratch folder for a job, and is run with one of two command lines.

#include <QByteArray>
#include <QString>

namespace join {

// Qt resource holding the converter's executable (the program resource "CUSTOM" 101).
inline constexpr char kConverterResource[] = ":/converter/nconvert";

// The converter file in `scratch`: scratch + separator + "nconvert" (+ ".exe" on Windows).
QString ConverterFile(const QString& scratch);

// The embedded converter's bytes. Throws platform::RuntimeError when the resource is missing.
QByteArray LoadConverterResource();

// Writes `bytes` to `path` with its run bit. A file already there is kept only when it is a plain
// file holding exactly these bytes; anything else is removed and written afresh. Throws
// platform::RuntimeError when it cannot.
void InstallConverter(const QByteArray& bytes, const QString& path);

// The option arguments: "-dither " when dithering, "-i " when interlacing, then "-colors N" for a
// colour count N of 256, 216, 128, 64, 32, 16 or 8 (any other count gives no colour piece).
QString ConverterOptions(bool dither, bool interlace, int colors);

// The bitmap conversion of a source copy: "<converter file>" -out bmp "<sourceCopy>".
QString BitmapCommandLine(const QString& scratch, const QString& sourceCopy);

// The GIF conversion of a composite or part bitmap:
// "<converter file>" -out gif <options> "<bitmap>".
QString GifCommandLine(const QString& scratch, const QString& options, const QString& bitmap);

// Offset the runtime adds to an error number when a program cannot be started (0x80040000).
inline constexpr int kStartErrorBase = -2147221504;

// Starts `commandLine` (program and arguments split at blanks, quotation marks delimiting paths)
// and waits until it ends while pending events run. Returns the exit code, or the start error's
// number + kStartErrorBase when it cannot be started (53 for a missing program gives -2147221451).
// `windowStyle` (0 to 6, anything else counts as 6) has no meaning on this platform. Never throws.
int RunAndWait(const QString& commandLine, int windowStyle = 6);

}  // namespace join
