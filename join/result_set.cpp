#include "join/result_set.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "platform/platform.h"
#include "platform/runtime_error.h"

using platform::RuntimeError;

namespace join {

namespace {

constexpr qint64 kCopyBlockBytes = 1 << 20;

}  // namespace

ResultSet::~ResultSet() = default;

void ResultSet::Add(const QString& gif, const QString& finalPath) {
    QFile in(gif);
    if (!in.open(QIODevice::ReadOnly)) {
        throw RuntimeError(platform::kPathFileAccessError,
                           QStringLiteral("%1: %2").arg(in.errorString(), gif));
    }
    auto staged = std::make_unique<platform::StagedFile>(finalPath);
    QByteArray block(kCopyBlockBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(block.data(), block.size());
        if (got < 0) {
            throw RuntimeError(platform::kPathFileAccessError,
                               QStringLiteral("%1: %2").arg(in.errorString(), gif));
        }
        if (got == 0) {
            break;
        }
        staged->Write(block.constData(), got);
    }
    staged->Finish();
    staged_.push_back(std::move(staged));
}

void ResultSet::Commit(const QString& base) {
    for (const auto& staged : staged_) {
        staged->Commit();
        written_.append(staged->FinalPath());
    }
    staged_.clear();

    const qsizetype cut = base.lastIndexOf(platform::kSeparator);
    const QString folder = cut < 0 ? QStringLiteral(".") : base.left(cut + 1);
    const QString prefix = base.mid(cut + 1);
    const QRegularExpression member(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(prefix) + QStringLiteral("(-[1-9][0-9]*)?\\.gif")));
    const QStringList names = QDir(folder).entryList(
        QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QString path = (cut < 0 ? QString() : folder) + name;
        if (!member.match(name).hasMatch() || written_.contains(path)) {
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
