#pragma once
// What the Windows platform files share (Windows only): error codes turned into the runtime errors
// the program's rules expect, wide paths and attribute values.

#include <windows.h>

#include <QString>
#include <string>

#include "platform/runtime_error.h"

namespace platform {

// What Windows says about `error`, without the trailing line break.
QString WindowsMessage(DWORD error);

// `missingNumber` is the error number for a name that does not exist: 53 (file not found) for a
// file query, 76 (path not found) for a folder that is to be read.
RuntimeError ErrorFromWindows(DWORD error, int missingNumber);

// The path in the form the wide Windows calls take ("\" separators).
std::wstring WidePath(const QString& path);

// The attribute value of a path the file system reports `raw` for: the bits as they are, except
// that FILE_ATTRIBUTE_NORMAL, which only ever stands alone, reads as 0.
int AttributeValue(DWORD raw);

}  // namespace platform
