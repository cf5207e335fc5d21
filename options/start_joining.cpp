#include "options/start_joining.h"

#include "platform/paths.h"

namespace options {

namespace {
const QString kLocation = QStringLiteral("in Corvex2021/08/31.Form1.PushButton2_Click ");
}  // namespace

QString ProgressBarRestText() {
    return QStringLiteral("Progress Bar");
}

QString DoneText(const join::JoinResult& result) {
    const QStringList& written = result.written;
    QString text = QStringLiteral("Done.\r\r");
    if (written.size() == 1) {
        text += QStringLiteral("Written: ") + written.first();
    } else {
        text += QStringLiteral("Written: %1 parts, %2 to %3")
                    .arg(written.size())
                    .arg(written.first(), written.last());
    }
    if (result.placed < result.entries) {
        text += QStringLiteral("\r\r%1 of %2 pictures could not be joined and are missing.")
                    .arg(result.entries - result.placed)
                    .arg(result.entries);
    }
    return text;
}

void StartJoining(JoinWindow& window, bool& joining, platform::Dialogs& dialogs,
                  platform::ErrorSink& errors, const JoinFunction& joinImages) {
    platform::ErrorReport report(errors, kLocation);
    if (joining) {  // [100]
        return;
    }
    report.step(102, [&] { joining = true; });
    if (!report.test(104, [&] { return window.EntryCount() >= 1; })) {
        report.step(
            130, [&] { dialogs.messageBox(QStringLiteral("No files added."), platform::kOkOnly); });
    } else if (!report.test(
                   106, [&] { return platform::IsDirectory(window.Options().outputFolder()); })) {
        report.step(128, [&] {
            dialogs.messageBox(
                QStringLiteral("Folder does not exist. Please select another folder."),
                platform::kOkOnly);
        });
    } else {
        report.step(108, [&] { window.SetMousePointer(kPointerBusy); });
        // The options as they stand now hold for the whole job; changes made while it runs are
        // for the next one.
        std::optional<join::JoinOptions> options;
        report.step(110, [&] { options = CurrentJoinOptions(window.Options()); });
        const auto chosen = [&](join::Direction direction) {
            return options && options->direction == direction;
        };
        join::JoinResult result;
        window.SetJobRunning(true);
        if (report.test(112, [&] { return chosen(join::Direction::Vertical); })) {
            report.step(114, [&] { result = joinImages(window, errors, options.value()); });
        } else if (report.test(116, [&] { return chosen(join::Direction::Horizontal); })) {
            report.step(118, [&] { result = joinImages(window, errors, options.value()); });
        }
        window.SetJobRunning(false);
        report.step(120, [&] { window.SetMousePointer(kPointerDefault); });
        report.step(122, [&] { window.SetProgressValue(0); });
        report.step(124, [&] { window.SetProgressText(ProgressBarRestText()); });
        // "Done." only when the job left a result; a run that wrote nothing must not look like
        // success. A job that was asked to stop says nothing: whoever asked knows.
        report.step(126, [&] {
            if (result.cancelled) {
                return;
            }
            if (!result.written.isEmpty()) {
                dialogs.messageBox(DoneText(result), platform::kOkOnly);
            } else {
                const QString folder =
                    options ? options->outputFolder : window.Options().outputFolder();
                dialogs.messageBox(QStringLiteral("No GIF was written to ") + folder + ".",
                                   platform::kOkOnly);
            }
        });
    }
    report.step(132, [&] { joining = false; });
}

}  // namespace options
