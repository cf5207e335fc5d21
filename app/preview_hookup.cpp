// The preview's place in the window: the Preview button, and every change of the list, its order
// and the option controls passed on to the preview model while the preview window is open.

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>

#include "app/main_window.h"
#include "app/preview_model.h"
#include "app/preview_window.h"

namespace app {

void Form1::SetPreviewDecoder(std::shared_ptr<PreviewDecoder> decoder) {
    previewDecoder_ = std::move(decoder);
}

void Form1::PreviewButton_Click() {
    if (previewWindow_ == nullptr) {
        if (!previewDecoder_) {
            previewDecoder_ = std::make_shared<QtPreviewDecoder>();
        }
        previewModel_ = new PreviewModel(previewDecoder_, this);
        previewModel_->SetMeasurer(ConverterPlanMeasurer());
        previewWindow_ = new PreviewWindow(*previewModel_, this);
    }
    previewWindow_->show();
    previewWindow_->raise();
    previewWindow_->activateWindow();
    UpdatePreview();
}

void Form1::ConnectPreview() {
    connect(previewButton_, &QPushButton::clicked, this, &Form1::PreviewButton_Click);
    // The list: entries added, removed, moved or changed.
    QAbstractItemModel* list = listView1_->model();
    const auto changed = [this] { UpdatePreview(); };
    connect(list, &QAbstractItemModel::rowsInserted, this, changed);
    connect(list, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(list, &QAbstractItemModel::rowsMoved, this, changed);
    connect(list, &QAbstractItemModel::dataChanged, this, changed);
    connect(list, &QAbstractItemModel::modelReset, this, changed);
    // Every option control of the client, whichever options it sets.
    for (QAbstractButton* b : client_->findChildren<QAbstractButton*>()) {
        if (b->isCheckable()) {
            connect(b, &QAbstractButton::toggled, this, changed);
        }
    }
    for (QSlider* s : client_->findChildren<QSlider*>()) {
        connect(s, &QSlider::valueChanged, this, changed);
    }
    for (QLineEdit* e : client_->findChildren<QLineEdit*>()) {
        connect(e, &QLineEdit::textChanged, this, changed);
    }
    for (QComboBox* c : client_->findChildren<QComboBox*>()) {
        connect(c, &QComboBox::currentIndexChanged, this, changed);
    }
    for (QSpinBox* s : client_->findChildren<QSpinBox*>()) {
        connect(s, &QSpinBox::valueChanged, this, changed);
    }
}

void Form1::UpdatePreview() {
    if (previewModel_ == nullptr || previewPending_ || !previewWindow_->isVisible()) {
        return;
    }
    // A move is a removal and an insertion, a restore many changes: they are taken together.
    previewPending_ = true;
    QTimer::singleShot(0, this, [this] {
        previewPending_ = false;
        QStringList entries;
        for (int j = 1; j <= list_->Count(); ++j) {
            entries.append(list_->Text(j));
        }
        previewModel_->SetEntries(entries);
        previewModel_->SetOptions(
            options::CurrentJoinOptions(Options()).value_or(join::JoinOptions()));
    });
}

}  // namespace app
