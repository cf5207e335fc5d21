#include "filelist/file_list.h"

#include "platform/platform.h"

namespace filelist {

namespace {

// One left-to-right pass that replaces each non-overlapping pair of separators by one.
QString CollapsePairs(QStringView text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        result.append(text[i]);
        if (text[i] == platform::kSeparator && i + 1 < text.size() &&
            text[i + 1] == platform::kSeparator) {
            ++i;
        }
    }
    return result;
}

}  // namespace

QString NormalizePath(const QString& path) {
    const QChar sep = platform::kSeparator;
    // Only a network path keeps its two leading separators; elsewhere a folder picked at the root
    // joined to a name gives "//name", which collapses like any other pair.
    if (!platform::kNetworkPathPrefix || path.size() < 2 || path[0] != sep || path[1] != sep) {
        return CollapsePairs(path);
    }
    qsizetype rest = 2;
    while (rest < path.size() && path[rest] == sep) {
        ++rest;
    }
    return QString(2, sep) + CollapsePairs(QStringView(path).mid(rest));
}

bool IsInList(const ListControl& list, const QString& text) {
    bool found = false;
    for (int i = 1; i <= list.Count(); ++i) {
        if (list.Text(i) == text) {
            found = true;
        }
    }
    return found;
}

}  // namespace filelist
