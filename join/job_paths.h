#pragma once
// The file names of one join job, each formed by plain concatenation from the paths as given.

#include <QString>

namespace join {

// The output path split at its last ".": everything before it, and the text after it.
struct OutputName {
    QString base;       // "/out/joined" for "/out/joined.bmp"
    QString extension;  // "bmp"
};
OutputName SplitOutputPath(const QString& outputPath);

// scratch + "/" + the source path's last piece.
QString SourceCopyPath(const QString& scratch, const QString& source);

// The source copy path with the text after its last "." replaced by "bmp" (a.b.gif gives a.b.bmp).
QString ConvertedBitmapPath(const QString& sourceCopy);

// scratch + "/" + the last three digits of `entry`, zero-padded, + "." + the last three characters
// of the converted bitmap path: entry 7 gives ".../007.bmp", entry 1000 ".../000.bmp".
QString ReducedBitmapPath(const QString& scratch, int entry, const QString& convertedBitmap);

// base + "-" + part + "." + extension, and base + "-" + part + ".gif".
QString PartBitmapPath(const OutputName& output, int part);
QString PartGifPath(const OutputName& output, int part);

}  // namespace join
