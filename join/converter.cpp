#include "join/converter.h"

#include <QFile>
#include <QFileInfo>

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

const QChar kQuote = QLatin1Char('"');

bool HoldsBytes(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.size() != bytes.size()) {
        return false;
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll() == bytes;
}

}  // namespace

QString ConverterFile(const QString& scratch) {
    return scratch + platform::kSeparator + QStringLiteral("nconvert") +
           QLatin1String(platform::kExecutableSuffix);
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
    switch (colors) {
        case 256:
        case 216:
        case 128:
        case 64:
        case 32:
        case 16:
        case 8:
            options += QStringLiteral("-colors ") + QString::number(colors);
            break;
        default:
            break;
    }
    return options;
}

QString BitmapCommandLine(const QString& scratch, const QString& sourceCopy) {
    return kQuote + ConverterFile(scratch) + kQuote + QStringLiteral(" -out bmp ") + kQuote +
           sourceCopy + kQuote;
}

QString GifCommandLine(const QString& scratch, const QString& options, const QString& bitmap) {
    return kQuote + ConverterFile(scratch) + kQuote + QStringLiteral(" -out gif ") + options +
           QStringLiteral(" ") + kQuote + bitmap + kQuote;
}

int RunAndWait(const QString& commandLine, int windowStyle) {
    if (windowStyle < 0 || windowStyle > 6) {
        windowStyle = 6;
    }
    (void)windowStyle;  // hidden or minimised: every process here is started without a window
    const platform::ProcessOutcome outcome =
        platform::RunProcess(platform::SplitCommandLine(commandLine));
    if (!outcome.started) {
        return outcome.startError + kStartErrorBase;
    }
    return outcome.exitCode;
}

}  // namespace join
