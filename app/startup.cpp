#include "app/startup.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include "app/sample_files.h"
#include "join/file_routines.h"
#include "platform/platform.h"
#include "platform/runtime_error.h"
#include "settings/setting_keys.h"
#include "settings/value_text.h"

#ifndef BRINDLEMARK_HOME_PAGE
#define BRINDLEMARK_HOME_PAGE ""
#endif

namespace app {

namespace {

const QString kLoadLocation = QStringLiteral("in Corvex2021/08/31.Form1.Form_Load ");
constexpr int kCsidlDesktop = 0;

[[noreturn]] void invalidPropertyValue() {
    throw platform::RuntimeError(platform::kInvalidPropertyValue,
                                 QStringLiteral("Invalid property value"));
}

// Reads `key` with the default of the key table.
QString readWithDefault(settings::SettingsStore& store, const QString& key) {
    return store.ReadSetting(key, settings::FindKey(key)->defaultText);
}

void restoreOption(platform::ErrorReport& report, int step, options::OptionControls& controls,
                   settings::SettingsStore& store, int n) {
    report.step(step, [&] {
        const QString text = readWithDefault(store, QStringLiteral("Option%1").arg(n));
        controls.SetOptionValue(n, settings::ToBoolean(text));
    });
}

void restoreCheck(platform::ErrorReport& report, int step, options::OptionControls& controls,
                  settings::SettingsStore& store, int n) {
    report.step(step, [&] {
        const int value =
            settings::ToInteger16(readWithDefault(store, QStringLiteral("Check%1").arg(n)));
        if (value != 0 && value != 1) {
            invalidPropertyValue();
        }
        controls.SetCheckValue(n, value);
    });
}

// Steps 132 to 160: every option control from its key, in the order of the key table.
void restoreOptions(platform::ErrorReport& report, options::OptionControls& controls,
                    settings::SettingsStore& store, const std::function<QString()>& desktopFolder) {
    restoreOption(report, 132, controls, store, 1);
    restoreOption(report, 134, controls, store, 2);
    restoreOption(report, 136, controls, store, 6);
    restoreOption(report, 138, controls, store, 7);
    report.step(140, [&] {
        const QString current = QString::number(controls.SliderValue());
        const int value = settings::ToInteger32(store.ReadSetting(settings::kSlider2, current));
        if (value < options::kSliderMinimum || value > options::kSliderMaximum) {
            invalidPropertyValue();
        }
        controls.SetSliderValue(value);
    });
    report.step(142, [&] {
        // The default is computed also when the key exists, so a missing desktop fails the step.
        const QString desktop = desktopFolder();
        controls.SetText1(store.ReadSetting(settings::kText1, desktop));
    });
    restoreCheck(report, 144, controls, store, 1);
    restoreCheck(report, 146, controls, store, 2);
    restoreOption(report, 148, controls, store, 21);
    int step = 150;
    for (int n = 22; n <= 27; ++n, step += 2) {
        restoreOption(report, step, controls, store, n);
    }
}

}  // namespace

QString BuiltInHomePage() {
    return QStringLiteral(BRINDLEMARK_HOME_PAGE);
}

double RandomFraction() {
    return QRandomGenerator::global()->generateDouble();
}

void RunStartupSequence(StartupWindow& window, const StartupContext& context) {
    platform::ErrorReport report(context.errors, kLoadLocation);
    settings::SettingsStore& store = context.store;
    const QString& folder = context.programFolder;

    report.step(100, [&] { ApplySkin(window, folder); });
    if (report.test(104, [&] { return join::PathExists(folder + kHandPointerFile); })) {
        report.step(106, [&] { window.LoadCustomPointer(folder + kHandPointerFile); });
    }
    report.step(108,
                [&] { OccasionalHomePage(context.dialogs, context.homePage, context.random); });
    if (report.test(108, [&] { return store.ReadSetting(settings::kSnapshot, {}).isEmpty(); })) {
        report.step(108, [&] { BuildSampleList(store, folder); });
    }
    if (report.test(124, [&] { return store.ReadSetting(settings::kSnapshot, {}).isEmpty(); })) {
        report.step(124, [&] { BuildSampleList(store, folder); });
    }
    report.step(126, [&] {
        window.SetCaption(kProductName);
        window.SetProgramIcon();
        SetApplicationTitle();
    });
    report.step(128, [&] { window.AddListColumn(kListColumnHeader); });
    report.step(130, [&] { window.SetListColumnWidth(kListColumnTwips); });
    restoreOptions(report, window, store, context.desktopFolder);
}

void ApplySkin(SkinTarget& window, const QString& programFolder) {
    const QFileInfo skin(programFolder + kSkinFile);
    if (!skin.isFile() || skin.isHidden()) {
        return;
    }
    window.SetWindowBackgroundButtonFace();
    const QList<SkinTarget::ControlKind> kinds = window.ControlKinds();
    for (int i = 0; i < kinds.size(); ++i) {
        if (kinds[i] != SkinTarget::ControlKind::Other) {
            window.SetControlBackgroundButtonFace(i);
        }
    }
}

int HomePageDraw(double fraction) {
    return static_cast<int>(fraction * 100.0) + 1;
}

void OccasionalHomePage(platform::Dialogs& dialogs, const QString& homePage,
                        const std::function<double()>& random) {
    if (HomePageDraw(random()) != kHomePageLuckyDraw || homePage.isEmpty()) {
        return;
    }
    const QChar quote = QLatin1Char('"');
    if (!dialogs.shellOpen(quote + homePage + quote)) {
        throw platform::RuntimeError(platform::kFileNotFound, QStringLiteral("File not found"));
    }
}

QString ApplicationTitleFor(const QString& productName) {
    QString title = productName;
    const QChar blank = QLatin1Char(' ');
    if (title.contains(blank)) {
        title.truncate(title.lastIndexOf(blank));
    }
    while (title.size() > kTitleLimit && title.contains(blank)) {
        title.truncate(title.lastIndexOf(blank));
    }
    return title;
}

void SetApplicationTitle() {
    platform::SetApplicationTitleText(ApplicationTitleFor(kProductName));
}

QString SpecialFolderPath(int folder) {
    if (folder != kCsidlDesktop) {
        return QString();
    }
    return platform::NativePath(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

QString DesktopFolderFrom(const QString& raw) {
    if (raw.isEmpty()) {
        throw platform::RuntimeError(platform::kInvalidProcedureCall,
                                     QStringLiteral("Invalid procedure call or argument"));
    }
    return raw + platform::kSeparator;
}

QString DesktopFolder() {
    return DesktopFolderFrom(SpecialFolderPath(kCsidlDesktop));
}

}  // namespace app
