#pragma once
// A settings store for tests: a real INI store in a temporary folder that also records every
// write in order, and can be told to fail.

#include <QList>
#include <QPair>
#include <QTemporaryDir>
#include <memory>
#include <ostream>
#include <stdexcept>

#include "settings/qsettings_store.h"

// Readable texts in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace testing_support {

using Write = QPair<QString, QString>;

class RecordingStore : public settings::SettingsStore {
  public:
    RecordingStore() : store_(std::make_unique<settings::QSettingsStore>(path())) {}

    QString ReadSetting(const QString& key, const QString& defaultValue) override {
        if (failReads) {
            throw std::runtime_error("store unreadable");
        }
        return store_->ReadSetting(key, defaultValue);
    }
    void WriteSetting(const QString& key, const QString& value) override {
        writes.append({key, value});
        store_->WriteSetting(key, value);
    }

    // Stores a value without recording it (the state left by an earlier run).
    void Seed(const QString& key, const QString& value) { store_->WriteSetting(key, value); }

    // The value as a fresh store on the same file reads it, "<missing>" when absent.
    QString Stored(const QString& key) const {
        settings::QSettingsStore fresh(path());
        return fresh.ReadSetting(key, QStringLiteral("<missing>"));
    }

    // The program starting again: a new store object over the same file.
    void Reopen() { store_ = std::make_unique<settings::QSettingsStore>(path()); }

    QString path() const { return dir_.filePath(QStringLiteral("Tevalon/Brindlemark.ini")); }

    QList<Write> writes;
    bool failReads = false;

  private:
    QTemporaryDir dir_;
    std::unique_ptr<settings::QSettingsStore> store_;
};

}  // namespace testing_support
