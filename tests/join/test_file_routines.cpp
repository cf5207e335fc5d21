#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "join/file_routines.h"
#include "platform/runtime_error.h"

namespace {

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(FileRoutines, PathExistsAndIsDirectory) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/a.gif";
    Write(file, "x");
    struct Case {
        QString path;
        bool exists;
        bool isDirectory;
    } cases[] = {
        {file, true, false},
        {dir.path(), true, true},
        {dir.path() + "/", true, true},
        {dir.path() + "/missing.gif", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(join::PathExists(c.path), c.exists);
        EXPECT_EQ(join::IsDirectory(c.path), c.isDirectory);
    }
}

TEST(FileRoutines, WriteBytesToFileLeavesAnExistingFile) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/out.bin";
    join::WriteBytesToFile("first", path);
    join::WriteBytesToFile("second", path);
    EXPECT_EQ(Read(path), "first");
    EXPECT_THROW(join::WriteBytesToFile("x", dir.path() + "/no folder/out.bin"),
                 platform::RuntimeError);
}

TEST(FileRoutines, RemoveFileDeletesReadOnlyFilesAndIgnoresMissingOnes) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/locked.bmp";
    Write(path, "x");
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner));
    join::RemoveFile(path);
    EXPECT_FALSE(QFileInfo::exists(path));

    join::RemoveFile(dir.path() + "/missing.bmp");  // nothing to see: no throw, no effect
    try {
        join::ForceDeleteFile(dir.path() + "/missing.bmp");
        ADD_FAILURE() << "a missing file cannot be force-deleted";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.number(), 53);
        EXPECT_EQ(e.description(), "File not found: " + dir.path() + "/missing.bmp");
    }
}

TEST(FileRoutines, CopyReplacesTheTargetAndNamesAMissingSource) {
    QTemporaryDir dir;
    Write(dir.path() + "/a.gif", "new");
    Write(dir.path() + "/copy.gif", "old contents");
    join::CopyFileReplacing(dir.path() + "/a.gif", dir.path() + "/copy.gif");
    EXPECT_EQ(Read(dir.path() + "/copy.gif"), "new");
    try {
        join::CopyFileReplacing(dir.path() + "/gone.gif", dir.path() + "/copy.gif");
        ADD_FAILURE() << "copying a missing file must fail";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.number(), 53);
        EXPECT_EQ(e.description(), "File not found: " + dir.path() + "/gone.gif");
    }
    EXPECT_EQ(Read(dir.path() + "/copy.gif"), "new");
}

}  // namespace
