#pragma once

#include "converter/byte_sink.h"
#include "converter/image.h"

namespace converter {

/// Writes the picture as a bottom-up Windows bitmap: 24 bits a pixel when it is fully opaque,
/// otherwise 32 bits with a BITMAPV4 header and an alpha mask, so that readers that honour alpha
/// (Qt's among them) see the transparent and partly transparent pixels.
void WriteBmp(const Image& image, ByteSink& out);

}  // namespace converter
