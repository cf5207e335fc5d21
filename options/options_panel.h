#pragma once
// The output options panel: every option control writes its value to the settings store the
// moment it changes, "..." picks the output folder, the two "?" buttons open encyclopedia articles
// and "Help" shows the contact message. The window connects its controls' change signals to the
// handlers here.

#include <QString>
#include <span>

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

    // Option1 or Option2 became chosen: writes "Option1" then "Option2", "True" or "False".
    void DirectionClick();
    // Option6 or Option7 became chosen: writes "Option6" then "Option7".
    void SizeClick();
    // One of Option21 to Option27 became chosen: writes all seven keys in order.
    void ColorClick();
    // Check box `n` (1 or 2) changed: writes "Check<n>" as "0" or "1".
    void CheckClick(int n);
    // The slider moved: writes "Slider2" as decimal text.
    void Slider2Change();
    // The output folder text changed in any way: writes "Text1", the whole text.
    void Text1Change();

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
    void writeOptions(std::span<const int> numbers);
    void openArticle(int button, const QString& path);

    OptionControls& controls_;
    settings::SettingsStore& store_;
    platform::Dialogs& dialogs_;
    platform::ErrorSink& errors_;
    WebAddresses addresses_;
    QString lastFolderDot_;
};

}  // namespace options
