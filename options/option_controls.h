#pragma once
// The option controls of the main window as the options panel and the start-up see them. The
// window implements this over its widgets; tests use plain values.

#include <QString>

namespace options {

// Option buttons by number, in their three exclusive groups.
inline constexpr int kDirectionOptions[] = {1, 2};
inline constexpr int kSizeOptions[] = {6, 7};
inline constexpr int kColorOptions[] = {21, 22, 23, 24, 25, 26, 27};

// Range of the reduction slider.
inline constexpr int kSliderMinimum = 1;
inline constexpr int kSliderMaximum = 100;

class OptionControls {
  public:
    virtual ~OptionControls() = default;

    // Whether option button `n` (1, 2, 6, 7, 21 to 27) is chosen. Choosing one clears the others
    // of its group; clearing one leaves the others alone.
    virtual bool OptionValue(int n) const = 0;
    virtual void SetOptionValue(int n, bool chosen) = 0;

    // Value of check box `n` (1 or 2): 0 clear, 1 ticked.
    virtual int CheckValue(int n) const = 0;
    virtual void SetCheckValue(int n, int value) = 0;

    // Position of Slider2, kSliderMinimum to kSliderMaximum.
    virtual int SliderValue() const = 0;
    virtual void SetSliderValue(int value) = 0;

    // The output folder text of Text1.
    virtual QString Text1() const = 0;
    virtual void SetText1(const QString& text) = 0;
};

}  // namespace options
