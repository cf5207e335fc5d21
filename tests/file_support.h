#pragma once
// File helpers shared by the tests of the platform and the join engine: reading and writing small
// files, taking stock of a folder tree, a disk that fills up and a folder nobody may write to.

#include <gtest/gtest.h>
#include <unistd.h>

#ifdef Q_OS_WIN
#include <windows.h>
// After windows.h:
#include <aclapi.h>
#endif

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>
#include <cerrno>
#include <string>

#include "platform/staged_file.h"

namespace filetest {

inline QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// Everything below `folder`, by path relative to it, with each file's bytes ("<folder>" for a
// folder), so that a test can see that nothing in it changed. Links are listed, not followed.
inline QMap<QString, QByteArray> Contents(const QString& folder) {
    QMap<QString, QByteArray> contents;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        contents[path.mid(folder.size())] =
            QFileInfo(path).isDir() ? QByteArray("<folder>") : Read(path);
    }
    return contents;
}

// While it lives, the writes of staged files fail as on a full disk once `goodWrites` of them
// have gone through.
class FullDiskAfter {
  public:
    explicit FullDiskAfter(int goodWrites) {
        left() = goodWrites;
        platform::StagedFile::SetWriteCallForTesting(&Write);
    }
    ~FullDiskAfter() { platform::StagedFile::SetWriteCallForTesting(nullptr); }
    FullDiskAfter(const FullDiskAfter&) = delete;
    FullDiskAfter& operator=(const FullDiskAfter&) = delete;

  private:
    static int& left() {
        static int writes = 0;
        return writes;
    }
    static ssize_t Write(int fd, const void* data, size_t size) {
        if (left()-- <= 0) {
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, data, size);
    }
};

// Whether the test runs under Wine, which lacks some of Windows' behaviour (its ntdll exports
// wine_get_version; Windows' own does not).
inline bool UnderWine() {
#ifdef Q_OS_WIN
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

#ifdef Q_OS_WIN
// While it lives, nobody may add to `folder` or change it: Windows has no permission bits for a
// folder, so an access-control entry denies that to everyone. (Wine stores the entry but does not
// enforce it.)
class ReadOnlyFolder {
  public:
    explicit ReadOnlyFolder(const QString& folder)
        : path_(QDir::toNativeSeparators(folder).toStdWString()) {
        EXPECT_EQ(GetNamedSecurityInfoW(path_.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                        nullptr, nullptr, &earlier_, nullptr, &descriptor_),
                  DWORD(ERROR_SUCCESS));
        SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
        PSID everyone = nullptr;
        EXPECT_TRUE(AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0,
                                             &everyone));
        EXPLICIT_ACCESS_W deny{};
        deny.grfAccessPermissions = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD |
                                    FILE_WRITE_ATTRIBUTES | FILE_WRITE_EA;
        deny.grfAccessMode = DENY_ACCESS;
        deny.grfInheritance = NO_INHERITANCE;
        BuildTrusteeWithSidW(&deny.Trustee, everyone);
        PACL denied = nullptr;
        EXPECT_EQ(SetEntriesInAclW(1, &deny, earlier_, &denied), DWORD(ERROR_SUCCESS));
        EXPECT_EQ(SetNamedSecurityInfoW(path_.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                        nullptr, nullptr, denied, nullptr),
                  DWORD(ERROR_SUCCESS));
        LocalFree(denied);
        FreeSid(everyone);
    }
    ~ReadOnlyFolder() {
        SetNamedSecurityInfoW(path_.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, earlier_, nullptr);
        LocalFree(descriptor_);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  private:
    std::wstring path_;
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;  // holds `earlier_`
    PACL earlier_ = nullptr;
};
#else
// While it lives, `folder` is read-only (mode 0555). Permissions do not bind the superuser, so a
// test run as root meanwhile also acts as the unprivileged user "nobody"; the folders above
// `folder` are opened for traversal then, so that it can still be found.
class ReadOnlyFolder {
  public:
    explicit ReadOnlyFolder(const QString& folder) : folder_(folder) {
        const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                  QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                  QFileDevice::ReadOther | QFileDevice::ExeOther;
        EXPECT_TRUE(QFile::setPermissions(folder_, readOnly)) << folder_.toStdString();
        if (::geteuid() != 0) {
            return;
        }
        for (QDir above = QFileInfo(folder_).absoluteDir(); !above.isRoot(); above.cdUp()) {
            const QString path = above.absolutePath();
            const QFileDevice::Permissions mode = QFile::permissions(path);
            opened_.append({path, mode});
            // The group too: the process keeps the superuser's group.
            QFile::setPermissions(path, mode | QFileDevice::ExeGroup | QFileDevice::ExeOther);
        }
        dropped_ = ::seteuid(kNobody) == 0;
        EXPECT_TRUE(dropped_);
    }
    ~ReadOnlyFolder() {
        if (dropped_) {
            EXPECT_EQ(::seteuid(0), 0);
        }
        for (auto it = opened_.crbegin(); it != opened_.crend(); ++it) {
            QFile::setPermissions(it->first, it->second);
        }
        QFile::setPermissions(
            folder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  private:
    static constexpr uid_t kNobody = 65534;
    QString folder_;
    QList<QPair<QString, QFileDevice::Permissions> > opened_;
    bool dropped_ = false;
};
#endif

}  // namespace filetest
