/*
 * Turns the Layout dialog's choice into join options and converts its values to and from text.
 * Alignment and background names come from one table per enum, read one way by NameOf and the
 * other by Lookup, so a name in a table both prints and parses.
 */
#include "options/layout_choice.h"

#include <algorithm>
#include <array>
#include <utility>

namespace options {

namespace {

// Trims the text and returns the first table entry whose name matches in any letter case; " Center
// " gives Alignment::Center.
template <class Value, std::size_t N>
std::optional<Value> Lookup(const std::array<std::pair<Value, const char*>, N>& names,
                            const QString& text) {
    const QString word = text.trimmed();
    for (const auto& [value, name] : names) {
        if (word.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

// Returns an empty string for a value that has no table entry.
template <class Value, std::size_t N>
QString NameOf(const std::array<std::pair<Value, const char*>, N>& names, Value value) {
    for (const auto& [v, name] : names) {
        if (v == value) {
            return QString::fromLatin1(name);
        }
    }
    return QString();
}

constexpr std::array<std::pair<join::Alignment, const char*>, 3> kAlignmentNames = {{
    {join::Alignment::Start, "start"},
    {join::Alignment::Center, "center"},
    {join::Alignment::End, "end"},
}};

constexpr std::array<std::pair<BackgroundKind, const char*>, 3> kBackgroundNames = {{
    {BackgroundKind::Window, "window"},
    {BackgroundKind::Color, "color"},
    {BackgroundKind::Transparent, "transparent"},
}};

}  // namespace

void ApplyLayoutChoice(const LayoutChoice& choice, join::JoinOptions& options) {
    options.alignment = choice.alignment;
    options.gap = choice.gap;
    options.margin = choice.margin;
    options.perLine = choice.perLine;
    // Only Color carries the chosen colour into the options; Window and Transparent both use
    // join::kDefaultBackground, and the remembered colour stays in the choice unused.
    options.transparentBackground = choice.background == BackgroundKind::Transparent;
    options.background =
        choice.background == BackgroundKind::Color ? choice.color : join::kDefaultBackground;
    options.maxBytes = choice.maxBytes;
}

QString ColorText(join::Argb color) {
    // Only the low 24 bits are written, so the top byte is dropped; padding to six digits keeps
    // 0x0000ff as "#0000ff".
    return QStringLiteral("#%1").arg(color & 0xffffffu, 6, 16, QLatin1Char('0'));
}

std::optional<join::Argb> ParseColorText(const QString& text) {
    QString hex = text.trimmed();
    if (hex.startsWith(QLatin1Char('#'))) {
        hex.remove(0, 1);
    }
    // Exactly six hexadecimal digits: toUInt alone would also take a sign or a "0x" prefix.
    const auto isHexDigit = [](QChar c) {
        const char16_t u = c.toLower().unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f');
    };
    if (hex.size() != 6 || !std::all_of(hex.begin(), hex.end(), isHexDigit)) {
        return std::nullopt;
    }
    // After the digit check the conversion cannot fail; "ff8000" gives red 255, green 128 and blue
    // 0.
    const uint value = hex.toUInt(nullptr, 16);
    return join::ArgbOf(int((value >> 16) & 0xff), int((value >> 8) & 0xff), int(value & 0xff));
}

QString AlignmentText(join::Alignment alignment) {
    return NameOf(kAlignmentNames, alignment);
}

std::optional<join::Alignment> ParseAlignment(const QString& text) {
    return Lookup(kAlignmentNames, text);
}

QString BackgroundText(BackgroundKind kind) {
    return NameOf(kBackgroundNames, kind);
}

std::optional<BackgroundKind> ParseBackground(const QString& text) {
    return Lookup(kBackgroundNames, text);
}

}  // namespace options
