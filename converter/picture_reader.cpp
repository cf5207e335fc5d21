/*
 * Decodes a picture by passing its bytes to the reader for the kind DetectPictureKind finds from
 * the signature. The decoded-size cap is passed through unchanged.
 */
#include "converter/picture_reader.h"

#include "converter/bmp_reader.h"
#include "converter/convert_error.h"
#include "converter/gif_reader.h"
#include "converter/jpeg_reader.h"
#include "converter/picture_kind.h"
#include "converter/png_reader.h"
#include "converter/tiff_reader.h"
#include "converter/webp_reader.h"

namespace converter {

Image DecodePicture(std::span<const std::uint8_t> data, std::uint64_t maxDecodedBytes) {
    switch (DetectPictureKind(data)) {
        case PictureKind::Gif:
            return DecodeGif(data, maxDecodedBytes);
        case PictureKind::Png:
            return DecodePng(data, maxDecodedBytes);
        case PictureKind::Jpeg:
            return DecodeJpeg(data, maxDecodedBytes);
        case PictureKind::Bmp:
            return DecodeBmp(data, maxDecodedBytes);
        case PictureKind::WebP:
            return DecodeWebP(data, maxDecodedBytes);
        case PictureKind::Tiff:
            return DecodeTiff(data, maxDecodedBytes);
        case PictureKind::Unknown:
            break;
    }
    // Unknown, and any value the switch does not return for, falls through to this refusal with
    // the shared reason text.
    throw ConvertError(kNotAPictureReason);
}

}  // namespace converter
