/*
 * Thin wrappers that map a Key onto store calls. Only the two-argument ReadKey uses the key's
 * fallback.
 */
#include "settings/setting_keys.h"

namespace settings {

QString ReadKey(SettingsStore& store, const Key& key) {
    return store.ReadSetting(key.name, key.fallback);
}

QString ReadKey(SettingsStore& store, const Key& key, const QString& liveDefault) {
    return store.ReadSetting(key.name, liveDefault);
}

void WriteKey(SettingsStore& store, const Key& key, const QString& value) {
    store.WriteSetting(key.name, value);
}

}  // namespace settings
