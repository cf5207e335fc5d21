#pragma once
// The state of the "Layout..." dialog, apart from its widgets: the arrangement being edited, the
// colour text field, the colour picker (through platform::Dialogs) and the schematic the dialog
// draws as the options change. The dialog shows this model and passes each edit to it.

#include <QSize>
#include <QString>
#include <optional>
#include <vector>

#include "join/direction.h"
#include "join/layout.h"
#include "options/layout_choice.h"
#include "platform/dialogs.h"

namespace options {

inline const QString kLayoutDialogTitle = QStringLiteral("Layout");
inline const QString kBackgroundColorTitle = QStringLiteral("Background Colour");

class LayoutDialogModel {
  public:
    // Edits `initial` for a join in `direction` of `pictures` list entries (the schematic shows
    // that many placeholders, at most kMaxSchematicPictures; for an empty list, enough to show
    // the arrangement).
    LayoutDialogModel(const LayoutChoice& initial, join::Direction direction, int pictures);

    // The arrangement as edited so far.
    const LayoutChoice& choice() const { return choice_; }
    join::Direction direction() const { return direction_; }

    // Each value is kept within its range (gap and margin 0 to join::kMaxSpacing, pictures per
    // line 0 to kMaxPerLine).
    void setAlignment(join::Alignment alignment);
    void setGap(int gap);
    void setMargin(int margin);
    void setPerLine(int perLine);
    void setBackground(BackgroundKind background);

    // The colour text field. A colour ("#rrggbb") becomes the background colour and chooses it;
    // any other text leaves the colour as it was and the dialog cannot be confirmed until the
    // text is a colour again or another background is chosen.
    void setColorText(const QString& text);
    const QString& colorText() const { return colorText_; }
    bool colorTextValid() const { return colorTextValid_; }

    // "Largest file:": whether the size is limited, and the size field ("500K", "2M" or bytes).
    // With the box ticked, a size becomes the largest file wanted; any other text leaves the
    // choice without a limit and the dialog cannot be confirmed until the text is a size again or
    // the box is cleared. Clearing the box lifts the limit and keeps the text.
    void setLimitSize(bool limit);
    void setMaxBytesText(const QString& text);
    bool limitSize() const { return limitSize_; }
    const QString& maxBytesText() const { return maxBytesText_; }
    bool maxBytesTextValid() const { return !limitSize_ || choice_.maxBytes > 0; }

    // "Choose...": the colour picker at the current colour; a chosen colour becomes the
    // background colour, chooses it and replaces the text. Cancel changes nothing.
    void ChooseColor(platform::Dialogs& dialogs);

    // OK is possible: every field holds a usable value.
    bool canConfirm() const;

    // The caption of the pictures-per-line field: per row side by side, per column stacked.
    QString perLineCaption() const;

    // The sizes of the list's first pictures as they will be joined, where known: entry k + 1 at
    // index k, an empty size where it is not known. The schematic draws these in place of
    // placeholders.
    void setKnownSizes(std::vector<QSize> sizes);

    // The schematic: the arrangement of the pictures (their known sizes, else placeholders of
    // varied sizes; no part cuts), and the fill of its background (none: transparent).
    static constexpr int kMaxSchematicPictures = 12;
    std::vector<join::LayoutPart> schematic() const;
    std::optional<join::Argb> schematicBackground() const;
    // The sizes the schematic arranges.
    std::vector<QSize> pictureSizes() const;

  private:
    LayoutChoice choice_;
    join::Direction direction_;
    int pictures_;
    std::vector<QSize> knownSizes_;
    QString colorText_;
    bool colorTextValid_ = true;
    bool limitSize_ = false;
    QString maxBytesText_;
};

}  // namespace options
