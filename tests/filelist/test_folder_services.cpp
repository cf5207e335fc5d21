/*
 * Checks the folder services. GetSubDirectories2016 expands a FolderList in place into all folders
 * under its start entries, breadth first, and reaches the file system only through FolderAccess's
 * getAttr, readSubFolders and doEvents hooks. FakeTree answers those hooks from maps, so attribute
 * values and failures can be set that a real disk would not give; the OnDisk tests use the default
 * access on real trees. Further tests cover GetFolderFiles pattern matching and order,
 * IsExistingFile, HasUnsupportedChars, BrowseForFolder and FolderList::RemoveFirst.
 */
#include "filelist/folder_services.h"

#include <gtest/gtest.h>

#include <QDirIterator>

#include "folder_test_support.h"
#include "platform/file_attributes.h"
#include "platform/runtime_error.h"
#include "platform/scripted_dialogs.h"

namespace {

using filelist::FolderAccess;
using filelist::FolderList;
using filelist::GetSubDirectories2016;
using folder_tests::KeptReports;
using folder_tests::Tree;
using platform::RuntimeError;

// Paths are written here with "/"; the listing works in the platform's form.
QString Native(const QString& path) {
    // Turns a path written with "/" into the platform's form before it reaches the code under
    // test.
    return platform::NativePath(path);
}
QString Written(const QString& path) {
    // Turns the code's native paths back into "/" form, so expectations read the same on every
    // platform.
    return QDir::fromNativeSeparators(path);
}

// A folder tree held in memory, answering the listing's attribute queries and sub-folder reads,
// so that attribute values and failures the Linux file system cannot produce can be tried.
struct FakeTree {
    // Keys are written paths; a path missing from this map makes getAttr throw file-not-found.
    QMap<QString, int> attributes;          // folder path (ending in "/") -> attribute value
    QMap<QString, QStringList> children;    // folder path -> sub-folder names, in order
    // Thrown only after every listed child has been reported, so a read can fail part way.
    QMap<QString, RuntimeError> readFails;  // folder path -> error after its listed children
    QMap<QString, RuntimeError> attrFails;  // path -> error of the attribute query
    // Counts doEvents calls, checked against the expected number of event points.
    int events = 0;

    // Registers the folder and appends its name to its parent's children, so the order of add
    // calls is the order of reading. Example: for "A/B/D/" the search starts at index 4 and finds
    // the "/" at 3, so parent "A/B/" gets "D". "A/" and "//" find no "/" after index 0 and get no
    // parent.
    void add(const QString& folder, int attribute = platform::kAttributeDirectory) {
        attributes[folder] = attribute;
        const qsizetype cut = folder.lastIndexOf(QLatin1Char('/'), folder.size() - 2);
        if (cut > 0) {
            children[folder.left(cut + 1)].append(folder.mid(cut + 1).chopped(1));
        }
    }

