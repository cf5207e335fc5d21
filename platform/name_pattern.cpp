/*
 * NamePattern compiles a wildcard pattern into one or two case-folded forms and matches names
 * against them. It takes a byte path when both name and form are ASCII and Unicode case folding
 * otherwise. MatchesPattern is the one-shot use.
 */
#include "platform/name_pattern.h"

#include <QVarLengthArray>
#include <cstring>

#include "platform/directory_search.h"

namespace platform {

namespace {

// Case-insensitive wildcard match over any sequence of characters.
template <typename C>
bool WildMatch(const C* name, qsizetype nameLength, const C* pattern, qsizetype patternLength) {
    // Example: "a?c*" against "abcd". 'a' matches, '?' takes 'b' and 'c' matches. The star then
    // records n=3, and the backtrack branch lets it take 'd', so the loop ends with p at 4, the
    // pattern length. Comparisons are exact; folding happens in the callers.
    qsizetype n = 0;
    qsizetype p = 0;
    qsizetype starP = -1;
    qsizetype starN = 0;
    while (n < nameLength) {
        if (p < patternLength && pattern[p] == C('*')) {
            starP = p++;
            starN = n;
        } else if (p < patternLength && (pattern[p] == C('?') || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < patternLength && pattern[p] == C('*')) {
        ++p;
    }
    return p == patternLength;
}

char AsciiFold(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool IsAscii(const char* text, qsizetype length) {
    for (qsizetype i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) {
            return false;
        }
    }
    return true;
}

}  // namespace

NamePattern::NamePattern(const QString& pattern) {
    AddForm(pattern);
    // "x.*" also matches "x", through the second form without the ending.
    if (pattern.endsWith(QLatin1String(".*"))) {
        AddForm(pattern.chopped(2));
    }
}

bool NamePattern::MatchesUtf8(const char* name) const {
    const qsizetype length = static_cast<qsizetype>(std::strlen(name));
    if (!IsAscii(name, length)) {
        // Non-ASCII names are decoded as UTF-8 and matched only through the folded UCS-4 forms.
        return Matches(QString::fromUtf8(name, length));
    }
    // Names of up to 256 bytes stay on the stack and longer ones spill to the heap, so no length
    // limit applies.
    QVarLengthArray<char, 256> folded(length);
    for (qsizetype i = 0; i < length; ++i) {
        folded[i] = AsciiFold(name[i]);
    }
    for (const Form& form : forms_) {
        if (form.ascii &&
            WildMatch(folded.constData(), length, form.bytes.constData(), form.bytes.size())) {
            return true;
        }
        // An ASCII name against a non-ASCII form is widened from Latin-1, which equals ASCII for
        // these bytes.
        if (!form.ascii && MatchesWide(QString::fromLatin1(name, length), form)) {
            return true;
        }
    }
    return false;
}

bool NamePattern::Matches(const QString& name) const {
    for (const Form& form : forms_) {
        if (MatchesWide(name, form)) {
            return true;
        }
    }
    return false;
}

void NamePattern::AddForm(const QString& pattern) {
    Form form;
    form.wide = pattern.toCaseFolded().toUcs4();
    const QByteArray utf8 = pattern.toUtf8();
    form.ascii = IsAscii(utf8.constData(), utf8.size());
    if (form.ascii) {
        for (char c : utf8) {
            form.bytes.append(AsciiFold(c));
        }
    }
    forms_.append(form);
}

bool NamePattern::MatchesWide(const QString& name, const Form& form) {
    const QList<uint> wide = name.toCaseFolded().toUcs4();
    return WildMatch(wide.constData(), wide.size(), form.wide.constData(), form.wide.size());
}

bool MatchesPattern(const QString& name, const QString& pattern) {
    return NamePattern(pattern).Matches(name);
}

}  // namespace platform
