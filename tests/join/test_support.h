#pragma once
// Helpers shared by the join tests: a JoinHost over plain values, an error sink that records, and
// fixtures made with the real converter.

#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

#include "join/join_job.h"
#include "platform/error_report.h"

#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace jointest {

// The folder with the built executables (nconvert).
inline QString TestBin() {
    return qEnvironmentVariable("BRINDLEMARK_TEST_BIN");
}

class RecordingSink : public platform::ErrorSink {
  public:
    void report(const QString& message) override { messages.append(message); }
    QStringList messages;
};

class TestHost : public join::JoinHost {
  public:
    QStringList entries;
    QList<double> progressValues;
    QStringList progressTexts;
    // Called at every progress update with the entry's position, so a test can act while the job
    // runs, as a user could.
    std::function<void(int)> onProgress;
    // Answers the job's question whether it should stop; never, unless set.
    std::function<bool()> cancel;

    int EntryCount() override { return int(entries.size()); }
    QString EntryText(int position) override { return entries.at(position - 1); }
    void SetProgress(double value, const QString& text) override {
        progressValues.append(value);
        progressTexts.append(text);
        if (onProgress) {
            onProgress(int(progressValues.size()));
        }
    }
    void DoEvents() override {}
    bool CancelRequested() override { return cancel && cancel(); }
};

// Writes a GIF of `image` to `gifPath` (ending in ".gif") through a bitmap and the real converter.
inline bool MakeGif(const QImage& image, const QString& gifPath) {
    const QString bmp = gifPath.left(gifPath.size() - 3) + QStringLiteral("bmp");
    if (!image.save(bmp, "BMP")) {
        return false;
    }
    const int rc = QProcess::execute(TestBin() + QStringLiteral("/nconvert"),
                                     {QStringLiteral("-out"), QStringLiteral("gif"), bmp});
    QFile::remove(bmp);
    return rc == 0 && QFile::exists(gifPath);
}

inline bool MakeSolidGif(int width, int height, const QColor& color, const QString& gifPath) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return MakeGif(image, gifPath);
}

// True when `actual` lies within a small distance of `expected` in every channel.
inline bool Near(QRgb actual, const QColor& expected, int tolerance = 6) {
    return std::abs(qRed(actual) - expected.red()) <= tolerance &&
           std::abs(qGreen(actual) - expected.green()) <= tolerance &&
           std::abs(qBlue(actual) - expected.blue()) <= tolerance;
}

}  // namespace jointest
