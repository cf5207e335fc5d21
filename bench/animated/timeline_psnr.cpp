// How faithfully an animated join plays its inputs: the exact reference at each moment is the
// inputs' own frames, coalesced by Qt's GIF reader and placed side by side (or stacked), top left
// aligned, on the light grey background; each input loops on its own timing. The candidate GIF,
// decoded by Qt as well, is sampled at the middle of every frame of that reference over one
// common cycle of the inputs (at most kMaxSpan hundredths), and the PSNR of each sample is
// averaged (identical frames count as kIdentical dB).
//
//   timeline_psnr [--vertical] CANDIDATE.gif INPUT.gif...
// prints "psnr <mean dB> samples <n> span <hundredths> first-cycle <mean dB>", the last over the
// samples within the longest input's first cycle only; transparent pixels count as background on
// both sides.
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numeric>
#include <vector>

namespace {

constexpr double kIdentical = 99.0;
constexpr long long kMaxSpan = 6000;  // one minute
const QRgb kBackground = qRgb(240, 240, 240);

// A GIF played in time order, one decoded frame held: Qt's reader is opened again at each loop.
class Player {
  public:
    explicit Player(QString path) : path_(std::move(path)) {
        Open();
        // The cycle, from a first pass over the delays.
        QImageReader counter(path_, "gif");
        while (counter.canRead()) {
            if (counter.read().isNull()) {
                break;
            }
            delays_.push_back(Played(counter.nextImageDelay()));
        }
        cycle_ = std::accumulate(delays_.begin(), delays_.end(), 0LL);
        Open();
    }

    long long Cycle() const { return cycle_; }
    QSize Size() const { return size_; }
    bool Still() const { return delays_.size() <= 1; }
    // Every time in [0, span) at which a frame starts.
    std::vector<long long> Changes(long long span) const {
        std::vector<long long> times;
        if (Still()) {
            return {0};
        }
        for (long long base = 0; base < span; base += cycle_) {
            long long t = base;
            for (const long long d : delays_) {
                if (t < span) {
                    times.push_back(t);
                }
                t += d;
            }
        }
        return times;
    }

    // The frame showing at `t` (hundredths), t never decreasing between calls except to restart.
    const QImage& At(long long t) {
        if (Still()) {
            return frame_;
        }
        const long long local = t % cycle_;
        if (local < start_) {
            Open();
        }
        while (index_ + 1 < delays_.size() && start_ + delays_[index_] <= local) {
            start_ += delays_[index_];
            ++index_;
            frame_ = Read();
        }
        return frame_;
    }

  private:
    // Browsers show delays of 0 and 1 hundredths as 10; Qt gives milliseconds.
    static long long Played(int milliseconds) {
        const long long hundredths = milliseconds / 10;
        return hundredths <= 1 ? 10 : hundredths;
    }
    QImage Read() {
        QImage image = reader_->read().convertToFormat(QImage::Format_ARGB32);
        return image.isNull() ? frame_ : image;
    }
    void Open() {
        reader_ = std::make_unique<QImageReader>(path_, "gif");
        index_ = 0;
        start_ = 0;
        frame_ = QImage();
        frame_ = Read();
        size_ = frame_.size();
    }

    QString path_;
    std::unique_ptr<QImageReader> reader_;
    std::vector<long long> delays_;
    long long cycle_ = 0;
    size_t index_ = 0;
    long long start_ = 0;
    QImage frame_;
    QSize size_;
};

double Psnr(const QImage& reference, const QImage& candidate) {
    if (candidate.size() != reference.size()) {
        return 0.0;
    }
    double sum = 0;
    for (int y = 0; y < reference.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(candidate.constScanLine(y));
        for (int x = 0; x < reference.width(); ++x) {
            const QRgb p = qAlpha(a[x]) == 0 ? kBackground : a[x];
            const QRgb q = qAlpha(b[x]) == 0 ? kBackground : b[x];
            const int dr = qRed(p) - qRed(q), dg = qGreen(p) - qGreen(q), db = qBlue(p) - qBlue(q);
            sum += dr * dr + dg * dg + db * db;
        }
    }
    const double mse = sum / (3.0 * reference.width() * reference.height());
    return mse == 0 ? kIdentical : std::min(kIdentical, 10 * std::log10(255.0 * 255.0 / mse));
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool vertical = !args.isEmpty() && args.first() == "--vertical";
    if (vertical) {
        args.removeFirst();
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: timeline_psnr [--vertical] CANDIDATE.gif INPUT.gif...\n");
        return 2;
    }
    Player candidate(args.takeFirst());
    std::vector<std::unique_ptr<Player>> inputs;
    long long span = 1;
    long long longest = 1;
    QSize size(0, 0);
    std::vector<QPoint> at;
    for (const QString& path : args) {
        inputs.push_back(std::make_unique<Player>(path));
        const Player& input = *inputs.back();
        if (!input.Still()) {
            span = std::min(kMaxSpan, std::lcm(span, input.Cycle()));
            longest = std::max(longest, input.Cycle());
        }
        at.push_back(vertical ? QPoint(0, size.height()) : QPoint(size.width(), 0));
        size = vertical ? QSize(std::max(size.width(), input.Size().width()),
                                size.height() + input.Size().height())
                        : QSize(size.width() + input.Size().width(),
                                std::max(size.height(), input.Size().height()));
    }
    std::vector<long long> changes;
    for (const auto& input : inputs) {
        const std::vector<long long> own = input->Changes(span);
        changes.insert(changes.end(), own.begin(), own.end());
    }
    std::sort(changes.begin(), changes.end());
    changes.erase(std::unique(changes.begin(), changes.end()), changes.end());

    QImage reference(size, QImage::Format_ARGB32);
    double total = 0;
    double first = 0;  // over the longest input's first cycle only
    size_t firstSamples = 0;
    for (size_t k = 0; k < changes.size(); ++k) {
        const long long end = k + 1 < changes.size() ? changes[k + 1] : span;
        const long long middle = (changes[k] + end) / 2;
        reference.fill(kBackground);
        QPainter painter(&reference);
        for (size_t i = 0; i < inputs.size(); ++i) {
            painter.drawImage(at[i], inputs[i]->At(middle));
        }
        painter.end();
        const double psnr = Psnr(reference, candidate.At(middle));
        total += psnr;
        if (middle < longest) {
            first += psnr;
            ++firstSamples;
        }
    }
    std::printf("psnr %.2f samples %zu span %lld first-cycle %.2f\n",
                total / double(changes.size()), changes.size(), span,
                first / double(std::max<size_t>(1, firstSamples)));
    return 0;
}
