/*
 * Reads brindlemark-join's arguments into BatchOptions and supplies its usage text. A hand-written
 * pass over the raw words, FirstOptionFault, words the first unknown or malformed option itself.
 * Only after that pass finds nothing is a QCommandLineParser built from the same kOptions table to
 * split options from files. Each value is then checked option by option, and the first unsound one
 * returns at once with its message. --help and --version return before the later checks on
 * --hold-last, the output folder and the file list.
 */
#include <QCommandLineParser>
#include <QRegularExpression>
#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

#include "cli/batch_join.h"
#include "converter/colour_counts.h"
#include "join/size_target.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace cli {

namespace {

// The options the command accepts, by their long names; those with a value name take a value.
struct KnownOption {
    // The long name, without its dashes.
    const char* name;
    // Null for a flag; otherwise the option takes a value and this is the name the parser shows
    // for it.
    const char* valueName;
};
// One table feeds both FindOption and the parser's registration, so an option added here is known
// to both. Reading its value still has to be added in ParseCommandLine or ReadArrangement.
const KnownOption kOptions[] = {
    {"vertical", nullptr},  {"reduce", "PERCENT"},  {"colors", "N"},   {"dither", nullptr},
    {"interlace", nullptr}, {"output", "FOLDER"},   {"help", nullptr}, {"version", nullptr},
    {"animate", nullptr},   {"hold-last", nullptr}, {"plan", nullptr}, {"max-bytes", "SIZE"},
    {"align", "WHERE"},     {"gap", "N"},           {"margin", "N"},   {"background", "COLOUR"},
    {"per-line", "N"},      {"format", "FORMAT"},
};

// An exact, case-sensitive match on the name without dashes; null when the name is unknown.
const KnownOption* FindOption(const QString& name) {
    const auto* found =
        std::find_if(std::begin(kOptions), std::end(kOptions),
                     [&](const KnownOption& o) { return name == QLatin1String(o.name); });
    return found == std::end(kOptions) ? nullptr : found;
}

// QCommandLineParser names a faulty option without its dashes, in words of its own and not in the
// order given. Scripts read the messages below, so the options are first walked in order the way
// the parser reads them, and the first fault is worded here. Empty when there is none.
QString FirstOptionFault(const QStringList& arguments) {
    // A value-taking option swallows the next word whatever it is. For example, ["--gap", "--x",
    // "a.gif"] finds no fault here, because "--x" is read as the gap; ParseCommandLine later
    // refuses it as a number.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Every word after "--" is a file, even one that starts with a dash.
        if (argument == QLatin1String("--")) {
            break;
        }
        // Plain words and a lone "-" are file names, not options.
        if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            continue;
        }
        // "--name=value" is the same as "--name value"; single-dash words are never options.
        const qsizetype equals =
            argument.startsWith(QLatin1String("--")) ? argument.indexOf(QLatin1Char('=')) : -1;
        // For "--reduce=50", equals is 8 and the name is "--reduce"; without an '=' the whole word
        // is the name.
        const QString name = equals > 0 ? argument.left(equals) : argument;
        // A single-dash word such as "-v" gets no option, so it is reported as "unknown option
        // -v".
        const KnownOption* option =
            name.startsWith(QLatin1String("--")) ? FindOption(name.mid(2)) : nullptr;
        const bool takesValue = option != nullptr && option->valueName != nullptr;
        if (takesValue && equals < 0) {
            if (i + 1 >= arguments.size()) {
                return QStringLiteral("option %1 needs a value").arg(name);
            }
            // The value is skipped, so a value that starts with a dash is not taken for an option.
            ++i;  // the value, whatever it looks like
        } else if (!takesValue && equals > 0) {
            return QStringLiteral("option %1 takes no value").arg(name);
        }
        if (option == nullptr) {
            return QStringLiteral("unknown option %1").arg(name);
        }
    }
    return {};
}

