/*
 * Lets the options tests drive an OptionsPanel without widgets. Each setter stores its value in
 * FakeControls and, through the changed callback, reaches the panel handler that ConnectHandlers
 * picks for that control. Optional values go through Choose and plain values through Assign, and
 * both end in Raise, which does nothing while changed is empty. The controls start in the window's
 * design state, so a test sees the same first values as the real window.
 */
#pragma once
// Option controls held as plain values, behaving like the window's: a choice replaces the other
// choice of its group, and only a change raises the control's handler (`changed`, called with the
// control after the change). Clearing a group raises nothing, as with the window's buttons.

#include <QString>
#include <functional>
#include <optional>

#include "options/option_controls.h"
#include "options/options_panel.h"

namespace testing_support {

// One tag per control; Raise passes it to changed so that a single callback can tell which control
// moved.
enum class Control { Direction, Size, Percent, Colors, Dither, Interlace, OutputFolder };

class FakeControls : public options::OptionControls {
  public:
    std::optional<join::Direction> direction() const override { return direction_; }
    void setDirection(std::optional<join::Direction> direction) override {
        Choose(direction_, direction, Control::Direction);
    }
    std::optional<options::PictureSize> size() const override { return size_; }
    void setSize(std::optional<options::PictureSize> size) override {
        Choose(size_, size, Control::Size);
    }
    int percent() const override { return percent_; }
    void setPercent(int percent) override { Assign(percent_, percent, Control::Percent); }
    std::optional<int> colors() const override { return colors_; }
    void setColors(std::optional<int> colors) override { Choose(colors_, colors, Control::Colors); }
    bool dither() const override { return dither_; }
    void setDither(bool dither) override { Assign(dither_, dither, Control::Dither); }
    bool interlace() const override { return interlace_; }
    void setInterlace(bool interlace) override {
        Assign(interlace_, interlace, Control::Interlace);
    }
    QString outputFolder() const override { return outputFolder_; }
    void setOutputFolder(const QString& folder) override {
        Assign(outputFolder_, folder, Control::OutputFolder);
    }

    std::function<void(Control)> changed;

  private:
    template <class T>
    void Choose(std::optional<T>& held, std::optional<T> choice, Control control) {
        // Setting the held value again, whether a choice or an empty group, raises nothing.
        if (held == choice) {
            return;
        }
        held = choice;
        // Clearing to no choice updates the value but stays silent: setColors(std::nullopt) after
        // 256 stores nullopt and calls no handler.
        if (choice) {
            Raise(control);
        }
    }
    template <class T>
    void Assign(T& held, const T& value, Control control) {
        // Any differing value raises: setPercent(41) from the design 40 calls changed once, and a
        // second setPercent(41) calls nothing.
        if (held != value) {
            held = value;
            Raise(control);
        }
    }
    void Raise(Control control) {
        if (changed) {
            changed(control);
        }
    }

    // The window's design state.
    std::optional<join::Direction> direction_ = join::Direction::Horizontal;
    std::optional<options::PictureSize> size_ = options::PictureSize::Full;
    int percent_ = 40;
    std::optional<int> colors_ = 256;
    bool dither_ = false;
    bool interlace_ = false;
    QString outputFolder_;
};

// Routes each control's change to its handler on `panel`, as the window does.
inline void ConnectHandlers(FakeControls& controls, options::OptionsPanel& panel) {
    // The lambda keeps a reference to panel, so the panel must outlive any change made through the
    // controls; each case returns the handler's void result to leave the switch.
    controls.changed = [&panel](Control control) {
        switch (control) {
            case Control::Direction:
                return panel.DirectionChosen();
            case Control::Size:
                return panel.SizeChosen();
            case Control::Percent:
                return panel.PercentChanged();
            case Control::Colors:
                return panel.ColorsChosen();
            case Control::Dither:
                return panel.DitherChanged();
            case Control::Interlace:
                return panel.InterlaceChanged();
            case Control::OutputFolder:
                return panel.OutputFolderChanged();
        }
    };
}

}  // namespace testing_support
