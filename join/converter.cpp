/*
 * Finds, installs and runs the external converter. Its bytes come from a Qt resource, shared in
 * place when the resource is uncompressed. ReadyConverter hands them to SealedProgram::Shared, or,
 * when that gives nothing, writes them into the folder and checks them byte by byte. The argument
 * builders produce lists for bitmap, GIF and PNG output, with the input last, and the output path
 * is derived from that input. RunConverter turns cancellation, failure to start, a crash, a
 * non-zero exit or missing output into a false result or a RuntimeError. The error message is
 * built from the first line of the converter's error output.
 */
#include "join/converter.h"

#include <QFile>
#include <QFileInfo>
#include <QResource>
#include <algorithm>
#include <cstring>

#include "converter/colour_counts.h"
#include "join/file_routines.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "platform/runtime_error.h"

using platform::RuntimeError;

#ifdef BRINDLEMARK_CONVERTER_RESOURCE
// The resource lives in a static library; referencing its initialiser keeps it linked.
static void InitConverterResource() {
    // Registers the resource named converter with Qt's resource system.
    Q_INIT_RESOURCE(converter);
}
#endif

namespace join {

namespace {

// The converter's report of a failure: "nconvert: <file>: <reason>", the file being its input or
// its output.
struct ConverterReason {
    // One of the given paths, exactly as passed, or empty when none matched.
    QString file;
    QString text;
};

// Only the first line of the error output is used. For example, "nconvert: /t/a.bmp: out of
// memory" with /t/a.bmp among the files gives file /t/a.bmp and text "out of memory".
ConverterReason ReadReason(const QByteArray& errorOutput, const QStringList& files) {
    QString line = QString::fromLocal8Bit(errorOutput).section(QLatin1Char('\n'), 0, 0).trimmed();
    const QString program = QStringLiteral("nconvert: ");
    if (line.startsWith(program)) {
        line = line.mid(program.size());
        for (const QString& file : files) {
            // The converter shows control characters of a path as "?", to keep to one line.
            QString shown = file;
            for (QChar& c : shown) {
                if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
                    c = QLatin1Char('?');
                }
            }
            // Empty paths are skipped, so an empty entry cannot match.
            if (!file.isEmpty() && line.startsWith(shown + QStringLiteral(": "))) {
                return {file, line.mid(shown.size() + 2)};
            }
        }
    }
    return {QString(), line};
}

// True only for a regular file, not a symbolic link, whose size and content equal the given bytes.
bool HoldsBytes(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.size() != bytes.size()) {
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // Compared a block at a time: reading the megabytes whole would cost a buffer as large, and
    // its page faults, in every job.
    constexpr qint64 kBlock = qint64{1} << 16;
    QByteArray block(kBlock, Qt::Uninitialized);
    for (qint64 at = 0; at < bytes.size(); at += kBlock) {
        const qint64 length = std::min(kBlock, bytes.size() - at);
        if (file.read(block.data(), length) != length ||
            std::memcmp(block.constData(), bytes.constData() + at, size_t(length)) != 0) {
            return false;
        }
    }
    // With equal sizes and equal blocks, the file must also have nothing left to read.
    return file.atEnd();
}

}  // namespace

QString ConverterFile(const QString& folder) {
    return folder + platform::kSeparator + QStringLiteral("nconvert") +
           QLatin1String(platform::kExecutableSuffix);
}

QByteArray LoadConverterResource() {
#ifdef BRINDLEMARK_CONVERTER_RESOURCE
    InitConverterResource();
#endif
    const QResource resource(QString::fromLatin1(kConverterResource));
    if (!resource.isValid()) {
        throw RuntimeError(platform::kResourceNotFound,
                           QStringLiteral("Resource with identifier '101' not found"));
    }
    // The bytes are shared in place and stay valid while the resource is registered. A compressed
    // resource is decompressed into a new array.
    if (resource.compressionAlgorithm() == QResource::NoCompression) {
        // The bytes as they lie in the program, not copied: the converter is megabytes long.
        return QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                       static_cast<qsizetype>(resource.size()));
    }
    return resource.uncompressedData();
}

// The file is written only when it does not already hold the bytes, and the write is checked by
// reading it back. Owner read, write and execute permissions are set either way.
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

QString ReadyConverter(const QByteArray& bytes, const QString& folder,
                       std::shared_ptr<const platform::SealedProgram>& sealed) {
    // SealedProgram::Shared is tried first, and a non-null result is used as it is. Otherwise
    // `sealed` is left null, and the converter is installed in `folder`.
    sealed = platform::SealedProgram::Shared(bytes, "nconvert");
    if (sealed) {
        return sealed->Path();
    }
    const QString path = ConverterFile(folder);
    InstallConverter(bytes, path);
    return path;
}

