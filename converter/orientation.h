#pragma once

#include <cstdint>
#include <span>

#include "converter/image.h"

namespace converter {

/// Reads the orientation tag (1 to 8) from the first image directory of an EXIF block, given as
/// the payload of a JPEG APP1 segment ("Exif\0\0" and a TIFF structure in either byte order).
/// Returns 1, upright, when the block is not EXIF, lacks the tag or is damaged; every read is
/// bounded by the block.
int ExifOrientation(std::span<const std::uint8_t> app1);

/// Turns a picture stored with EXIF orientation 1 to 8 upright: 2 mirrors it left to right, 3
/// turns it half round, 4 mirrors it top to bottom, 5 mirrors it along its main diagonal, 6 turns
/// it a quarter clockwise, 7 mirrors it along the other diagonal, 8 turns it a quarter
/// anticlockwise. Orientations 5 to 8 swap width and height. Other values leave it as it is.
Image ApplyOrientation(Image image, int orientation);

/// The size ApplyOrientation gives a picture stored at `stored` with this orientation.
PictureSize OrientedSize(PictureSize stored, int orientation);

}  // namespace converter