// "256 (default), 216, 128, 64, 32, 16 or 8".
QString ColourChoicesText() {
    // Keeps kColourCounts' order and marks only the default count.
    QStringList counts;
    for (int count : converter::kColourCounts) {
        counts.append(QString::number(count) + (count == converter::kDefaultColourCount
                                                    ? QStringLiteral(" (default)")
                                                    : QString()));
    }
    // takeLast requires kColourCounts to be non-empty. The last count is joined with "or" and the
    // rest with commas.
    const QString last = counts.takeLast();
    return counts.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

// A size in bytes: digits, optionally followed by K (KiB) or M (MiB); at least 1.
bool ParseSize(const QString& text, qint64& bytes) {
    // The shell already split the words: a blank inside one is no size.
    const std::optional<qint64> size =
        text == text.trimmed() ? join::ParseByteSize(text) : std::nullopt;
    // bytes is left untouched when the text is refused.
    if (size) {
        bytes = *size;
    }
    return size.has_value();
}

// Base 10 only, so "0x10" is refused. value is overwritten even on failure, which is why callers
// return an error at once when this is false.
bool ParseNumber(const QString& text, int& value) {
    bool ok = false;
    value = text.toInt(&ok, 10);
    return ok;
}

// Reads the arrangement and output format options into `j`; the reason the first unsound value
// is refused, or "" when every value is sound. A repeated option counts with its last value.
QString ReadArrangement(const QCommandLineParser& parser, join::JoinOptions& j) {
    // Every --align given is checked and the last one wins; "--align center --align middle" is
    // refused even though "center" was sound.
    for (const QString& value : parser.values(QStringLiteral("align"))) {
        static const std::pair<const char*, join::Alignment> kAlignments[] = {
            {"start", join::Alignment::Start},
            {"center", join::Alignment::Center},
            {"end", join::Alignment::End},
        };
        const auto* found = std::find_if(std::begin(kAlignments), std::end(kAlignments),
                                         [&](const auto& a) { return value == a.first; });
        if (found == std::end(kAlignments)) {
            return QStringLiteral("alignment must be start, center or end: %1").arg(value);
        }
        j.alignment = found->second;
    }
    // Pointers to members let the three integer options share one range check and one message.
    // --per-line is bounded only by int.
    const struct {
        const char* option;
        const char* what;
        int maximum;
        int join::JoinOptions::*field;
    } kCounts[] = {
        {"gap", "gap", join::kMaxSpacing, &join::JoinOptions::gap},
        {"margin", "margin", join::kMaxSpacing, &join::JoinOptions::margin},
        {"per-line", "pictures per line", std::numeric_limits<int>::max(),
         &join::JoinOptions::perLine},
    };
    for (const auto& count : kCounts) {
        for (const QString& value : parser.values(QString::fromLatin1(count.option))) {
            int number = 0;
            // "--gap -1" parses as a number but is below 0, so the message reads "gap must be a
            // whole number from 0 to …: -1".
            if (!ParseNumber(value, number) || number < 0 || number > count.maximum) {
                return QStringLiteral("%1 must be a whole number from 0 to %2: %3")
                    .arg(QString::fromLatin1(count.what))
                    .arg(count.maximum)
                    .arg(value);
            }
            j.*count.field = number;
        }
    }
    for (const QString& value : parser.values(QStringLiteral("background"))) {
        // The anchored pattern must match the whole value: "#" and exactly six hex digits, in
        // either case.
        static const QRegularExpression kHexColour(
            QRegularExpression::anchoredPattern(QStringLiteral("#[0-9A-Fa-f]{6}")));
        // "transparent" keeps any background set earlier; only the flag changes.
        if (value == QLatin1String("transparent")) {
            j.transparentBackground = true;
        } else if (kHexColour.match(value).hasMatch()) {
            j.transparentBackground = false;
            // "#102030" gives 0x102030 from its six digits, and the OR makes it 0xff102030.
            j.background = join::Argb(0xff000000u | value.mid(1).toUInt(nullptr, 16));
        } else {
            return QStringLiteral("background must be #rrggbb or transparent: %1").arg(value);
        }
    }
    for (const QString& value : parser.values(QStringLiteral("format"))) {
        if (value == QLatin1String("gif")) {
            j.format = join::OutputFormat::Gif;
        } else if (value == QLatin1String("png")) {
            j.format = join::OutputFormat::Png;
        } else {
            return QStringLiteral("format must be gif or png: %1").arg(value);
        }
    }
    return {};
}

}  // namespace

