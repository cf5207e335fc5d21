#pragma once
// The settings store over QSettings: an INI file on Linux, the per-user registry on Windows.

#include <QString>
#include <memory>

#include "settings/settings_store.h"

class QSettings;

namespace settings {

// Application and section names under which every key is filed.
inline const QString kApplicationName = QStringLiteral("Tevalon");
inline const QString kSectionName = QStringLiteral("Brindlemark");

class QSettingsStore : public SettingsStore {
  public:
    // An INI file at `iniPath`, keys in the section "Brindlemark". The file and its folder are
    // created on the first write.
    explicit QSettingsStore(const QString& iniPath);

    // Keys of `settings` inside `group` (empty for the top level); takes ownership.
    QSettingsStore(std::unique_ptr<QSettings> settings, QString group);

    ~QSettingsStore() override;

    QString ReadSetting(const QString& key, const QString& defaultValue) override;

    // Writes through to the backing file or registry at once, so that a value survives the
    // program being ended right after the change.
    void WriteSetting(const QString& key, const QString& value) override;

    // Where the values live: the INI file path, or the registry key.
    QString Location() const;

  private:
    QString Qualified(const QString& key) const;

    std::unique_ptr<QSettings> settings_;
    QString group_;
};

// The user's own store: on Linux "Tevalon/Brindlemark.ini" in the user's configuration folder
// (normally ~/.config); on Windows HKEY_CURRENT_USER\Software\VB and VBA Program
// Settings\Tevalon\Brindlemark.
std::unique_ptr<QSettingsStore> OpenUserSettingsStore();

}  // namespace settings
