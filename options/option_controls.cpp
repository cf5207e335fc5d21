/*
 * Reads the option controls into JoinOptions for a job started now; fields it does not set keep
 * their defaults.
 */
#include "options/option_controls.h"

namespace options {

std::optional<join::JoinOptions> CurrentJoinOptions(const OptionControls& controls) {
    const std::optional<join::Direction> direction = controls.direction();
    // Only a missing direction blocks the job; an empty size group simply means not reduced.
    if (!direction) {
        return std::nullopt;
    }
    join::JoinOptions options;
    options.direction = *direction;
    options.reduced = controls.size() == PictureSize::Reduced;
    options.percent = controls.percent();
    options.colors = controls.colors().value_or(converter::kDefaultColourCount);
    options.dither = controls.dither();
    options.interlace = controls.interlace();
    options.outputFolder = controls.outputFolder();
    return options;
}

}  // namespace options
