#pragma once
// The output options panel: every option control writes its value to the settings store the
// moment it changes, "..." picks the output folder, the two "?" buttons open encyclopedia articles
// and "Help" shows the contact message. The window connects its controls' change signals to the
// handlers here.

#include <QString>

#include "options/option_controls.h"
#include "platform/dialogs.h"
#include "platform/error_report.h"
#include "settings/settings_store.h"

namespace options {

// The web addresses the panel names or opens. The build settings give the defaults.
struct WebAddresses {
    QString encyclopediaHost;  // scheme and host, no trailing separator
    QString contactPage;       // the maker's contact page, path "/contact/"
};
WebAddresses BuiltInWebAddresses();

inline const QString kDitherArticlePath = QStringLiteral("/wiki/Dither");
inline const QString kInterlaceArticlePath = QStringLiteral("/wiki/GIF#Interlacing");
inline const QString kHelpMessagePrefix =
    QStringLiteral("Questions? Please contact Team Tevalon at ");
inline const QString kPickFolderTitle = QStringLiteral("Please select folder:");

class OptionsPanel {
  public:
    // All references must outlive the panel.
    OptionsPanel(OptionControls& controls, settings::SettingsStore& store,
                 platform::Dialogs& dialogs, platform::ErrorSink& errors,
                 WebAddresses addresses = BuiltInWebAddresses());

    // A direction became chosen: writes the key of each direction, "True" or "False".
    void DirectionChosen();
    // A size became chosen: writes the key of each size.
    void SizeChosen();
    // A colour count became chosen: writes the key of every count in order.
    void ColorsChosen();
    // Dithering or interlacing was ticked or cleared: writes its key as "1" or "0".
    void DitherChanged();
    void InterlaceChanged();
    // The percentage changed: writes it as decimal text.
    void PercentChanged();
    // The output folder text changed in any way: writes the whole text.
    void OutputFolderChanged();

    // "Help": the contact message, OK button, the application title.
    void PushButton8_Click();
    // "...": the folder picker opened at "LastFolderDot"; a chosen folder is stored unchanged
    // under "LastFolderDot" and becomes the output folder with one trailing separator.
    void PushButton9_Click();
    // "?" beside "Apply Dithering": opens the encyclopedia's article on dithering. When the desktop
    // cannot open it, says so and shows the address.
    void PushButton10_Click();
    // "?" beside "Apply Interlacing": opens the article on GIF at its section on interlacing.
    void PushButton11_Click();

    // The copy of "LastFolderDot" taken by the last "..." click.
    const QString& CachedLastFolderDot() const { return lastFolderDot_; }

  private:
    void OpenArticle(int button, const QString& path);

    OptionControls& controls_;
    settings::SettingsStore& store_;
    platform::Dialogs& dialogs_;
    platform::ErrorSink& errors_;
    WebAddresses addresses_;
    QString lastFolderDot_;
};

}  // namespace options
