#pragma once

#include "converter/byte_sink.h"
#include "converter/image.h"

namespace converter {

/// Writes a palette picture as a one-frame GIF89a with a global colour table, LZW-compressed;
/// with interlace the frame is flagged interlaced and its rows go out in the four-pass order.
/// A transparent palette entry is declared in a graphic control extension. Throws ConvertError
/// when giflib or the sink fails.
void WriteGif(const IndexedImage& image, bool interlace, ByteSink& out);

}  // namespace converter
