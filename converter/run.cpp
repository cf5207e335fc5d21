#include "converter/run.h"

#include <new>
#include <utility>

#include "converter/bmp_reader.h"
#include "converter/bmp_writer.h"
#include "converter/convert_error.h"
#include "converter/file_io.h"
#include "converter/gif_reader.h"
#include "converter/gif_writer.h"
#include "converter/quantizer.h"

namespace converter {
namespace {

// Room for the headers of a bitmap whose pixels reach the decoded-size cap.
constexpr std::uint64_t kMaxInputBytes = kDefaultMaxDecodedBytes + (std::uint64_t{1} << 20);

Image ReadPicture(const Command& command) {
    if (command.format == OutputFormat::Bmp) {
        return DecodeGif(ReadWholeFile(command.input, kMaxInputBytes));
    }
    // A bitmap is as large as its picture, so it is read a block at a time.
    InputFile file(command.input, kMaxInputBytes);
    return ReadBmp(file);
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

}  // namespace

int Execute(const Command& command, std::FILE* errors) {
    const std::string output =
        OutputPathFor(command.input, command.format == OutputFormat::Bmp ? "bmp" : "gif");
    const std::string* blamed = &command.input;
    try {
        if (output == command.input) {
            throw ConvertError("the output file would replace the input file");
        }
        Image image = ReadPicture(command);
        blamed = &output;
        AtomicOutputFile out(output);
        blamed = &command.input;
        WritePicture(command, std::move(image), out);
        blamed = &output;
        out.Commit();
        return kExitOk;
    } catch (const ConvertError& e) {
        std::fprintf(errors, "nconvert: %s: %s\n", blamed->c_str(), e.what());
    } catch (const std::bad_alloc&) {
        std::fprintf(errors, "nconvert: %s: out of memory\n", blamed->c_str());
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
