#include <windows.h>

#include "platform/file_attributes.h"
#include "platform/windows_support.h"

namespace platform {

int GetAttr(const QString& path) {
    if (path.isEmpty()) {
        throw ErrorFromWindows(ERROR_FILE_NOT_FOUND, kFileNotFound);
    }
    const DWORD raw = GetFileAttributesW(WidePath(path).c_str());
    if (raw == INVALID_FILE_ATTRIBUTES) {
        throw ErrorFromWindows(GetLastError(), kFileNotFound);
    }
    return AttributeValue(raw);
}

FileStatus QueryFile(const QString& path) {
    FileStatus status;
    if (path.isEmpty()) {
        return status;
    }
    const DWORD raw = GetFileAttributesW(WidePath(path).c_str());
    if (raw == INVALID_FILE_ATTRIBUTES) {
        return status;
    }
    status.exists = true;
    status.attributes = AttributeValue(raw);
    status.existingFile = (raw & FILE_ATTRIBUTE_DIRECTORY) == 0;
    return status;
}

bool IsExistingFilePath(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    // Opened for no access at all: only whether the file exists and may be opened is asked. A
    // folder cannot be opened this way.
    const HANDLE file =
        CreateFileW(WidePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_NO_BUFFERING | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(file);
    return true;
}

}  // namespace platform
