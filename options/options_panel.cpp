/*
 * Writes each option control's value to the settings store as soon as it changes, and handles the
 * "Help", "..." and two "?" buttons. Choice groups go through WriteChoiceKeys with the key tables
 * from option_keys.h, while single values are written directly. Each button handler creates a
 * platform::ErrorReport with the location text for its button and runs every numbered step through
 * it. The folder picker reads and refreshes lastFolderDot_, the panel's only state besides its
 * references.
 */
#include "options/options_panel.h"

#include "filelist/folder_services.h"
#include "options/option_keys.h"
#include "platform/platform.h"
#include "settings/setting_keys.h"

#ifndef BRINDLEMARK_ENCYCLOPEDIA_HOST
#define BRINDLEMARK_ENCYCLOPEDIA_HOST "https://en.wikipedia.org"
#endif
#ifndef BRINDLEMARK_CONTACT_PAGE
#define BRINDLEMARK_CONTACT_PAGE "https://brindlemark.example/contact/"
#endif

namespace options {

namespace {

// The button number fills %1, so all button handlers share one location text and differ only in
// that number.
QString Location(int button) {
    return QStringLiteral("in Corvex2021/08/31.Form1.PushButton%1_Click ").arg(button);
}

// Only the article address is quoted before shellOpen, which accepts a target with or without
// double quotes.
QString Quoted(const QString& text) {
    const QChar quote = QLatin1Char('"');
    return quote + text + quote;
}

}  // namespace

// The two macros may be defined by the build; the #ifndef guards above keep any such definition
// instead of the defaults.
WebAddresses BuiltInWebAddresses() {
    return {QStringLiteral(BRINDLEMARK_ENCYCLOPEDIA_HOST),
            QStringLiteral(BRINDLEMARK_CONTACT_PAGE)};
}

OptionsPanel::OptionsPanel(OptionControls& controls, settings::SettingsStore& store,
                           platform::Dialogs& dialogs, platform::ErrorSink& errors,
                           WebAddresses addresses)
    : controls_(controls),
      store_(store),
      dialogs_(dialogs),
      errors_(errors),
      addresses_(std::move(addresses)) {}

// Every key of the group is written, not only the new one, so the key of the earlier choice turns
// "False" in the same call.
void OptionsPanel::DirectionChosen() {
    WriteChoiceKeys(store_, kDirectionKeys, controls_.direction());
}

void OptionsPanel::SizeChosen() {
    WriteChoiceKeys(store_, kSizeKeys, controls_.size());
}

// ColorKeys builds the table afresh on each call, pairing kColorKeys[k] with kColourCounts[k].
void OptionsPanel::ColorsChosen() {
    WriteChoiceKeys(store_, ColorKeys(), controls_.colors());
}

// Ticked options are stored as "1" or "0", unlike the "True" and "False" of the choice keys.
void OptionsPanel::DitherChanged() {
    settings::WriteKey(store_, settings::kDitherKey, QString::number(controls_.dither() ? 1 : 0));
}

void OptionsPanel::InterlaceChanged() {
    settings::WriteKey(store_, settings::kInterlaceKey,
                       QString::number(controls_.interlace() ? 1 : 0));
}

void OptionsPanel::PercentChanged() {
    settings::WriteKey(store_, settings::kPercentKey, QString::number(controls_.percent()));
}

// The text is stored exactly as typed and is not checked here; ReadyOutputFolder checks it when a
// job starts.
void OptionsPanel::OutputFolderChanged() {
    settings::WriteKey(store_, settings::kOutputFolderKey, controls_.outputFolder());
}

void OptionsPanel::PushButton8_Click() {
    platform::ErrorReport report(errors_, Location(8));
    report.step(100, [&] {
        dialogs_.messageBox(kHelpMessagePrefix + addresses_.contactPage, platform::kOkOnly);
    });
}

// The stored folder is read first so that the picker opens there.
void OptionsPanel::PushButton9_Click() {
    platform::ErrorReport report(errors_, Location(9));
    report.step(
        100, [&] { lastFolderDot_ = settings::ReadKey(store_, settings::kOutputPickerFolderKey); });
    QString folder;
    report.step(102, [&] {
        folder = filelist::BrowseForFolder(dialogs_, kPickFolderTitle, lastFolderDot_);
    });
    // A cancelled picker returns "", which ends the handler before anything is written, so the
    // stored folder and the output folder stay as they were.
    if (!report.test(104, [&] { return !folder.isEmpty(); })) {
        return;
    }
    report.step(106, [&] { lastFolderDot_ = folder; });
    report.step(108, [&] { settings::WriteKey(store_, settings::kOutputPickerFolderKey, folder); });
    // The picker gives a folder D without a trailing separator, so D plus the separator is shown.
    // A root already ends in one and is used unchanged, which keeps exactly one separator.
    if (report.test(110, [&] { return !folder.endsWith(platform::kSeparator); })) {
        report.step(112, [&] { controls_.setOutputFolder(folder + platform::kSeparator); });
    } else {
        report.step(114, [&] { controls_.setOutputFolder(folder); });
    }
}

void OptionsPanel::OpenArticle(int button, const QString& path) {
    platform::ErrorReport report(errors_, Location(button));
    report.step(100, [&] {
        const QString address = addresses_.encyclopediaHost + path;
        // The dialogs outlive the panel's requests; the panel may be replaced meanwhile.
        platform::Dialogs& dialogs = dialogs_;
        // The callback holds its own copy of the address and no pointer to the panel, so it stays
        // valid when it runs later from the event loop. Passing false makes the message speak of a
        // web page.
        dialogs_.shellOpen(Quoted(address), [&dialogs, address](const QString& reason) {
            platform::ShowShellOpenFailure(dialogs, address, false, reason);
        });
    });
}

void OptionsPanel::PushButton10_Click() {
    OpenArticle(10, kDitherArticlePath);
}

void OptionsPanel::PushButton11_Click() {
    OpenArticle(11, kInterlaceArticlePath);
}

}  // namespace options
