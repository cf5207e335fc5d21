/*
 * Tests QSettingsStore on an INI file in a temporary folder: defaults for missing keys, writes
 * that reach the file at once, the section keys are stored under, exact round trips of awkward
 * text, and the ReadKey and WriteKey helpers. readFresh opens a second store on the same path, so
 * each check sees what is in the file and not what the first store holds in memory.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "settings/qsettings_store.h"
#include "settings/setting_keys.h"

using settings::QSettingsStore;

namespace {

class SettingsStoreTest : public ::testing::Test {
  protected:
    // The "sub" folder does not exist at first, so the store has to create it before the file can
    // be written.
    QString iniPath() const { return dir.filePath(QStringLiteral("sub/Brindlemark.ini")); }

    // Reads through a second store on the same file, as the next start of the program would.
    QString readFresh(const QString& key, const QString& fallback = QStringLiteral("<missing>")) {
        QSettingsStore fresh(iniPath());
        return fresh.ReadSetting(key, fallback);
    }

    QTemporaryDir dir;
};

// A missing key gives the caller's default, but a stored empty string counts as present, so the
// default "/home/u/Desktop/" is not used for Text1.
TEST_F(SettingsStoreTest, MissingKeyGivesTheDefaultAndEmptyValueDoesNot) {
    QSettingsStore store(iniPath());
    EXPECT_EQ(store.ReadSetting("Extension", "gif"), "gif");
    store.WriteSetting("Text1", "");
    EXPECT_EQ(store.ReadSetting("Text1", "/home/u/Desktop/"), "");
    EXPECT_EQ(readFresh("Text1"), "");
    // Reading Extension with a default did not write that default back to the file.
    EXPECT_EQ(readFresh("Extension"), "<missing>");
}

TEST_F(SettingsStoreTest, LaterWriteReplacesEarlierAndReachesTheFileAtOnce) {
    QSettingsStore store(iniPath());
    store.WriteSetting("Slider2", "40");
    // The second write replaces the first value instead of adding a second entry.
    store.WriteSetting("Slider2", "75");
    EXPECT_EQ(store.ReadSetting("Slider2", "1"), "75");
    // The first store is still alive: the value must already be on disk.
    EXPECT_EQ(readFresh("Slider2"), "75");
}

TEST_F(SettingsStoreTest, KeysLiveInTheBrindlemarkSection) {
    {
        QSettingsStore store(iniPath());
        store.WriteSetting("Option1", "True");
        // location() reports the same INI path the store was opened with.
        EXPECT_EQ(store.location(), iniPath());
    }
    QFile file(iniPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Line ends are the platform's own (CR LF on Windows).
    const QString text = QString::fromUtf8(file.readAll()).remove(QLatin1Char('\r'));
    // Option1 is expected directly under a [Brindlemark] header, not under another section.
    EXPECT_TRUE(text.contains("[Brindlemark]\nOption1=True")) << text.toStdString();
}

TEST_F(SettingsStoreTest, AwkwardTextsComeBackExactly) {
    // These texts hold INI separators, outer spaces, an @ prefix QSettings could take for its own
    // type notation, quotes, backslashes, control characters, non-Latin letters, and lines that
    // look like comments or section headers.
    const QStringList values = {
        "/home/u/a,b;c=d/",
        "  leading and trailing  ",
        "@String(x)",
        "\"quoted\" \\back\\",
        "tab\there\r\nline",
        "/home/jörg/Bilder/日本/",
        "#not a comment",
        "[not a section]",
        QString::fromUtf8("\xF0\x9F\x98\x80 emoji"),
        "True",
    };
    QSettingsStore store(iniPath());
    for (int i = 0; i < values.size(); ++i) {
        store.WriteSetting(QString("K%1").arg(i), values[i]);
    }
    for (int i = 0; i < values.size(); ++i) {
        EXPECT_EQ(readFresh(QString("K%1").arg(i)), values[i]) << i;
    }
}

TEST_F(SettingsStoreTest, EveryEightBitCodeSurvives) {
    QString all;
    QString reversed;
    // Codes 1 to 255 each appear once, covering control characters and the upper half; code 0 is
    // left out.
    for (int code = 1; code <= 255; ++code) {
        all.append(QChar(code));
        reversed.prepend(QChar(code));
    }
    QSettingsStore store(iniPath());
    store.WriteSetting("Snapshot", all);
    store.WriteSetting("Reversed", reversed);
    EXPECT_EQ(readFresh("Snapshot"), all);
    EXPECT_EQ(readFresh("Reversed"), reversed);
}

TEST_F(SettingsStoreTest, KeysAreReadAndWrittenUnderTheirStoredNames) {
    QSettingsStore store(iniPath());
    // Missing: the key's fallback, or the live default the reader gives.
    EXPECT_EQ(settings::ReadKey(store, settings::kExtensionKey), "gif");
    EXPECT_EQ(settings::ReadKey(store, settings::kVerticalKey), "0");
    EXPECT_EQ(settings::ReadKey(store, settings::kPercentKey, "55"), "55");
    // Present, even empty: the stored text.
    settings::WriteKey(store, settings::kExtensionKey, "");
    settings::WriteKey(store, settings::kPercentKey, "75");
    settings::WriteKey(store, settings::kColorKeys[5], "True");
    EXPECT_EQ(settings::ReadKey(store, settings::kExtensionKey), "");
    EXPECT_EQ(settings::ReadKey(store, settings::kPercentKey, "55"), "75");
    // The keys are stored under other names: kExtensionKey as "Extension", kPercentKey as
    // "Slider2", and kColorKeys[5] as "Option26".
    EXPECT_EQ(readFresh("Extension"), "");
    EXPECT_EQ(readFresh("Slider2"), "75");
    EXPECT_EQ(readFresh("Option26"), "True");
}

}  // namespace
