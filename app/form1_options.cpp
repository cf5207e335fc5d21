// Form1's side of the options: its numbered option controls as the options' state, their
// connections to the options panel's handlers, the settings store, and the sample button.

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <array>
#include <iterator>
#include <optional>
#include <type_traits>

#include "app/main_window.h"
#include "app/option_buttons.h"
#include "app/option_state.h"
#include "app/sample_files.h"
#include "app/startup.h"
#include "app/startup_adapter.h"
#include "options/options_panel.h"
#include "platform/platform.h"
#include "settings/memory_store.h"

namespace app {

namespace {

// What the buttons of a table choose.
template <class Buttons>
using ChoiceOf = std::remove_cvref_t<decltype(std::begin(std::declval<const Buttons&>())->choice)>;

// The choice of the chosen button of `buttons`, none when no button is chosen.
template <class Buttons>
std::optional<ChoiceOf<Buttons>> ChosenOf(const Form1& form, const Buttons& buttons) {
    // Returns the choice of the first checked button in table order. When no button in the group
    // is checked, the loop ends and the result is nullopt.
    for (const auto& b : buttons) {
        if (form.Option(b.number)->isChecked()) {
            return b.choice;
        }
    }
    return std::nullopt;
}

// Checks the button of `choice`, or with none clears the group's chosen button; an exclusive
// group refuses to clear its chosen button, so exclusion is lifted for that moment.
template <class Buttons>
void Choose(Form1& form, const Buttons& buttons, std::optional<ChoiceOf<Buttons>> choice) {
    for (const auto& b : buttons) {
        QRadioButton* button = form.Option(b.number);
        // A choice that matches no button in the table runs through the whole loop and changes
        // nothing. Checking a button in an exclusive group unchecks the group's other buttons.
        if (choice == b.choice) {
            button->setChecked(true);
            return;
        }
        // With no choice, only the checked button needs clearing, and the loop stops after it. A
        // group with nothing checked is left as it is.
        if (!choice && button->isChecked()) {
            QButtonGroup* group = button->group();
            group->setExclusive(false);
            button->setChecked(false);
            // Exclusion is turned back on at once, so later clicks still leave only one button
            // chosen per group.
            group->setExclusive(true);
            return;
        }
    }
}

// The colour buttons with the count each chooses.
constexpr std::array<OptionButton<int>, kColorButtonCount> ColorButtons() {
    // Pairs the k-th colour button number with the k-th count. For example, k = 2 gives button
    // kFirstColorButton + 2 and count kColourCounts[2]. Because the function is constexpr,
    // kColorButtons is built at compile time.
    std::array<OptionButton<int>, kColorButtonCount> buttons{};
    for (int k = 0; k < kColorButtonCount; ++k) {
        buttons[k] = {kFirstColorButton + k, converter::kColourCounts[k]};
    }
    return buttons;
}
constexpr auto kColorButtons = ColorButtons();

}  // namespace

// Each getter reads the controls at the time of the call, and each setter writes to them;
// OptionState keeps no copy of its own. A setter that changes a control raises the panel handlers
// connected in connectOptionHandlers.
std::optional<join::Direction> Form1::OptionState::direction() const {
    return ChosenOf(form_, kDirectionButtons);
}
void Form1::OptionState::setDirection(std::optional<join::Direction> direction) {
    Choose(form_, kDirectionButtons, direction);
}
std::optional<options::PictureSize> Form1::OptionState::size() const {
    return ChosenOf(form_, kSizeButtons);
}
void Form1::OptionState::setSize(std::optional<options::PictureSize> size) {
    Choose(form_, kSizeButtons, size);
}
int Form1::OptionState::percent() const {
    return form_.Slider2()->value();
}
// QSlider clamps the value to its range, so an out-of-range percent is stored as the nearest end
// and does not fail.
void Form1::OptionState::setPercent(int percent) {
    form_.Slider2()->setValue(percent);
}
std::optional<int> Form1::OptionState::colors() const {
    return ChosenOf(form_, kColorButtons);
}
void Form1::OptionState::setColors(std::optional<int> colors) {
    Choose(form_, kColorButtons, colors);
}
bool Form1::OptionState::dither() const {
    return form_.Check(kDitherCheck)->isChecked();
}
void Form1::OptionState::setDither(bool dither) {
    form_.Check(kDitherCheck)->setChecked(dither);
}
bool Form1::OptionState::interlace() const {
    return form_.Check(kInterlaceCheck)->isChecked();
}
void Form1::OptionState::setInterlace(bool interlace) {
    form_.Check(kInterlaceCheck)->setChecked(interlace);
}
QString Form1::OptionState::outputFolder() const {
    return form_.Text1()->text();
}
void Form1::OptionState::setOutputFolder(const QString& folder) {
    form_.Text1()->setText(folder);
}

// Replaces the store and builds a new panel over it, which destroys the previous panel.
// optionState_ and errors_ must already exist, since both are dereferenced here.
void Form1::SetSettingsStore(settings::SettingsStore& store) {
    store_ = &store;
    panel_ = std::make_unique<options::OptionsPanel>(*optionState_, store, dialogs_, *errors_);
}

void Form1::connectOptionHandlers() {
    // Order matters: the memory store and OptionState must exist before SetSettingsStore builds
    // the panel from them. Settings go to this in-memory store until SetSettingsStore is called
    // again with another store.
    memoryStore_ = std::make_unique<settings::MemoryStore>();
    optionState_ = std::make_unique<OptionState>(*this);
    startup_ = std::make_unique<StartupAdapter>(*this);
    SetSettingsStore(*memoryStore_);

    // A button that becomes chosen raises its group's handler; one that is cleared does not.
    auto onChosen = [this](int number, void (options::OptionsPanel::*handler)()) {
        // handler is a pointer to an OptionsPanel member. It is called on whatever panel_ holds
        // when the signal arrives, so a panel replaced by SetSettingsStore still gets later
        // events.
        connect(Option(number), &QRadioButton::toggled, this, [this, handler](bool chosen) {
            if (chosen) {
                (panel_.get()->*handler)();
            }
        });
    };
    for (const auto& b : kDirectionButtons) {
        onChosen(b.number, &options::OptionsPanel::DirectionChosen);
    }
    for (const auto& b : kSizeButtons) {
        onChosen(b.number, &options::OptionsPanel::SizeChosen);
    }
    for (const auto& b : kColorButtons) {
        onChosen(b.number, &options::OptionsPanel::ColorsChosen);
    }
    // Unlike the option buttons, the check boxes, the slider and the text field report every
    // change, including an uncheck or an emptied text.
    connect(Check(kDitherCheck), &QCheckBox::toggled, this, [this] { panel_->DitherChanged(); });
    connect(Check(kInterlaceCheck), &QCheckBox::toggled, this,
            [this] { panel_->InterlaceChanged(); });
    connect(slider2_, &QSlider::valueChanged, this, [this] { panel_->PercentChanged(); });
    connect(text1_, &QLineEdit::textChanged, this, [this] { panel_->OutputFolderChanged(); });

    // PushButton7 is handled on the form, which has the list and its lock. Buttons 8 to 11 go to
    // whatever panel_ holds at the time of the click.
    connect(pushButtons_[7], &QPushButton::clicked, this, &Form1::PushButton7_Click);
    connect(pushButtons_[8], &QPushButton::clicked, this, [this] { panel_->PushButton8_Click(); });
    connect(pushButtons_[9], &QPushButton::clicked, this, [this] { panel_->PushButton9_Click(); });
    connect(pushButtons_[10], &QPushButton::clicked, this,
            [this] { panel_->PushButton10_Click(); });
    connect(pushButtons_[11], &QPushButton::clicked, this,
            [this] { panel_->PushButton11_Click(); });
}

options::OptionControls& Form1::Options() const {
    return *optionState_;
}

void Form1::PushButton7_Click() {
    // Loading samples changes the list, so the click is ignored while the list is locked;
    // updateListCommands also disables the button at that time.
    if (ListLocked()) {
        return;
    }
    // Uses the store that is current at the time of the click, which SetSettingsStore may have
    // replaced.
    LoadSamplesClick(List(), *store_, dialogs_, *errors_, platform::ProgramFolder());
}

}  // namespace app
