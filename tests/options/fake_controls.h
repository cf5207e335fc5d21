#pragma once
// Option controls held as plain values, behaving like the window's: choosing an option button
// clears the others of its group, and only a change raises the control's handler (`changed`,
// called with the control's name after the change).

#include <QMap>
#include <QString>
#include <functional>
#include <span>

#include "options/option_controls.h"
#include "options/options_panel.h"

namespace testing_support {

template <class Base = options::OptionControls>
class FakeControls : public Base {
  public:
    FakeControls() {
        // Design-time state.
        options_[1] = options_[6] = options_[21] = true;
        for (int n : {2, 7, 22, 23, 24, 25, 26, 27}) {
            options_[n] = false;
        }
    }

    bool OptionValue(int n) const override { return options_.value(n); }
    void SetOptionValue(int n, bool chosen) override {
        if (options_.value(n) == chosen) {
            return;
        }
        options_[n] = chosen;
        if (chosen) {
            for (int other : groupOf(n)) {
                if (other != n) {
                    options_[other] = false;
                }
            }
            raise(QStringLiteral("Option%1").arg(n));
        }
    }
    int CheckValue(int n) const override { return checks_.value(n); }
    void SetCheckValue(int n, int value) override {
        if (checks_.value(n) != value) {
            checks_[n] = value;
            raise(QStringLiteral("Check%1").arg(n));
        }
    }
    int SliderValue() const override { return slider_; }
    void SetSliderValue(int value) override {
        if (slider_ != value) {
            slider_ = value;
            raise(QStringLiteral("Slider2"));
        }
    }
    QString Text1() const override { return text1_; }
    void SetText1(const QString& text) override {
        if (text1_ != text) {
            text1_ = text;
            raise(QStringLiteral("Text1"));
        }
    }

    // The number of the chosen button of the group holding `n`, 0 when none is chosen.
    int Chosen(int n) const {
        for (int member : groupOf(n)) {
            if (options_.value(member)) {
                return member;
            }
        }
        return 0;
    }

    std::function<void(const QString&)> changed;

  private:
    static std::span<const int> groupOf(int n) {
        for (std::span<const int> group : {std::span<const int>(options::kDirectionOptions),
                                           std::span<const int>(options::kSizeOptions),
                                           std::span<const int>(options::kColorOptions)}) {
            for (int member : group) {
                if (member == n) {
                    return group;
                }
            }
        }
        return {};
    }
    void raise(const QString& control) {
        if (changed) {
            changed(control);
        }
    }

    QMap<int, bool> options_;
    QMap<int, int> checks_;
    int slider_ = 40;
    QString text1_;
};

// Routes each control's change to its handler on `panel`, as the window does.
template <class Base>
void ConnectHandlers(FakeControls<Base>& controls, options::OptionsPanel& panel) {
    controls.changed = [&panel](const QString& control) {
        const int n = control.mid(control.startsWith(QLatin1String("Option")) ? 6 : 5).toInt();
        if (control == QLatin1String("Option1") || control == QLatin1String("Option2")) {
            panel.DirectionClick();
        } else if (control == QLatin1String("Option6") || control == QLatin1String("Option7")) {
            panel.SizeClick();
        } else if (control.startsWith(QLatin1String("Option"))) {
            panel.ColorClick();
        } else if (control.startsWith(QLatin1String("Check"))) {
            panel.CheckClick(n);
        } else if (control == QLatin1String("Slider2")) {
            panel.Slider2Change();
        } else {
            panel.Text1Change();
        }
    };
}

}  // namespace testing_support
