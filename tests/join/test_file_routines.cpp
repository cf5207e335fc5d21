/*
 * Tests the join file helpers against real files in a temporary folder. Writing bytes leaves an
 * existing file as it was and throws platform::RuntimeError when the folder is missing. Removal
 * deletes read-only files and passes over missing ones, while forced deletion reports error 53 for
 * them. CopyEntry copies plain files and links to them, names the listed path when it refuses, and
 * never writes into a target that is already there.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "join/file_routines.h"
#include "platform/runtime_error.h"

namespace {

// A failing ASSERT_TRUE in this void helper returns only from the helper, so the calling test goes
// on with the file unwritten.
void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray Read(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as an empty array, so a missing target simply compares
    // unequal instead of stopping the test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(FileRoutines, WriteBytesToFileLeavesAnExistingFile) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/out.bin";
    join::WriteBytesToFile("first", path);
    // The second call must neither throw nor replace the bytes already written by the first.
    join::WriteBytesToFile("second", path);
    EXPECT_EQ(Read(path), "first");
    // The space-named folder was never made, so the write has no folder to create its file in.
    EXPECT_THROW(join::WriteBytesToFile("x", dir.path() + "/no folder/out.bin"),
                 platform::RuntimeError);
}

TEST(FileRoutines, RemoveFileDeletesReadOnlyFilesAndIgnoresMissingOnes) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/locked.bmp";
    Write(path, "x");
    // Only the owner's read right is left, so RemoveFile must delete a file it has no right to
    // write.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner));
    join::RemoveFile(path);
    EXPECT_FALSE(QFileInfo::exists(path));

    join::RemoveFile(dir.path() + "/missing.bmp");  // nothing to see: no throw, no effect
    try {
        // Unlike RemoveFile, forced deletion treats a missing file as an error and reports number
        // 53 with the full path.
        join::ForceDeleteFile(dir.path() + "/missing.bmp");
        ADD_FAILURE() << "a missing file cannot be force-deleted";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.number(), 53);
        EXPECT_EQ(e.description(), "File not found: " + dir.path() + "/missing.bmp");
    }
}

TEST(FileRoutines, CopyEntryCopiesPlainFilesAndNamesTheListedPathOtherwise) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    Write(folder + "/a.gif", "picture bytes");
    QDir().mkdir(folder + "/folder.gif");
#ifdef Q_OS_UNIX
    // Windows has no pipes in its folders, and its links are junctions to folders only.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/pipe.gif").constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(folder + "/a.gif", folder + "/link.gif"));
    ASSERT_TRUE(QFile::link(folder + "/gone.gif", folder + "/dangling.gif"));
#endif
    // The expected description is the prefix followed by the full source path, as built on the
    // line that checks it.
    const struct {
        const char* source;
        int number;          // 0: copied
        const char* prefix;  // the description up to the listed path
    } cases[] = {
        {"/a.gif", 0, ""},
        {"/gone.gif", 53, "File not found: "},
        {"/folder.gif", 75, "Is a folder: "},
#ifdef Q_OS_UNIX
        {"/link.gif", 0, ""},  // a link to a picture is that picture
        {"/dangling.gif", 53, "File not found: "},
        {"/pipe.gif", 75, "Not a plain file: "},
#endif
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const QString source = folder + c.source;
        // Each case writes to its own copy-N.gif, so a refused copy can be checked to have left no
        // target at all.
        const QString target = folder + QString("/copy-%1.gif").arg(++n);
        try {
            join::CopyEntry(source, target);
            EXPECT_EQ(c.number, 0);
            EXPECT_EQ(Read(target), "picture bytes");
        } catch (const platform::RuntimeError& e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_EQ(e.description(), c.prefix + source);
            EXPECT_FALSE(QFileInfo::exists(target));
        }
    }
}

TEST(FileRoutines, CopyEntryNeverWritesIntoAFileThatIsThere) {
    QTemporaryDir dir;
    Write(dir.path() + "/a.gif", "new");
    Write(dir.path() + "/target", "old");
    // A link to the existing target must be refused just as the target itself is, and the old
    // bytes must survive both attempts.
    ASSERT_TRUE(QFile::link(dir.path() + "/target", dir.path() + "/link"));
    for (const QString& name : {QString("/target"), QString("/link")}) {
        EXPECT_THROW(join::CopyEntry(dir.path() + "/a.gif", dir.path() + name),
                     platform::RuntimeError);
    }
    EXPECT_EQ(Read(dir.path() + "/target"), "old");
}

}  // namespace
