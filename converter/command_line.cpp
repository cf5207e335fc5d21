/*
 * Turns the argument list into a Command. Empty arguments are dropped and the last argument is
 * taken as the input path. The arguments before it are read as options, and an option that takes a
 * value uses the next one, but never the path. Once all are read, the combinations of options are
 * checked, so the first problem found decides the message. UsageText builds its text once and
 * keeps it.
 */
#include "converter/command_line.h"

#include <algorithm>

namespace converter {
namespace {

// A result with no command, which callers tell from success by command being empty.
ParseResult Malformed(std::string reason) {
    return ParseResult{std::nullopt, std::move(reason)};
}

std::optional<OutputFormat> FormatNamed(const std::string& name) {
    if (name == "bmp") {
        return OutputFormat::Bmp;
    }
    if (name == "gif") {
        return OutputFormat::Gif;
    }
    if (name == "png") {
        return OutputFormat::Png;
    }
    if (name == "frames") {
        return OutputFormat::Frames;
    }
    // Names are matched exactly, so only lower case is accepted.
    return std::nullopt;
}

}  // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& rawArgs) {
    std::vector<std::string> args;
    for (const std::string& a : rawArgs) {
        if (!a.empty()) {
            args.push_back(a);
        }
    }
    if (args.empty()) {
        return Malformed("no arguments");
    }
    Command command;
    bool haveFormat = false;
    bool gifOptions = false;
    // The loop stops before the last argument, so the input path is never taken as an option or a
    // value.
    const std::size_t last = args.size() - 1;
    for (std::size_t i = 0; i < last; ++i) {
        const std::string& a = args[i];
        if (a == "-out") {
            // If the value would be the path itself, the path is reported missing: for "-out gif",
            // last is 1 and i + 1 is 1.
            if (i + 1 >= last) {
                return Malformed("missing input file");
            }
            const std::string& value = args[++i];
            const std::optional<OutputFormat> format = FormatNamed(value);
            if (!format) {
                return Malformed("unknown output format \"" + value + "\"");
            }
            // Repeating the same -out is accepted; only a different format conflicts.
            if (haveFormat && *format != command.format) {
                return Malformed("conflicting -out options");
            }
            command.format = *format;
            haveFormat = true;
        } else if (a == "-dither") {
            command.dither = true;
            // Each GIF-only option sets gifOptions, which is checked against the format once all
            // options are read.
            gifOptions = true;
        } else if (a == "-i") {
            command.interlace = true;
            gifOptions = true;
        } else if (a == "-frames") {
            command.frameList = true;
            gifOptions = true;
        } else if (a == "-palette") {
            if (i + 1 >= last) {
                return Malformed("missing input file");
            }
            // Never empty, since empty arguments were dropped, which lets the -frames check below
            // test for emptiness.
            command.paletteFrom = args[++i];
            gifOptions = true;
        } else if (a == "-info") {
            command.info = true;
        } else if (a == "-colors") {
            if (i + 1 >= last) {
                return Malformed("missing input file");
            }
            const std::string& value = args[++i];
            // Compared as text, so "0256" or "+256" is refused even though its number is in the
            // list.
            const auto* found = std::find_if(std::begin(kColourCounts), std::end(kColourCounts),
                                             [&](int n) { return std::to_string(n) == value; });
            if (found == std::end(kColourCounts)) {
                return Malformed("-colors must be " + ColourCountsText(" or ") + ", not \"" +
                                 value + "\"");
            }
            // A repeated -colors keeps the last value.
            command.colors = *found;
            gifOptions = true;
        } else {
            return Malformed("unknown option \"" + a + "\"");
        }
    }
    if (command.info && (haveFormat || gifOptions)) {
        return Malformed("-info takes no other option");
    }
    if (!haveFormat && !command.info) {
        // With a single argument, the message names every format because nothing else was given.
        return Malformed(args.size() == 1 ? "missing -out bmp, -out gif, -out png or -out frames"
                                          : "missing -out");
    }
    // Reached only with an -out given, since -info together with GIF options was refused above, so
    // format is the user's choice.
    if (gifOptions && command.format != OutputFormat::Gif) {
        return Malformed("-dither, -i, -colors, -frames and -palette apply only to -out gif");
    }
    if (command.frameList && !command.paletteFrom.empty()) {
        return Malformed("-palette does not apply to -frames");
    }
    command.input = args[last];
    // Only option names are refused as a path, so "-out gif -i" reports a missing file, while
    // other names starting with '-' pass as paths.
    if (command.input == "-out" || command.input == "-dither" || command.input == "-i" ||
        command.input == "-colors" || command.input == "-frames" || command.input == "-info" ||
        command.input == "-palette") {
        return Malformed("missing input file");
    }
    return ParseResult{command, {}};
}

const char* UsageText() {
    // A function-local static is built on the first call and lives until the program ends, so the
    // returned pointer stays valid.
    static const std::string text =
        "usage: nconvert -out bmp <picture>\n"
        "       nconvert -out gif [-dither] [-i] [-colors N] <picture.bmp>\n"
        "       nconvert -out gif [-dither] [-i] [-colors N] -frames <frames.txt>\n"
        "       nconvert -out gif [-dither] [-i] [-colors N] -palette <from.bmp> <picture.bmp>\n"
        "       nconvert -out png <picture.bmp>\n"
        "       nconvert -out frames <animation.gif>\n"
        "       nconvert -info <picture>\n"
        "       nconvert -batch   (requests on standard input, answers on standard output)\n"
        "       N is one of " +
        ColourCountsText() + " (default " + std::to_string(kDefaultColourCount) +
        ")\n"
        "       -out bmp reads GIF, PNG, JPEG, BMP, WebP and TIFF pictures\n";
    return text.c_str();
}

}  // namespace converter
