/*
 * Tests that a staged file writes beside its final name and replaces the final file only on
 * Commit, keeping the earlier content and leaving no stray files otherwise. Each test works in a
 * fresh temporary folder, and Names lists what is in it, so a leftover temporary file makes the
 * list differ from {"joined.gif"}.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/runtime_error.h"
#include "platform/staged_file.h"
#include "tests/file_support.h"

namespace {

using filetest::Read;
using filetest::Write;

class StagedFileTest : public testing::Test {
  protected:
    QStringList Names() const {
        // System adds entries such as broken links, so a dangling link left in the folder would
        // still be counted.
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    }
    QTemporaryDir dir;
};

TEST_F(StagedFileTest, NothingShowsUnderTheFinalNameBeforeTheCommit) {
    const QString final = dir.path() + "/joined.gif";
    Write(final, "previous");
    {
        platform::StagedFile staged(final);
        // The temporary path is the final name plus "." and a ".tmp" ending, so it sits in the
        // same folder as the file it replaces.
        EXPECT_TRUE(staged.TemporaryPath().startsWith(final + "."));
        EXPECT_TRUE(staged.TemporaryPath().endsWith(".tmp"));
        staged.Write("new ", 4);
        staged.Write("result", 6);
        staged.Finish();
        // Finish alone does not publish anything: the final name still holds the earlier content
        // until Commit.
        EXPECT_EQ(Read(final), "previous");
        staged.Commit();
    }
    EXPECT_EQ(Read(final), "new result");
    EXPECT_EQ(Names(), QStringList{"joined.gif"});
}

// A staged file destroyed without Commit must delete its temporary file and leave the earlier file
// untouched.
TEST_F(StagedFileTest, WithoutACommitTheEarlierFileStaysAndNothingIsLeft) {
    const QString final = dir.path() + "/joined.gif";
    Write(final, "previous");
    {
        platform::StagedFile staged(final);
        staged.Write("half", 4);
    }
    EXPECT_EQ(Read(final), "previous");
    EXPECT_EQ(Names(), QStringList{"joined.gif"});
}

// Commit replaces the link itself with a plain file, so the link's target keeps its own content.
TEST_F(StagedFileTest, ALinkUnderTheFinalNameIsReplacedNotFollowed) {
    const QString target = dir.path() + "/precious.txt";
    Write(target, "the user's own");
    const QString final = dir.path() + "/joined.gif";
    ASSERT_TRUE(QFile::link(target, final));
    platform::StagedFile staged(final);
    staged.Write("gif", 3);
    staged.Finish();
    staged.Commit();
    EXPECT_FALSE(QFileInfo(final).isSymLink());
    EXPECT_EQ(Read(final), "gif");
    EXPECT_EQ(Read(target), "the user's own");
}

TEST_F(StagedFileTest, AFullDiskIsReportedWithThePathAndTheReason) {
    const QString final = dir.path() + "/joined.gif";
    Write(final, "previous");
    const filetest::FullDiskAfter fullDisk(0);
    try {
        platform::StagedFile staged(final);
        staged.Write("gif", 3);
        // Reaching this line means Write did not throw, although the disk was reported full.
        ADD_FAILURE() << "the write went through";
    } catch (const platform::RuntimeError& e) {
        // The message names the final path, not the temporary one.
        EXPECT_EQ(e.number(), platform::kDiskFull);
        EXPECT_EQ(e.description(), "No space left on device: " + final);
    }
    // The destructor ran while the exception unwound, so its temporary file is already gone.
    EXPECT_EQ(Read(final), "previous");
    EXPECT_EQ(Names(), QStringList{"joined.gif"});
}

TEST_F(StagedFileTest, AMissingFolderIsNamed) {
    const QString folder = dir.path() + "/gone";
    try {
        // The constructor itself throws, and the message names the missing folder rather than the
        // file.
        platform::StagedFile staged(folder + "/joined.gif");
        ADD_FAILURE() << "made a file in a missing folder";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.description(), "Not a folder: " + folder);
    }
}

}  // namespace
