#pragma once
// Platform services the program's logic uses, kept here so that a port touches only this folder.
//
// Mapping:
// - Paths use the platform's separator ("\" on Windows, "/" on Linux) wherever the program's
//   rules speak of the separator; the last piece of a path, joining by plain concatenation and
//   the trailing separator keep their meaning with either. Paths that come from Qt (dialogs,
//   drops, standard folders, the program's own folder) are put in that form by NativePath.
// - The program folder is the folder of the executable, without a trailing separator.
// - Letting pending window events run (DoEvents) is QCoreApplication::processEvents.

#include <QString>

namespace platform {

#ifdef Q_OS_WIN
inline constexpr QChar kSeparator = QLatin1Char('\\');
inline constexpr bool kNetworkPathPrefix = true;
inline constexpr char kExecutableSuffix[] = ".exe";
#else
// The path separator the program's path rules use on this platform.
inline constexpr QChar kSeparator = QLatin1Char('/');
// Whether a path that begins with two separators names a network share whose leading pair must
// be kept. Windows has such paths; on Linux a doubled leading separator is only doubled.
inline constexpr bool kNetworkPathPrefix = false;
// What the file names of programs end in.
inline constexpr char kExecutableSuffix[] = "";
#endif

// `path` as Qt writes it ("/" between names) with this platform's separator.
QString NativePath(const QString& path);

// The folder of the program's executable, without a trailing separator.
QString ProgramFolder();

// Lets pending window events run (no-op when there is no application object).
void DoEvents();

}  // namespace platform
