#pragma once
// The options added beside the window's original controls as the settings store holds them:
// "Keep animations", the output format and the arrangement. A read never fails: a missing key,
// or a stored text that does not convert or lies out of range, gives that option's default.

#include "join/join_options.h"
#include "options/layout_choice.h"
#include "settings/settings_store.h"

namespace options {

bool ReadKeepAnimations(settings::SettingsStore& store);
void WriteKeepAnimations(settings::SettingsStore& store, bool keep);

join::OutputFormat ReadFormat(settings::SettingsStore& store);
void WriteFormat(settings::SettingsStore& store, join::OutputFormat format);
// "GIF" or "PNG", as the format control shows it and the store holds it.
QString FormatText(join::OutputFormat format);

// Each field of the arrangement falls back on its own.
LayoutChoice ReadLayoutChoice(settings::SettingsStore& store);
// Writes every key of the arrangement.
void WriteLayoutChoice(settings::SettingsStore& store, const LayoutChoice& choice);

}  // namespace options
