/*
 * Tests for the path helpers. PathExists and IsDirectory cover files, folders, trailing separators
 * and dangling links. OutputFolderPath trims a text, expands a leading "~" and ends it with one
 * separator. FolderWriteProblem probes whether a folder can be written, leaves nothing behind and
 * returns the platform's reason or "". MakeFolder creates every missing level and returns "" or
 * the reason it could not.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <vector>

#include "platform/platform.h"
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
    // The link points at a path that does not exist, so it dangles.
    ASSERT_TRUE(QFile::link(dir.path() + "/gone", link));
    struct Case {
        QString path;
        bool exists;
        bool isDirectory;
    };
    std::vector<Case> cases = {
        {file, true, false},
        {file + "/", false, false},
        {dir.path(), true, true},
        {dir.path() + "/", true, true},
        {dir.path() + "/missing.gif", false, false},
        {"", false, false},
    };
    // Where a link is one of the file system's (on Windows it is a shortcut file, which exists).
    if (QFileInfo(link).isSymbolicLink()) {
        cases.push_back({link, false, false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(platform::PathExists(c.path), c.exists);
        EXPECT_EQ(platform::IsDirectory(c.path), c.isDirectory);
    }
}

TEST(Paths, OutputFolderPathIsTheFolderTheTextNamesWithOneSeparator) {
    // The home folder and the separator a missing one is completed with, in the platform's form.
    const QString home = platform::NativePath(QDir::homePath());
    const QString sep = platform::kSeparator;
    struct Case {
        QString text;
        QString folder;
    };
    // Surrounding whitespace is trimmed first, then an existing trailing separator is kept or the
    // platform's one is added. "~" is expanded only on its own or before a separator, and blank
    // text stays "". For example, " ~/d" becomes home + "/d" + sep.
    std::vector<Case> cases = {
        {"/d", "/d" + sep},
        {"/d/", "/d/"},
        {"/d/ ", "/d/"},
        {" \t/d\n", "/d" + sep},
        {"/", "/"},
        {"~", home + sep},
        {"~/", home + "/"},
        {" ~/d", home + "/d" + sep},
        {"~d/", "~d/"},  // another user's home is not looked up
        {"/d/~/", "/d/~/"},
        {"relative", "relative" + sep},
        {QString::fromUtf8("/Bilder/Übersicht ñ"), QString::fromUtf8("/Bilder/Übersicht ñ") + sep},
        {"", ""},
        {"   ", ""},
    };
    // With "\\" as a separator, a trailing backslash counts as the ending one, and a UNC share
    // gets one added.
    if (sep == "\\") {  // where "\" separates too
        cases.insert(cases.end(), {{"C:\\d", "C:\\d\\"},
                                   {"C:\\d\\ ", "C:\\d\\"},
                                   {"~\\d", home + "\\d\\"},
                                   {"\\\\server\\share", "\\\\server\\share\\"}});
    } else {  // where it is an ordinary character
        // Here a backslash is an ordinary character, so "d\\" still gets "/" appended.
        cases.insert(cases.end(), {{"~\\d", "~\\d/"}, {"d\\", "d\\/"}});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(platform::OutputFolderPath(c.text), c.folder);
    }
}

// The platform's own words for why `path` cannot be made ("No such file or directory", ...).
QString CannotMake(const QString& path) {
    QFile file(path);
    // NewOnly fails if the file already exists. If the file can be made it is left behind and
    // "<made>" is returned, which never matches a reason.
    return file.open(QIODevice::NewOnly) ? QStringLiteral("<made>") : file.errorString();
}

TEST(Paths, FolderWriteProblemProbesWithoutLeavingAnything) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString writable = dir.path() + "/out";
    const QString readOnly = dir.path() + "/locked";
    ASSERT_TRUE(QDir().mkpath(writable));
    ASSERT_TRUE(QDir().mkpath(readOnly));
    // An existing file in the folder must survive the probe unchanged.
    filetest::Write(writable + "/joined.gif", "earlier");

    EXPECT_EQ(platform::FolderWriteProblem(writable), "");
    EXPECT_EQ(platform::FolderWriteProblem(writable + "/"), "");
    // After both probes only the earlier file is present, so the probe removed whatever it made.
    EXPECT_EQ(QDir(writable).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"joined.gif"});
    EXPECT_EQ(filetest::Read(writable + "/joined.gif"), "earlier");
    // For a missing folder the reason is the same text the platform gives when a file below it
    // cannot be created.
    EXPECT_EQ(platform::FolderWriteProblem(dir.path() + "/missing"),
              CannotMake(dir.path() + "/missing/probe"));
    EXPECT_NE(platform::FolderWriteProblem(dir.path() + "/missing"), "");
    if (filetest::UnderWine()) {
        GTEST_SKIP() << "Wine stores a folder's deny entry but does not enforce it";
    }
    {
        filetest::ReadOnlyFolder locked(readOnly);
        // While `locked` is in scope the folder is expected to refuse new files, and the reason
        // must match the platform's own text.
        EXPECT_EQ(platform::FolderWriteProblem(readOnly + "/"), CannotMake(readOnly + "/probe"));
        EXPECT_NE(platform::FolderWriteProblem(readOnly + "/"), "");
    }
    // The refused probe must not have left an entry in the locked folder either.
    EXPECT_EQ(QDir(readOnly).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

TEST(Paths, MakeFolderMakesEveryMissingLevelOrSaysWhyNot) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString nested = dir.path() + QString::fromUtf8("/Schreibtisch/ünter/");
    // Two missing levels with non-ASCII names are made in one call, and "" means success.
    EXPECT_EQ(platform::MakeFolder(nested), "");
    EXPECT_TRUE(platform::IsDirectory(nested));
    EXPECT_EQ(platform::MakeFolder(nested), "");  // already there

    filetest::Write(dir.path() + "/plain", "x");
    // The platform's "Not a directory" text is returned both when a level on the way is a file and
    // when the path itself is one.
    EXPECT_EQ(platform::MakeFolder(dir.path() + "/plain/below"), "Not a directory");
    EXPECT_EQ(platform::MakeFolder(dir.path() + "/plain"), "Not a directory");
}

}  // namespace
