#pragma once
// The wildcard patterns of the directory search, prepared once for a whole folder.

#include <QList>
#include <QString>

namespace platform {

// "*" matches any run of characters, "?" exactly one, letters match without regard to case, and a
// pattern ending in ".*" also matches the names that match it without that ending ("*.*" matches
// every name).
class NamePattern {
  public:
    explicit NamePattern(const QString& pattern);

    bool Matches(const QString& name) const;

    // The same test for a name in UTF-8 as the file system gives it: names made only of ASCII are
    // matched as bytes, which spares decoding most names of a large folder.
    bool MatchesUtf8(const char* name) const;

  private:
    struct Form {
        QList<uint> wide;
        QByteArray bytes;
        bool ascii;
    };

    void AddForm(const QString& pattern);
    static bool MatchesWide(const QString& name, const Form& form);

    QList<Form> forms_;
};

}  // namespace platform
