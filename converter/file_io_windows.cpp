// File input and output of the converter on Windows: paths arrive in UTF-8 and are opened through
// the wide-character calls, so that every name the file system allows works.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "converter/convert_error.h"
#include "converter/file_io.h"
#include "converter/file_system.h"

namespace converter {

// Any of the three ends a folder name, so find_last_of finds the folder end in both "C:\a\b.gif"
// and "C:b.gif".
const char kPathSeparators[] = "\\/:";

namespace {

std::wstring Wide(const std::string& utf8) {
    // An empty name returns early: the size query below returns 0 for it, which would read as
    // invalid UTF-8.
    if (utf8.empty()) {
        return std::wstring();
    }
    // The first call only measures; MB_ERR_INVALID_CHARS makes a malformed byte sequence fail
    // instead of becoming a replacement character.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                           static_cast<int>(utf8.size()), nullptr, 0);
    if (length <= 0) {
        throw ConvertError("the file name is not valid UTF-8");
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    // The second call fills a string of exactly the measured length, with no terminator counted.
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                        wide.data(), length);
    return wide;
}

// What Windows says about `error`, in UTF-8 and without the trailing line break.
std::string Message(DWORD error) {
    wchar_t* text = nullptr;
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text and store its pointer in
    // `text`, hence the cast of its address and the LocalFree below.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message;
    if (length > 0) {
        // The same two passes as in Wide: measure the UTF-8 size, then convert into a string of
        // that size.
        const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                             nullptr, nullptr);
        message.resize(static_cast<std::size_t>(size));
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), message.data(), size,
                            nullptr, nullptr);
    }
    LocalFree(text);
    // Trailing line breaks, spaces and periods are trimmed so the text can follow "what: "
    // mid-sentence; a code with no text gives "error 1234".
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.')) {
        message.pop_back();
    }
    return message.empty() ? "error " + std::to_string(error) : message;
}

std::string SystemReason(const char* what, DWORD error) {
    return std::string(what) + ": " + Message(error);
}

struct HandleCloser {
    HANDLE handle;
    ~HandleCloser() {
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    }
};

// Makes something under fresh names "<prefix>.<hex>" with `make` (which returns the error of its
// attempt) until a name is not taken. Returns the last attempt's error, ERROR_SUCCESS once made,
// and leaves its name in `path`.
template <class Make>
DWORD MakeUnique(const std::string& prefix, std::string& path, Make make) {
    // Starting from "already exists" lets the loop make its first attempt.
    DWORD error = ERROR_ALREADY_EXISTS;
    // At most 100 tries; the loop stops at the first attempt that succeeds or fails for any reason
    // other than a taken name.
    for (unsigned attempt = 0;
         attempt < 100 && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS);
         ++attempt) {
        char suffix[32];
        // For example, a process id XOR tick count of 0x1a2b on attempt 3 gives ".00001a2b03";
        // attempts 0 to 99 fit in two hex digits.
        std::snprintf(suffix, sizeof suffix, ".%08lx%02x",
                      static_cast<unsigned long>(GetCurrentProcessId() ^ GetTickCount()), attempt);
        path = prefix + suffix;
        error = make(path);
    }
    return error;
}

}  // namespace

FileSource::FileSource(const std::string& path) {
    const std::wstring wide = Wide(path);
    // FILE_SHARE_READ lets others read but not write while the file is open; the sequential-scan
    // flag suits a front-to-back read.
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Opening a folder this way fails, so its attributes are checked to give the folder
        // message rather than the open error.
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            throw ConvertError("is a folder, not a file");
        }
        throw ConvertError(error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                               ? std::string("file not found")
                               : SystemReason("cannot open file", error));
    }
    HandleCloser closer{file};  // closes the file when a check below throws
    // Pipes, consoles and other devices are refused; only a disk file passes.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        throw ConvertError("not a regular file");
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) {
        throw ConvertError(SystemReason("cannot read file", GetLastError()));
    }
    if (size.QuadPart == 0) {
        throw ConvertError("file is empty");
    }
    size_ = static_cast<std::uint64_t>(size.QuadPart);
    // From here the object owns the handle, stored as an integer in handle_.
    handle_ = reinterpret_cast<std::intptr_t>(file);
    closer.handle = INVALID_HANDLE_VALUE;
}

