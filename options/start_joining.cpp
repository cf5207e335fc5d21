#include "options/start_joining.h"

#include <QFileInfo>

#include "join/size_target.h"
#include "options/output_folder.h"
#include "platform/paths.h"

namespace options {

namespace {
const QString kLocation = QStringLiteral("in Corvex2021/08/31.Form1.PushButton2_Click ");
}  // namespace

QString ProgressBarRestText() {
    return QStringLiteral("Progress Bar");
}

QString CancelledText() {
    return QStringLiteral("Cancelled.");
}

QString DoneText(const join::JoinResult& result, const QString& note) {
    const QStringList& written = result.written;
    QString text = QStringLiteral("Done.\r\r");
    if (written.size() == 1) {
        text += QStringLiteral("Written: ") + written.first();
    } else {
        text += QStringLiteral("Written: %1 parts, %2 to %3")
                    .arg(written.size())
                    .arg(written.first(), written.last());
    }
    if (!note.isEmpty()) {
        text += QStringLiteral("\r\r") + note;
    }
    // An animated join says which cycle it chose, as the batch command does.
    if (!result.cycle.isEmpty()) {
        text += QStringLiteral("\r\r") + result.cycle;
    }
    if (result.placed < result.entries) {
        text += QStringLiteral("\r\r%1 of %2 pictures could not be joined and are missing.")
                    .arg(result.entries - result.placed)
                    .arg(result.entries);
    }
    return text;
}

void OfferOutputFolder(platform::Dialogs& dialogs, const join::JoinResult& result,
                       const QString& note) {
    const QString question = DoneText(result, note) + QStringLiteral("\r\rOpen the output folder?");
    if (dialogs.messageBox(question, platform::kYesNo) != platform::kAnswerYes) {
        return;
    }
    const QString folder = QFileInfo(result.written.first()).absolutePath();
    dialogs.shellOpen(folder, [&dialogs, folder](const QString& reason) {
        platform::ShowShellOpenFailure(dialogs, folder, true, reason);
    });
}

void StartJoining(JoinWindow& window, bool& joining, platform::Dialogs& dialogs,
                  platform::ErrorSink& errors, const JoinFunction& joinImages) {
    platform::ErrorReport report(errors, kLocation);
    std::optional<QString> folder;  // the output folder, once it is known to take the results
    if (joining) {                  // [100]
        return;
    }
    report.step(102, [&] { joining = true; });
    if (!report.test(104, [&] { return window.EntryCount() >= 1; })) {
        report.step(
            130, [&] { dialogs.messageBox(QStringLiteral("No files added."), platform::kOkOnly); });
    } else if (!report.test(106, [&] {
                   folder = ReadyOutputFolder(window.Options().outputFolder(),
                                              window.DefaultOutputFolder(), dialogs);
                   return folder.has_value();
               })) {
        // [128] The reason was given, naming the folder.
    } else {
        report.step(108, [&] { window.SetMousePointer(kPointerBusy); });
        // The options as they stand now hold for the whole job; changes made while it runs are
        // for the next one.
        std::optional<join::JoinOptions> options;
        report.step(110, [&] {
            options = CurrentJoinOptions(window.Options());
            if (options && folder) {
                options->outputFolder = *folder;
            }
        });
        const auto chosen = [&](join::Direction direction) {
            return options && options->direction == direction;
        };
        join::JoinResult result;
        QString sizeNote;  // what a size target chose, or the smallest size reachable
        const auto runJob = [&] {
            if (options->maxBytes <= 0) {
                result = joinImages(window, errors, *options);
                return;
            }
            const join::SizeTargetOutcome outcome =
                join::JoinWithinSize(window, errors, *options, joinImages);
            result = outcome.result;
            sizeNote = join::SizeTargetText(outcome, options->maxBytes);
        };
        window.SetJobRunning(true);
        if (report.test(112, [&] { return chosen(join::Direction::Vertical); })) {
            report.step(114, runJob);
        } else if (report.test(116, [&] { return chosen(join::Direction::Horizontal); })) {
            report.step(118, runJob);
        }
        window.SetJobRunning(false);
        report.step(120, [&] { window.SetMousePointer(kPointerDefault); });
        report.step(122, [&] { window.SetProgressValue(0); });
        // A job that was asked to stop says so on the bar, not in a box to be dismissed.
        report.step(124, [&] {
            window.SetProgressText(result.cancelled ? CancelledText() : ProgressBarRestText());
        });
        // "Done." only when the job left a result; a run that wrote nothing must not look like
        // success.
        report.step(126, [&] {
            if (result.cancelled) {
                return;
            }
            if (!result.written.isEmpty()) {
                OfferOutputFolder(dialogs, result, sizeNote);
            } else {
                const QString shown = folder.value_or(window.Options().outputFolder());
                QString text = QStringLiteral("No GIF was written to ") + shown + ".";
                if (!sizeNote.isEmpty()) {
                    text += QStringLiteral("\r\r") + sizeNote;
                }
                dialogs.messageBox(text, platform::kOkOnly);
            }
        });
    }
    report.step(132, [&] { joining = false; });
}

}  // namespace options
