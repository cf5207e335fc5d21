#include "settings/setting_keys.h"

#include <array>

namespace settings {

namespace {

using enum ValueKind;
using enum DefaultSource;

const std::array<KeyInfo, 19>& table() {
    static const std::array<KeyInfo, 19> keys = {{
        {kOption1, Option, Fixed, "1", "click of Option1 or Option2 (writes Option1 then Option2)"},
        {kOption2, Option, Fixed, "0", "click of Option1 or Option2"},
        {kOption6, Option, Fixed, "1", "click of Option6 or Option7 (writes Option6 then Option7)"},
        {kOption7, Option, Fixed, "0", "click of Option6 or Option7"},
        {kSlider2, Slider, SliderValue, "40", "every change of Slider2"},
        {kText1, Text, DesktopFolder, "", "every change of the text of Text1"},
        {kCheck1, CheckBox, Fixed, "0", "click of Check1"},
        {kCheck2, CheckBox, Fixed, "0", "click of Check2"},
        {kOption21, Option, Fixed, "1", "click of any of Option21 to Option27 (writes all seven)"},
        {kOption22, Option, Fixed, "0", "click of any of Option21 to Option27"},
        {kOption23, Option, Fixed, "0", "click of any of Option21 to Option27"},
        {kOption24, Option, Fixed, "0", "click of any of Option21 to Option27"},
        {kOption25, Option, Fixed, "0", "click of any of Option21 to Option27"},
        {kOption26, Option, Fixed, "0", "click of any of Option21 to Option27"},
        {kOption27, Option, Fixed, "0", "click of any of Option21 to Option27"},
        {kLastFolderDot, Text, Fixed, "", "the \"...\" button, after a folder was chosen"},
        {kLastFolder, Text, Fixed, "",
         "\"Add All GIF File(s) In Folder\", after a folder was chosen"},
        {kExtension, Text, Fixed, "gif",
         "\"Add All GIF File(s) In Folder\", on a non-empty extension"},
        {kSnapshot, Text, Fixed, "", "BuildSampleList, at start-up while the key reads empty"},
    }};
    return keys;
}

constexpr std::size_t kRestoredCount = 15;

}  // namespace

std::span<const KeyInfo> KeyTable() {
    return table();
}

std::span<const KeyInfo> RestoredKeys() {
    return KeyTable().first(kRestoredCount);
}

const KeyInfo* FindKey(const QString& name) {
    for (const KeyInfo& key : table()) {
        if (key.name == name) {
            return &key;
        }
    }
    return nullptr;
}

}  // namespace settings
