/*
 * Keeps settings as text in a QSettings object it owns, prefixing each key with an optional group.
 * A read falls back to the caller's default only when the key is absent.
 */
#include "settings/qsettings_store.h"

#include <QSettings>

namespace settings {

QSettingsStore::QSettingsStore(const QString& iniPath)
    : QSettingsStore(std::make_unique<QSettings>(iniPath, QSettings::IniFormat), kSectionName) {}

QSettingsStore::QSettingsStore(std::unique_ptr<QSettings> settings, QString group)
    : settings_(std::move(settings)), group_(std::move(group)) {}

QSettingsStore::~QSettingsStore() = default;

QString QSettingsStore::Qualified(const QString& key) const {
    // With group "Brindlemark", key "Gap" becomes "Brindlemark/Gap".
    return group_.isEmpty() ? key : group_ + QLatin1Char('/') + key;
}

QString QSettingsStore::ReadSetting(const QString& key, const QString& defaultValue) {
    const QString name = Qualified(key);
    // Testing for presence first lets a key stored empty read as "" rather than the default.
    if (!settings_->contains(name)) {
        return defaultValue;
    }
    return settings_->value(name).toString();
}

void QSettingsStore::WriteSetting(const QString& key, const QString& value) {
    settings_->setValue(Qualified(key), value);
    settings_->sync();
}

QString QSettingsStore::Location() const {
    return settings_->fileName();
}

}  // namespace settings
