#pragma once
// Platform services the program's logic uses, kept here so that a port touches only this folder.
//
// Mapping on Linux:
// - Paths use "/" wherever the program's rules speak of the separator; the last piece of a path,
//   joining by plain concatenation and the trailing separator keep their meaning with "/".
// - The program folder is the folder of the executable, without a trailing separator.
// - Letting pending window events run (DoEvents) is QCoreApplication::processEvents.

#include <QString>

namespace platform {

// The path separator the program's path rules use on this platform.
inline constexpr QChar kSeparator = QLatin1Char('/');

// Whether a path that begins with two separators names a network share whose leading pair must
// be kept. Windows has such paths; here a doubled leading separator is only a doubled separator.
#ifdef Q_OS_WIN
inline constexpr bool kNetworkPathPrefix = true;
#else
inline constexpr bool kNetworkPathPrefix = false;
#endif

// The folder of the program's executable, without a trailing separator.
QString ProgramFolder();

// Lets pending window events run (no-op when there is no application object).
void DoEvents();

}  // namespace platform
