#include <windows.h>
// After windows.h:
#include <winioctl.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

void Touch(const QString& path, const QByteArray& bytes = QByteArray()) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

TEST(JobFolder, EachJobHasItsOwnFolderRemovedWithEverythingInItButNothingOutside) {
    QTemporaryDir dir;
    const QString parent = QDir::toNativeSeparators(dir.path() + "/brindlemark");
    const QString outside = QDir::toNativeSeparators(dir.path() + "/outside");
    ASSERT_TRUE(QDir().mkdir(outside));
    Touch(outside + "\\keep.txt", "keep");
    QString first;
    {
        platform::JobFolder a(parent);
        platform::JobFolder b(parent);
        first = a.Path();
        EXPECT_TRUE(a.Path().startsWith(parent + "\\job-")) << a.Path().toStdString();
        EXPECT_NE(a.Path(), b.Path());
        EXPECT_EQ(a.File("entry-1.gif"), a.Path() + "\\entry-1.gif");
        ASSERT_TRUE(QDir().mkpath(a.File("deep\\er")));
        Touch(a.File("deep\\er\\file"), "x");
        // A junction inside leads out of the folder; removing the job must not follow it.
        MakeJunction(a.File("link-out"), outside);
    }
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_TRUE(QDir(parent).isEmpty());
    QFile kept(outside + "\\keep.txt");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "keep");
}

TEST(JobFolder, AnAbandonedJobsFolderIsRemovedByTheNextJobAndNothingElse) {
    QTemporaryDir dir;
    const QString parent = QDir::toNativeSeparators(dir.path() + "/brindlemark");
    platform::EnsurePrivateFolder(parent);
    // Left by a job that was killed: its lock file is there, but nobody holds it open.
    ASSERT_TRUE(QDir().mkpath(parent + "\\job-dead01"));
    Touch(parent + "\\job-dead01\\lock");
    Touch(parent + "\\job-dead01\\entry-7.bmp", "stale bitmap");
    // A folder without a lock, and a file of an older version: neither is a job's to remove.
    ASSERT_TRUE(QDir().mkpath(parent + "\\job-nolock"));
    Touch(parent + "\\nconvert.exe", "stale converter");

    platform::JobFolder living(parent);
    {
        platform::JobFolder next(parent);  // must not take the living job's folder
        EXPECT_TRUE(QFileInfo::exists(living.File("lock")));
    }
    EXPECT_FALSE(QFileInfo::exists(parent + "\\job-dead01"));
    EXPECT_TRUE(QFileInfo::exists(parent + "\\job-nolock"));
    EXPECT_TRUE(QFileInfo::exists(parent + "\\nconvert.exe"));
    EXPECT_TRUE(QFileInfo::exists(living.Path()));
}

// A file the job cannot delete yet (held open without leave to delete it, as a converter that has
// just ended may be for a moment) keeps the job's folder and its lock; the next job removes both.
TEST(JobFolder, AFolderThatCannotGoYetKeepsItsLockForTheNextJob) {
    QTemporaryDir dir;
    const QString parent = QDir::toNativeSeparators(dir.path() + "/brindlemark");
    QString first;
    HANDLE busy = INVALID_HANDLE_VALUE;
    {
        platform::JobFolder job(parent);
        first = job.Path();
        Touch(job.File("nconvert.exe"), "program");
        busy = CreateFileW(job.File("nconvert.exe").toStdWString().c_str(), GENERIC_READ,
                           FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(busy, INVALID_HANDLE_VALUE);
    }
    EXPECT_TRUE(QFileInfo::exists(first + "\\nconvert.exe"));
    EXPECT_TRUE(QFileInfo::exists(first + "\\lock"));
    CloseHandle(busy);
    { platform::JobFolder next(parent); }
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_TRUE(QDir(parent).isEmpty());
}

}  // namespace
