/*
 * Checks dropping paths onto the list: DropPaths appends each dropped file whose first bytes show
 * a supported picture, keeping the drop order and even "~" names. It replaces a dropped folder by
 * the files of its tree, breadth first and in natural order, skipping "~" names but not checking
 * content, and skips paths that no longer exist. It returns the files it left out, each with a
 * reason, and LeftOutMessage joins these into one message. DroppedPaths takes only local file URLs
 * out of drag data and gives them in the platform's path form.
 */
#include "filelist/drop.h"

#include <gtest/gtest.h>

#include <QMimeData>
#include <QUrl>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include "folder_test_support.h"

namespace {

using filelist::MemoryList;
using folder_tests::KeptReports;
using folder_tests::Tree;

// The first bytes of a picture of each kind the join reads.
const QByteArray kGif = QByteArrayLiteral("GIF89a\x01\x00\x01\x00\x00\x00\x00");
const QByteArray kPng = QByteArrayLiteral("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR");

// The list is taken by value, so each call works on its own copy. Every drop here must give no
// report, and the left-out files are handed back only when asked for.
QStringList Drop(const QStringList& paths, MemoryList list = MemoryList(),
                 QList<filelist::LeftOutFile>* leftOut = nullptr) {
    KeptReports reports;
    const QList<filelist::LeftOutFile> left = filelist::DropPaths(list, paths, reports);
    EXPECT_TRUE(reports.messages.isEmpty());
    if (leftOut != nullptr) {
        *leftOut = left;
    }
    return list.entries();
}

TEST(Drop, PicturesAreAppendedInOrderUnchanged) {
    Tree tree;
    for (const char* name : {"b.gif", "a.gif", "~scratch.gif"}) {
        tree.file(QString::fromLatin1(name), kGif);
    }
    tree.file("photo.png", kPng);
    const QStringList dropped = {tree.path("b.gif"), tree.path("photo.png"), tree.path("a.gif"),
                                 tree.path("~scratch.gif")};
    QList<filelist::LeftOutFile> leftOut;
    // Entries keep the order they were dropped in, after the earlier entry, and the directly
    // dropped ~scratch.gif is kept.
    EXPECT_EQ(Drop(dropped, MemoryList({"earlier"}), &leftOut), QStringList({"earlier"}) + dropped);
    EXPECT_TRUE(leftOut.isEmpty());
}

// A dropped file is judged by its first bytes, never by its name.
TEST(Drop, FilesAreRecognisedByContent) {
    // Acceptance depends only on content: a picture name with text inside is refused, a picture
    // under another name or with no extension is accepted, and empty or too-short content is
    // refused.
    const struct {
        const char* name;
        QByteArray content;
        bool accepted;
    } cases[] = {
        {"old.gif", QByteArrayLiteral("GIF87a\x01\x00"), true},
        {"new.gif", kGif, true},
        {"png-named.jpg", kPng, true},
        {"photo.jpeg", QByteArrayLiteral("\xff\xd8\xff\xe0\x00\x10JFIF"), true},
        {"no-extension", QByteArrayLiteral("BM\x3a\x00\x00\x00"), true},
        {"web.webp", QByteArrayLiteral("RIFF\x24\x00\x00\x00WEBPVP8 "), true},
        {"intel.tif", QByteArrayLiteral("II*\x00\x08\x00\x00\x00"), true},
        {"motorola.tiff", QByteArrayLiteral("MM\x00*\x00\x00\x00\x08"), true},
        {"text.gif", "GIF is a picture format.\n", false},
        {"notes.txt", "plain words\n", false},
        {"wave.webp", QByteArrayLiteral("RIFF\x24\x00\x00\x00WAVEfmt "), false},
        {"empty.png", QByteArray(), false},
        {"short.gif", "GIF8", false},
    };
    for (const auto& c : cases) {
        // A fresh tree for each case keeps every case to the single file it writes.
        Tree tree;
        const QString name = QString::fromLatin1(c.name);
        tree.file(name, c.content);
        QList<filelist::LeftOutFile> leftOut;
        const QStringList entries = Drop({tree.path(name)}, MemoryList(), &leftOut);
        if (c.accepted) {
            EXPECT_EQ(entries, QStringList({tree.path(name)})) << c.name;
            EXPECT_TRUE(leftOut.isEmpty()) << c.name;
        } else {
            EXPECT_TRUE(entries.isEmpty()) << c.name;
            ASSERT_EQ(leftOut.size(), 1) << c.name;
            EXPECT_EQ(leftOut[0].path, tree.path(name));
            // Every refused file gets the same reason, whatever its name says.
            EXPECT_EQ(leftOut[0].reason, "not a GIF, PNG, JPEG, BMP, WebP or TIFF picture");
        }
    }
}

#ifdef Q_OS_UNIX
// A file that is no regular file: a Unix socket, which a drop must not try to read (a pipe would
// hold the window until something writes to it).
void MakeSocket(const QString& path) {
    // Binding creates a socket entry at path. The entry stays on disk after the descriptor is
    // closed, which is all the test needs.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // The address was zeroed, so a name shorter than sun_path keeps its terminating zero.
    ASSERT_LT(std::size_t(name.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
}

TEST(Drop, FilesLeftOutAreNamedInOneMessage) {
    Tree tree;
    tree.file("a.gif", kGif);
    tree.file("readme.txt", "words");
    MakeSocket(tree.path("socket.gif"));
    // A named pipe under a picture name; if the drop tried to read it, the drop would block.
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path("pipe.png")).constData(), 0600), 0);
    tree.file("b.gif", kGif);

