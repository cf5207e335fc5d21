#pragma once
// The output folder as Start Joining checks it before a job: the folder its text names must exist
// and take new files. When the folder missing is the default one (the user's desktop), the user
// may have it created.

#include <QString>
#include <optional>

#include "platform/dialogs.h"

namespace options {

inline const QString kFolderMissingText =
    QStringLiteral("Folder does not exist. Please select another folder.");

// The folder that the output folder text `text` names (platform::OutputFolderPath), when a job can
// write into it: it exists, or it is `defaultFolder` and the user had it created, and a file can
// be made in it. Otherwise tells the user why in one message that names the folder, and returns
// nothing.
std::optional<QString> ReadyOutputFolder(const QString& text, const QString& defaultFolder,
                                         platform::Dialogs& dialogs);

}  // namespace options
