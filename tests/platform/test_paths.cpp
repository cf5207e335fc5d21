#include "platform/paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/file_support.h"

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

TEST(Paths, OutputFolderPathIsTheFolderTheTextNamesWithOneSeparator) {
    const QString home = QDir::homePath();
    const struct {
        QString text;
        QString folder;
    } cases[] = {
        {"/d", "/d/"},
        {"/d/", "/d/"},
        {"/d/ ", "/d/"},
        {" \t/d\n", "/d/"},
        {"/", "/"},
        {"~", home + "/"},
        {"~/", home + "/"},
        {" ~/d", home + "/d/"},
        {"~d/", "~d/"},  // another user's home is not looked up
        {"/d/~/", "/d/~/"},
        {"relative", "relative/"},
        {QString::fromUtf8("/Bilder/Übersicht ñ"), QString::fromUtf8("/Bilder/Übersicht ñ/")},
        {"", ""},
        {"   ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(platform::OutputFolderPath(c.text), c.folder);
    }
}

TEST(Paths, FolderWriteProblemProbesWithoutLeavingAnything) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString writable = dir.path() + "/out";
    const QString readOnly = dir.path() + "/locked";
    ASSERT_TRUE(QDir().mkpath(writable));
    ASSERT_TRUE(QDir().mkpath(readOnly));
    filetest::Write(writable + "/joined.gif", "earlier");

    EXPECT_EQ(platform::FolderWriteProblem(writable), "");
    EXPECT_EQ(platform::FolderWriteProblem(writable + "/"), "");
    EXPECT_EQ(QDir(writable).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"joined.gif"});
    EXPECT_EQ(filetest::Read(writable + "/joined.gif"), "earlier");
    EXPECT_EQ(platform::FolderWriteProblem(dir.path() + "/missing"), "No such file or directory");
    {
        filetest::ReadOnlyFolder locked(readOnly);
        EXPECT_EQ(platform::FolderWriteProblem(readOnly + "/"), "Permission denied");
    }
    EXPECT_EQ(QDir(readOnly).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

TEST(Paths, MakeFolderMakesEveryMissingLevelOrSaysWhyNot) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString nested = dir.path() + QString::fromUtf8("/Schreibtisch/ünter/");
    EXPECT_EQ(platform::MakeFolder(nested), "");
    EXPECT_TRUE(platform::IsDirectory(nested));
    EXPECT_EQ(platform::MakeFolder(nested), "");  // already there

    filetest::Write(dir.path() + "/plain", "x");
    EXPECT_EQ(platform::MakeFolder(dir.path() + "/plain/below"), "Not a directory");
    EXPECT_EQ(platform::MakeFolder(dir.path() + "/plain"), "Not a directory");
}

}  // namespace
