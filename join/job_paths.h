#pragma once
// The names of a join job's results, each formed by plain concatenation from the output path.

#include <QString>

namespace join {

// The output path split at its last ".": everything before it, and the text after it.
struct OutputName {
    QString base;       // "/out/joined" for "/out/joined.bmp"
    QString extension;  // "bmp"
};
OutputName SplitOutputPath(const QString& outputPath);

// base + "-" + part + ".gif": the GIF of part `part` when the result is written in parts.
QString PartGifPath(const OutputName& output, int part);

}  // namespace join
