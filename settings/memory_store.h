#pragma once
// A settings store held in memory: for a window or tool that must not touch the user's store.

#include <QMap>

#include "settings/settings_store.h"

namespace settings {

class MemoryStore : public SettingsStore {
  public:
    QString ReadSetting(const QString& key, const QString& defaultValue) override {
        return values_.value(key, defaultValue);
    }
    void WriteSetting(const QString& key, const QString& value) override { values_[key] = value; }

  private:
    QMap<QString, QString> values_;
};

}  // namespace settings
