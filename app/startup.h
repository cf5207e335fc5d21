#pragma once
// The start-up sequence of the main window and the services it calls: the skin, the occasional
// visit to the maker's home page, the sample record, caption and application title, the list
// column and the restore of every option from the settings store. Written against small
// interfaces so that it runs the same on the window and in tests.

#include <QList>
#include <QString>
#include <functional>

#include "options/option_controls.h"
#include "platform/dialogs.h"
#include "platform/error_report.h"
#include "platform/platform.h"
#include "settings/settings_store.h"

namespace app {

inline const QString kProductName = QStringLiteral("Brindlemark");
inline const QString kListColumnHeader = QStringLiteral("GIF File(s)");
inline constexpr int kListColumnTwips = 6000;
inline constexpr int kTitleLimit = 40;
inline constexpr int kHomePageLuckyDraw = 7;

// Relative paths of the files beside the program, each beginning with a separator.
inline const QString kSkinFile =
    platform::kSeparator + QStringLiteral("x") + platform::kSeparator + QStringLiteral("o.cjs");
inline const QString kHandPointerFile = platform::kSeparator + QStringLiteral("HAND-M.CUR");

// What ApplySkin changes on the main window.
class SkinTarget {
  public:
    enum class ControlKind { OptionButton, CheckBox, Frame, Label, Other };

    virtual ~SkinTarget() = default;
    // Sets the window's own background to the system button-face colour.
    virtual void SetWindowBackgroundButtonFace() = 0;
    // The kinds of the window's controls, in the order of its controls collection.
    virtual QList<ControlKind> ControlKinds() const = 0;
    // Sets the background of control `index` (into ControlKinds()) to button face.
    virtual void SetControlBackgroundButtonFace(int index) = 0;
};

// Everything the start-up sequence does to the main window.
class StartupWindow : public SkinTarget {
  public:
    // The option controls the settings are restored into. Their setters behave as assignments to
    // the controls: a change raises the control's handler, which writes the value back.
    virtual options::OptionControls& Options() = 0;
    // Loads a pointer file as the picture of the custom pointer; throws when it cannot.
    virtual void LoadCustomPointer(const QString& path) = 0;
    virtual void SetCaption(const QString& caption) = 0;
    // Sets the window icon to the program's icon (all its sizes).
    virtual void SetProgramIcon() = 0;
    virtual void AddListColumn(const QString& header) = 0;
    // Width of list column 1 in twips (15 to a pixel at 96 dots per inch).
    virtual void SetListColumnWidth(int twips) = 0;
};

// The user's desktop folder followed by one separator. Throws error 5 when there is none.
QString DesktopFolder();

// What the start-up sequence works with besides the window.
struct StartupContext {
    settings::SettingsStore& store;
    platform::Dialogs& dialogs;
    platform::ErrorSink& errors;
    QString programFolder;
    QString homePage;                // empty: no visit
    std::function<double()> random;  // a fraction in [0, 1)
    std::function<QString()> desktopFolder = DesktopFolder;
};

// The maker's home page of this build (empty when none was configured).
QString BuiltInHomePage();

// A uniform fraction in [0, 1) from the system's random generator.
double RandomFraction();

// Runs the start-up steps 100 to 166 in order under the load handler's error report ("in
// Corvex2021/08/31.Form1.Form_Load "); a failing step is reported and the next one runs.
void RunStartupSequence(StartupWindow& window, const StartupContext& context);

// When the skin file exists beside the program (an ordinary file), paints the window and each
// option button, check box, frame and label with the button-face colour. There is no skin
// component on this platform, so nothing else is drawn.
void ApplySkin(SkinTarget& window, const QString& programFolder);

// The whole number 1 to 100 that a fraction in [0, 1) draws.
int HomePageDraw(double fraction);

// With a draw of 7 and a configured home page, asks the desktop to open the page (in double
// quotes); any other draw does nothing. Throws error 53 when the page cannot be opened.
void OccasionalHomePage(platform::Dialogs& dialogs, const QString& homePage,
                        const std::function<double()>& random);

// The application title for `productName`: cut at its last blank (when it has one), then at the
// last blank again while longer than kTitleLimit and a blank remains.
QString ApplicationTitleFor(const QString& productName);

// Makes ApplicationTitleFor(kProductName) the application title.
void SetApplicationTitle();

// The file-system path of special folder `folder` (0: the desktop), or "" when it cannot be
// resolved.
QString SpecialFolderPath(int folder);

// `raw` with one separator appended. Throws error 5 when `raw` is empty (no folder resolved).
QString DesktopFolderFrom(const QString& raw);

}  // namespace app
