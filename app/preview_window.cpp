/*
 * Displays the result held by a PreviewModel. A Picture widget draws the composite, or the current
 * frame of an animation, shrunk to fit and centred, with the cut lines over it, and a label
 * beneath it gives the summary. The model's Updated signal drives Show, which refreshes both and
 * restarts playback at frame 0. A single-shot timer then calls NextFrame, which shows each frame
 * for its own delay, re-arms the timer and wraps to the first frame after the last.
 */
#include "app/preview_window.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "app/preview_model.h"

namespace app {

// The composite, scaled to fit the space it has (never enlarged), with the cuts in red.
class PreviewWindow::Picture : public QWidget {
  public:
    explicit Picture(QWidget* parent) : QWidget(parent) { setMinimumSize(160, 120); }

    void Set(const QImage& image, const QList<QLine>& cuts) {
        image_ = image;
        cuts_ = cuts;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (image_.isNull()) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QSize shown = image_.size();
        // Only an image larger than the widget in either direction is shrunk, keeping its aspect
        // ratio; a smaller one is drawn at its own size.
        if (shown.width() > width() || shown.height() > height()) {
            shown.scale(size(), Qt::KeepAspectRatio);
        }
        // A widget squeezed to almost nothing can scale the size down to zero, and nothing is
        // drawn then.
        if (shown.isEmpty()) {
            return;
        }
        const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2),
                           shown);
        painter.drawImage(target, image_);
        painter.setPen(QPen(Qt::red, 1, Qt::DashLine));
        // Cuts are in image pixels and are mapped by the same scale as the image. An 800x600 image
        // in a 400x400 widget shows at 400x300 from y 50, so sx is 0.5 and a cut at x 200 lands at
        // widget x 100.
        const double sx = double(shown.width()) / image_.width();
        const double sy = double(shown.height()) / image_.height();
        for (const QLine& cut : cuts_) {
            painter.drawLine(QLineF(target.left() + cut.x1() * sx, target.top() + cut.y1() * sy,
                                    target.left() + cut.x2() * sx, target.top() + cut.y2() * sy));
        }
    }

  private:
    QImage image_;
    QList<QLine> cuts_;
};

PreviewWindow::PreviewWindow(PreviewModel& model, QWidget* parent)
    : QWidget(parent, Qt::Window), model_(model) {
    setWindowTitle(QStringLiteral("Preview"));
    setObjectName(QStringLiteral("PreviewWindow"));
    picture_ = new Picture(this);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("PreviewSummary"));
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture_, 1);
    layout->addWidget(summary_);
    resize(640, 360);
    player_ = new QTimer(this);
    player_->setSingleShot(true);
    connect(player_, &QTimer::timeout, this, &PreviewWindow::NextFrame);
    connect(&model_, &PreviewModel::Updated, this, &PreviewWindow::Show);
    Show();
}

QString PreviewWindow::SummaryText() const {
    return summary_->text();
}

void PreviewWindow::Show() {
    const PreviewResult& result = model_.Result();
    picture_->Set(result.composite, result.cuts);
    // Generation 0 means the model has no result yet.
    summary_->setText(result.generation == 0 ? QStringLiteral("Working...")
                                             : PreviewSummary(result.plan));
    player_->stop();
    frame_ = 0;
    // The timer runs only for an animation. QList::value gives 0 when the delays list has no entry
    // at that index.
    if (result.frames.size() > 1) {
        player_->start(result.delays.value(0));
    }
}

int PreviewWindow::ShownFrame() const {
    return frame_;
}

void PreviewWindow::NextFrame() {
    const PreviewResult& result = model_.Result();
    if (result.frames.size() < 2) {
        return;
    }
    // Wraps to frame 0 after the last frame, so playback loops for as long as the result stays the
    // same.
    frame_ = (frame_ + 1) % int(result.frames.size());
    picture_->Set(result.frames[frame_], result.cuts);
    player_->start(result.delays.value(frame_));
}

}  // namespace app
