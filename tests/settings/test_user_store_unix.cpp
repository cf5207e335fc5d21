/*
 * Checks that the user's store is Tevalon/Brindlemark.ini under XDG_CONFIG_HOME, pointing that
 * variable at a temporary folder and restoring it afterwards.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "settings/qsettings_store.h"

namespace {

TEST(UserStore, IsInTheConfigurationFolder) {
    QTemporaryDir dir;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    {
        auto store = settings::OpenUserSettingsStore();
        EXPECT_EQ(store->location(), dir.path() + "/Tevalon/Brindlemark.ini");
        store->WriteSetting("Check1", "1");
    }
    // The file exists once the store is gone.
    EXPECT_TRUE(QFile::exists(dir.path() + "/Tevalon/Brindlemark.ini"));
    qputenv("XDG_CONFIG_HOME", saved);
}

}  // namespace
