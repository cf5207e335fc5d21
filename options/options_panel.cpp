#include "options/options_panel.h"

#include "filelist/folder_services.h"
#include "platform/platform.h"
#include "settings/setting_keys.h"
#include "settings/value_text.h"

#ifndef BRINDLEMARK_ENCYCLOPEDIA_HOST
#define BRINDLEMARK_ENCYCLOPEDIA_HOST "https://en.wikipedia.org"
#endif
#ifndef BRINDLEMARK_CONTACT_PAGE
#define BRINDLEMARK_CONTACT_PAGE "https://brindlemark.example/contact/"
#endif

namespace options {

namespace {

QString location(int button) {
    return QStringLiteral("in Corvex2021/08/31.Form1.PushButton%1_Click ").arg(button);
}

QString quoted(const QString& text) {
    const QChar quote = QLatin1Char('"');
    return quote + text + quote;
}

}  // namespace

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

void OptionsPanel::writeOptions(std::span<const int> numbers) {
    for (int n : numbers) {
        store_.WriteSetting(QStringLiteral("Option%1").arg(n),
                            settings::BooleanText(controls_.OptionValue(n)));
    }
}

void OptionsPanel::DirectionClick() {
    writeOptions(kDirectionOptions);
}

void OptionsPanel::SizeClick() {
    writeOptions(kSizeOptions);
}

void OptionsPanel::ColorClick() {
    writeOptions(kColorOptions);
}

void OptionsPanel::CheckClick(int n) {
    store_.WriteSetting(QStringLiteral("Check%1").arg(n), QString::number(controls_.CheckValue(n)));
}

void OptionsPanel::Slider2Change() {
    store_.WriteSetting(settings::kSlider2, QString::number(controls_.SliderValue()));
}

void OptionsPanel::Text1Change() {
    store_.WriteSetting(settings::kText1, controls_.Text1());
}

void OptionsPanel::PushButton8_Click() {
    platform::ErrorReport report(errors_, location(8));
    report.step(100, [&] {
        dialogs_.messageBox(kHelpMessagePrefix + addresses_.contactPage, platform::kOkOnly);
    });
}

void OptionsPanel::PushButton9_Click() {
    platform::ErrorReport report(errors_, location(9));
    report.step(100, [&] { lastFolderDot_ = store_.ReadSetting(settings::kLastFolderDot, {}); });
    QString folder;
    report.step(102, [&] {
        folder = filelist::BrowseForFolder(dialogs_, kPickFolderTitle, lastFolderDot_);
    });
    if (!report.test(104, [&] { return !folder.isEmpty(); })) {
        return;
    }
    report.step(106, [&] { lastFolderDot_ = folder; });
    report.step(108, [&] { store_.WriteSetting(settings::kLastFolderDot, folder); });
    if (report.test(110, [&] { return !folder.endsWith(platform::kSeparator); })) {
        report.step(112, [&] { controls_.SetText1(folder + platform::kSeparator); });
    } else {
        report.step(114, [&] { controls_.SetText1(folder); });
    }
}

void OptionsPanel::openArticle(int button, const QString& path) {
    platform::ErrorReport report(errors_, location(button));
    report.step(100, [&] {
        const QString address = addresses_.encyclopediaHost + path;
        // The dialogs outlive the panel's requests; the panel may be replaced meanwhile.
        platform::Dialogs& dialogs = dialogs_;
        dialogs_.shellOpen(quoted(address), [&dialogs, address](const QString& reason) {
            platform::ShowShellOpenFailure(dialogs, address, false, reason);
        });
    });
}

void OptionsPanel::PushButton10_Click() {
    openArticle(10, kDitherArticlePath);
}

void OptionsPanel::PushButton11_Click() {
    openArticle(11, kInterlaceArticlePath);
}

}  // namespace options
