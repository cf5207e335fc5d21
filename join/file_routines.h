#pragma once
// The small file routines the join side uses around the converter. Paths are used as given.

#include <QByteArray>
#include <QString>

namespace join {

// Unless `path` exists, creates it and writes `bytes`. Refuses to
// follow a link planted in its place. Throws platform::RuntimeError when it cannot write.
void WriteBytesToFile(const QByteArray& bytes, const QString& path);

// Deletes `path`; when the plain delete fails it deletes by force.
// Reports nothing: a missing or undeletable file is left as it is.
void RemoveFile(const QString& path);

// Deletes `path` even when it is read-only. Throws platform::RuntimeError when it cannot.
void ForceDeleteFile(const QString& path);

// Copies the listed file `source` to `target`, a new file of the job's folder. Throws
// platform::RuntimeError naming `source` when it is missing ("File not found: ..."), a folder ("Is
// a folder: ..."), not a plain file (a device or a pipe: "Not a plain file: ...") or unreadable
// ("Permission denied: ..."); a failing write names `target` and the reason. A partial copy is
// removed.
void CopyEntry(const QString& source, const QString& target);

}  // namespace join
