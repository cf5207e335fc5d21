/*
 * Both checks answer false for an empty path before QFileInfo is asked.
 */
#include "platform/paths.h"

#include <QFileInfo>

namespace platform {

bool PathExists(const QString& path) {
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool IsDirectory(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

}  // namespace platform
