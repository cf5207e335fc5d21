#include <QCommandLineParser>
#include <algorithm>
#include <iterator>

#include "cli/batch_join.h"
#include "converter/colour_counts.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace cli {

namespace {

// The options the command accepts, by their long names; those with a value name take a value.
struct KnownOption {
    const char* name;
    const char* valueName;
};
const KnownOption kOptions[] = {
    {"vertical", nullptr},  {"reduce", "PERCENT"}, {"colors", "N"},   {"dither", nullptr},
    {"interlace", nullptr}, {"output", "FOLDER"},  {"help", nullptr}, {"version", nullptr},
};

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
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--")) {
            break;
        }
        if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            continue;
        }
        // "--name=value" is the same as "--name value"; single-dash words are never options.
        const qsizetype equals =
            argument.startsWith(QLatin1String("--")) ? argument.indexOf(QLatin1Char('=')) : -1;
        const QString name = equals > 0 ? argument.left(equals) : argument;
        const KnownOption* option =
            name.startsWith(QLatin1String("--")) ? FindOption(name.mid(2)) : nullptr;
        const bool takesValue = option != nullptr && option->valueName != nullptr;
        if (takesValue && equals < 0) {
            if (i + 1 >= arguments.size()) {
                return QStringLiteral("option %1 needs a value").arg(name);
            }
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
    QStringList counts;
    for (int count : converter::kColourCounts) {
        counts.append(QString::number(count) + (count == converter::kDefaultColourCount
                                                    ? QStringLiteral(" (default)")
                                                    : QString()));
    }
    const QString last = counts.takeLast();
    return counts.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

bool ParseNumber(const QString& text, int& value) {
    bool ok = false;
    value = text.toInt(&ok, 10);
    return ok;
}

}  // namespace

QString UsageText() {
    static const QString text = QStringLiteral(
        "Usage: brindlemark-join [--vertical] [--reduce PERCENT] [--colors N] [--dither]\n"
        "                        [--interlace] [--output FOLDER] FILE...\n"
        "Joins the pictures FILE... side by side (or stacked with --vertical) into "
        "FOLDER/joined.gif,\n"
        "or into numbered parts when the joined picture would be too large for one GIF.\n"
        "\n"
        "  --vertical         stack the pictures from top to bottom\n"
        "  --reduce PERCENT   reduce every picture to PERCENT (1 to 100) of its size\n"
        "  --colors N         colours of the result: %1\n"
        "  --dither           dither when reducing the colours\n"
        "  --interlace        write an interlaced GIF\n"
        "  --output FOLDER    existing folder for the result (default: the current folder)\n"
        "  --help             show this text\n"
        "  --version          show the version\n"
        "\n"
        "Each picture that cannot be joined is reported on standard error and left out.\n"
        "\n"
        "Exit status:\n"
        "  0    the result was written with every picture\n"
        "  1    nothing was written (an earlier result is left as it was)\n"
        "  2    malformed command line\n"
        "  3    the result was written, but pictures that could not be joined are missing\n"
        "  130  stopped by Ctrl+C (SIGINT); nothing was written\n"
        "  143  stopped by SIGTERM; nothing was written\n");
    return text.arg(ColourChoicesText());
}

ParsedCommandLine ParseCommandLine(const QStringList& arguments, const QString& currentFolder) {
    ParsedCommandLine parsed;
    BatchOptions& o = parsed.options;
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
    // A repeated option counts with its last value, and every value given must be sound.
    for (const QString& value : parser.values(QStringLiteral("reduce"))) {
        if (!ParseNumber(value, j.percent) || j.percent < join::kMinimumPercent ||
            j.percent > join::kMaximumPercent) {
            parsed.error = QStringLiteral("percentage must be a whole number from %1 to %2: %3")
                               .arg(join::kMinimumPercent)
                               .arg(join::kMaximumPercent)
                               .arg(value);
            return parsed;
        }
        j.reduced = true;
    }
    for (const QString& value : parser.values(QStringLiteral("colors"))) {
        if (!ParseNumber(value, j.colors) || !converter::IsColourCount(j.colors)) {
            parsed.error = QStringLiteral("colours must be one of %1: %2")
                               .arg(QString::fromStdString(converter::ColourCountsText()), value);
            return parsed;
        }
    }
    for (const QString& file : parser.positionalArguments()) {
        o.files.append(platform::NativePath(file));
    }
    if (o.help || o.version) {
        return parsed;
    }

    QString output = parser.isSet(QStringLiteral("output"))
                         ? platform::NativePath(parser.value(QStringLiteral("output")))
                         : currentFolder;
    if (output.isEmpty() || !platform::IsDirectory(output)) {
        parsed.error = QStringLiteral("output folder does not exist: %1").arg(output);
        return parsed;
    }
    if (!output.endsWith(platform::kSeparator)) {
        output += platform::kSeparator;
    }
    j.outputFolder = output;
    if (o.files.isEmpty()) {
        parsed.error = QStringLiteral("no files to join");
    }
    return parsed;
}

QString OneLine(const QString& report) {
    QString line = report;
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

}  // namespace cli
