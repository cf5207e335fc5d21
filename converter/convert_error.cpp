/*
 * Shared size guard for decoders: it refuses a picture above a byte budget at 4 bytes a pixel,
 * with the budget given in whole MiB.
 */
#include "converter/convert_error.h"

namespace converter {

void CheckDecodedSize(std::uint64_t width, std::uint64_t height, std::uint64_t maxBytes) {
    if (width * height * 4 > maxBytes) {
        throw ConvertError("picture too large to decode (" + std::to_string(width) + " x " +
                           std::to_string(height) + " pixels, more than " +
                           std::to_string(maxBytes >> 20) + " MiB)");
    }
}

}  // namespace converter
