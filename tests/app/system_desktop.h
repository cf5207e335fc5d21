#pragma once
// The user's desktop folder as the system itself names it, for the start-up tests.

#ifdef _WIN32
#include <windows.h>
// After windows.h:
#include <shlobj.h>
#endif

#include <QString>

namespace gui_test {

#ifdef _WIN32
inline constexpr bool kWindows = true;
#else
inline constexpr bool kWindows = false;
#endif

// The desktop with one separator after it: on Linux the XDG default below `home` (the tests set
// HOME), on Windows the user's known desktop folder.
inline QString SystemDesktop(const QString& home) {
#ifdef _WIN32
    (void)home;
    PWSTR path = nullptr;
    const bool found = SHGetKnownFolderPath(FOLDERID_Desktop, 0, nullptr, &path) == S_OK;
    const QString desktop = found ? QString::fromWCharArray(path) + "\\" : QString();
    CoTaskMemFree(path);
    return desktop;
#else
    return home + "/Desktop/";
#endif
}

}  // namespace gui_test
