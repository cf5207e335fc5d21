/*
 * Turns Windows error codes into the program's RuntimeError values and readable text, and converts
 * paths and attribute bits into the forms Windows calls and callers expect. The four functions are
 * independent and keep no state.
 */
#include "platform/windows_support.h"

#include <QDir>

namespace platform {

QString WindowsMessage(DWORD error) {
    wchar_t* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // through the argument, hence the pointer-to-pointer cast; LocalFree releases it afterwards.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // A zero length means the system has no text for the code, and the fallback reads like "error
    // 1234".
    QString message = length > 0 ? QString::fromWCharArray(text, int(length)).trimmed()
                                 : QStringLiteral("error %1").arg(error);
    LocalFree(text);
    return message;
}

RuntimeError ErrorFromWindows(DWORD error, int missingNumber) {
    switch (error) {
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            return RuntimeError(kPermissionDenied, QStringLiteral("Permission denied"));
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            // A missing name reports file-not-found only when the caller asks for kFileNotFound;
            // any other value gives path-not-found.
            return missingNumber == kFileNotFound
                       ? RuntimeError(kFileNotFound, QStringLiteral("File not found"))
                       : RuntimeError(kPathNotFound, QStringLiteral("Path not found"));
        case ERROR_INVALID_NAME:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_PATHNAME:
        case ERROR_DIRECTORY:
        case ERROR_FILENAME_EXCED_RANGE:
            return RuntimeError(kPathNotFound, QStringLiteral("Path not found"));
        default:
            return RuntimeError(kPathFileAccessError, QStringLiteral("Path/File access error"));
    }
}

std::wstring WidePath(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

int AttributeValue(DWORD raw) {
    // Every other combination of bits passes through unchanged.
    return raw == FILE_ATTRIBUTE_NORMAL ? 0 : int(raw);
}

}  // namespace platform
