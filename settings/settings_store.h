#pragma once
// The per-user settings store: named text values under application "Tevalon", section
// "Brindlemark". The program reads and writes only through the key table (settings/setting_keys.h).

#include <QString>

namespace settings {

class SettingsStore {
  public:
    virtual ~SettingsStore() = default;

    // The stored value of `key`, or `defaultValue` when the key does not exist. A key stored with
    // an empty value reads as "".
    virtual QString ReadSetting(const QString& key, const QString& defaultValue) = 0;

    // Stores `value` under `key`, replacing any earlier value.
    virtual void WriteSetting(const QString& key, const QString& value) = 0;
};

}  // namespace settings
