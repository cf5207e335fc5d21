/*
 * Tests, on Unix, where the scratch folder lies, which folder states PrivateFolderProblem rejects,
 * and how EnsurePrivateFolder and JobFolder create, share and remove private folders. The tests
 * build real folders, links and lock files under a QTemporaryDir. They inspect the file system
 * after each JobFolder leaves an inner block, so they rely on its destructor running there. One
 * test changes the TEMP environment variable and puts it back, and one part runs only as root.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include "platform/private_folder_unix.h"
#include "platform/runtime_error.h"
#include "platform/scratch_folder.h"
#include "scratch_folder_test_support.h"
#include "tests/file_support.h"

namespace {

TEST(ScratchFolder, LiesInsideTempOrTheSystemTemporaryFolder) {
    // TEMP is put back at the end because later tests in the same process read it through
    // ScratchFolder.
    const QByteArray saved = qgetenv("TEMP");
    const QString name = "/brindlemark-" + QString::number(::geteuid());
    // The trailing slash shows that no doubled separator appears: "/some/where/" gives
    // "/some/where/brindlemark-" followed by the effective user id.
    qputenv("TEMP", "/some/where/");
    EXPECT_EQ(platform::ScratchFolder(), "/some/where" + name);
    // With TEMP unset, the folder falls back to Qt's temporary path with the same per-user name.
    qunsetenv("TEMP");
    EXPECT_EQ(platform::ScratchFolder(), QDir::tempPath() + name);
    qputenv("TEMP", saved);
}

TEST(ScratchFolder, CheckOfAFolderStatus) {
    using platform::FolderStatus;
    // Each case pairs a folder state with the problem text expected for user 1000, and an empty
    // text means the folder is accepted. A 0500 folder passes, while modes 0770 and 01777, which
    // open it to group or others, are refused.
    const struct {
        FolderStatus status;
        const char* problem;
    } cases[] = {
        {{true, false, true, 1000, 0700}, ""},
        {{true, false, true, 1000, 0500}, ""},
        {{false, false, false, 0, 0}, "it does not exist"},
        {{true, true, false, 1000, 0777}, "it is a link"},
        {{true, false, false, 1000, 0600}, "it is not a folder"},
        {{true, false, true, 0, 0700}, "it belongs to user 0"},
        {{true, false, true, 1000, 0770}, "others may use it (mode 0770)"},
        {{true, false, true, 1000, 01777}, "others may use it (mode 1777)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::PrivateFolderProblem(c.status, 1000), c.problem);
    }
}

TEST(ScratchFolder, CreatesAPrivateFolderAndRefusesUnsafeOnes) {
    QTemporaryDir dir;
    const QString fresh = dir.path() + "/brindlemark-test";
    platform::EnsurePrivateFolder(fresh);
    // In Qt's permission flags 0x0077 covers the group and other bits, so zero means only the
    // owner has access.
    EXPECT_EQ(QFile::permissions(fresh) & 0x0077, 0);
    platform::EnsurePrivateFolder(fresh);  // an existing private folder is fine

    const QString link = dir.path() + "/link";
    ASSERT_TRUE(QFile::link(fresh, link));
    ExpectRefused(link, "it is a link");

    const QString open = dir.path() + "/open";
    ASSERT_TRUE(QDir().mkdir(open));
    // 0x7777 sets every owner, user, group and other flag, which gives the mode 0777 named in the
    // refusal.
    ASSERT_TRUE(QFile::setPermissions(open, QFile::Permissions(0x7777)));
    ExpectRefused(open, "others may use it (mode 0777)");

    // Only root can give a folder to another user, so this part does not run otherwise.
    if (::geteuid() == 0) {
        // As root another user's folder can be made for real.
        const QString foreign = dir.path() + "/foreign";
        ASSERT_TRUE(QDir().mkdir(foreign));
        ASSERT_TRUE(QFile::setPermissions(foreign, QFile::Permissions(0x7700)));
        // After chown the folder belongs to user 12345 rather than the running user, and that
        // owner is what the refusal names.
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 12345, 12345), 0);
        ExpectRefused(foreign, "it belongs to user 12345");
    }
}

using filetest::Contents;
using filetest::Read;
using filetest::Write;

TEST(JobFolder, EachJobHasItsOwnPrivateFolderRemovedWithEverythingInIt) {
    QTemporaryDir dir;
    const QString parent = dir.path() + "/brindlemark-test";
    QString first;
    {
        // Both jobs share one parent, which is created on demand; their folders are removed when a
        // and b leave the block.
        platform::JobFolder a(parent);
        platform::JobFolder b(parent);
        first = a.Path();
        EXPECT_TRUE(a.Path().startsWith(parent + "/job-"));
        EXPECT_NE(a.Path(), b.Path());
        EXPECT_EQ(a.File("entry-1.gif"), a.Path() + "/entry-1.gif");
        EXPECT_EQ(QFile::permissions(a.Path()) & 0x0077, 0);
        EXPECT_EQ(QFile::permissions(parent) & 0x0077, 0);
        QDir().mkpath(a.File("deep/er"));
        Write(a.File("deep/er/file"), "x");
        // The link points at the test's root folder, which holds the outside file checked after
        // the block.
        ASSERT_TRUE(QFile::link(dir.path(), a.File("link-out")));
        Write(dir.path() + "/outside", "keep");
    }
    EXPECT_FALSE(QFileInfo::exists(first));
    // The parent stays but is empty, so b's folder was removed as well.
    EXPECT_TRUE(QDir(parent).isEmpty());
    // A link inside is removed, not followed.
    EXPECT_EQ(Read(dir.path() + "/outside"), "keep");
}

TEST(JobFolder, AKilledJobsFolderIsRemovedByTheNextJobAndNothingElse) {
    QTemporaryDir dir;
    const QString parent = dir.path() + "/brindlemark-test";
    // The parent is made first so that the stale entries below can be planted before any job runs.
    platform::EnsurePrivateFolder(parent);
    // Left behind by a killed job: its lock file is there, but nobody holds it.
    QDir().mkpath(parent + "/job-dead01");
    Write(parent + "/job-dead01/lock", "");
    Write(parent + "/job-dead01/entry-7.bmp", "stale bitmap");
    // Files of an older version of the program, a folder without a lock, a link to elsewhere.
    Write(parent + "/nconvert", "stale converter");
    Write(parent + "/photo.bmp", "stale bitmap");
    QDir().mkpath(parent + "/job-nolock");
    QDir().mkpath(dir.path() + "/elsewhere/job-x");
    Write(dir.path() + "/elsewhere/job-x/lock", "");
    // This link is named like a job folder but leads to a locked folder elsewhere; that folder
    // must survive untouched.
    ASSERT_TRUE(QFile::link(dir.path() + "/elsewhere/job-x", parent + "/job-link"));

    // The snapshot is taken while this job is alive. Comparing it after the inner block shows that
    // the inner job left everything, this job's folder included, exactly as it found it.
    platform::JobFolder living(parent);
    const QMap<QString, QByteArray> before = Contents(dir.path());
    {
        platform::JobFolder next(parent);  // must not take the living job's folder
        // While living holds its lock, the inner job has to treat that folder as in use and leave
        // it.
        EXPECT_TRUE(QFileInfo::exists(living.File("lock")));
    }
    EXPECT_FALSE(QFileInfo::exists(parent + "/job-dead01"));
    EXPECT_EQ(Contents(dir.path()), before);
    // Keys of Contents are paths below dir.path(). These lines check that the stale entries were
    // in place, and the equality above shows they are still there.
    EXPECT_EQ(before.value("/brindlemark-test/nconvert"), "stale converter");
    EXPECT_EQ(before.value("/brindlemark-test/photo.bmp"), "stale bitmap");
    EXPECT_TRUE(before.contains("/brindlemark-test/job-nolock"));
    EXPECT_TRUE(before.contains("/elsewhere/job-x/lock"));
}

TEST(JobFolder, AnUnfitParentIsRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkdir(dir.path() + "/real"));
    ASSERT_TRUE(QFile::link(dir.path() + "/real", dir.path() + "/link"));
    try {
        // The parent is a link, so the constructor throws before it creates anything.
        platform::JobFolder job(dir.path() + "/link");
        ADD_FAILURE() << "a link was accepted";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.description(), "Permission denied: " + dir.path() + "/link (it is a link)");
    }
    // Nothing was created in the real folder through the link.
    EXPECT_TRUE(QDir(dir.path() + "/real").isEmpty());
}

}  // namespace
