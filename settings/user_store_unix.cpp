/*
 * Opens the user's store as an INI file named after the section, in a folder named after the
 * application, under the configuration location QStandardPaths reports.
 */
#include <QSettings>
#include <QStandardPaths>

#include "settings/qsettings_store.h"

namespace settings {

std::unique_ptr<QSettingsStore> OpenUserSettingsStore() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return std::make_unique<QSettingsStore>(folder + QLatin1Char('/') + kApplicationName +
                                            QLatin1Char('/') + kSectionName +
                                            QStringLiteral(".ini"));
}

}  // namespace settings
