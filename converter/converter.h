#pragma once
// The image converter: readers of GIF (its first frame, or every frame as browsers play it),
// Windows bitmaps, PNG, JPEG, WebP and TIFF (the kind found from the content), the bitmap, GIF
// (still and animated) and PNG writers, the colour quantizer, the timeline of animations played
// side by side, the description of a picture from its headers, and the command line of the
// nconvert tool with its batch mode. Plain C++ without Qt, so that the tool starts in about a
// millisecond.

#include "converter/animated_gif_writer.h"  // IWYU pragma: export
#include "converter/batch.h"                // IWYU pragma: export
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
#include "converter/jpeg_reader.h"          // IWYU pragma: export
#include "converter/orientation.h"          // IWYU pragma: export
#include "converter/picture_info.h"         // IWYU pragma: export
#include "converter/picture_kind.h"         // IWYU pragma: export
#include "converter/picture_reader.h"       // IWYU pragma: export
#include "converter/png_reader.h"           // IWYU pragma: export
#include "converter/png_writer.h"           // IWYU pragma: export
#include "converter/quantizer.h"            // IWYU pragma: export
#include "converter/run.h"                  // IWYU pragma: export
#include "converter/tiff_reader.h"          // IWYU pragma: export
#include "converter/timeline.h"             // IWYU pragma: export
#include "converter/webp_reader.h"          // IWYU pragma: export
