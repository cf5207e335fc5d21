#include "filelist/picture_check.h"

#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <span>

#include "converter/picture_kind.h"

namespace filelist {

namespace {

// Enough for every signature: WebP's is "RIFF", a length, "WEBP".
constexpr qint64 kSignatureBytes = 12;

}  // namespace

std::optional<QString> NotAPictureReason(const QString& path) {
    // A pipe or a device would hold the window until something writes to it.
    if (!QFileInfo(path).isFile()) {
        return QStringLiteral("cannot be read (not a regular file)");
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("cannot be read (%1)").arg(file.errorString());
    }
    const QByteArray head = file.read(kSignatureBytes);
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(head.data()),
                                              std::size_t(head.size()));
    const converter::PictureKind kind = converter::DetectPictureKind(bytes);
    // The converter takes "GIF" alone and lets its reader judge the version; a drop wants a real
    // GIF header before it accepts the file.
    const bool gifVersion = head.startsWith("GIF87a") || head.startsWith("GIF89a");
    if (kind == converter::PictureKind::Unknown ||
        (kind == converter::PictureKind::Gif && !gifVersion)) {
        return QStringLiteral("not a %1 picture").arg(kSupportedKindsText);
    }
    return std::nullopt;
}

}  // namespace filelist
