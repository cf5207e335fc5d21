#pragma once
// Whether a file holds a picture of a kind the join reads, told by its first bytes, never by its
// name: GIF (87a or 89a), PNG, JPEG, BMP, WebP or TIFF.

#include <QString>
#include <optional>

namespace filelist {

// The kinds as a person names them, for messages.
inline const QString kSupportedKindsText = QStringLiteral("GIF, PNG, JPEG, BMP, WebP or TIFF");

// None when `path` starts like a supported picture; otherwise why it does not: it cannot be
// read (with what the system said), or it is no picture of a supported kind.
std::optional<QString> NotAPictureReason(const QString& path);

}  // namespace filelist
