#pragma once
// Which stored key mirrors which choice of the option buttons. The keys keep the names of the
// buttons they mirror ("Option1"); the program speaks of the choices.

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

#include "converter/colour_counts.h"
#include "join/join_options.h"
#include "options/option_controls.h"
#include "settings/setting_keys.h"
#include "settings/value_text.h"

namespace options {

template <class Choice>
struct ChoiceKey {
    const settings::Key& key;
    Choice choice;
};

// Each group's keys in the order the start-up restores them.
inline const std::array<ChoiceKey<join::Direction>, 2> kDirectionKeys = {{
    {settings::kHorizontalKey, join::Direction::Horizontal},
    {settings::kVerticalKey, join::Direction::Vertical},
}};
inline const std::array<ChoiceKey<PictureSize>, 2> kSizeKeys = {{
    {settings::kFullSizeKey, PictureSize::Full},
    {settings::kReducedKey, PictureSize::Reduced},
}};

static_assert(std::size(settings::kColorKeys) == std::size(converter::kColourCounts));

// The colour keys, each with the count at its position in converter::kColourCounts.
inline std::array<ChoiceKey<int>, std::size(converter::kColourCounts)> ColorKeys() {
    return [&]<std::size_t... k>(std::index_sequence<k...>) {
        return std::array<ChoiceKey<int>, sizeof...(k)>{
            ChoiceKey<int>{settings::kColorKeys[k], converter::kColourCounts[k]}...};
    }
    (std::make_index_sequence<std::size(converter::kColourCounts)>());
}

// Writes every key of a group, in order: "True" for the key of `chosen`, "False" for the others.
template <class Choice, std::size_t N>
void WriteChoiceKeys(settings::SettingsStore& store, const std::array<ChoiceKey<Choice>, N>& keys,
                     std::optional<Choice> chosen) {
    for (const ChoiceKey<Choice>& k : keys) {
        settings::WriteKey(store, k.key, settings::BooleanText(chosen == k.choice));
    }
}

}  // namespace options
