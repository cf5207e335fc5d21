#pragma once
// The complete list of remembered settings: each key's name, the default a read supplies when the
// key is missing, and which command writes it. Every key lives under application "Tevalon",
// section "Brindlemark".

#include <QString>
#include <span>

namespace settings {

// Key names, spelled as stored.
inline const QString kOption1 = QStringLiteral("Option1");
inline const QString kOption2 = QStringLiteral("Option2");
inline const QString kOption6 = QStringLiteral("Option6");
inline const QString kOption7 = QStringLiteral("Option7");
inline const QString kSlider2 = QStringLiteral("Slider2");
inline const QString kText1 = QStringLiteral("Text1");
inline const QString kCheck1 = QStringLiteral("Check1");
inline const QString kCheck2 = QStringLiteral("Check2");
inline const QString kOption21 = QStringLiteral("Option21");
inline const QString kOption22 = QStringLiteral("Option22");
inline const QString kOption23 = QStringLiteral("Option23");
inline const QString kOption24 = QStringLiteral("Option24");
inline const QString kOption25 = QStringLiteral("Option25");
inline const QString kOption26 = QStringLiteral("Option26");
inline const QString kOption27 = QStringLiteral("Option27");
inline const QString kLastFolderDot = QStringLiteral("LastFolderDot");
inline const QString kLastFolder = QStringLiteral("LastFolder");
inline const QString kExtension = QStringLiteral("Extension");
inline const QString kSnapshot = QStringLiteral("Snapshot");

// How a key's value is written and read back.
enum class ValueKind {
    Option,    // "True" / "False"; read as a Boolean ("True", "False" or a number)
    CheckBox,  // "0" / "1"; read as a 16-bit integer
    Slider,    // decimal integer text; read as a 32-bit integer
    Text,      // used exactly as stored
};

// Where a missing key's default comes from.
enum class DefaultSource {
    Fixed,          // `defaultText`
    SliderValue,    // the slider's current position (its design position is `defaultText`)
    DesktopFolder,  // the user's desktop folder with one separator appended
};

struct KeyInfo {
    QString name;
    ValueKind kind;
    DefaultSource defaultSource;
    QString defaultText;
    const char* writtenBy;  // for readers of the table: the command that writes the key
};

// All 19 keys, in the order the start-up restores the option keys, then the command-owned keys.
std::span<const KeyInfo> KeyTable();

// The entry of `name`; nullptr for a name that is not a key of the program.
const KeyInfo* FindKey(const QString& name);

// The keys the start-up restores, in the order it restores them.
std::span<const KeyInfo> RestoredKeys();

}  // namespace settings
