#pragma once
// The image converter: decoders for GIF and Windows bitmaps, the bitmap and GIF writers, the
// colour quantizer and the command line of the nconvert tool. Plain C++ without Qt, so that the
// tool starts in about a millisecond.

#include "converter/bmp_reader.h"     // IWYU pragma: export
#include "converter/bmp_writer.h"     // IWYU pragma: export
#include "converter/command_line.h"   // IWYU pragma: export
#include "converter/convert_error.h"  // IWYU pragma: export
#include "converter/file_io.h"        // IWYU pragma: export
#include "converter/gif_reader.h"     // IWYU pragma: export
#include "converter/gif_writer.h"     // IWYU pragma: export
#include "converter/image.h"          // IWYU pragma: export
#include "converter/quantizer.h"      // IWYU pragma: export
#include "converter/run.h"            // IWYU pragma: export
