/*
 * Tests for how GetAttr, QueryFile and SearchFiles map Unix files onto attribute flags. A leading
 * dot gives kAttributeHidden, and a symbolic link gives kAttributeReparsePoint, plus
 * kAttributeDirectory when it points at a folder. A file the user cannot write gives
 * kAttributeReadOnly. The fixture builds files, folders and links inside a temporary folder by
 * name.
 */
#include "platform/file_attributes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>

#include "platform/directory_search.h"
#include "platform/runtime_error.h"

namespace {

using namespace platform;

class FileAttributesTest : public testing::Test {
  protected:
    QString path(const QString& name) const { return temp.path() + "/" + name; }
    void file(const QString& name) const {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    void link(const QString& name, const QString& target) const {
        // create_symlink takes the target first and the new link second; encodeName converts both
        // to the local file-name encoding.
        std::filesystem::create_symlink(QFile::encodeName(path(target)).toStdString(),
                                        QFile::encodeName(path(name)).toStdString());
    }
    QTemporaryDir temp;
};

TEST_F(FileAttributesTest, LinuxMapping) {
    file("plain.gif");
    file(".hidden.gif");
    QDir().mkpath(path("folder"));
    QDir().mkpath(path(".config"));
    link("file-link", "plain.gif");
    link("folder-link", "folder");
    link("dangling", "nothing");

    EXPECT_EQ(GetAttr(path("plain.gif")), 0);
    EXPECT_EQ(GetAttr(path(".hidden.gif")), kAttributeHidden);
    EXPECT_EQ(GetAttr(path("folder")), kAttributeDirectory);
    // A trailing separator still names the folder.
    EXPECT_EQ(GetAttr(path("folder/")), kAttributeDirectory);
    EXPECT_EQ(GetAttr(path(".config/")), kAttributeDirectory | kAttributeHidden);
    // A link to a plain file reports only the link flag, not the attributes of its target.
    EXPECT_EQ(GetAttr(path("file-link")), kAttributeReparsePoint);
    EXPECT_EQ(GetAttr(path("folder-link")), kAttributeReparsePoint | kAttributeDirectory);
    // A link whose target is missing still exists as a link, so GetAttr reports it instead of
    // throwing.
    EXPECT_EQ(GetAttr(path("dangling")), kAttributeReparsePoint);
}

TEST_F(FileAttributesTest, ReadOnlyWhenTheUserCannotWrite) {
    file("locked.gif");
    // Only the read bits for owner and group remain, so no write permission is left.
    QFile::setPermissions(path("locked.gif"), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    // The superuser may write any file, so for it nothing is read-only.
    EXPECT_EQ(GetAttr(path("locked.gif")), geteuid() == 0 ? 0 : kAttributeReadOnly);
}

TEST_F(FileAttributesTest, QueryFileAgreesWithGetAttrAndTheExistenceTest) {
    file("plain.gif");
    QDir().mkpath(path("folder"));
    link("file-link", "plain.gif");
    link("dangling", "nothing");
    for (const char* name : {"plain.gif", "folder", "file-link", "dangling", "nothing"}) {
        const FileStatus status = QueryFile(path(name));
        EXPECT_EQ(status.existingFile, IsExistingFilePath(path(name))) << name;
        // Attributes are compared only for existing paths, because GetAttr throws for missing
        // ones.
        if (status.exists) {
            EXPECT_EQ(status.attributes, GetAttr(path(name))) << name;
        }
    }
    EXPECT_FALSE(QueryFile(path("nothing")).exists);
}

TEST(SearchFiles, NonAsciiNamesMatchLikeAsciiOnes) {
    QTemporaryDir temp;
    for (const char* name : {"Ärger.GIF", "写真.gif", "plain.txt"}) {
        QFile f(temp.path() + "/" + QString::fromUtf8(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QStringList names;
    // Only names matching "*.gif" regardless of case should come back, and ordinary files carry no
    // attributes.
    for (const FoundFile& found : SearchFiles(temp.path(), "*.gif")) {
        names.append(found.name);
        EXPECT_EQ(found.attributes, 0);
    }
    // Sorting lets the comparison ignore the order in which the search returns names.
    names.sort();
    EXPECT_EQ(names, QStringList({QStringLiteral("Ärger.GIF"), QStringLiteral("写真.gif")}));
}

}  // namespace
