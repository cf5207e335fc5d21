#pragma once
// The bitmap files that pass between the join job and the converter: the converter's bitmap of
// each entry, read back here, and the composite, written here for the converter. Both are
// Windows bitmaps; they are streamed row by row, so a picture is never held twice, and their sizes
// are computed in 64 bits, so that every picture within the GIF limits fits.

#include <QString>

#include "join/picture.h"

namespace join {

// Reads a bitmap of 24 bits a pixel, or of 32 bits with or without an alpha mask, bottom-up or
// top-down: the forms the converter writes. The picture has an alpha channel when the file
// carries alpha. Errors name `shownPath`, the picture the user listed: "Invalid
// picture: ..." for another form or a short file, and "Out of memory: ... (W x H pixels, N MB)"
// when the picture cannot be held. Throws platform::RuntimeError.
Picture ReadBitmap(const QString& path, const QString& shownPath);

// Writes `image` to a new file `path` as a bottom-up bitmap: 24 bits a pixel when the
// image has no alpha channel, otherwise 32 bits with an alpha mask (the converter reads its
// transparency).
// Throws platform::RuntimeError naming `path` and the reason ("No space left on device: ...").
void WriteBitmap(const Picture& image, const QString& path);

// "W x H pixels, N MB": a picture's size and the memory its 32-bit pixels take, for messages.
QString PictureSizeText(qint64 width, qint64 height);

}  // namespace join
