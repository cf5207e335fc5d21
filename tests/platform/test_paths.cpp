#include "platform/paths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(Paths, PathExistsAndIsDirectory) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/a.gif";
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    }
    const QString link = dir.path() + "/dangling";
    ASSERT_TRUE(QFile::link(dir.path() + "/gone", link));
    struct Case {
        QString path;
        bool exists;
        bool isDirectory;
    } cases[] = {
        {file, true, false},
        {file + "/", false, false},
        {dir.path(), true, true},
        {dir.path() + "/", true, true},
        {dir.path() + "/missing.gif", false, false},
        {link, false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(platform::PathExists(c.path), c.exists);
        EXPECT_EQ(platform::IsDirectory(c.path), c.isDirectory);
    }
}

}  // namespace
