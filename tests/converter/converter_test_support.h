#pragma once
// Helpers for the converter tests: running the built nconvert, reading and writing files, and
// hand-built GIF and bitmap bytes for inputs that Qt cannot write.

#include <QByteArray>
#include <QImage>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace converter_test {

/// Outcome of one run of the converter.
struct RunResult {
    int exitCode = -1;
    QString errors;  ///< everything written to standard error, lines ending in "\n"
};

/// Runs BRINDLEMARK_TEST_BIN/nconvert with the given arguments and waits for it.
RunResult RunConverter(const QStringList& args);

QByteArray ReadBytes(const QString& path);
void WriteBytes(const QString& path, const QByteArray& bytes);
/// Names of the entries of a folder, sorted.
QStringList FolderEntries(const QString& folder);

/// One frame of a hand-built GIF; indices are in display order, row by row.
struct GifFrame {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    std::vector<QRgb> localPalette;  ///< empty: use the global one
    std::vector<std::uint8_t> indices;
    int transparentIndex = -1;  ///< written in a graphic control extension when >= 0
};

/// Builds GIF bytes with a plain LZW stream (a clear code often enough that codes stay short).
QByteArray BuildGif(const char* version, int screenWidth, int screenHeight,
                    const std::vector<QRgb>& globalPalette, const std::vector<GifFrame>& frames);

/// Builds a 32-bit bitmap with a BITMAPV4 header, alpha mask and top-down or bottom-up rows.
QByteArray BuildBmp32(const QImage& image, bool topDown);

/// Returns the interlace flag of the first frame of GIF bytes; fails the test when there is none.
bool GifInterlaceFlag(const QByteArray& gif);

/// Loads an image with Qt's own decoders and converts it to ARGB32 (alpha not premultiplied).
QImage LoadWithQt(const QString& path);

/// Number of distinct ARGB values of an image.
int DistinctColours(const QImage& image);

/// Peak signal-to-noise ratio in dB between two same-sized opaque images over R, G and B.
double Psnr(const QImage& a, const QImage& b);

/// A deterministic photo-like picture: smooth gradients, shapes and noise.
QImage PhotoLike(int width, int height);

}  // namespace converter_test
