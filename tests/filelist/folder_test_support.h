#pragma once
// Helpers for the folder tests: real trees in a temporary folder, an in-memory settings store, a
// window pointer that records its values, and an error sink that keeps the reports.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <ostream>
#include <stdexcept>

#include "filelist/window_pointer.h"
#include "platform/error_report.h"
#include "platform/file_attributes.h"
#include "platform/platform.h"
#include "settings/memory_store.h"

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace folder_tests {

// A tree under a temporary folder. Paths given to it are relative and use "/"; the paths it gives
// back are in the platform's form, as the program's own are.
class Tree {
  public:
    Tree() : root_(platform::NativePath(temp_.path() + QStringLiteral("/tree"))) {
        QDir().mkpath(root_);
    }

    // The top folder, without a trailing separator.
    const QString& root() const { return root_; }
    QString path(const QString& relative) const {
        return root_ + platform::kSeparator + platform::NativePath(relative);
    }

    void folder(const QString& relative) const { QDir().mkpath(path(relative)); }
    void file(const QString& relative, const QByteArray& content = QByteArray()) const {
        QFile f(path(relative));
        QDir().mkpath(QFileInfo(f).absolutePath());
        f.open(QIODevice::WriteOnly);
        f.write(content);
    }
    // Makes a symbolic link; false where the platform's C++ library cannot (MinGW's).
    [[nodiscard]] bool link(const QString& relative, const QString& target) const {
        std::error_code error;
        std::filesystem::create_symlink(QFile::encodeName(target).toStdString(),
                                        QFile::encodeName(path(relative)).toStdString(), error);
        return !error;
    }

    // Names in `relative` in the order the file system gives them (readdir order on Linux).
    QStringList readdirOrder(const QString& relative) const {
        QStringList names;
        QDirIterator it(path(relative),
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            names.append(it.nextFileInfo().fileName());
        }
        return names;
    }

  private:
    QTemporaryDir temp_;
    QString root_;
};

// Whether the file system reports `path` as exactly archived and hidden (value 34), which the
// folder add leaves out. Wine does for names beginning with "." (hidden, and every file archived);
// Linux and Windows do not.
inline bool ArchivedAndHidden(const QString& path) {
    return platform::GetAttr(path) == platform::kAttributeArchive + platform::kAttributeHidden;
}

// The in-memory store, told to fail when one key is written.
class MemorySettings : public settings::MemoryStore {
  public:
    void WriteSetting(const QString& key, const QString& value) override {
        if (key == failWritesOf) {
            throw std::runtime_error("store unwritable");
        }
        MemoryStore::WriteSetting(key, value);
    }
    QString failWritesOf;
};

class RecordingPointer : public filelist::WindowPointer {
  public:
    int MousePointer() const override { return pointer; }
    void SetMousePointer(int value) override {
        pointer = value;
        history.append(value);
    }
    int pointer = filelist::kWindowPointerDefault;
    QList<int> history;
};

class KeptReports : public platform::ErrorSink {
  public:
    void report(const QString& message) override { messages.append(message); }
    QStringList messages;
};

}  // namespace folder_tests
