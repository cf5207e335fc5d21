#include "converter/run.h"

#include <new>
#include <utility>

#include "converter/bmp_reader.h"
#include "converter/bmp_writer.h"
#include "converter/convert_error.h"
#include "converter/file_io.h"
#include "converter/frame_files.h"
#include "converter/gif_reader.h"
#include "converter/gif_writer.h"
#include "converter/quantizer.h"

namespace converter {
namespace {

Image ReadPicture(const Command& command) {
    std::vector<std::uint8_t> bytes = ReadWholeFile(command.input, kMaxBitmapFileBytes);
    return command.format == OutputFormat::Bmp ? DecodeGif(bytes) : DecodeBmp(bytes);
}

void WritePicture(const Command& command, Image image, AtomicOutputFile& out) {
    if (command.format == OutputFormat::Bmp) {
        WriteBmp(image, out);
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
    const char* extension = command.format == OutputFormat::Bmp   ? "bmp"
                            : command.format == OutputFormat::Gif ? "gif"
                                                                  : "frames";
    const std::string output = OutputPathFor(command.input, extension);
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
