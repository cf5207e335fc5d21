#include "join/job_paths.h"

#include <QStringList>

namespace join {

OutputName SplitOutputPath(const QString& outputPath) {
    QStringList pieces = outputPath.split(QLatin1Char('.'));
    OutputName name;
    name.extension = pieces.takeLast();
    name.base = pieces.join(QLatin1Char('.'));
    return name;
}

QString PartPath(const OutputName& output, int part, const QString& extension) {
    return output.base + QLatin1Char('-') + QString::number(part) + QLatin1Char('.') + extension;
}

QString PartGifPath(const OutputName& output, int part) {
    return PartPath(output, part, QStringLiteral("gif"));
}

}  // namespace join
