#include "filelist/drop.h"

#include <gtest/gtest.h>

#include <QMimeData>
#include <QUrl>

#include "folder_test_support.h"

namespace {

using filelist::MemoryList;
using folder_tests::KeptReports;
using folder_tests::Tree;

QStringList Drop(const QStringList& paths, MemoryList list = MemoryList()) {
    KeptReports reports;
    filelist::DropPaths(list, paths, reports);
    EXPECT_TRUE(reports.messages.isEmpty());
    return list.entries();
}

TEST(Drop, FilesAreAppendedInOrderUnchanged) {
    Tree tree;
    for (const char* name : {"b.gif", "a.gif", "readme.txt", "~scratch.gif"}) {
        tree.file(QString::fromLatin1(name));
    }
    const QStringList dropped = {tree.path("b.gif"), tree.path("readme.txt"), tree.path("a.gif"),
                                 tree.path("~scratch.gif")};
    EXPECT_EQ(Drop(dropped, MemoryList({"earlier"})), QStringList({"earlier"}) + dropped);
}

TEST(Drop, FolderIsReplacedByItsTreeBreadthFirstInNaturalOrder) {
    Tree tree;
    for (const char* name : {"pics/readme.txt", "pics/a10.gif", "pics/~scratch.gif", "pics/A9.gif",
                             "pics/sub/b.gif"}) {
        tree.file(QString::fromLatin1(name));
    }
    EXPECT_EQ(Drop({tree.path("pics")}),
              QStringList({tree.path("pics/A9.gif"), tree.path("pics/a10.gif"),
                           tree.path("pics/readme.txt"), tree.path("pics/sub/b.gif")}));
}

TEST(Drop, TwoFoldersThenAFileKeepTheirOrder) {
    Tree tree;
    for (const char* name : {"one/a.gif", "one/deep/b.gif", "two/c.gif", "loose.gif"}) {
        tree.file(QString::fromLatin1(name));
    }
    // A folder URL may end in a separator; the doubled one is collapsed.
    EXPECT_EQ(Drop({tree.path("one/"), tree.path("two"), tree.path("loose.gif")}),
              QStringList({tree.path("one/a.gif"), tree.path("one/deep/b.gif"),
                           tree.path("two/c.gif"), tree.path("loose.gif")}));
}

TEST(Drop, VanishedPathIsSkippedAndTheRestGoesOn) {
    Tree tree;
    tree.file("kept.gif");
    tree.file("folder/inside.gif");
    EXPECT_EQ(Drop({tree.path("gone.gif"), tree.path("gone-folder"), tree.path("folder"),
                    tree.path("kept.gif")}),
              QStringList({tree.path("folder/inside.gif"), tree.path("kept.gif")}));
}

TEST(Drop, OnlyLocalFilesAreAccepted) {
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/b.gif"), QUrl("https://example.org/x.gif"),
                   QUrl::fromLocalFile("/tmp/a dir")});
    // In the platform's form, as every path of the list ("\\tmp\\b.gif" on Windows).
    EXPECT_EQ(filelist::DroppedPaths(files), QStringList({platform::NativePath("/tmp/b.gif"),
                                                          platform::NativePath("/tmp/a dir")}));

    QMimeData text;
    text.setText("/tmp/b.gif");
    EXPECT_TRUE(filelist::DroppedPaths(text).isEmpty());

    QMimeData web;
    web.setUrls({QUrl("https://example.org/x.gif")});
    EXPECT_TRUE(filelist::DroppedPaths(web).isEmpty());
}

}  // namespace