FileSource::~FileSource() {
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

std::size_t ReadSome(std::intptr_t handle, std::uint8_t* out, std::size_t size) {
    // ReadFile takes a DWORD count, so one request is capped at 1 GiB; returning fewer bytes keeps
    // to reading at most `size`.
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 30));
    DWORD got = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(handle), out, want, &got, nullptr)) {
        throw ConvertError(SystemReason("cannot read file", GetLastError()));
    }
    return got;
}

NewFile CreateUniqueFile(const std::string& prefix) {
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::string path;
    const DWORD error = MakeUnique(prefix, path, [&](const std::string& name) {
        // Share mode 0 with CREATE_NEW opens the file only when the name is free and keeps others
        // from opening it while it is held.
        handle = CreateFileW(Wide(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        return handle == INVALID_HANDLE_VALUE ? GetLastError() : DWORD(ERROR_SUCCESS);
    });
    if (handle == INVALID_HANDLE_VALUE) {
        throw ConvertError(SystemReason("cannot create output file", error));
    }
    // _open_osfhandle hands the handle to the C runtime; once it succeeds, closing the descriptor
    // closes the handle too, so only one of them is closed below.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    std::FILE* file = fd < 0 ? nullptr : _fdopen(fd, "wb");
    if (file == nullptr) {
        if (fd < 0) {
            CloseHandle(handle);
        } else {
            _close(fd);
        }
        // The empty file is removed so a failure leaves no stray name.
        DeleteFileW(Wide(path).c_str());
        throw ConvertError("cannot create output file: out of file descriptors");
    }
    return {file, path};
}

void GrantUsualPermissions(std::FILE*) {
    // The new file already has the folder's inherited permissions.
}

void DeletePath(const std::string& path) {
    DeleteFileW(Wide(path).c_str());
}

void ReplaceWith(const std::string& from, const std::string& to) {
    // MOVEFILE_REPLACE_EXISTING lets an earlier file at `to` be replaced; MOVEFILE_WRITE_THROUGH
    // returns only once the move is on disk.
    if (!MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        throw ConvertError(SystemReason("cannot replace output file", GetLastError()));
    }
}

bool PathExists(const std::string& path) {
    return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string CreateUniqueFolder(const std::string& prefix) {
    std::string path;
    // CreateDirectoryW reports ERROR_ALREADY_EXISTS for a taken name, which MakeUnique retries.
    const DWORD error = MakeUnique(prefix, path, [](const std::string& name) {
        return CreateDirectoryW(Wide(name).c_str(), nullptr) ? DWORD(ERROR_SUCCESS)
                                                             : GetLastError();
    });
    if (error != ERROR_SUCCESS) {
        throw ConvertError(SystemReason("cannot create output folder", error));
    }
    return path;
}

void GrantUsualFolderPermissions(const std::string&) {
    // The new folder already has its parent's inherited permissions.
}

void DeleteFolderOfFiles(const std::string& path) {
    const std::wstring folder = Wide(path);
    WIN32_FIND_DATAW found{};
    // The pattern "\*" lists every entry, "." and ".." included; the folder test below skips those
    // along with any subfolder.
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                DeleteFileW((folder + L"\\" + found.cFileName).c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

void MoveFolder(const std::string& from, const std::string& to) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails when something is already at `to`.
    if (!MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_WRITE_THROUGH)) {
        throw ConvertError(SystemReason("cannot put the output folder in place", GetLastError()));
    }
}

}  // namespace converter
