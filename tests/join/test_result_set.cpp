/*
 * Tests ResultSet, which stages made files from a scratch folder and puts them in place only on
 * Commit. Add pairs a made file with its destination and leaves the destination untouched.
 * Commit(base, extension) installs the staged files and removes earlier results named base or
 * base-N with that extension. It leaves look-alike names, folders and other extensions. If an Add
 * fails and Commit is never called, the output folder is left as it was. Each test runs in its own
 * temporary folder with out and scratch subfolders.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "join/result_set.h"
#include "platform/runtime_error.h"
#include "tests/file_support.h"

namespace {

using filetest::Read;
using filetest::Write;

class ResultSetTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(Out()));
        ASSERT_TRUE(QDir().mkpath(Scratch()));
    }
    // Paths in the platform's own form, as the job hands them over ("\\" on Windows).
    QString Out(const QString& name = {}) const {
        // An empty name gives the folder itself; either way the separators match the platform's.
        return QDir::toNativeSeparators(dir.path() + "/out" + (name.isEmpty() ? "" : "/" + name));
    }
    QString Scratch() const { return QDir::toNativeSeparators(dir.path() + "/scratch"); }
    QStringList Names() const {
        // Sorted by name and including system entries, so the whole listing can be compared
        // exactly.
        return QDir(Out()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot,
                                     QDir::Name);
    }
    // A made GIF in the scratch folder.
    QString Made(const QString& name, const QByteArray& bytes) {
        const QString path = Scratch() + QDir::separator() + name;
        Write(path, bytes);
        return path;
    }
    // An earlier job's set and files of the user that only look alike.
    void SeedEarlierSet() {
        // After a commit, only joined.gif, joined-3, joined-10 and the joined-5 link are gone.
        // Leading zeros, an empty or non-numeric number, an extra suffix, another prefix and a
        // doubled extension do not count as parts.
        for (const char* name :
             {"joined.gif", "joined-1.gif", "joined-2.gif", "joined-3.gif", "joined-10.gif",
              "joined-01.gif", "joined-x.gif", "joined-.gif", "joined-2x.gif", "joined.bmp",
              "joined-2.gif.bak", "my-joined.gif", "joined.gif.gif"}) {
            Write(Out(name), QByteArray("old ") + name);
        }
        // A folder named like a part; both commit tests expect it to stay.
        QDir().mkpath(Out("joined-4.gif"));  // a folder
        Write(dir.path() + "/target", "linked");
        // On Windows a shortcut file: named like a part all the same, and removed as one.
        ASSERT_TRUE(QFile::link(dir.path() + "/target", Out("joined-5.gif")));
    }

    QTemporaryDir dir;
};

TEST_F(ResultSetTest, PartsReplaceTheEarlierSetAsAWhole) {
    SeedEarlierSet();
    join::ResultSet set;
    set.Add(Made("joined-1.gif", "new 1"), Out("joined-1.gif"));
    set.Add(Made("joined-2.gif", "new 2"), Out("joined-2.gif"));
    EXPECT_EQ(Read(Out("joined-1.gif")), "old joined-1.gif");  // nothing in place yet
    set.Commit(Out("joined"));

    // Written lists the destinations in the order they were added.
    EXPECT_EQ(set.Written(), (QStringList{Out("joined-1.gif"), Out("joined-2.gif")}));
    EXPECT_EQ(Read(Out("joined-1.gif")), "new 1");
    EXPECT_EQ(Read(Out("joined-2.gif")), "new 2");
    EXPECT_EQ(Names(),
              (QStringList{"joined-.gif", "joined-01.gif", "joined-1.gif", "joined-2.gif",
                           "joined-2.gif.bak", "joined-2x.gif", "joined-4.gif", "joined-x.gif",
                           "joined.bmp", "joined.gif.gif", "my-joined.gif"}));
    EXPECT_EQ(Read(dir.path() + "/target"), "linked");  // the link went, its target stays
    EXPECT_EQ(Read(Out("joined.bmp")), "old joined.bmp");
}

// A single result named base.gif also removes every earlier base-N.gif part.
TEST_F(ResultSetTest, OneResultReplacesEarlierParts) {
    SeedEarlierSet();
    join::ResultSet set;
    set.Add(Made("joined.gif", "new"), Out("joined.gif"));
    set.Commit(Out("joined"));
    EXPECT_EQ(Read(Out("joined.gif")), "new");
    EXPECT_EQ(Names(), (QStringList{"joined-.gif", "joined-01.gif", "joined-2.gif.bak",
                                    "joined-2x.gif", "joined-4.gif", "joined-x.gif", "joined.bmp",
                                    "joined.gif", "joined.gif.gif", "my-joined.gif"}));
}

// A set of PNG parts replaces an earlier set of PNGs and leaves the GIFs, another kind of result.
TEST_F(ResultSetTest, PngPartsReplaceEarlierPngsOnly) {
    SeedEarlierSet();
    // joined-3.png.gif ends in .gif, so the png commit must leave it like the other GIFs.
    for (const char* name : {"joined.png", "joined-1.png", "joined-3.png", "joined-3.png.gif"}) {
        Write(Out(name), QByteArray("old ") + name);
    }
    const QStringList gifs = Names().filter(QRegularExpression("gif$"));
    join::ResultSet set;
    set.Add(Made("joined-1.png", "new 1"), Out("joined-1.png"));
    set.Add(Made("joined-2.png", "new 2"), Out("joined-2.png"));
    set.Commit(Out("joined"), "png");
    EXPECT_EQ(Read(Out("joined-1.png")), "new 1");
    EXPECT_EQ(Read(Out("joined-2.png")), "new 2");
    EXPECT_FALSE(QFileInfo::exists(Out("joined.png")));
    EXPECT_FALSE(QFileInfo::exists(Out("joined-3.png")));
    EXPECT_EQ(Names().filter(QRegularExpression("gif$")), gifs);
}

TEST_F(ResultSetTest, AFailingPartLeavesTheEarlierSetAsItWas) {
    SeedEarlierSet();
    const QStringList before = Names();
    {
        join::ResultSet set;
        set.Add(Made("joined-1.gif", "new 1"), Out("joined-1.gif"));
        // While this object lives, the next Add is expected to throw a disk-full RuntimeError that
        // names the destination.
        const filetest::FullDiskAfter fullDisk(0);
        try {
            set.Add(Made("joined-2.gif", "new 2"), Out("joined-2.gif"));
            ADD_FAILURE() << "the second part was written";
        } catch (const platform::RuntimeError& e) {
            EXPECT_EQ(e.description(), "No space left on device: " + Out("joined-2.gif"));
        }
    }  // never committed
    EXPECT_EQ(Names(), before);
    EXPECT_EQ(Read(Out("joined-1.gif")), "old joined-1.gif");
    EXPECT_EQ(Read(Out("joined-2.gif")), "old joined-2.gif");
}

}  // namespace
