#include "join/job_paths.h"

#include <QStringList>

#include "platform/platform.h"

namespace join {

OutputName SplitOutputPath(const QString& outputPath) {
    QStringList pieces = outputPath.split(QLatin1Char('.'));
    OutputName name;
    name.extension = pieces.takeLast();
    name.base = pieces.join(QLatin1Char('.'));
    return name;
}

QString SourceCopyPath(const QString& scratch, const QString& source) {
    return scratch + platform::kSeparator + source.split(platform::kSeparator).last();
}

QString ConvertedBitmapPath(const QString& sourceCopy) {
    QStringList pieces = sourceCopy.split(QLatin1Char('.'));
    pieces.removeLast();
    QString path;
    for (const QString& piece : pieces) {
        path += piece + QLatin1Char('.');
    }
    return path + QStringLiteral("bmp");
}

QString ReducedBitmapPath(const QString& scratch, int entry, const QString& convertedBitmap) {
    const QString digits = QStringLiteral("%1").arg(entry % 1000, 3, 10, QLatin1Char('0'));
    return scratch + platform::kSeparator + digits + QLatin1Char('.') + convertedBitmap.right(3);
}

QString PartBitmapPath(const OutputName& output, int part) {
    return output.base + QLatin1Char('-') + QString::number(part) + QLatin1Char('.') +
           output.extension;
}

QString PartGifPath(const OutputName& output, int part) {
    return output.base + QLatin1Char('-') + QString::number(part) + QStringLiteral(".gif");
}

}  // namespace join
