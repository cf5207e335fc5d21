#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

#include "platform/platform.h"

namespace platform {

namespace {

bool IsSeparator(QChar c) {
    return c == QLatin1Char('/') || c == kSeparator;
}

}  // namespace

bool PathExists(const QString& path) {
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool IsDirectory(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString OutputFolderPath(const QString& text) {
    QString folder = text.trimmed();
    if (folder.isEmpty()) {
        return folder;
    }
    if (folder.startsWith(QLatin1Char('~')) && (folder.size() == 1 || IsSeparator(folder[1]))) {
        folder = QDir::toNativeSeparators(QDir::homePath()) + folder.mid(1);
    }
    if (!IsSeparator(folder.back())) {
        folder += kSeparator;
    }
    return folder;
}

QString FolderWriteProblem(const QString& folder) {
    // A name of its own, made exclusively, so that no file of the user's is ever opened.
    QTemporaryFile probe(folder + QStringLiteral("/.brindlemark-probe-XXXXXX"));
    probe.setAutoRemove(false);
    if (!probe.open()) {
        return probe.errorString();
    }
    probe.close();
    if (!probe.remove()) {
        return probe.errorString();
    }
    return QString();
}

QString MakeFolder(const QString& folder) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(folder.toStdU16String()), error);
    if (error) {
        return QString::fromLocal8Bit(error.message());
    }
    return IsDirectory(folder) ? QString() : QStringLiteral("Not a folder");
}

}  // namespace platform
