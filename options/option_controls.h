#pragma once
// The option controls as the options panel, the start-up and Start Joining see them: what each
// choice means, not which numbered control holds it. The window implements this over its widgets;
// tests use plain values.

#include <QString>
#include <optional>

#include "join/join_options.h"

namespace options {

// The size choice: the pictures as they are, or reduced to the percentage.
enum class PictureSize { Full, Reduced };

// Each exclusive group of option buttons has one choice, or none when stored settings cleared
// every button of the group. A setter that makes a choice behaves as a click on its button: the
// group's handler runs when the choice changes. Clearing a group runs no handler. The other
// setters run their control's handler whenever the value changes.
class OptionControls {
  public:
    virtual ~OptionControls() = default;

    virtual std::optional<join::Direction> direction() const = 0;
    virtual void setDirection(std::optional<join::Direction> direction) = 0;

    virtual std::optional<PictureSize> size() const = 0;
    virtual void setSize(std::optional<PictureSize> size) = 0;

    // The reduction percentage, join::kMinimumPercent to join::kMaximumPercent.
    virtual int percent() const = 0;
    virtual void setPercent(int percent) = 0;

    // The colour count, one of converter::kColourCounts.
    virtual std::optional<int> colors() const = 0;
    virtual void setColors(std::optional<int> colors) = 0;

    virtual bool dither() const = 0;
    virtual void setDither(bool dither) = 0;

    virtual bool interlace() const = 0;
    virtual void setInterlace(bool interlace) = 0;

    // The output folder text, as typed or picked.
    virtual QString outputFolder() const = 0;
    virtual void setOutputFolder(const QString& folder) = 0;
};

// The options a job started now would use; none when no direction is chosen, so that no job can
// run. A colour group with none chosen joins with converter::kDefaultColourCount, the count the
// converter uses when it is given none.
std::optional<join::JoinOptions> CurrentJoinOptions(const OptionControls& controls);

}  // namespace options
