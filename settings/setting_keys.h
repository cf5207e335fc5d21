#pragma once
// The key table: every remembered setting, by what it means, with its stored name and the text a
// read gives when the key is missing. Every key lives under application "Tevalon", section
// "Brindlemark"; the stored names are those of the controls they mirror and stay as they are.
// The program reads and writes settings only through ReadKey and WriteKey with these keys.

#include <QString>
#include <array>

#include "settings/settings_store.h"

namespace settings {

struct Key {
    QString name;      // as stored
    QString fallback;  // read when the key is missing, unless the reader supplies a live default
};

// The option-button keys: one per button of each exclusive group, "True" for the chosen one.
inline const Key kHorizontalKey{QStringLiteral("Option1"), QStringLiteral("1")};
inline const Key kVerticalKey{QStringLiteral("Option2"), QStringLiteral("0")};
inline const Key kFullSizeKey{QStringLiteral("Option6"), QStringLiteral("1")};
inline const Key kReducedKey{QStringLiteral("Option7"), QStringLiteral("0")};
// One per colour count, in the order of converter::kColourCounts; the first is chosen by default.
inline const std::array<Key, 7> kColorKeys = {{
    {QStringLiteral("Option21"), QStringLiteral("1")},
    {QStringLiteral("Option22"), QStringLiteral("0")},
    {QStringLiteral("Option23"), QStringLiteral("0")},
    {QStringLiteral("Option24"), QStringLiteral("0")},
    {QStringLiteral("Option25"), QStringLiteral("0")},
    {QStringLiteral("Option26"), QStringLiteral("0")},
    {QStringLiteral("Option27"), QStringLiteral("0")},
}};

// The reduction percentage as decimal text; read with the slider's position as the default.
inline const Key kPercentKey{QStringLiteral("Slider2"), QString()};
// The output folder text; read with the desktop folder as the default.
inline const Key kOutputFolderKey{QStringLiteral("Text1"), QString()};
// "Apply Dithering" and "Apply Interlacing": "0" or "1".
inline const Key kDitherKey{QStringLiteral("Check1"), QStringLiteral("0")};
inline const Key kInterlaceKey{QStringLiteral("Check2"), QStringLiteral("0")};

// "Keep animations": "0" or "1".
inline const Key kKeepAnimationsKey{QStringLiteral("Check3"), QStringLiteral("0")};
// The output format beside the colour counts: "GIF" or "PNG".
inline const Key kFormatKey{QStringLiteral("Combo1"), QStringLiteral("GIF")};
// The arrangement of the "Layout..." dialog. Alignment: "start", "center" or "end"; gap, margin
// and pictures per line: decimal integers; background: "window", "color" or "transparent", with
// the colour as "#rrggbb" (kept when another background is chosen).
inline const Key kAlignmentKey{QStringLiteral("Alignment"), QStringLiteral("start")};
inline const Key kGapKey{QStringLiteral("Gap"), QStringLiteral("0")};
inline const Key kMarginKey{QStringLiteral("Margin"), QStringLiteral("0")};
inline const Key kPerLineKey{QStringLiteral("PerLine"), QStringLiteral("0")};
inline const Key kBackgroundKey{QStringLiteral("Background"), QStringLiteral("window")};
inline const Key kBackgroundColorKey{QStringLiteral("BackgroundColor"), QStringLiteral("#f0f0f0")};
// The largest file wanted, as "500K", "2M" or a count of bytes; "0" for any size.
inline const Key kMaxBytesKey{QStringLiteral("MaxBytes"), QStringLiteral("0")};

// The folder last chosen with the output folder's "...", exactly as the picker returned it.
inline const Key kOutputPickerFolderKey{QStringLiteral("LastFolderDot"), QString()};
// The folder last chosen for "Add All GIF File(s) In Folder", and the extension last entered.
inline const Key kAddFolderKey{QStringLiteral("LastFolder"), QString()};
inline const Key kExtensionKey{QStringLiteral("Extension"), QStringLiteral("gif")};
// The scrambled record of the installed sample files.
inline const Key kSampleRecordKey{QStringLiteral("Snapshot"), QString()};

// The stored text of `key`, or its fallback when the key is missing.
QString ReadKey(SettingsStore& store, const Key& key);
// The stored text of `key`, or `liveDefault` when the key is missing.
QString ReadKey(SettingsStore& store, const Key& key, const QString& liveDefault);
// Stores `value` under `key`.
void WriteKey(SettingsStore& store, const Key& key, const QString& value);

}  // namespace settings
