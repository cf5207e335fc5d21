/*
 * Runs the main window's load sequence as numbered steps under one ErrorReport, so a throwing step
 * is reported with its number and the sequence carries on. It applies the optional skin and hand
 * pointer from files beside the program, sometimes opens the home page, and makes sure the sample
 * record exists. It then sets the caption, the title and the list column, and finally restores the
 * option controls from the settings store. The window is reached only through StartupWindow and
 * through the context's store, dialogs, random source and desktop lookup. The option setters write
 * each restored value back through the controls' handlers.
 */
#include "app/startup.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include "app/sample_files.h"
#include "options/option_keys.h"
#include "options/stored_choices.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/runtime_error.h"
#include "settings/setting_keys.h"
#include "settings/value_text.h"

#ifndef BRINDLEMARK_HOME_PAGE
// Without a configured page the home page is empty, and OccasionalHomePage then never opens
// anything.
#define BRINDLEMARK_HOME_PAGE ""
#endif

namespace app {

namespace {

const QString kLoadLocation = QStringLiteral("in Corvex2021/08/31.Form1.Form_Load ");
// This is the only folder number that SpecialFolderPath resolves; any other number gives an empty
// path.
constexpr int kCsidlDesktop = 0;

[[noreturn]] void InvalidPropertyValue() {
    throw platform::RuntimeError(platform::kInvalidPropertyValue,
                                 QStringLiteral("Invalid property value"));
}

// Restores one option-button key: a stored "True" chooses the key's choice, a stored "False"
// clears the group when that choice is the chosen one (and leaves another choice alone).
template <class Choice, class Get, class Set>
void RestoreChoice(platform::ErrorReport& report, int step, settings::SettingsStore& store,
                   const options::ChoiceKey<Choice>& key, Get current, Set choose) {
    report.step(step, [&] {
        // A stored true selects the key's choice. The keys are restored in order, so a later true
        // key overrides an earlier one.
        if (settings::ToBoolean(settings::ReadKey(store, key.key))) {
            choose(key.choice);
        } else if (current() == key.choice) {
            choose(std::nullopt);
        }
    });
}

// A stored check box: "0" or "1".
bool RestoredCheck(settings::SettingsStore& store, const settings::Key& key) {
    const int value = settings::ToInteger16(settings::ReadKey(store, key));
    // Any integer other than 0 or 1 fails the step, and the check box keeps its current state.
    if (value != 0 && value != 1) {
        InvalidPropertyValue();
    }
    return value == 1;
}

// Steps 132 to 166: every option control from its key, in the order of the key table.
void RestoreOptions(platform::ErrorReport& report, options::OptionControls& controls,
                    settings::SettingsStore& store, const std::function<QString()>& desktopFolder) {
    int step = 132;
    // Each key takes its own step number, two apart. The numbering continues from the direction
    // keys into the size keys, while the steps after them have fixed numbers.
    for (const auto& key : options::kDirectionKeys) {
        RestoreChoice(
            report, step, store, key, [&] { return controls.direction(); },
            [&](std::optional<join::Direction> d) { controls.setDirection(d); });
        step += 2;
    }
    for (const auto& key : options::kSizeKeys) {
        RestoreChoice(
            report, step, store, key, [&] { return controls.size(); },
            [&](std::optional<options::PictureSize> s) { controls.setSize(s); });
        step += 2;
    }
    report.step(140, [&] {
        const QString current = QString::number(controls.percent());
        // The current percent is the default, so a missing key keeps it. A stored value outside
        // the join limits fails the step and is not applied.
        const int value =
            settings::ToInteger32(settings::ReadKey(store, settings::kPercentKey, current));
        if (value < join::kMinimumPercent || value > join::kMaximumPercent) {
            InvalidPropertyValue();
        }
        controls.setPercent(value);
    });
    report.step(142, [&] {
        // The default is computed also when the key exists, so a missing desktop fails the step.
        const QString desktop = desktopFolder();
        controls.setOutputFolder(settings::ReadKey(store, settings::kOutputFolderKey, desktop));
    });
    report.step(144, [&] { controls.setDither(RestoredCheck(store, settings::kDitherKey)); });
    report.step(146, [&] { controls.setInterlace(RestoredCheck(store, settings::kInterlaceKey)); });
    step = 148;
    // The colour keys number their steps from 148 upward, two apart.
    for (const auto& key : options::ColorKeys()) {
        RestoreChoice(
            report, step, store, key, [&] { return controls.colors(); },
            [&](std::optional<int> c) { controls.setColors(c); });
        step += 2;
    }
    // The options added later fall back to their defaults on a bad stored value, without a report.
    report.step(162, [&] { controls.setKeepAnimations(options::ReadKeepAnimations(store)); });
    report.step(164, [&] { controls.setFormat(options::ReadFormat(store)); });
    report.step(166, [&] { controls.setLayout(options::ReadLayoutChoice(store)); });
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
    // The pointer is loaded only when its file exists.
    if (report.test(104, [&] { return platform::PathExists(folder + kHandPointerFile); })) {
        report.step(106, [&] { window.LoadCustomPointer(folder + kHandPointerFile); });
    }
    // A random number is drawn on every start, even when no home page is configured.
    report.step(108,
                [&] { OccasionalHomePage(context.dialogs, context.homePage, context.random); });
    // An empty record is rebuilt. BuildSampleList writes an empty value when there are no samples,
    // so in that case the record is rebuilt on every start.
    if (report.test(
            108, [&] { return settings::ReadKey(store, settings::kSampleRecordKey).isEmpty(); })) {
        report.step(108, [&] { BuildSampleList(store, folder); });
    }
    // This second check builds the record again only if it is still empty, for example after the
    // build under step 108 threw.
    if (report.test(
            124, [&] { return settings::ReadKey(store, settings::kSampleRecordKey).isEmpty(); })) {
        report.step(124, [&] { BuildSampleList(store, folder); });
    }
    report.step(126, [&] {
        window.SetCaption(kProductName);
        window.SetProgramIcon();
        SetApplicationTitle();
    });
    report.step(128, [&] { window.AddListColumn(kListColumnHeader); });
    report.step(130, [&] { window.SetListColumnWidth(kListColumnTwips); });
    RestoreOptions(report, window.Options(), store, context.desktopFolder);
}

void ApplySkin(SkinTarget& window, const QString& programFolder) {
    const QFileInfo skin(programFolder + kSkinFile);
    // A hidden skin file counts as absent, as does a folder with that name.
    if (!skin.isFile() || skin.isHidden()) {
        return;
    }
    window.SetWindowBackgroundButtonFace();
    const QList<SkinTarget::ControlKind> kinds = window.ControlKinds();
    for (int i = 0; i < kinds.size(); ++i) {
        // The index passed back is the position in ControlKinds(), so the window must list its
        // controls in the same order for both calls.
        if (kinds[i] != SkinTarget::ControlKind::Other) {
            window.SetControlBackgroundButtonFace(i);
        }
    }
}

int HomePageDraw(double fraction) {
    // Truncating and then adding 1 maps [0, 1) onto 1 to 100: 0.0 gives 1, 0.06 gives 7 and 0.999
    // gives 100.
    return static_cast<int>(fraction * 100.0) + 1;
}

void OccasionalHomePage(platform::Dialogs& dialogs, const QString& homePage,
                        const std::function<double()>& random) {
    // The draw comes first, so random is called on every run. With a uniform fraction, only one
    // draw in 100 equals kHomePageLuckyDraw and goes on.
    if (HomePageDraw(random()) != kHomePageLuckyDraw || homePage.isEmpty()) {
        return;
    }
    const QChar quote = QLatin1Char('"');
    // The page is quoted for the shell, and a false return from shellOpen becomes a file-not-found
    // error.
    if (!dialogs.shellOpen(quote + homePage + quote)) {
        throw platform::RuntimeError(platform::kFileNotFound, QStringLiteral("File not found"));
    }
}

QString ApplicationTitleFor(const QString& productName) {
    QString title = productName;
    const QChar blank = QLatin1Char(' ');
    if (title.contains(blank)) {
        // The first cut happens whenever a blank exists, so a title such as "Alpha Beta Gamma"
        // becomes "Alpha Beta" even though it is short.
        title.truncate(title.lastIndexOf(blank));
    }
    // Further cuts go word by word from the end until the title is at most kTitleLimit characters
    // or has no blank left, so a single long word stays over the limit.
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
    // An empty path means the desktop could not be resolved.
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
