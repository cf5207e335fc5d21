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
    } else if (!report.test(106, [&] { return platform::IsDirectory(window.OutputFolder()); })) {
        report.step(128, [&] {
            dialogs.messageBox(
                QStringLiteral("Folder does not exist. Please select another folder."),
                platform::kOkOnly);
        });
    } else {
        report.step(108, [&] { window.SetMousePointer(kPointerBusy); });
        QString outputPath;
        report.step(110,
                    [&] { outputPath = window.OutputFolder() + QStringLiteral("joined.bmp"); });
        join::JoinResult result;
        window.SetJobRunning(true);
        if (report.test(112, [&] { return window.Vertical(); })) {
            report.step(114, [&] { result = joinImages(window, errors, outputPath, true); });
        } else if (report.test(116, [&] { return window.Horizontal(); })) {
            report.step(118, [&] { result = joinImages(window, errors, outputPath, false); });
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
                dialogs.messageBox(
                    QStringLiteral("No GIF was written to ") + window.OutputFolder() + ".",
                    platform::kOkOnly);
            }
        });
    }
    report.step(132, [&] { joining = false; });
}

}  // namespace options