    QList<filelist::LeftOutFile> leftOut;
    const QStringList entries =
        Drop({tree.path("a.gif"), tree.path("readme.txt"), tree.path("socket.gif"),
              tree.path("pipe.png"), tree.path("b.gif")},
             MemoryList(), &leftOut);
    // Only the two real pictures are added, in drop order, around the three refusals.
    EXPECT_EQ(entries, QStringList({tree.path("a.gif"), tree.path("b.gif")}));
    ASSERT_EQ(leftOut.size(), 3);
    EXPECT_EQ(leftOut[0].path, tree.path("readme.txt"));
    EXPECT_EQ(leftOut[1].path, tree.path("socket.gif"));
    EXPECT_EQ(leftOut[1].reason, "cannot be read (not a regular file)");
    EXPECT_EQ(leftOut[2].path, tree.path("pipe.png"));
    EXPECT_EQ(leftOut[2].reason, "cannot be read (not a regular file)");

    // The message starts with a count in the singular or plural, then one "path: reason" line per
    // file, with CRLF between lines.
    EXPECT_EQ(filelist::LeftOutMessage({leftOut[0]}),
              "1 dropped file was left out:\r\n" + tree.path("readme.txt") +
                  ": not a GIF, PNG, JPEG, BMP, WebP or TIFF picture");
    EXPECT_EQ(filelist::LeftOutMessage({{"/a/x.txt", "r1"}, {"/b/y.doc", "r2"}}),
              "2 dropped files were left out:\r\n/a/x.txt: r1\r\n/b/y.doc: r2");
}
#endif

// The folder's files are in natural, case-ignoring order (A9 before a10); readme.txt is kept
// because files inside a folder are not checked for content, ~scratch.gif is skipped, and the
// sub-folder's files follow.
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

// Each folder expands where it was dropped, so the loose file still comes last.
TEST(Drop, TwoFoldersThenAFileKeepTheirOrder) {
    Tree tree;
    for (const char* name : {"one/a.gif", "one/deep/b.gif", "two/c.gif", "loose.gif"}) {
        tree.file(QString::fromLatin1(name), kGif);
    }
    // A folder URL may end in a separator; the doubled one is collapsed.
    EXPECT_EQ(Drop({tree.path("one/"), tree.path("two"), tree.path("loose.gif")}),
              QStringList({tree.path("one/a.gif"), tree.path("one/deep/b.gif"),
                           tree.path("two/c.gif"), tree.path("loose.gif")}));
}

TEST(Drop, VanishedPathIsSkippedAndTheRestGoesOn) {
    Tree tree;
    tree.file("kept.gif", kGif);
    tree.file("folder/inside.gif");
    // A missing file and a missing folder are passed over without a report, and the paths after
    // them are still handled.
    EXPECT_EQ(Drop({tree.path("gone.gif"), tree.path("gone-folder"), tree.path("folder"),
                    tree.path("kept.gif")}),
              QStringList({tree.path("folder/inside.gif"), tree.path("kept.gif")}));
}

// A web URL is dropped from the list, while a local folder URL is kept as a path.
TEST(Drop, OnlyLocalFilesAreAccepted) {
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/b.gif"), QUrl("https://example.org/x.gif"),
                   QUrl::fromLocalFile("/tmp/a dir")});
    // In the platform's form, as every path of the list ("\\tmp\\b.gif" on Windows).
    EXPECT_EQ(filelist::DroppedPaths(files), QStringList({platform::NativePath("/tmp/b.gif"),
                                                          platform::NativePath("/tmp/a dir")}));

    QMimeData text;
    text.setText("/tmp/b.gif");
    // Plain text naming a path is not treated as a dropped file.
    EXPECT_TRUE(filelist::DroppedPaths(text).isEmpty());

    QMimeData web;
    web.setUrls({QUrl("https://example.org/x.gif")});
    EXPECT_TRUE(filelist::DroppedPaths(web).isEmpty());
}

}  // namespace