QString UsageText() {
    static const QString text = QStringLiteral(
        "Usage: brindlemark-join [--vertical] [--reduce PERCENT] [--colors N] [--dither]\n"
        "                        [--interlace] [--align WHERE] [--gap N] [--margin N]\n"
        "                        [--background COLOUR] [--per-line N] [--format FORMAT]\n"
        "                        [--output FOLDER] [--animate [--hold-last]]\n"
        "                        [--max-bytes SIZE] [--plan] FILE...\n"
        "Joins the pictures FILE... side by side (or stacked with --vertical) into "
        "FOLDER/joined.gif,\n"
        "or into numbered parts when the joined picture would be too large for one GIF.\n"
        "\n"
        "  --vertical         stack the pictures from top to bottom\n"
        "  --reduce PERCENT   reduce every picture to PERCENT (1 to 100) of its size\n"
        "  --colors N         colours of the result: %1\n"
        "  --dither           dither when reducing the colours\n"
        "  --interlace        write an interlaced GIF\n"
        "  --align WHERE      place smaller pictures at the start (default), center or end\n"
        "                     of their row or column\n"
        "  --gap N            N pixels between the pictures (default 0, at most %2)\n"
        "  --margin N         N pixels around the joined picture (default 0, at most %2)\n"
        "  --background COLOUR\n"
        "                     fill of gaps, margins and transparent pixels: #rrggbb\n"
        "                     (default #f0f0f0) or transparent\n"
        "  --per-line N       a grid of N pictures per row (per column with --vertical);\n"
        "                     0 (default) puts them all in one row or column\n"
        "  --format FORMAT    gif (default) or png: FOLDER/joined.png, lossless, cut into\n"
        "                     parts only past PNG's own limits; --colors, --dither and\n"
        "                     --interlace do not apply\n"
        "  --output FOLDER    existing folder for the result, \"~\" for the home folder\n"
        "                     (default: the current folder)\n"
        "  --animate          keep every frame of animated pictures, all playing together\n"
        "  --hold-last        with --animate, shorter animations stop on their last frame\n"
        "                     instead of looping\n"
        "  --max-bytes SIZE   keep every file written within SIZE bytes (K: KiB, M: MiB) by\n"
        "                     choosing the largest reduction, then the most colours, that fit\n"
        "  --plan             write nothing; print as JSON what would be written, with sizes\n"
        "                     and estimated bytes, and the pictures that cannot be read\n"
        "  --help             show this text\n"
        "  --version          show the version\n"
        "\n"
        "Each picture that cannot be joined is reported on standard error and left out.\n"
        "\n"
        "Exit status:\n"
        "  0    the result was written with every picture (with --plan: the plan was printed)\n"
        "  1    nothing was written (an earlier result is left as it was)\n"
        "  2    malformed command line\n"
        "  3    the result was written, but pictures that could not be joined are missing\n"
        "  130  stopped by Ctrl+C (SIGINT); nothing was written\n"
        "  143  stopped by SIGTERM; nothing was written\n");
    // QString::arg fills every occurrence of the lowest-numbered placeholder, so the first arg
    // fills %1 and the second fills both %2, in --gap and in --margin.
    return text.arg(ColourChoicesText()).arg(join::kMaxSpacing);
}

