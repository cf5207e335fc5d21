#include <QDir>
#include <algorithm>
#include <iterator>

#include "cli/batch_join.h"
#include "join/file_routines.h"
#include "platform/platform.h"

namespace cli {

namespace {

const int kColorChoices[] = {256, 216, 128, 64, 32, 16, 8};

bool ParseNumber(const QString& text, int& value) {
    bool ok = false;
    value = text.toInt(&ok, 10);
    return ok;
}

}  // namespace

QString UsageText() {
    return QStringLiteral(
        "Usage: brindlemark-join [--vertical] [--reduce PERCENT] [--colors N] [--dither]\n"
        "                        [--interlace] [--output FOLDER] FILE...\n"
        "Joins the pictures FILE... side by side (or stacked with --vertical) into "
        "FOLDER/joined.gif,\n"
        "or into numbered parts when the joined picture would be too large for one GIF.\n"
        "\n"
        "  --vertical         stack the pictures from top to bottom\n"
        "  --reduce PERCENT   reduce every picture to PERCENT (1 to 100) of its size\n"
        "  --colors N         colours of the result: 256 (default), 216, 128, 64, 32, 16 or 8\n"
        "  --dither           dither when reducing the colours\n"
        "  --interlace        write an interlaced GIF\n"
        "  --output FOLDER    existing folder for the result (default: the current folder)\n"
        "  --help             show this text\n"
        "  --version          show the version\n"
        "\n"
        "Exit status: 0 result written, 1 no result written, 2 malformed command line.\n");
}

ParsedCommandLine ParseCommandLine(const QStringList& arguments, const QString& currentFolder) {
    ParsedCommandLine parsed;
    BatchOptions& o = parsed.options;
    QString output = currentFolder;
    bool optionsEnded = false;

    for (int i = 0; i < arguments.size(); ++i) {
        QString argument = arguments[i];
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) ||
            argument == QLatin1String("-")) {
            o.files.append(platform::NativePath(argument));
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // "--name=value" is the same as "--name value".
        QString value;
        bool hasValue = false;
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        if (argument.startsWith(QLatin1String("--")) && equals > 0) {
            value = argument.mid(equals + 1);
            argument = argument.left(equals);
            hasValue = true;
        }
        const bool takesValue = argument == QLatin1String("--reduce") ||
                                argument == QLatin1String("--colors") ||
                                argument == QLatin1String("--output");
        if (takesValue && !hasValue) {
            if (i + 1 >= arguments.size()) {
                parsed.error = QStringLiteral("option %1 needs a value").arg(argument);
                return parsed;
            }
            value = arguments[++i];
        } else if (!takesValue && hasValue) {
            parsed.error = QStringLiteral("option %1 takes no value").arg(argument);
            return parsed;
        }

        if (argument == QLatin1String("--vertical")) {
            o.vertical = true;
        } else if (argument == QLatin1String("--dither")) {
            o.dither = true;
        } else if (argument == QLatin1String("--interlace")) {
            o.interlace = true;
        } else if (argument == QLatin1String("--help")) {
            o.help = true;
        } else if (argument == QLatin1String("--version")) {
            o.version = true;
        } else if (argument == QLatin1String("--reduce")) {
            if (!ParseNumber(value, o.percent) || o.percent < 1 || o.percent > 100) {
                parsed.error = QStringLiteral("percentage must be a whole number from 1 to 100: %1")
                                   .arg(value);
                return parsed;
            }
            o.reduced = true;
        } else if (argument == QLatin1String("--colors")) {
            if (!ParseNumber(value, o.colors) ||
                std::find(std::begin(kColorChoices), std::end(kColorChoices), o.colors) ==
                    std::end(kColorChoices)) {
                parsed.error =
                    QStringLiteral("colours must be one of 256, 216, 128, 64, 32, 16, 8: %1")
                        .arg(value);
                return parsed;
            }
        } else if (argument == QLatin1String("--output")) {
            output = platform::NativePath(value);
        } else {
            parsed.error = QStringLiteral("unknown option %1").arg(argument);
            return parsed;
        }
    }
    if (o.help || o.version) {
        return parsed;
    }
    if (output.isEmpty() || !join::IsDirectory(output)) {
        parsed.error = QStringLiteral("output folder does not exist: %1").arg(output);
        return parsed;
    }
    if (!output.endsWith(platform::kSeparator)) {
        output += platform::kSeparator;
    }
    o.outputFolder = output;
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