    FolderAccess access() {
        FolderAccess access;
        // An injected failure is checked before the lookup, so it applies even to a folder that
        // exists.
        access.getAttr = [this](const QString& native) {
            const QString path = Written(native);
            if (attrFails.contains(path)) {
                throw *attrFails.constFind(path);
            }
            if (!attributes.contains(path)) {
                throw RuntimeError(platform::kFileNotFound, QStringLiteral("File not found"));
            }
            return attributes.value(path);
        };
        // Reports the names in stored order, then throws any read failure that was set for that
        // folder.
        access.readSubFolders = [this](const QString& native,
                                       const std::function<void(const QString&)>& found) {
            const QString folder = Written(native);
            for (const QString& name : children.value(folder)) {
                found(name);
            }
            if (readFails.contains(folder)) {
                throw *readFails.constFind(folder);
            }
        };
        access.doEvents = [this] { ++events; };
        return access;
    }
};

// Starts from the given folders in native form and gives the resulting entries back in written
// form.
QStringList List(FakeTree& tree, const QStringList& start, KeptReports& reports) {
    FolderList list;
    for (const QString& folder : start) {
        list.Append(Native(folder));
    }
    GetSubDirectories2016(list, true, reports, tree.access());
    QStringList entries;
    for (const QString& entry : list.Entries()) {
        entries.append(Written(entry));
    }
    return entries;
}

// A/ with B/ and C/; B/ holds D/, C/ holds E/.
FakeTree AbcdeTree() {
    FakeTree tree;
    // Parents come before their children, so each child is attached to a parent that is already
    // registered.
    for (const char* folder : {"A/", "A/B/", "A/C/", "A/B/D/", "A/C/E/"}) {
        tree.add(QString::fromLatin1(folder));
    }
    return tree;
}

TEST(GetSubDirectories2016, ListsBreadthFirstGroupedByParent) {
    FakeTree tree = AbcdeTree();
    KeptReports reports;
    EXPECT_EQ(List(tree, {"A/"}, reports), QStringList({"A/", "A/B/", "A/C/", "A/B/D/", "A/C/E/"}));
    EXPECT_TRUE(reports.messages.isEmpty());
    // Events run for each folder examined (5), each sub-folder read (4) and each folder kept at
    // every level above it (2 + 4).
    EXPECT_EQ(tree.events, 15);
}

TEST(GetSubDirectories2016, AttributeRulesDecideWhatIsListedAndEntered) {
    FakeTree tree;
    tree.add("A/");
    // The sys folder is neither listed nor entered, so its child x never appears.
    tree.add("A/sys/", 22);  // directory, system, hidden: neither listed nor entered
    tree.add("A/sys/x/");
    tree.add("A/junction/", 1046);  // the same as a reparse point
    tree.add("A/archived/", 54);    // also archived: passes
    tree.add("A/archived/y/");
    tree.add("A/hidden/", 18);
    KeptReports reports;
    // Hidden and archived folders pass; only archived/ has a child, listed one level below.
    EXPECT_EQ(List(tree, {"A/"}, reports),
              QStringList({"A/", "A/archived/", "A/hidden/", "A/archived/y/"}));
}

TEST(GetSubDirectories2016, StartFolderStaysWhateverItsAttributesButRootIsAlwaysEntered) {
    FakeTree tree;
    // The start folder keeps its place despite value 22, but its child is not read.
    tree.add("S/", 22);
    tree.add("S/sub/");
    // The root "//" has no parent for add to find, so the maps are filled directly; unlike S/, it
    // is entered even with value 22.
    tree.attributes["//"] = 22;
    tree.children["//"] = {"top"};
    tree.attributes["//top/"] = 16;
    KeptReports reports;
    EXPECT_EQ(List(tree, {"S/"}, reports), QStringList({"S/"}));
    EXPECT_EQ(List(tree, {"//"}, reports), QStringList({"//", "//top/"}));
}

TEST(GetSubDirectories2016, SkipsUnsupportedNamesButNoLongOnes) {
    FakeTree tree;
    tree.add("A/");
    const QString longName(260, QLatin1Char('n'));
    // The control-character and "?" names are skipped, while the 260-character name is listed.
    tree.children["A/"] = {QStringLiteral("ctl\x01"), QStringLiteral("what?"), longName,
                           QStringLiteral("ok")};
    tree.attributes["A/" + longName + "/"] = 16;
    tree.attributes["A/ok/"] = 16;
    const QString deep = QStringLiteral("A/ok/") + QString(255, QLatin1Char('d')) + "/";
    // The path is 5 + 255 + 1 = 261 characters.
    tree.add(deep);  // 261 characters: listed and entered like any other
    tree.add(deep + "below/");
    KeptReports reports;
    EXPECT_EQ(List(tree, {"A/"}, reports),
              QStringList({"A/", "A/" + longName + "/", "A/ok/", deep, deep + "below/"}));
}

TEST(GetSubDirectories2016, SubFoldersOfEachParentComeInNaturalOrder) {
    FakeTree tree;
    for (const char* folder :
         {"A/", "A/img10/", "A/IMG2/", "A/img1/", "A/img10/b10/", "A/img10/B9/", "A/IMG2/x/"}) {
        tree.add(QString::fromLatin1(folder));
    }
    KeptReports reports;
    // Each parent's sub-folders are in natural, case-ignoring order: img1, IMG2, img10 and B9
    // before b10. Whole levels come breadth first.
    EXPECT_EQ(List(tree, {"A/"}, reports),
              QStringList({"A/", "A/img1/", "A/IMG2/", "A/img10/", "A/IMG2/x/", "A/img10/B9/",
                           "A/img10/b10/"}));
}

TEST(GetSubDirectories2016, FolderThatDeniesOrVanishesIsRemovedButWhatItGaveStays) {
    for (int number : {platform::kPermissionDenied, platform::kPathNotFound}) {
        FakeTree tree = AbcdeTree();
        // B reports D and then fails, so B is removed while D, reported before the failure, stays.
        tree.readFails.insert("A/B/", RuntimeError(number, QStringLiteral("denied")));
        KeptReports reports;
        EXPECT_EQ(List(tree, {"A/"}, reports), QStringList({"A/", "A/C/", "A/B/D/", "A/C/E/"}))
            << number;
        EXPECT_TRUE(reports.messages.isEmpty());
    }
}

TEST(GetSubDirectories2016, OtherReadFailuresSkipTheRestSilentlyAndKeepTheFolder) {
    FakeTree tree = AbcdeTree();
    // A reports only B before failing, so C, and with it E, is never seen; A itself is kept.
    tree.children["A/"] = {"B"};  // reading A fails after B, before C
    tree.readFails.insert("A/", RuntimeError(57, QStringLiteral("Device I/O error")));
    KeptReports reports;
    EXPECT_EQ(List(tree, {"A/"}, reports), QStringList({"A/", "A/B/", "A/B/D/"}));
    EXPECT_TRUE(reports.messages.isEmpty());
}

TEST(GetSubDirectories2016, StartFolderThatCannotBeReadIsRemoved) {
    FakeTree tree = AbcdeTree();
    tree.readFails.insert("A/", RuntimeError(platform::kPermissionDenied, "denied"));
    // Nothing is reported before the denial, so the list ends up empty.
    tree.children["A/"].clear();
    KeptReports reports;
    EXPECT_TRUE(List(tree, {"A/"}, reports).isEmpty());
}

TEST(GetSubDirectories2016, FailuresOutsideReadingAreReportedAndTheListingGoesOn) {
    FakeTree tree = AbcdeTree();
    tree.attrFails.insert("A/C/", RuntimeError(platform::kPathFileAccessError,
                                               QStringLiteral("Path/File access error")));
    KeptReports reports;
    // IsDirectory swallows the failure (false), so C is neither examined nor kept.
    EXPECT_EQ(List(tree, {"A/"}, reports), QStringList({"A/", "A/B/", "A/B/D/"}));
    EXPECT_TRUE(reports.messages.isEmpty());

    // Other failures are reported and the listing goes on with the next step.
    FakeTree second = AbcdeTree();
    FolderAccess access = second.access();
    bool thrown = false;
    // Throws on the first event point only; that one failure is reported while every folder is
    // still listed.
    access.doEvents = [&] {
        if (!thrown) {
            thrown = true;
            throw RuntimeError(75, QStringLiteral("Path/File access error"));
        }
    };
    FolderList list({Native("A/")});
    GetSubDirectories2016(list, true, reports, access);
    EXPECT_EQ(Written(list.Entries().join(' ')), "A/ A/B/ A/C/ A/B/D/ A/C/E/");
    ASSERT_EQ(reports.messages.size(), 1);
    // The report gives the error's text, then where it happened, then a request to send it to
    // support.
    EXPECT_EQ(reports.messages[0],
              "Path/File access error\r\nin Pellinor2021/08/31.AddFolder.GetSubDirectories2016 "
              "at line 102\r\rPlease email screenshot of this message to " +
                  platform::SupportEmail());
}

TEST(FolderList, RemoveFirstTakesTheEarliestEqualEntryOnly) {
    // The match is exact and case-sensitive; only the earliest equal entry goes, and false means
    // no entry matched.
    FolderList list({"a/", "b/", "a/", "c/"});
    EXPECT_TRUE(list.RemoveFirst("a/"));
    EXPECT_EQ(list.Entries(), QStringList({"b/", "a/", "c/"}));
    list.Append("a/");
    EXPECT_TRUE(list.RemoveFirst("a/"));
    EXPECT_TRUE(list.RemoveFirst("a/"));
    EXPECT_FALSE(list.RemoveFirst("a/"));
    EXPECT_FALSE(list.RemoveFirst("A/"));
    EXPECT_EQ(list.Entries(), QStringList({"b/", "c/"}));
    EXPECT_EQ(list.Count(), 2);
}

// Real folder trees.

QStringList ListReal(const QString& start, FolderAccess access = FolderAccess()) {
    // With the default FolderAccess, real disk folders are read, and no report is expected.
    KeptReports reports;
    FolderList list({start});
    GetSubDirectories2016(list, true, reports, access);
    EXPECT_TRUE(reports.messages.isEmpty()) << reports.messages.join("\n").toStdString();
    return list.Entries();
}

TEST(GetSubDirectories2016OnDisk, BreadthFirstInNaturalOrder) {
    Tree tree;
    for (const char* folder : {"A/c10/E", "A/C2/D", "A/b/F"}) {
        tree.folder(folder);
    }
    tree.file("A/b/file.gif");
    QStringList expected;
    for (const char* folder : {"A/", "A/b/", "A/C2/", "A/c10/", "A/b/F/", "A/C2/D/", "A/c10/E/"}) {
        expected.append(tree.path(folder));
    }
    EXPECT_EQ(ListReal(tree.path("A/")), expected);
}

TEST(GetSubDirectories2016OnDisk, PathsLongerThanOldLimitsAreListedAndEntered) {
    Tree tree;
    QString deep = QStringLiteral("A");
    // 61-character segments are added until the path is at least 342 characters long; "below" then
    // lies past that length.
    while (tree.path(deep).size() < 342) {
        deep += QLatin1Char('/') + QString(60, QLatin1Char('x'));
    }
    tree.folder(deep + "/below");
    const QStringList listed = ListReal(tree.path("A/"));
    EXPECT_TRUE(listed.contains(tree.path(deep + "/below/")));
    EXPECT_GT(listed.last().size(), 342);
}

TEST(GetSubDirectories2016OnDisk, StartFolderWithoutSubFolders) {
    Tree tree;
    tree.file("only.gif");
    EXPECT_EQ(ListReal(tree.path("")), QStringList({tree.path("")}));
}

// Links to a folder are neither listed nor entered, so the loop back to A ends and outside/ is
// never reached.
TEST(GetSubDirectories2016OnDisk, LinkedFoldersAreNotFollowedSoCyclesEnd) {
    Tree tree;
    tree.folder("A/B");
    tree.folder("outside/inner");
    // Where links cannot be created the test is skipped rather than failed.
    if (!tree.link("A/B/loop", tree.path("A")) || !tree.link("A/away", tree.path("outside"))) {
        GTEST_SKIP() << "links cannot be made here";
    }
    EXPECT_EQ(ListReal(tree.path("A/")), QStringList({tree.path("A/"), tree.path("A/B/")}));
}

// Names with a C0 control character, with DEL or with "?" are skipped along with everything below
// them; names in other scripts are listed and entered.
TEST(GetSubDirectories2016OnDisk, ControlCharacterNamesSkippedOtherScriptsKept) {
    Tree tree;
    if (!QDir().mkpath(tree.path(QStringLiteral("bad\x01name/below")))) {
        GTEST_SKIP() << "this file system takes no control characters in names";
    }
    tree.folder(QStringLiteral("bad\x7fname"));
    tree.folder(QStringLiteral("why?"));
    tree.folder(QStringLiteral("Фото/日本"));
    const QString top = tree.path("");
    EXPECT_EQ(ListReal(top), QStringList({top, tree.path(QStringLiteral("Фото/")),
                                          tree.path(QStringLiteral("Фото/日本/"))}));
}

TEST(GetSubDirectories2016OnDisk, FolderThatVanishesBeforeItIsReadIsLeftOut) {
    // Deleting B while the listing lets events run gives the real "path not found" of a folder
    // that cannot be read; this works also for the superuser, whom mode 000 does not stop.
    Tree tree;
    tree.folder("A/B/D");
    tree.folder("A/C/E");
    FolderAccess access;
    bool examined = false;
    bool removed = false;
    access.getAttr = [&](const QString& path) {
        // Set once the listing has queried B's attributes; removal waits for that so B is first
        // found and then fails to read.
        examined = examined || path == tree.path("A/B/");
        return platform::GetAttr(path);
    };
    // B is removed just after the listing has examined it and before it reads B's sub-folders.
    access.doEvents = [&] {
        if (examined && !removed) {
            // removeRecursively returning true stops further removal attempts.
            removed = QDir(tree.path("A/B")).removeRecursively();
        }
    };
    const QStringList listed = ListReal(tree.path("A/"), access);
    EXPECT_TRUE(removed);
    EXPECT_EQ(listed, QStringList({tree.path("A/"), tree.path("A/C/"), tree.path("A/C/E/")}));
}

TEST(GetSubDirectories2016OnDisk, FolderWithoutPermissionIsRemoved) {
    Tree tree;
    tree.folder("A/B/D");
    tree.folder("A/C");
    // Taking every permission away should make B unreadable; whether it really does is checked
    // right after.
    QFile::setPermissions(tree.path("A/B"), QFileDevice::Permissions());
    if (QDirIterator(tree.path("A/B"), QDir::Dirs | QDir::NoDotAndDotDot).hasNext()) {
        QFile::setPermissions(tree.path("A/B"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner);
        GTEST_SKIP() << "taking the permissions away does not stop this user (the superuser, or "
                        "anybody on Windows); the vanishing-folder test and the injected denial "
                        "cover this path";
    }
    const QStringList listed = ListReal(tree.path("A/"));
    // Owner permissions come back before the checks, so a failing expectation does not leave an
    // unreadable folder behind.
    QFile::setPermissions(tree.path("A/B"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(listed, QStringList({tree.path("A/"), tree.path("A/C/")}));
}

// One folder's files.

class GetFolderFilesTest : public testing::Test {
  protected:
    void SetUp() override {
        // Covers case, a hidden name, a name without a dot and a longer extension; folder.gif
        // shows that folders are not files.
        for (const char* name : {"a.gif", "B.GIF", "c.txt", "noext", ".hidden.gif", "a.gifx"}) {
            tree.file(name);
        }
        tree.folder("folder.gif");
        // True only if all three links were made: one to a file, one dangling and one to a folder.
        links = tree.link("linked.gif", tree.path("a.gif")) &&
                tree.link("dangling.gif", tree.path("missing")) &&
                tree.link("dirlink.gif", tree.path("folder.gif"));
    }

    // The names expected, with "linked.gif" where links could be made.
    QStringList withLink(QStringList names) const {
        // Only the link to a file is expected as a file; the dangling link and the folder link
        // never are.
        if (links) {
            names.append("linked.gif");
            names.sort(Qt::CaseInsensitive);
        }
        return names;
    }

    Tree tree;
    bool links = false;
};

TEST_F(GetFolderFilesTest, MatchesWithoutRegardToCaseInNaturalOrder) {
    const QStringList expected = withLink({".hidden.gif", "a.gif", "B.GIF"});
    // The folder given with or without a trailing separator gives the same result.
    EXPECT_EQ(filelist::GetFolderFiles(tree.root(), "*.GIF"), expected);
    EXPECT_EQ(filelist::GetFolderFiles(tree.path(""), "*.gif"), expected);
}

TEST_F(GetFolderFilesTest, NumberedNamesComeInNumberOrder) {
    for (const char* name : {"img10.gif", "img2.gif", "IMG1.gif", "img001.gif", "img20.gif"}) {
        tree.file(QString::fromLatin1(name));
    }
    // The digit runs are compared by value, so 1 and 001 come ahead of 2, 10 and 20.
    EXPECT_EQ(filelist::GetFolderFiles(tree.root(), "img*.gif"),
              QStringList({"IMG1.gif", "img001.gif", "img2.gif", "img10.gif", "img20.gif"}));
}

TEST_F(GetFolderFilesTest, StarDotStarFindsEveryFileWithOrWithoutExtension) {
    // "*.*" also matches names with no dot; the folder and the links that do not lead to a file
    // are left out.
    EXPECT_EQ(filelist::GetFolderFiles(tree.root(), "*.*"),
              withLink({".hidden.gif", "a.gif", "a.gifx", "B.GIF", "c.txt", "noext"}));
    EXPECT_EQ(filelist::GetFolderFiles(tree.root(), "noext"), QStringList({"noext"}));
    // "?" matches one character, and the match ignores case.
    EXPECT_EQ(filelist::GetFolderFiles(tree.root(), "NO?XT"), QStringList({"noext"}));
}

TEST_F(GetFolderFilesTest, MissingFolderThrowsPathNotFound) {
    try {
        // The missing folder must throw a RuntimeError carrying kPathNotFound, and returning
        // normally fails the test.
        filelist::GetFolderFiles(tree.path("missing"), "*.*");
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), platform::kPathNotFound);
    }
}

TEST(IsExistingFile, FilesYesFoldersAndMissingPathsNo) {
    Tree tree;
    tree.file("plain.gif");
    tree.file(".hidden");
    tree.folder("folder");
    EXPECT_TRUE(filelist::IsExistingFile(tree.path("plain.gif")));
    EXPECT_TRUE(filelist::IsExistingFile(tree.path(".hidden")));
    // A folder is not a file, whether or not it ends in a separator.
    EXPECT_FALSE(filelist::IsExistingFile(tree.path("folder")));
    EXPECT_FALSE(filelist::IsExistingFile(tree.path("folder/")));
    EXPECT_FALSE(filelist::IsExistingFile(tree.path("nothing")));
    EXPECT_FALSE(filelist::IsExistingFile(QString()));
    if (!tree.link("to-file", tree.path("plain.gif")) ||
        !tree.link("to-folder", tree.path("folder")) ||
        !tree.link("dangling", tree.path("nothing"))) {
        GTEST_SKIP() << "links cannot be made here";
    }
    // A link counts only when it leads to a file: the folder link and the dangling link do not
    // count.
    EXPECT_TRUE(filelist::IsExistingFile(tree.path("to-file")));
    EXPECT_FALSE(filelist::IsExistingFile(tree.path("to-folder")));
    EXPECT_FALSE(filelist::IsExistingFile(tree.path("dangling")));
}

TEST(HasUnsupportedChars, OnlyControlCharactersAndTheQuestionMark) {
    struct Case {
        QString name;
        bool expected;
    };
    // Unsupported are the C0 controls (below 32), DEL (127), the C1 controls (128 to 159) and "?".
    // 0xA0, other scripts and the empty name are fine.
    const Case cases[] = {
        {"", false},
        {"holiday 2021", false},
        {QStringLiteral("Фото 日本 Ä"), false},
        {QString(QChar(0xA0)), false},  // first code after the C1 controls
        {"why?", true},
        {QStringLiteral("tab\there"), true},
        {QString(QChar(31)), true},
        {QString(QChar(127)), true},
        {QString(QChar(0x85)), true},
        {QString(QChar(159)), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(filelist::HasUnsupportedChars(c.name), c.expected) << c.name.toStdString();
    }
}

TEST(BrowseForFolder, PassesTitleAndStartFolderAndReturnsTheAnswer) {
    platform::ScriptedDialogs dialogs;
    dialogs.folderAnswers.enqueue("/home/user/pictures");
    EXPECT_EQ(filelist::BrowseForFolder(dialogs, "Please select folder:", "/home"),
              "/home/user/pictures");
    // With the answer queue empty, the picker returns an empty string, as a Cancel would.
    EXPECT_EQ(filelist::BrowseForFolder(dialogs, "Please select folder:", ""), "");
    ASSERT_EQ(dialogs.folderRequests.size(), 2);
    EXPECT_EQ(dialogs.folderRequests[0].first, "Please select folder:");
    EXPECT_EQ(dialogs.folderRequests[0].second, "/home");
}

}  // namespace
