#pragma once
// The preview window: a separate, resizable window showing the preview model's composite scaled
// to fit, the lines where parts are cut, and beneath it the output's size, parts, frames and
// estimated bytes; an animated result plays. It only shows; the model computes.

#include <QWidget>

class QLabel;
class QTimer;

namespace app {

class PreviewModel;

class PreviewWindow : public QWidget {
    Q_OBJECT

  public:
    // `model` must outlive the window.
    explicit PreviewWindow(PreviewModel& model, QWidget* parent = nullptr);

    // The line beneath the picture.
    QString SummaryText() const;
    // The frame of an animated result on show (0 for a still one).
    int ShownFrame() const;

  private:
    class Picture;

    void Show();
    // Shows the next frame of an animated result and waits its delay.
    void NextFrame();

    PreviewModel& model_;
    QTimer* player_ = nullptr;
    int frame_ = 0;
    Picture* picture_ = nullptr;
    QLabel* summary_ = nullptr;
};

}  // namespace app
