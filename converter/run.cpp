#include "converter/run.h"

#include <limits>
#include <new>
#include <utility>

#include "converter/bmp_reader.h"
#include "converter/bmp_writer.h"
#include "converter/convert_error.h"
#include "converter/file_io.h"
#include "converter/frame_files.h"
#include "converter/gif_reader.h"
#include "converter/gif_writer.h"
#include "converter/picture_reader.h"
#include "converter/png_writer.h"
#include "converter/quantizer.h"

namespace converter {
namespace {

const char* ExtensionOf(OutputFormat format) {
    switch (format) {
        case OutputFormat::Bmp:
            return "bmp";
        case OutputFormat::Gif:
            return "gif";
        case OutputFormat::Png:
            return "png";
        case OutputFormat::Frames:
            return "frames";
    }
    return "bmp";
}

// A bitmap turns into a GIF or a PNG; every kind of picture turns into a bitmap. A PNG may be
// wider or higher than a GIF, so its bitmap is held only to the decoded-size cap.
Image ReadPicture(const Command& command) {
    std::vector<std::uint8_t> bytes = ReadWholeFile(command.input, kMaxBitmapFileBytes);
    switch (command.format) {
        case OutputFormat::Bmp:
            return DecodePicture(bytes);
        case OutputFormat::Gif:
            return DecodeBmp(bytes);
        case OutputFormat::Png:
            return DecodeBmp(bytes, kDefaultMaxDecodedBytes,
                             std::numeric_limits<std::uint32_t>::max());
        case OutputFormat::Frames:
            break;  // frames are read one at a time by ExecuteFrames
    }
    throw ConvertError("unknown output format");
}

void WritePicture(const Command& command, Image image, AtomicOutputFile& out) {
    if (command.format == OutputFormat::Bmp) {
        WriteBmp(image, out);
        return;
    }
    if (command.format == OutputFormat::Png) {
        WritePng(image, out);
        return;
    }
    QuantizeOptions options;
    options.maxColors = command.colors;
    options.dither = command.dither;
    IndexedImage indexed = Quantize(image, options);
    image = Image();  // the full-colour copy is not needed any more
    WriteGif(indexed, command.interlace, out);
}

// The animation modes stream their frames, so reading and writing interleave; `blamed` follows.
void ExecuteFrames(const Command& command, const std::string& output, std::string& blamed) {
    if (command.format == OutputFormat::Frames) {
        WriteFrameFolder(command.input, output, blamed);
        return;
    }
    AnimationOptions options;
    options.quantize.maxColors = command.colors;
    options.quantize.dither = command.dither;
    options.interlace = command.interlace;
    WriteGifFromFrameList(command.input, options, output, blamed);
}

}  // namespace

int Execute(const Command& command, std::FILE* errors) {
    const std::string output = OutputPathFor(command.input, ExtensionOf(command.format));
    std::string blamed = command.input;
    try {
        if (output == command.input) {
            throw ConvertError("the output file would replace the input file");
        }
        if (command.format == OutputFormat::Frames || command.frameList) {
            ExecuteFrames(command, output, blamed);
            return kExitOk;
        }
        Image image = ReadPicture(command);
        blamed = output;
        AtomicOutputFile out(output);
        blamed = command.input;
        WritePicture(command, std::move(image), out);
        blamed = output;
        out.Commit();
        return kExitOk;
    } catch (const ConvertError& e) {
        std::fprintf(errors, "nconvert: %s: %s\n", blamed.c_str(), e.what());
    } catch (const std::bad_alloc&) {
        std::fprintf(errors, "nconvert: %s: out of memory\n", blamed.c_str());
    }
    return kExitFailed;
}

int Run(const std::vector<std::string>& args, std::FILE* errors) {
    const ParseResult parsed = ParseCommandLine(args);
    if (!parsed.command) {
        std::fprintf(errors, "nconvert: %s\n%s", parsed.error.c_str(), UsageText());
        return kExitUsage;
    }
    return Execute(*parsed.command, errors);
}

}  // namespace converter
