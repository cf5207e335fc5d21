#pragma once

#include <string>

#include "converter/byte_sink.h"
#include "converter/image.h"

namespace converter {

/// giflib's text for an error code, or "giflib error N" for a code it has no text for.
std::string GiflibErrorText(int code);

/// Writes a palette picture as a one-frame GIF89a with a global colour table, LZW-compressed;
/// with interlace the frame is flagged interlaced and its rows go out in the four-pass order.
/// A transparent palette entry is declared in a graphic control extension. Throws ConvertError
/// when giflib or the sink fails.
void WriteGif(const IndexedImage& image, bool interlace, ByteSink& out);

}  // namespace converter
