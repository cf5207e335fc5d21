/*
 * Carries out one command line. Perform parses it, then either prints a picture's header fields,
 * streams an animation mode, or reads one picture whole and writes it in the chosen format.
 * Failures become an Outcome whose reason names the file to blame, which is set to the input or
 * output path as each step begins. Run prints the fields or the reason and picks the exit code.
 */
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
#include "converter/mapped_gif.h"
#include "converter/picture_info.h"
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
    switch (command.format) {
        case OutputFormat::Bmp:
            // For bitmap output, any kind is read whole, up to kMaxBitmapFileBytes, and decoded by
            // its content.
            return DecodePicture(ReadWholeFile(command.input, kMaxBitmapFileBytes));
        case OutputFormat::Gif:
        case OutputFormat::Png: {
            // A bitmap is as large as its picture, so it is read a block at a time.
            FileSource file(command.input);
            CheckFileSize(file.Size(), kMaxBitmapFileBytes);
            // The last argument caps each side: kMaxSide for GIF output, and for PNG only the
            // 32-bit range, which leaves the decoded-size cap to bound it.
            return ReadBmp(file, file.Size(), kDefaultMaxDecodedBytes,
                           command.format == OutputFormat::Png
                               ? std::numeric_limits<std::uint32_t>::max()
                               : kMaxSide);
        }
        case OutputFormat::Frames:
            break;  // frames are read one at a time by ExecuteFrames
    }
    // Perform sends Frames to ExecuteFrames before ReadPicture is called, so only a value outside
    // the enumerators reaches this.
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
    if (command.paletteFrom.empty()) {
        const Palette palette = ChoosePaletteFor(image, options);
        // Without dithering each entry then moves to the mean of its pixels, as Quantize does.
        WriteMappedGif(std::move(image), palette, MappingOptionsFor(options), !options.dither,
                       command.interlace, out);
        return;
    }
    // The palette comes from another bitmap's colours alone and is never moved to this picture's
    // means, so pictures using the same source share its colours.
    FileSource file(command.paletteFrom);
    CheckFileSize(file.Size(), kMaxBitmapFileBytes);
    PaletteChooser chooser(options);
    chooser.Add(ReadBmp(file, file.Size(), kDefaultMaxDecodedBytes, kMaxSide));
    WriteMappedGif(std::move(image), chooser.Choose(), MappingOptionsFor(options), false,
                   command.interlace, out);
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

Outcome Succeeded(std::string fields = {}) {
    Outcome outcome;
    outcome.ok = true;
    outcome.fields = std::move(fields);
    return outcome;
}

Outcome Failed(const std::string& blamed, const std::string& reason) {
    Outcome outcome;
    // OneLine keeps a message built from file names and library text to a single printable line.
    outcome.reason = OneLine("nconvert: " + blamed + ": " + reason);
    return outcome;
}

}  // namespace

std::string OneLine(std::string text) {
    for (char& c : text) {
        // Control characters and DEL become '?', so a file name holding a newline prints on one
        // line with '?' in its place; bytes from 0x80 up are left as they are.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = '?';
        }
    }
    return text;
}

Outcome Perform(const Command& command) {
    if (command.info) {
        try {
            return Succeeded(FormatPictureInfo(ReadPictureInfo(command.input)));
        } catch (const ConvertError& e) {
            return Failed(command.input, e.what());
        } catch (const std::bad_alloc&) {
            return Failed(command.input, "out of memory");
        }
    }
    const std::string output = OutputPathFor(command.input, ExtensionOf(command.format));
    std::string blamed = command.input;
    try {
        // Compared as strings, so two different spellings of one file are not caught here.
        if (output == command.input) {
            throw ConvertError("the output file would replace the input file");
        }
        if (command.format == OutputFormat::Frames || command.frameList) {
            ExecuteFrames(command, output, blamed);
            return Succeeded();
        }
        Image image = ReadPicture(command);
        // Blame follows each step: the output while it is opened, the input while the picture is
        // converted, and the output again for the commit.
        blamed = output;
        AtomicOutputFile out(output);
        blamed = command.input;
        WritePicture(command, std::move(image), out);
        blamed = output;
        out.Commit();
        return Succeeded();
    } catch (const ConvertError& e) {
        return Failed(blamed, e.what());
    } catch (const std::bad_alloc&) {
        return Failed(blamed, "out of memory");
    }
}

Outcome Perform(const std::vector<std::string>& args) {
    const ParseResult parsed = ParseCommandLine(args);
    if (!parsed.command) {
        Outcome outcome;
        outcome.malformed = true;
        // A malformed command line has no file to blame, so the reason carries only the parser's
        // error, and Run adds the usage text.
        outcome.reason = OneLine("nconvert: " + parsed.error);
        return outcome;
    }
    return Perform(*parsed.command);
}

int Run(const std::vector<std::string>& args, std::FILE* out, std::FILE* errors) {
    const Outcome outcome = Perform(args);
    if (outcome.ok) {
        if (!outcome.fields.empty()) {
            // Only the info mode fills in fields; other successes print nothing.
            std::fprintf(out, "%s\n", outcome.fields.c_str());
        }
        return kExitOk;
    }
    std::fprintf(errors, "%s\n", outcome.reason.c_str());
    if (outcome.malformed) {
        std::fputs(UsageText(), errors);
        return kExitUsage;
    }
    return kExitFailed;
}

}  // namespace converter
