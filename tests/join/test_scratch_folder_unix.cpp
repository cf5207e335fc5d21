#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/private_folder_unix.h"
#include "platform/runtime_error.h"
#include "platform/scratch_folder.h"
#include "scratch_folder_test_support.h"

namespace {

TEST(ScratchFolder, LiesInsideTempOrTheSystemTemporaryFolder) {
    const QByteArray saved = qgetenv("TEMP");
    const QString name = "/brindlemark-" + QString::number(::geteuid());
    qputenv("TEMP", "/some/where/");
    EXPECT_EQ(platform::ScratchFolder(), "/some/where" + name);
    qunsetenv("TEMP");
    EXPECT_EQ(platform::ScratchFolder(), QDir::tempPath() + name);
    qputenv("TEMP", saved);
}

TEST(ScratchFolder, CheckOfAFolderStatus) {
    using platform::FolderStatus;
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
    EXPECT_EQ(QFile::permissions(fresh) & 0x0077, 0);
    platform::EnsurePrivateFolder(fresh);  // an existing private folder is fine

    const QString link = dir.path() + "/link";
    ASSERT_TRUE(QFile::link(fresh, link));
    ExpectRefused(link, "it is a link");

    const QString open = dir.path() + "/open";
    ASSERT_TRUE(QDir().mkdir(open));
    ASSERT_TRUE(QFile::setPermissions(open, QFile::Permissions(0x7777)));
    ExpectRefused(open, "others may use it (mode 0777)");

    if (::geteuid() == 0) {
        // As root another user's folder can be made for real.
        const QString foreign = dir.path() + "/foreign";
        ASSERT_TRUE(QDir().mkdir(foreign));
        ASSERT_TRUE(QFile::setPermissions(foreign, QFile::Permissions(0x7700)));
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 12345, 12345), 0);
        ExpectRefused(foreign, "it belongs to user 12345");
    }
}

}  // namespace
