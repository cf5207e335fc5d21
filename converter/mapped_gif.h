#pragma once
// A picture mapped to a palette and written as a GIF, the mapping and the compression at once.

#include "converter/byte_sink.h"
#include "converter/image.h"
#include "converter/palette_choice.h"
#include "converter/palette_mapping.h"

namespace converter {

/// Maps `image` to `palette` (MapToPalette), moves the entries to the means of their pixels when
/// `moveToMeans` (MoveEntriesToMeans), lets the picture go and writes the result as a one-frame
/// GIF (WriteGif). With `threads` other than 1 (0: as many as the machine has processors) and a
/// picture large enough, a second thread compresses the rows already mapped while the mapping
/// goes on; the bytes written are the same either way. Throws ConvertError as those do.
void WriteMappedGif(Image image, const Palette& palette, const MappingOptions& options,
                    bool moveToMeans, bool interlace, ByteSink& out, int threads = 0);

}  // namespace converter
