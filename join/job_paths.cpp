/*
 * Splits an output path at its last dot and forms the numbered part GIF names from its base.
 */
#include "join/job_paths.h"

#include <QStringList>

namespace join {

OutputName SplitOutputPath(const QString& outputPath) {
    QStringList pieces = outputPath.split(QLatin1Char('.'));
    OutputName name;
    // split always returns at least one piece, so takeLast has one to take; a path with no dot
    // yields an empty base.
    name.extension = pieces.takeLast();
    name.base = pieces.join(QLatin1Char('.'));
    return name;
}

QString PartGifPath(const OutputName& output, int part) {
    return output.base + QLatin1Char('-') + QString::number(part) + QStringLiteral(".gif");
}

}  // namespace join