// The thread starts at construction and prepares the same shared program that ReadyConverter asks
// for later. Its errors are swallowed.
ConverterAhead::ConverterAhead()
    : thread_([] {
          try {
              (void)platform::SealedProgram::Shared(LoadConverterResource(), "nconvert");
          } catch (...) {
              // The job meets the same failure and reports it.
          }
      }) {}

ConverterAhead::~ConverterAhead() {
    // Joining here keeps the thread from outliving the object.
    thread_.join();
}

// Each option ends with a space. With dither on, interlace off and an accepted count of 64, the
// result is "-dither -colors 64". A count that IsColourCount rejects adds nothing.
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
    // Splitting on spaces and skipping empty pieces keeps a trailing space from becoming an empty
    // argument.
    arguments += options.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    arguments.append(input);
    return arguments;
}

QStringList PngArguments(const QString& input) {
    return {QStringLiteral("-out"), QStringLiteral("png"), input};
}

// The converter's output is its input with the extension replaced by the format in arguments[1].
// For example, {"-out", "gif", "/t/a.bmp"} gives /t/a.gif. A dot before the last separator is not
// an extension, and fewer than three arguments give an empty path.
QString ConverterOutputOf(const QStringList& arguments) {
    if (arguments.size() < 3) {
        return QString();
    }
    const QString& input = arguments.last();
    const qsizetype slash = input.lastIndexOf(platform::kSeparator);
    const qsizetype dot = input.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > slash ? input.left(dot) : input;
    return stem + QLatin1Char('.') + arguments.at(1);
}

// An "-info" run writes no file. The "frames" format must leave a folder, and every other format a
// file.
void CheckConverterOutput(const QStringList& arguments, const QString& shownPath) {
    if (arguments.value(0) == QLatin1String("-info")) {
        return;
    }
    const QFileInfo output(ConverterOutputOf(arguments));
    const bool folder = arguments.value(1) == QLatin1String("frames");
    if (folder ? !output.isDir() : !output.isFile()) {
        throw RuntimeError(platform::kPathFileAccessError,
                           QStringLiteral("The converter wrote nothing: %1").arg(shownPath));
    }
}

platform::RuntimeError ConverterFailure(const QByteArray& reasonLine, const QStringList& arguments,
                                        const QString& shownPath, int exitCode) {
    const QString input = arguments.isEmpty() ? QString() : arguments.last();
    const ConverterReason reason = ReadReason(reasonLine, {input, ConverterOutputOf(arguments)});
    if (reason.text.isEmpty()) {
        return RuntimeError(platform::kPathFileAccessError,
                            QStringLiteral("The converter failed (exit status %1): %2")
                                .arg(exitCode)
                                .arg(shownPath));
    }
    // The message names the listed picture when the reason names the input or no file, and
    // otherwise the file the converter named.
    const QString named = reason.file.isEmpty() || reason.file == input ? shownPath : reason.file;
    // "out of memory" maps to out of memory. Otherwise, a reason about the input is an invalid
    // picture, and anything else is a file access error. The reason's first letter is capitalised.
    const int number =
        reason.text.startsWith(QLatin1String("out of memory"))
            ? platform::kOutOfMemory
            : (reason.file == input ? platform::kInvalidPicture : platform::kPathFileAccessError);
    return RuntimeError(
        number, reason.text.left(1).toUpper() + reason.text.mid(1) + QStringLiteral(": ") + named);
}

// Returns false only when cancelled, and true when the exit status is 0 and the expected output
// exists. Every other outcome throws.
bool RunConverter(const QString& converter, const QStringList& arguments, const QString& shownPath,
                  const std::function<bool()>& cancelRequested) {
    const platform::ProcessOutcome outcome =
        platform::RunProcess(QStringList{converter} + arguments, cancelRequested);
    if (outcome.cancelled) {
        return false;
    }
    if (!outcome.started) {
        throw ConverterNotStartedError(converter, outcome.startError);
    }
    if (outcome.crashed) {
        throw RuntimeError(platform::kPathFileAccessError,
                           QStringLiteral("The converter ended abnormally: %1").arg(shownPath));
    }
    if (outcome.exitCode == 0) {
        CheckConverterOutput(arguments, shownPath);
        return true;
    }
    throw ConverterFailure(outcome.errorOutput, arguments, shownPath, outcome.exitCode);
}

ConverterNotStarted ConverterNotStartedError(const QString& converter, int startError) {
    // Only a missing program is reported as not found; any other start failure is reported as
    // permission denied.
    return startError == platform::kFileNotFound
               ? ConverterNotStarted(platform::kFileNotFound,
                                     QStringLiteral("File not found: %1").arg(converter))
               : ConverterNotStarted(platform::kPermissionDenied,
                                     QStringLiteral("Permission denied: %1").arg(converter));
}

}  // namespace join
