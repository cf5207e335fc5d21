/*
 * Checks the folder named by the output folder text before a job runs. A folder that is missing
 * ends the check with a message, unless it is the default folder, which the user may have created.
 * An existing or newly created folder must then pass the write check. Each failure shows a single
 * OK message with the folder on its last line and returns nothing.
 */
#include "options/output_folder.h"

#include "platform/paths.h"

namespace options {

namespace {

// The folder stands alone on the last line, so that it can be read and copied whole.
QString WithFolder(const QString& text, const QString& folder) {
    // An empty folder leaves the text as it is, with no blank lines at the end.
    return folder.isEmpty() ? text : text + QStringLiteral("\r\r") + folder;
}

}  // namespace

std::optional<QString> ReadyOutputFolder(const QString& text, const QString& defaultFolder,
                                         platform::Dialogs& dialogs) {
    const QString folder = platform::OutputFolderPath(text);
    if (!platform::IsDirectory(folder)) {
        // Both texts are compared as resolved paths. An empty path never counts as the default, so
        // an empty default can never match.
        const bool isDefault =
            !folder.isEmpty() && folder == platform::OutputFolderPath(defaultFolder);
        if (!isDefault) {
            dialogs.messageBox(WithFolder(kFolderMissingText, folder), platform::kOkOnly);
            return std::nullopt;
        }
        const QString question = WithFolder(kFolderMissingText, folder) +
                                 QStringLiteral("\r\rIt is your desktop folder. Create it now?");
        // Any answer other than Yes ends the check without creating the folder.
        if (dialogs.messageBox(question, platform::kYesNo) != platform::kAnswerYes) {
            return std::nullopt;
        }
        const QString reason = platform::MakeFolder(folder);
        if (!reason.isEmpty()) {
            dialogs.messageBox(
                WithFolder(QStringLiteral("The folder could not be created: %1.").arg(reason),
                           folder),
                platform::kOkOnly);
            return std::nullopt;
        }
    }
    // A folder created a moment ago is checked for writing too.
    const QString reason = platform::FolderWriteProblem(folder);
    if (!reason.isEmpty()) {
        dialogs.messageBox(
            WithFolder(
                QStringLiteral("Cannot write to this folder: %1. Please select another folder.")
                    .arg(reason),
                folder),
            platform::kOkOnly);
        return std::nullopt;
    }
    return folder;
}

}  // namespace options
