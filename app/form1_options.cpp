// Form1's side of the options panel and the sample button: the settings store, and the
// connections of the option controls and of PushButton7 to PushButton11 to their handlers.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "app/main_window.h"
#include "app/sample_files.h"
#include "app/startup.h"
#include "app/startup_adapter.h"
#include "options/options_panel.h"
#include "platform/platform.h"
#include "settings/memory_store.h"

namespace app {

void Form1::SetSettingsStore(settings::SettingsStore& store) {
    store_ = &store;
    panel_ = std::make_unique<options::OptionsPanel>(*startup_, store, dialogs_, *errors_);
}

void Form1::connectOptionHandlers() {
    memoryStore_ = std::make_unique<settings::MemoryStore>();
    startup_ = std::make_unique<StartupAdapter>(*this);
    SetSettingsStore(*memoryStore_);

    auto onChosen = [this](int n, void (options::OptionsPanel::*handler)()) {
        connect(options_[n], &QRadioButton::toggled, this, [this, handler](bool chosen) {
            if (chosen) {
                (panel_.get()->*handler)();
            }
        });
    };
    for (int n : options::kDirectionOptions) {
        onChosen(n, &options::OptionsPanel::DirectionClick);
    }
    for (int n : options::kSizeOptions) {
        onChosen(n, &options::OptionsPanel::SizeClick);
    }
    for (int n : options::kColorOptions) {
        onChosen(n, &options::OptionsPanel::ColorClick);
    }
    for (int n : {1, 2}) {
        connect(checks_[n], &QCheckBox::toggled, this, [this, n] { panel_->CheckClick(n); });
    }
    connect(slider2_, &QSlider::valueChanged, this, [this] { panel_->Slider2Change(); });
    connect(text1_, &QLineEdit::textChanged, this, [this] { panel_->Text1Change(); });

    connect(pushButtons_[7], &QPushButton::clicked, this, &Form1::PushButton7_Click);
    connect(pushButtons_[8], &QPushButton::clicked, this, [this] { panel_->PushButton8_Click(); });
    connect(pushButtons_[9], &QPushButton::clicked, this, [this] { panel_->PushButton9_Click(); });
    connect(pushButtons_[10], &QPushButton::clicked, this,
            [this] { panel_->PushButton10_Click(); });
    connect(pushButtons_[11], &QPushButton::clicked, this,
            [this] { panel_->PushButton11_Click(); });
}

void Form1::PushButton7_Click() {
    if (ListLocked()) {
        return;
    }
    LoadSamplesClick(List(), *store_, dialogs_, *errors_, platform::ProgramFolder());
}

}  // namespace app
