#include "join/converter.h"

#include <QFile>
#include <QFileInfo>

#include "converter/colour_counts.h"
#include "join/file_routines.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "platform/runtime_error.h"

using platform::RuntimeError;

#ifdef BRINDLEMARK_CONVERTER_RESOURCE
// The resource lives in a static library; referencing its initialiser keeps it linked.
static void InitConverterResource() {
    Q_INIT_RESOURCE(converter);
}
#endif

namespace join {

namespace {

// The converter's report of a failure: "nconvert: <file>: <reason>", the file being its input or
// its output.
struct ConverterReason {
    QString file;
    QString text;
};

ConverterReason ReadReason(const QByteArray& errorOutput, const QStringList& files) {
    QString line = QString::fromLocal8Bit(errorOutput).section(QLatin1Char('\n'), 0, 0).trimmed();
    const QString program = QStringLiteral("nconvert: ");
    if (line.startsWith(program)) {
        line = line.mid(program.size());
        for (const QString& file : files) {
            if (!file.isEmpty() && line.startsWith(file + QStringLiteral(": "))) {
                return {file, line.mid(file.size() + 2)};
            }
        }
    }
    return {QString(), line};
}

// The file the converter writes for `arguments`: its input without the last extension, followed
// by the output format ("-out bmp" gives ".bmp").
QString OutputOf(const QStringList& arguments) {
    if (arguments.size() < 3) {
        return QString();
    }
    const QString& input = arguments.last();
    const qsizetype slash = input.lastIndexOf(platform::kSeparator);
    const qsizetype dot = input.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > slash ? input.left(dot) : input;
    return stem + QLatin1Char('.') + arguments.at(1);
}

bool HoldsBytes(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.size() != bytes.size()) {
        return false;
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll() == bytes;
}

}  // namespace

QString ConverterFile(const QString& folder) {
    return folder + QStringLiteral("/nconvert");
}

QByteArray LoadConverterResource() {
#ifdef BRINDLEMARK_CONVERTER_RESOURCE
    InitConverterResource();
#endif
    QFile resource(QString::fromLatin1(kConverterResource));
    if (!resource.open(QIODevice::ReadOnly)) {
        throw RuntimeError(platform::kResourceNotFound,
                           QStringLiteral("Resource with identifier '101' not found"));
    }
    return resource.readAll();
}

void InstallConverter(const QByteArray& bytes, const QString& path) {
    if (!HoldsBytes(path, bytes)) {
        RemoveFile(path);
        WriteBytesToFile(bytes, path);
        if (!HoldsBytes(path, bytes)) {
            throw RuntimeError(platform::kPathFileAccessError,
                               QStringLiteral("Path/File access error: %1").arg(path));
        }
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString ConverterOptions(bool dither, bool interlace, int colors) {
    QString options;
    if (dither) {
        options += QStringLiteral("-dither ");
    }
    if (interlace) {
        options += QStringLiteral("-i ");
    }
    if (converter::IsColourCount(colors)) {
        options += QStringLiteral("-colors ") + QString::number(colors);
    }
    return options;
}

QStringList BitmapArguments(const QString& input) {
    return {QStringLiteral("-out"), QStringLiteral("bmp"), input};
}

QStringList GifArguments(const QString& options, const QString& input) {
    QStringList arguments{QStringLiteral("-out"), QStringLiteral("gif")};
    arguments += options.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    arguments.append(input);
    return arguments;
}

bool RunConverter(const QString& converter, const QStringList& arguments, const QString& shownPath,
                  const std::function<bool()>& cancelRequested) {
    const platform::ProcessOutcome outcome =
        platform::RunProcess(QStringList{converter} + arguments, cancelRequested);
    if (outcome.cancelled) {
        return false;
    }
    if (!outcome.started) {
        throw outcome.startError == platform::kFileNotFound
            ? ConverterNotStarted(platform::kFileNotFound,
                                  QStringLiteral("File not found: %1").arg(converter))
            : ConverterNotStarted(platform::kPermissionDenied,
                                  QStringLiteral("Permission denied: %1").arg(converter));
    }
    if (outcome.crashed) {
        throw RuntimeError(platform::kPathFileAccessError,
                           QStringLiteral("The converter ended abnormally: %1").arg(shownPath));
    }
    const QString input = arguments.isEmpty() ? QString() : arguments.last();
    if (outcome.exitCode == 0) {
        if (!QFileInfo(OutputOf(arguments)).isFile()) {
            throw RuntimeError(platform::kPathFileAccessError,
                               QStringLiteral("The converter wrote nothing: %1").arg(shownPath));
        }
        return true;
    }
    const ConverterReason reason = ReadReason(outcome.errorOutput, {input, OutputOf(arguments)});
    if (reason.text.isEmpty()) {
        throw RuntimeError(platform::kPathFileAccessError,
                           QStringLiteral("The converter failed (exit status %1): %2")
                               .arg(outcome.exitCode)
                               .arg(shownPath));
    }
    const QString named = reason.file.isEmpty() || reason.file == input ? shownPath : reason.file;
    const int number =
        reason.text.startsWith(QLatin1String("out of memory"))
            ? platform::kOutOfMemory
            : (reason.file == input ? platform::kInvalidPicture : platform::kPathFileAccessError);
    throw RuntimeError(
        number, reason.text.left(1).toUpper() + reason.text.mid(1) + QStringLiteral(": ") + named);
}

}  // namespace join
