#include <windows.h>
// After windows.h:
#include <winioctl.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/runtime_error.h"
#include "platform/scratch_folder.h"
#include "scratch_folder_test_support.h"

namespace {

TEST(ScratchFolder, LiesInsideTempOrTheUsersTemporaryFolder) {
    const QByteArray saved = qgetenv("TEMP");
    qputenv("TEMP", "C:\\Users\\u\\AppData\\Local\\Temp\\");
    EXPECT_EQ(platform::ScratchFolder(), "C:\\Users\\u\\AppData\\Local\\Temp\\brindlemark");
    qputenv("TEMP", "D:\\");
    EXPECT_EQ(platform::ScratchFolder(), "D:\\brindlemark");
    qunsetenv("TEMP");
    EXPECT_EQ(platform::ScratchFolder(),
              QDir::toNativeSeparators(QDir::tempPath()) + "\\brindlemark");
    qputenv("TEMP", saved);
}

// Makes `link` a junction (a folder reparse point) leading to the folder `target`. Returns false
// where the file system cannot (Wine 8 answers ERROR_NOT_SUPPORTED).
bool MakeJunction(const QString& link, const QString& target) {
    if (!QDir().mkdir(link)) {
        return false;
    }
    const HANDLE handle =
        CreateFileW(link.toStdWString().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    // The mount-point reparse data: the target as substitute name and as print name.
    const std::wstring substitute = L"\\??\\" + QDir::toNativeSeparators(target).toStdWString();
    const std::wstring print = QDir::toNativeSeparators(target).toStdWString();
    const WORD substituteBytes = WORD(substitute.size() * sizeof(wchar_t));
    const WORD printBytes = WORD(print.size() * sizeof(wchar_t));
    std::vector<WORD> data(8 + (substitute.size() + print.size() + 2), 0);
    auto* header = reinterpret_cast<DWORD*>(data.data());
    header[0] = IO_REPARSE_TAG_MOUNT_POINT;
    const WORD bufferBytes = WORD(8 + substituteBytes + printBytes + 2 * sizeof(wchar_t));
    data[2] = bufferBytes;
    data[4] = 0;
    data[5] = substituteBytes;
    data[6] = WORD(substituteBytes + sizeof(wchar_t));
    data[7] = printBytes;
    std::copy(substitute.begin(), substitute.end(), reinterpret_cast<wchar_t*>(&data[8]));
    std::copy(print.begin(), print.end(),
              reinterpret_cast<wchar_t*>(&data[8]) + substitute.size() + 1);
    DWORD returned = 0;
    const bool made = DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, data.data(),
                                      DWORD(8 + bufferBytes), nullptr, 0, &returned, nullptr);
    CloseHandle(handle);
    return made;
}

TEST(ScratchFolder, CreatesTheFolderAndRefusesAFileInItsPlace) {
    QTemporaryDir dir;
    const QString fresh = QDir::toNativeSeparators(dir.path() + "/brindlemark");
    platform::EnsurePrivateFolder(fresh);
    EXPECT_TRUE(QFileInfo(fresh).isDir());
    platform::EnsurePrivateFolder(fresh);  // the user's own folder is fine

    const QString file = QDir::toNativeSeparators(dir.path() + "/file");
    QFile(file).open(QIODevice::WriteOnly);
    ExpectRefused(file, "it is not a folder");

    try {
        platform::EnsurePrivateFolder(dir.path() + "/missing/below");
        ADD_FAILURE() << "made a folder below a missing one";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.number(), 76);
        EXPECT_TRUE(
            e.description().startsWith("Path not found: " + dir.path() + "/missing/below ("))
            << e.description().toStdString();
    }
}

TEST(ScratchFolder, RefusesAJunctionInItsPlace) {
    QTemporaryDir dir;
    const QString elsewhere = QDir::toNativeSeparators(dir.path() + "/elsewhere");
    const QString link = QDir::toNativeSeparators(dir.path() + "/brindlemark");
    ASSERT_TRUE(QDir().mkdir(elsewhere));
    if (!MakeJunction(link, elsewhere)) {
        GTEST_SKIP() << "this file system cannot make a junction";
    }
    ExpectRefused(link, "it is a link");
}

}  // namespace
