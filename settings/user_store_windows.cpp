#include <QSettings>

#include "settings/qsettings_store.h"

namespace settings {

// The registry area where classic programs keep their settings, so that values written by earlier
// releases of the program are found again.
std::unique_ptr<QSettingsStore> OpenUserSettingsStore() {
    const QString root =
        QStringLiteral("HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\");
    auto settings = std::make_unique<QSettings>(
        root + kApplicationName + QLatin1Char('\\') + kSectionName, QSettings::NativeFormat);
    return std::make_unique<QSettingsStore>(std::move(settings), QString());
}

}  // namespace settings
