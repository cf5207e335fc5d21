#include "converter/jpeg_reader.h"

// jpeglib.h needs the standard C definitions first.
#include <cstddef>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "converter/convert_error.h"
#include "converter/orientation.h"
#include "converter/picture_libraries.h"

namespace converter {
namespace {

// clang-format off
#define CONVERTER_JPEG_FUNCTIONS(X) \
    X(jpeg_CreateDecompress) \
    X(jpeg_destroy_decompress) \
    X(jpeg_mem_src) \
    X(jpeg_read_header) \
    X(jpeg_read_scanlines) \
    X(jpeg_save_markers) \
    X(jpeg_start_decompress) \
    X(jpeg_std_error)
// clang-format on

struct JpegFunctions {
    CONVERTER_JPEG_FUNCTIONS(CONVERTER_LIBRARY_MEMBER)
};

// libjpeg's functions; throws ConvertError when libjpeg cannot be loaded (and tries again for
// the next picture).
const JpegFunctions& Jpeg() {
    static const JpegFunctions functions = [] {
        JpegFunctions table;
        CONVERTER_OPEN_LIBRARY(BRINDLEMARK_JPEG_LIBRARY, "JPEG");
        CONVERTER_JPEG_FUNCTIONS(CONVERTER_LIBRARY_BIND)
        return table;
    }();
    return functions;
}

// Progressive files may hold any number of scans; a few hundred is far beyond what encoders
// write, and the limit keeps a crafted file from decoding for minutes.
constexpr int kMaxScans = 500;

// libjpeg's error manager and where its errors jump to. libjpeg hands back a pointer to the first
// member, which is also a pointer to the whole.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    bool ranOut;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JumpOnError(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings are not printed. The one that counts is a file ending early: libjpeg would make up
// the missing rows in grey, but a cut file is an error here.
void OnMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) {
        reinterpret_cast<JpegErrors*>(info->err)->ranOut = true;
        JumpOnError(info);
    }
}

void LimitScans(j_common_ptr info) {
    if (info->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans) {
        std::snprintf(reinterpret_cast<JpegErrors*>(info->err)->message, JMSG_LENGTH_MAX,
                      "more than %d scans", kMaxScans);
        std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
    }
}

struct Decompressor {
    jpeg_decompress_struct info{};
    bool created = false;
    ~Decompressor() {
        if (created) {
            Jpeg().jpeg_destroy_decompress(&info);
        }
    }
};

// libjpeg reports an error by a long jump back to setjmp. Each step runs in a frame of its own
// whose calls hold no C++ object with a destructor, so the jump skips none.
template <typename Step>
bool Guarded(JpegErrors& errors, const Step& step) {
    if (setjmp(errors.jump)) {
        return false;
    }
    step();
    return true;
}

[[noreturn]] void Fail(const JpegErrors& errors) {
    if (errors.ranOut) {
        throw ConvertError("truncated JPEG data");
    }
    // libjpeg asks for a backing store once its memory limit is reached.
    if (errors.manager.msg_code == JERR_NO_BACKING_STORE ||
        errors.manager.msg_code == JERR_OUT_OF_MEMORY) {
        throw ConvertError("JPEG too large to decode within the memory limit (" +
                           std::string(errors.message) + ")");
    }
    throw ConvertError(std::string("corrupt JPEG data (") + errors.message + ")");
}

int OrientationOf(const jpeg_decompress_struct& info) {
    for (jpeg_saved_marker_ptr m = info.marker_list; m != nullptr; m = m->next) {
        if (m->marker == JPEG_APP0 + 1) {
            const int orientation = ExifOrientation(std::span(m->data, m->data_length));
            if (orientation != 1) {
                return orientation;
            }
        }
    }
    return 1;
}

std::uint8_t Scale(unsigned a, unsigned b) {
    return static_cast<std::uint8_t>((a * b + 127) / 255);
}

// libjpeg reading JPEG bytes in memory, its header read on construction.
class JpegInput {
  public:
    // Throws ConvertError as DecodeJpeg does for a damaged header and a picture over the cap.
    JpegInput(std::span<const std::uint8_t> data, std::uint64_t maxDecodedBytes) {
        if (data.size() < 3 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF) {
            throw ConvertError("not a JPEG file");
        }
        jpeg_decompress_struct& info = d_.info;
        info.err = Jpeg().jpeg_std_error(&errors_.manager);
        errors_.manager.error_exit = JumpOnError;
        errors_.manager.emit_message = OnMessage;
        progress_.progress_monitor = LimitScans;
        const bool headerRead = Guarded(errors_, [&] {
            Jpeg().jpeg_CreateDecompress(&info, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
            d_.created = true;
            info.progress = &progress_;
            info.mem->max_memory_to_use = static_cast<long>(
                std::min<std::uint64_t>(maxDecodedBytes, std::numeric_limits<long>::max()));
            Jpeg().jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
            Jpeg().jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
            Jpeg().jpeg_read_header(&info, TRUE);
        });
        if (!headerRead) {
            Fail(errors_);
        }
        CheckDecodedSize(info.image_width, info.image_height, maxDecodedBytes);
    }
    JpegInput(const JpegInput&) = delete;
    JpegInput& operator=(const JpegInput&) = delete;

    jpeg_decompress_struct& info() { return d_.info; }
    JpegErrors& errors() { return errors_; }

  private:
    JpegErrors errors_{};
    Decompressor d_;
    jpeg_progress_mgr progress_{};
};

}  // namespace

Image DecodeJpeg(std::span<const std::uint8_t> data, std::uint64_t maxDecodedBytes) {
    JpegInput input(data, maxDecodedBytes);
    jpeg_decompress_struct& info = input.info();
    JpegErrors& errors = input.errors();
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    const int orientation = OrientationOf(info);

    Image image(info.image_width, info.image_height);
    std::vector<std::uint8_t> cmykRow(cmyk ? std::size_t{info.image_width} * 4 : 0);
    const bool inverted = info.saw_Adobe_marker;
    const bool decoded = Guarded(errors, [&] {
        Jpeg().jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            const JDIMENSION y = info.output_scanline;
            JSAMPROW row = cmyk ? cmykRow.data() : reinterpret_cast<JSAMPROW>(image.Row(y));
            Jpeg().jpeg_read_scanlines(&info, &row, 1);
            if (!cmyk) {
                continue;
            }
            Rgba* out = image.Row(y);
            const std::uint8_t* in = cmykRow.data();
            for (JDIMENSION x = 0; x < info.output_width; ++x, in += 4) {
                const unsigned c = inverted ? in[0] : 255u - in[0];
                const unsigned m = inverted ? in[1] : 255u - in[1];
                const unsigned yellow = inverted ? in[2] : 255u - in[2];
                const unsigned k = inverted ? in[3] : 255u - in[3];
                out[x] = Rgba{Scale(c, k), Scale(m, k), Scale(yellow, k), 255};
            }
        }
    });
    if (!decoded) {
        Fail(errors);
    }
    return ApplyOrientation(std::move(image), orientation);
}

PictureSize JpegSize(std::span<const std::uint8_t> head, std::uint64_t maxDecodedBytes) {
    JpegInput input(head, maxDecodedBytes);
    const jpeg_decompress_struct& info = input.info();
    return OrientedSize({info.image_width, info.image_height}, OrientationOf(info));
}

}  // namespace converter
