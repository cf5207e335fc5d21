#pragma once
// The preview window: a separate, resizable window showing the preview model's composite scaled
// to fit, the lines where parts are cut, and beneath it the output's size, parts, frames and
// estimated bytes. It only shows; the model computes.

#include <QWidget>

class QLabel;

namespace app {

class PreviewModel;

class PreviewWindow : public QWidget {
    Q_OBJECT

  public:
    // `model` must outlive the window.
    explicit PreviewWindow(PreviewModel& model, QWidget* parent = nullptr);

    // The line beneath the picture.
    QString SummaryText() const;

  private:
    class Picture;

    void Show();

    PreviewModel& model_;
    Picture* picture_ = nullptr;
    QLabel* summary_ = nullptr;
};

}  // namespace app
