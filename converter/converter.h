#pragma once
// The image converter: decoders for GIF (its first frame, or every frame as browsers play it) and
// Windows bitmaps, the bitmap and GIF writers (still and animated), the colour quantizer, the
// timeline of animations played side by side, and the command line of the nconvert tool. Plain
// C++ without Qt, so that the tool starts in about a millisecond.

#include "converter/animated_gif_writer.h"  // IWYU pragma: export
#include "converter/bmp_reader.h"           // IWYU pragma: export
#include "converter/bmp_writer.h"           // IWYU pragma: export
#include "converter/command_line.h"         // IWYU pragma: export
#include "converter/convert_error.h"        // IWYU pragma: export
#include "converter/file_io.h"              // IWYU pragma: export
#include "converter/frame_files.h"          // IWYU pragma: export
#include "converter/frame_list.h"           // IWYU pragma: export
#include "converter/gif_frame_reader.h"     // IWYU pragma: export
#include "converter/gif_reader.h"           // IWYU pragma: export
#include "converter/gif_writer.h"           // IWYU pragma: export
#include "converter/image.h"                // IWYU pragma: export
#include "converter/quantizer.h"            // IWYU pragma: export
#include "converter/run.h"                  // IWYU pragma: export
#include "converter/timeline.h"             // IWYU pragma: export
