// On Windows the attribute values are the file system's own; the tests set them with the system
// call and read them back through the program's queries.
#include <windows.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/directory_search.h"
#include "platform/file_attributes.h"
#include "platform/runtime_error.h"

namespace {

using namespace platform;

// Fixture that creates files and folders with chosen attributes through SetFileAttributesW and
// checks them against GetAttr, QueryFile, SearchFiles and ReadSubFolders. archived() reads the
// archive bit as the file system holds it, and expectations OR it in wherever the test did not set
// that bit itself. TearDown resets every file's attributes so that read-only files do not block
// removal of the temporary folder.
class FileAttributesTest : public testing::Test {
  protected:
    QString path(const QString& name) const {
        return QDir::toNativeSeparators(temp.path() + "/" + name);
    }
    void file(const QString& name, DWORD attributes = FILE_ATTRIBUTE_NORMAL) const {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        // Attributes are set after the file is closed; FILE_ATTRIBUTE_NORMAL, the default, clears
        // any others.
        ASSERT_TRUE(SetFileAttributesW(path(name).toStdWString().c_str(), attributes));
    }
    void folder(const QString& name, DWORD attributes = 0) const {
        ASSERT_TRUE(QDir().mkpath(path(name)));
        // A folder given no attributes is left as it was created; otherwise
        // FILE_ATTRIBUTE_DIRECTORY is added to the given ones.
        if (attributes != 0) {
            ASSERT_TRUE(SetFileAttributesW(path(name).toStdWString().c_str(),
                                           attributes | FILE_ATTRIBUTE_DIRECTORY));
        }
    }
    void TearDown() override {
        // Read-only files would outlive the temporary folder.
        for (const QString& name : QDir(temp.path()).entryList(QDir::Files | QDir::Hidden)) {
            SetFileAttributesW(path(name).toStdWString().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
    }
    // The archive bit of `name` as the file system keeps it. Wine keeps none and shows every file
    // as archived; Windows clears it when told to.
    int archived(const QString& name) const {
        // The mask yields either 0 or exactly the archive bit, ready to be ORed into an expected
        // value.
        return int(GetFileAttributesW(path(name).toStdWString().c_str()) & FILE_ATTRIBUTE_ARCHIVE);
    }
    QTemporaryDir temp;
};

TEST_F(FileAttributesTest, TheFileSystemsOwnValues) {
    file("normal.gif");
    file("archived.gif", FILE_ATTRIBUTE_ARCHIVE);
    file("hidden.gif", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    file("locked.gif", FILE_ATTRIBUTE_READONLY);
    file("system.gif", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN);
    folder("plain");
    folder("guarded", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);

    EXPECT_EQ(GetAttr(path("normal.gif")), 0 | archived("normal.gif"));
    EXPECT_EQ(GetAttr(path("archived.gif")), kAttributeArchive);
    EXPECT_EQ(GetAttr(path("hidden.gif")), 34);
    EXPECT_EQ(GetAttr(path("locked.gif")), kAttributeReadOnly | archived("locked.gif"));
    EXPECT_EQ(GetAttr(path("system.gif")),
              kAttributeSystem | kAttributeHidden | archived("system.gif"));
    EXPECT_EQ(GetAttr(path("plain")), kAttributeDirectory);
    // A trailing backslash still names the folder.
    EXPECT_EQ(GetAttr(path("plain") + "\\"), kAttributeDirectory);
    EXPECT_EQ(GetAttr(path("guarded")), 22);
}

TEST_F(FileAttributesTest, QueryFileAgreesWithGetAttrAndTheExistenceTest) {
    file("plain.gif", FILE_ATTRIBUTE_ARCHIVE);
    file("hidden.gif", FILE_ATTRIBUTE_HIDDEN);
    folder("folder");
    for (const char* name : {"plain.gif", "hidden.gif", "folder", "nothing"}) {
        const FileStatus status = QueryFile(path(name));
        EXPECT_EQ(status.existingFile, IsExistingFilePath(path(name))) << name;
        // `exists` must agree with QFileInfo::exists for files, folders and missing paths alike.
        EXPECT_EQ(status.exists, QFileInfo::exists(path(name))) << name;
        if (status.exists) {
            EXPECT_EQ(status.attributes, GetAttr(path(name))) << name;
        }
    }
    EXPECT_TRUE(QueryFile(path("plain.gif")).existingFile);
    // A folder exists but is not an existing file.
    EXPECT_FALSE(QueryFile(path("folder")).existingFile);
    EXPECT_FALSE(IsExistingFilePath(QString()));
}

TEST_F(FileAttributesTest, SearchFindsFilesOfEveryKindWithTheirAttributes) {
    file("Ärger.GIF", FILE_ATTRIBUTE_ARCHIVE);
    file("写真.gif", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    file("system.gif", FILE_ATTRIBUTE_SYSTEM);
    file("plain.txt");
    folder("folder.gif");
    QMap<QString, int> found;
    // path("") is the temporary folder with a trailing separator. Hidden and system files are
    // found with their attributes, while the folder "folder.gif" is left out although its name
    // matches.
    for (const FoundFile& f : SearchFiles(path(""), "*.gif")) {
        found.insert(f.name, f.attributes);
    }
    const QMap<QString, int> expected = {
        {QStringLiteral("Ärger.GIF"), kAttributeArchive},
        {QStringLiteral("写真.gif"), 34},
        {QStringLiteral("system.gif"), kAttributeSystem | archived("system.gif")},
    };
    EXPECT_EQ(found, expected);
}

TEST_F(FileAttributesTest, SubFoldersAreTheFoldersOfAFolder) {
    folder("one");
    folder("two", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    file("file.gif");
    QStringList names;
    ReadSubFolders(path(""), [&](const QString& name) { names.append(name); });
    names.sort();
    // The hidden system folder is listed like any other, and the file is not.
    EXPECT_EQ(names, QStringList({"one", "two"}));
}

TEST_F(FileAttributesTest, UnreadableFoldersThrowPathNotFound) {
    file("file.gif");
    // A missing folder, a file and the empty path each make ReadSubFolders throw kPathNotFound.
    for (const QString& folder : {path("nothing"), path("file.gif"), QString()}) {
        try {
            ReadSubFolders(folder, [](const QString&) {});
            ADD_FAILURE() << "no error for " << folder.toStdString();
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), kPathNotFound) << folder.toStdString();
        }
    }
}

}  // namespace
