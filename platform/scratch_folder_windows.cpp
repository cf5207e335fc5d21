#include <windows.h>
// After windows.h:
#include <aclapi.h>
#include <sddl.h>

#include <QDir>
#include <memory>
#include <vector>

#include "platform/platform.h"
#include "platform/runtime_error.h"
#include "platform/scratch_folder.h"
#include "platform/windows_support.h"

namespace platform {

namespace {

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

struct LocalFreer {
    void operator()(void* memory) const { LocalFree(memory); }
};

// A piece of the process token (TokenUser, TokenOwner), or empty when it cannot be read.
std::vector<char> TokenPart(TOKEN_INFORMATION_CLASS part) {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) {
        return {};
    }
    const Handle token(raw);
    DWORD size = 0;
    GetTokenInformation(raw, part, nullptr, 0, &size);
    std::vector<char> buffer(size);
    if (size == 0 || !GetTokenInformation(raw, part, buffer.data(), size, &size)) {
        return {};
    }
    return buffer;
}

// True when `owner` is the user running this program, or the owner its new files get (the
// Administrators group for an elevated administrator).
bool IsOwnSid(PSID owner) {
    const std::vector<char> user = TokenPart(TokenUser);
    if (!user.empty() &&
        EqualSid(owner, reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid)) {
        return true;
    }
    const std::vector<char> defaultOwner = TokenPart(TokenOwner);
    return !defaultOwner.empty() &&
           EqualSid(owner, reinterpret_cast<const TOKEN_OWNER*>(defaultOwner.data())->Owner);
}

QString SidText(PSID sid) {
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text)) {
        return QStringLiteral("another user");
    }
    const std::unique_ptr<void, LocalFreer> owned(text);
    return QString::fromWCharArray(text);
}

// Why the folder open as `folder` is unfit as the user's private folder, or "" when it is fit.
QString Problem(HANDLE folder) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(folder, &info)) {
        return WindowsMessage(GetLastError());
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return QStringLiteral("it is a link");
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return QStringLiteral("it is not a folder");
    }
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD read = GetSecurityInfo(folder, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                                       nullptr, nullptr, nullptr, &descriptor);
    if (read != ERROR_SUCCESS) {
        return QStringLiteral("its owner cannot be read: ") + WindowsMessage(read);
    }
    const std::unique_ptr<void, LocalFreer> owned(descriptor);
    if (owner == nullptr || !IsOwnSid(owner)) {
        return QStringLiteral("it belongs to ") +
               (owner != nullptr ? SidText(owner) : QStringLiteral("nobody"));
    }
    return QString();
}

}  // namespace

QString ScratchFolder() {
    QString base = qEnvironmentVariable("TEMP");
    if (base.isEmpty()) {
        base = NativePath(QDir::tempPath());
    }
    while (base.endsWith(kSeparator)) {
        base.chop(1);
    }
    return base + kSeparator + QStringLiteral("brindlemark");
}

void EnsurePrivateFolder(const QString& path) {
    const std::wstring wide = WidePath(path);
    if (!CreateDirectoryW(wide.c_str(), nullptr)) {
        const DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS) {
            throw RuntimeError(
                kPathNotFound,
                QStringLiteral("Path not found: %1 (%2)").arg(path, WindowsMessage(error)));
        }
    }
    // The folder itself is examined, never what a reparse point in its place leads to.
    const HANDLE raw =
        CreateFileW(wide.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (raw == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        throw RuntimeError(
            kPathNotFound,
            QStringLiteral("Path not found: %1 (%2)").arg(path, WindowsMessage(error)));
    }
    const Handle folder(raw);
    const QString problem = Problem(raw);
    if (!problem.isEmpty()) {
        throw RuntimeError(kPermissionDenied,
                           QStringLiteral("Permission denied: %1 (%2)").arg(path, problem));
    }
}

}  // namespace platform
