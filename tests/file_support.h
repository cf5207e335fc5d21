#pragma once
// File helpers shared by the tests of the platform and the join engine: reading and writing small
// files, taking stock of a folder tree, and a disk that fills up.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <cerrno>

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

}  // namespace filetest
