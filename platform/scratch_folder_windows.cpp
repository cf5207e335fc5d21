#include <windows.h>
// After windows.h:
#include <aclapi.h>
#include <sddl.h>

#include <fcntl.h>
#include <io.h>

#include <QDir>
#include <QRandomGenerator>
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

const QString kJobPrefix = QStringLiteral("job-");
const QString kLockName = QStringLiteral("lock");
// Attempts at a free job folder name before giving up.
constexpr int kNameAttempts = 64;

// Removes `path` and everything in it; returns whether it is gone. A reparse point inside (a
// junction, a link) is removed itself and never entered, so that nothing outside the folder is
// touched. `last`, a file directly in `path`, goes only once everything else there has gone.
bool RemoveTree(const std::wstring& path, const std::wstring& last = {}) {
    bool emptied = true;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L".." || name == last) {
                continue;
            }
            const std::wstring child = path + L"\\" + name;
            const DWORD attributes = found.dwFileAttributes;
            if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
                    emptied = RemoveDirectoryW(child.c_str()) && emptied;
                } else {
                    emptied = RemoveTree(child) && emptied;
                }
                continue;
            }
            if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
                SetFileAttributesW(child.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
            }
            emptied = DeleteFileW(child.c_str()) && emptied;
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    if (!last.empty()) {
        if (!emptied) {
            return false;
        }
        DeleteFileW((path + L"\\" + last).c_str());
    }
    return RemoveDirectoryW(path.c_str()) != 0;
}

// Removes a job's folder, its lock last: a folder that cannot go entirely keeps its lock, so that
// a later job recognises it as abandoned and removes the rest. A converter that has just ended
// may keep its program file in use for a moment, hence a few tries.
void RemoveJobFolder(const std::wstring& folder) {
    constexpr int kTries = 20;
    constexpr DWORD kPauseMilliseconds = 50;
    for (int attempt = 1; !RemoveTree(folder, kLockName.toStdWString()) && attempt < kTries;
         ++attempt) {
        Sleep(kPauseMilliseconds);
    }
}

// Removes the job folders in `parent` whose lock nobody holds: their job ended without removing
// them. A lock can be opened without sharing only when no job has it open. A folder without a
// lock file is being made, or is nobody's, and stays.
void RemoveAbandonedJobs(const QString& parent) {
    WIN32_FIND_DATAW found{};
    const std::wstring pattern = WidePath(parent + kSeparator + kJobPrefix + QLatin1Char('*'));
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        const DWORD attributes = found.dwFileAttributes;
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
            (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            continue;
        }
        const std::wstring folder = WidePath(parent) + L"\\" + found.cFileName;
        const std::wstring lock = folder + L"\\" + kLockName.toStdWString();
        const HANDLE probe = CreateFileW(lock.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (probe != INVALID_HANDLE_VALUE) {
            CloseHandle(probe);
            RemoveTree(folder, kLockName.toStdWString());
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

RuntimeError AccessError(const QString& path, DWORD error) {
    return RuntimeError(
        kPathFileAccessError,
        QStringLiteral("Path/File access error: %1 (%2)").arg(path, WindowsMessage(error)));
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

JobFolder::JobFolder(const QString& parent) {
    EnsurePrivateFolder(parent);
    RemoveAbandonedJobs(parent);
    DWORD error = ERROR_ALREADY_EXISTS;
    for (int attempt = 0; attempt < kNameAttempts && error == ERROR_ALREADY_EXISTS; ++attempt) {
        const QString suffix =
            QString::number(QRandomGenerator::system()->generate() & 0xFFFFFF, 36);
        path_ = parent + kSeparator + kJobPrefix + suffix;
        error = CreateDirectoryW(WidePath(path_).c_str(), nullptr) ? ERROR_SUCCESS : GetLastError();
    }
    if (error != ERROR_SUCCESS) {
        throw AccessError(parent, error);
    }
    // Held open, shared with nobody but a deleter, while the job lives.
    const HANDLE lock =
        CreateFileW(WidePath(File(kLockName)).c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_DELETE, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (lock == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        RemoveTree(WidePath(path_));
        throw AccessError(path_, error);
    }
    lock_ = _open_osfhandle(reinterpret_cast<intptr_t>(lock), _O_RDWR);
    if (lock_ < 0) {
        CloseHandle(lock);
        RemoveTree(WidePath(path_));
        throw AccessError(path_, ERROR_TOO_MANY_OPEN_FILES);
    }
}

JobFolder::~JobFolder() {
    _close(lock_);
    RemoveJobFolder(WidePath(path_));
}

QString JobFolder::File(const QString& name) const {
    return path_ + kSeparator + name;
}

}  // namespace platform
