/*
 * Holds the Layout dialog's edited LayoutChoice together with the raw text of its colour and size
 * fields, so the fields can show text that does not parse while choice_ holds only parsed values.
 * Each setter clamps or parses its input into choice_, and canConfirm combines the validity of the
 * two texts. schematic lays out the sizes from pictureSizes with join::PlanLayout, using known
 * sizes where set and placeholders elsewhere; schematicBackground gives the fill, with none
 * meaning transparent.
 */
#include "options/layout_dialog_model.h"

#include <algorithm>
#include <array>
#include <utility>

#include "join/size_target.h"

namespace options {

namespace {

// Sizes that differ on both axes, so that alignment and the cells of a grid show.
constexpr std::array<QSize, 6> kPlaceholders = {
    QSize(48, 32), QSize(32, 48), QSize(40, 40), QSize(56, 24), QSize(28, 36), QSize(44, 30),
};

// A few pictures when the list is empty, so that the schematic shows an arrangement.
constexpr int kPlaceholdersForEmptyList = 6;

}  // namespace

// The size box starts ticked only for a positive limit, with the shortest text for it: 2097152
// shows as "2M".
LayoutDialogModel::LayoutDialogModel(const LayoutChoice& initial, join::Direction direction,
                                     int pictures)
    : choice_(initial),
      direction_(direction),
      pictures_(pictures),
      colorText_(ColorText(initial.color)),
      limitSize_(initial.maxBytes > 0),
      maxBytesText_(initial.maxBytes > 0 ? join::ByteSizeText(initial.maxBytes) : QString()) {}

void LayoutDialogModel::setAlignment(join::Alignment alignment) {
    choice_.alignment = alignment;
}

void LayoutDialogModel::setGap(int gap) {
    choice_.gap = std::clamp(gap, 0, join::kMaxSpacing);
}

void LayoutDialogModel::setMargin(int margin) {
    choice_.margin = std::clamp(margin, 0, join::kMaxSpacing);
}

void LayoutDialogModel::setPerLine(int perLine) {
    choice_.perLine = std::clamp(perLine, 0, kMaxPerLine);
}

void LayoutDialogModel::setBackground(BackgroundKind background) {
    choice_.background = background;
}

// Valid text also switches the background to Color. Invalid text keeps the previous colour and
// marks the field invalid, which blocks canConfirm only while Color is the background.
void LayoutDialogModel::setColorText(const QString& text) {
    colorText_ = text;
    const std::optional<join::Argb> color = ParseColorText(text);
    colorTextValid_ = color.has_value();
    if (color) {
        choice_.color = *color;
        choice_.background = BackgroundKind::Color;
    }
}

void LayoutDialogModel::ChooseColor(platform::Dialogs& dialogs) {
    const std::optional<quint32> color = dialogs.chooseColor(choice_.color, kBackgroundColorTitle);
    if (!color) {
        return;
    }
    // The picker's value is rebuilt from its red, green and blue parts, and the text is rewritten
    // to match, which makes the field valid again.
    choice_.color = join::ArgbOf(join::RedOf(*color), join::GreenOf(*color), join::BlueOf(*color));
    choice_.background = BackgroundKind::Color;
    colorText_ = ColorText(choice_.color);
    colorTextValid_ = true;
}

// Parsing the kept text again makes ticking the box apply a size typed earlier, and makes clearing
// the box set maxBytes to 0.
void LayoutDialogModel::setLimitSize(bool limit) {
    limitSize_ = limit;
    setMaxBytesText(maxBytesText_);
}

void LayoutDialogModel::setMaxBytesText(const QString& text) {
    maxBytesText_ = text;
    // Text that does not parse, or an unticked box, gives 0, which means no limit;
    // maxBytesTextValid then fails only while the box is ticked.
    choice_.maxBytes = limitSize_ ? join::ParseByteSize(text).value_or(0) : 0;
}

bool LayoutDialogModel::canConfirm() const {
    return (colorTextValid_ || choice_.background != BackgroundKind::Color) && maxBytesTextValid();
}

QString LayoutDialogModel::perLineCaption() const {
    return direction_ == join::Direction::Vertical ? QStringLiteral("Pictures per column:")
                                                   : QStringLiteral("Pictures per row:");
}

void LayoutDialogModel::setKnownSizes(std::vector<QSize> sizes) {
    knownSizes_ = std::move(sizes);
}

std::vector<QSize> LayoutDialogModel::pictureSizes() const {
    // The list's own count; for an empty list a few, and with a grid one full line and the start
    // of the next.
    int count = pictures_;
    // With no entries, at least perLine + 1 pictures are shown: perLine 8 gives 9 and perLine 0
    // gives 6. Any count is then capped at kMaxSchematicPictures, so perLine 65535 gives 12.
    if (count <= 0) {
        count = std::max(kPlaceholdersForEmptyList, choice_.perLine + 1);
    }
    count = std::min(count, kMaxSchematicPictures);
    std::vector<QSize> sizes;
    for (std::size_t k = 0; k < std::size_t(count); ++k) {
        const bool known = k < knownSizes_.size() && !knownSizes_[k].isEmpty();
        // An unknown or empty size falls back to the placeholders in turn, so index 6 reuses the
        // first one.
        sizes.push_back(known ? knownSizes_[k] : kPlaceholders[k % kPlaceholders.size()]);
    }
    return sizes;
}

std::vector<join::LayoutPart> LayoutDialogModel::schematic() const {
    std::vector<join::LayoutPicture> pictures;
    int entry = 1;
    for (const QSize& size : pictureSizes()) {
        // Entries are numbered from 1, as in the list.
        pictures.push_back({entry++, size});
    }
    join::LayoutOptions layout;
    layout.direction = direction_;
    layout.alignment = choice_.alignment;
    layout.gap = choice_.gap;
    layout.margin = choice_.margin;
    layout.perLine = choice_.perLine;
    // One composite, however large the spacing: the schematic shows the arrangement, not parts.
    const join::SizeLimits unlimited{join::kPngSide, join::kPngSide};
    return join::PlanLayout(pictures, layout, unlimited);
}

std::optional<join::Argb> LayoutDialogModel::schematicBackground() const {
    switch (choice_.background) {
        case BackgroundKind::Transparent:
            return std::nullopt;
        case BackgroundKind::Color:
            return choice_.color;
        case BackgroundKind::Window:
            break;
    }
    // Window is filled with the default background colour.
    return join::kDefaultBackground;
}

}  // namespace options
