#pragma once
// Form1's option controls as the options' state. The numbered controls get their meaning from
// app/option_buttons.h; form1_options.cpp implements the accessors over the widgets.

#include "app/main_window.h"
#include "options/option_controls.h"

namespace app {

class Form1::OptionState : public options::OptionControls {
  public:
    explicit OptionState(Form1& form) : form_(form) {}

    std::optional<join::Direction> direction() const override;
    void setDirection(std::optional<join::Direction> direction) override;
    std::optional<options::PictureSize> size() const override;
    void setSize(std::optional<options::PictureSize> size) override;
    int percent() const override;
    void setPercent(int percent) override;
    std::optional<int> colors() const override;
    void setColors(std::optional<int> colors) override;
    bool dither() const override;
    void setDither(bool dither) override;
    bool interlace() const override;
    void setInterlace(bool interlace) override;
    QString outputFolder() const override;
    void setOutputFolder(const QString& folder) override;

  private:
    Form1& form_;
};

}  // namespace app