ParsedCommandLine ParseCommandLine(const QStringList& arguments, const QString& currentFolder) {
    ParsedCommandLine parsed;
    BatchOptions& o = parsed.options;
    // This runs before the parser so that scripts get the worded messages rather than
    // QCommandLineParser's own.
    parsed.error = FirstOptionFault(arguments);
    if (!parsed.error.isEmpty()) {
        return parsed;
    }
    QCommandLineParser parser;
    for (const KnownOption& known : kOptions) {
        parser.addOption(QCommandLineOption(
            QString::fromLatin1(known.name), QString(),
            known.valueName == nullptr ? QString() : QString::fromLatin1(known.valueName)));
    }
    // QCommandLineParser treats its first word as the program name, so a name is placed before the
    // arguments.
    if (!parser.parse(QStringList{QStringLiteral("brindlemark-join")} + arguments)) {
        parsed.error = parser.errorText();
        return parsed;
    }

    join::JoinOptions& j = o.join;
    j.direction = parser.isSet(QStringLiteral("vertical")) ? join::Direction::Vertical
                                                           : join::Direction::Horizontal;
    j.dither = parser.isSet(QStringLiteral("dither"));
    j.interlace = parser.isSet(QStringLiteral("interlace"));
    o.help = parser.isSet(QStringLiteral("help"));
    o.version = parser.isSet(QStringLiteral("version"));
    j.keepAnimations = parser.isSet(QStringLiteral("animate"));
    j.holdLast = parser.isSet(QStringLiteral("hold-last"));
    // A repeated option counts with its last value, and every value given must be sound.
    for (const QString& value : parser.values(QStringLiteral("reduce"))) {
        // ParseNumber writes straight into j.percent; a refused value returns at once, so the
        // partly written field is never used.
        if (!ParseNumber(value, j.percent) || j.percent < join::kMinimumPercent ||
            j.percent > join::kMaximumPercent) {
            parsed.error = QStringLiteral("percentage must be a whole number from %1 to %2: %3")
                               .arg(join::kMinimumPercent)
                               .arg(join::kMaximumPercent)
                               .arg(value);
            return parsed;
        }
        // reduced is set only when a sound percentage is given. "--reduce 50 --reduce 0" still
        // fails, on the 0.
        j.reduced = true;
    }
    for (const QString& value : parser.values(QStringLiteral("colors"))) {
        // The count must be one the converter offers; for example, "--colors 100" is refused with
        // the list of choices.
        if (!ParseNumber(value, j.colors) || !converter::IsColourCount(j.colors)) {
            parsed.error = QStringLiteral("colours must be one of %1: %2")
                               .arg(QString::fromStdString(converter::ColourCountsText()), value);
            return parsed;
        }
    }
    parsed.error = ReadArrangement(parser, j);
    if (!parsed.error.isEmpty()) {
        return parsed;
    }
    for (const QString& value : parser.values(QStringLiteral("max-bytes"))) {
        // maxBytes keeps its default when the option is absent; RunBatchJoin treats a value above
        // 0 as a limit.
        if (!ParseSize(value, j.maxBytes)) {
            parsed.error = QStringLiteral(
                               "size must be a whole number of bytes, or of KiB with K or MiB "
                               "with M, at least 1: %1")
                               .arg(value);
            return parsed;
        }
    }
    o.plan = parser.isSet(QStringLiteral("plan"));
    for (const QString& file : parser.positionalArguments()) {
        // NativePath puts each file into the platform's form of path.
        o.files.append(platform::NativePath(file));
    }
    // Help and version skip the checks below, so "--help" with no files or a missing folder still
    // prints the usage text rather than an error.
    if (o.help || o.version) {
        return parsed;
    }
    // --hold-last only changes how animations end, so it is refused unless --animate is also
    // given.
    if (j.holdLast && !j.keepAnimations) {
        parsed.error = QStringLiteral("option --hold-last needs --animate");
        return parsed;
    }

    // The folder is read as the window reads its text: blanks trimmed, "~" for the home folder
    // (which a shell leaves alone in "--output=~/d"), the result inside the folder either way.
    const QString output = parser.isSet(QStringLiteral("output"))
                               ? platform::NativePath(parser.value(QStringLiteral("output")))
                               : currentFolder;
    // The header's rule that the output folder ends in the separator is kept by OutputFolderPath.
    // The error names the folder as given, not the converted path.
    j.outputFolder = platform::OutputFolderPath(output);
    if (!platform::IsDirectory(j.outputFolder)) {
        parsed.error = QStringLiteral("output folder does not exist: %1").arg(output);
        return parsed;
    }
    // Checked last, so a bad folder is reported before a missing file list. The parsed options are
    // returned either way; the caller goes by error.
    if (o.files.isEmpty()) {
        parsed.error = QStringLiteral("no files to join");
    }
    return parsed;
}

QString OneLine(const QString& report) {
    QString line = report;
    // "\r\n" is replaced first, so a Windows line end becomes one blank rather than two: "a\r\nb"
    // becomes "a b".
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

}  // namespace cli
