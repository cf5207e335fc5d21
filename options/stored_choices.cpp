/*
 * Stores the added options as text and reads them back. Numbers and "Keep animations" are decimal
 * text, the format is "GIF" or "PNG", and the rest use the text functions of layout_choice and
 * size_target. Each read parses and checks its own key and falls back on that field's default.
 * Each write uses the same text form the read accepts, so a written value reads back unchanged.
 */
#include "options/stored_choices.h"

#include "join/size_target.h"
#include "settings/setting_keys.h"

namespace options {

namespace {

// A whole decimal number from `lowest` to `highest`, blanks around it allowed.
std::optional<int> ReadWhole(settings::SettingsStore& store, const settings::Key& key, int lowest,
                             int highest) {
    // The text is trimmed and read only in base 10, so " 12 " gives 12, while "0x10", "" and "abc"
    // fail. A number outside lowest to highest, such as "-1" for the gap, also gives nothing.
    bool ok = false;
    const int value = settings::ReadKey(store, key).trimmed().toInt(&ok, 10);
    if (!ok || value < lowest || value > highest) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

bool ReadKeepAnimations(settings::SettingsStore& store) {
    // Only text that reads as the number 1 gives true, e.g. "1" or " 01 ". A missing key, "0", "2"
    // or "yes" all give false.
    return ReadWhole(store, settings::kKeepAnimationsKey, 0, 1).value_or(0) == 1;
}

void WriteKeepAnimations(settings::SettingsStore& store, bool keep) {
    settings::WriteKey(store, settings::kKeepAnimationsKey, QString::number(keep ? 1 : 0));
}

QString FormatText(join::OutputFormat format) {
    return format == join::OutputFormat::Png ? QStringLiteral("PNG") : QStringLiteral("GIF");
}

join::OutputFormat ReadFormat(settings::SettingsStore& store) {
    const QString text = settings::ReadKey(store, settings::kFormatKey).trimmed();
    // The comparison ignores case and blanks, so " png " reads as PNG. Any other text, including
    // an empty one, reads as GIF, while writes always store the upper-case form.
    return text.compare(FormatText(join::OutputFormat::Png), Qt::CaseInsensitive) == 0
               ? join::OutputFormat::Png
               : join::OutputFormat::Gif;
}

void WriteFormat(settings::SettingsStore& store, join::OutputFormat format) {
    settings::WriteKey(store, settings::kFormatKey, FormatText(format));
}

LayoutChoice ReadLayoutChoice(settings::SettingsStore& store) {
    // A default LayoutChoice supplies each field's fallback separately, so a stored gap of "abc"
    // falls back while a valid stored margin is kept.
    const LayoutChoice defaults;
    LayoutChoice choice;
    choice.alignment = ParseAlignment(settings::ReadKey(store, settings::kAlignmentKey))
                           .value_or(defaults.alignment);
    choice.gap = ReadWhole(store, settings::kGapKey, 0, join::kMaxSpacing).value_or(defaults.gap);
    choice.margin =
        ReadWhole(store, settings::kMarginKey, 0, join::kMaxSpacing).value_or(defaults.margin);
    choice.perLine =
        ReadWhole(store, settings::kPerLineKey, 0, kMaxPerLine).value_or(defaults.perLine);
    choice.background = ParseBackground(settings::ReadKey(store, settings::kBackgroundKey))
                            .value_or(defaults.background);
    choice.color = ParseColorText(settings::ReadKey(store, settings::kBackgroundColorKey))
                       .value_or(defaults.color);
    choice.maxBytes = join::ParseByteSize(settings::ReadKey(store, settings::kMaxBytesKey))
                          .value_or(defaults.maxBytes);
    return choice;
}

// All seven keys are written on every call, including those whose values did not change.
void WriteLayoutChoice(settings::SettingsStore& store, const LayoutChoice& choice) {
    settings::WriteKey(store, settings::kAlignmentKey, AlignmentText(choice.alignment));
    settings::WriteKey(store, settings::kGapKey, QString::number(choice.gap));
    settings::WriteKey(store, settings::kMarginKey, QString::number(choice.margin));
    settings::WriteKey(store, settings::kPerLineKey, QString::number(choice.perLine));
    settings::WriteKey(store, settings::kBackgroundKey, BackgroundText(choice.background));
    settings::WriteKey(store, settings::kBackgroundColorKey, ColorText(choice.color));
    settings::WriteKey(store, settings::kMaxBytesKey, join::ByteSizeText(choice.maxBytes));
}

}  // namespace options
