/*
 * Copies each finished result into a staged file beside its final name, then on commit renames the
 * staged files into place and deletes any other files in the folder that match the set's naming
 * pattern. Add must come before Commit: Commit renames only what Add staged, and the paths it
 * records in written_ are what spare the new files from removal.
 */
#include "join/result_set.h"

#include <algorithm>

#include <QDir>
#include <QFile>

#include "platform/platform.h"
#include "platform/runtime_error.h"

using platform::RuntimeError;

namespace join {

namespace {

constexpr qint64 kCopyBlockBytes = 1 << 20;

// Whether `name` is PREFIX.EXTENSION or PREFIX-N.EXTENSION, N a part number without leading
// zeros. Matched by hand: a compiled pattern costs more than the folder's listing.
bool IsSetMember(const QString& name, const QString& prefix, const QString& extension) {
    // The tail counts the dot as well. With prefix "joined" and extension "gif", "joined-2.gif"
    // leaves the number "-2" and matches, "joined.gif" leaves nothing and matches, and
    // "joined-02.gif" is refused.
    const qsizetype tail = extension.size() + 1;
    // The length check keeps the prefix and ".extension" from overlapping, so the mid() below
    // never gets a negative length.
    if (name.size() < prefix.size() + tail || !name.startsWith(prefix) ||
        !name.endsWith(extension) || name[name.size() - tail] != u'.') {
        return false;
    }
    const QStringView number =
        QStringView(name).mid(prefix.size(), name.size() - tail - prefix.size());
    if (number.isEmpty()) {
        return true;
    }
    if (number.size() < 2 || number[0] != u'-' || number[1] < u'1' || number[1] > u'9') {
        return false;
    }
    return std::all_of(number.begin() + 2, number.end(),
                       [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

ResultSet::~ResultSet() = default;

void ResultSet::Add(const QString& gif, const QString& finalPath) {
    QFile in(gif);
    if (!in.open(QIODevice::ReadOnly)) {
        throw RuntimeError(platform::kPathFileAccessError,
                           QStringLiteral("%1: %2").arg(in.errorString(), gif));
    }
    auto staged = std::make_unique<platform::StagedFile>(finalPath);
    // A block a byte longer than the result takes it in one read, up to a megabyte at a time.
    QByteArray block(std::clamp<qint64>(in.size() + 1, 4096, kCopyBlockBytes), Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(block.data(), block.size());
        if (got < 0) {
            throw RuntimeError(platform::kPathFileAccessError,
                               QStringLiteral("%1: %2").arg(in.errorString(), gif));
        }
        // A read of 0 bytes marks the end of the file.
        if (got == 0) {
            break;
        }
        staged->Write(block.constData(), got);
    }
    staged->Finish();
    staged_.push_back(std::move(staged));
}

void ResultSet::Commit(const QString& base, const QString& extension) {
    for (const auto& staged : staged_) {
        staged->Commit();
        written_.append(staged->FinalPath());
    }
    staged_.clear();

    const qsizetype cut = base.lastIndexOf(platform::kSeparator);
    // The folder keeps its trailing separator so that folder plus name forms a path. For example,
    // "out/joined" gives the folder "out/" and the prefix "joined".
    const QString folder = cut < 0 ? QStringLiteral(".") : base.left(cut + 1);
    const QString prefix = base.mid(cut + 1);
    const QStringList names = QDir(folder).entryList(
        QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        // Without a separator, paths stay bare names so that they compare equal with the final
        // paths in written_.
        const QString path = (cut < 0 ? QString() : folder) + name;
        if (!IsSetMember(name, prefix, extension) || written_.contains(path)) {
            continue;
        }
        QFile stale(path);
        if (!stale.remove()) {
            throw RuntimeError(platform::kPathFileAccessError,
                               QStringLiteral("%1: %2").arg(stale.errorString(), path));
        }
    }
}

}  // namespace join
