#include "filelist/natural_order.h"

#include <algorithm>

namespace filelist {

namespace {

bool IsDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// The end of the run of digits that starts at `from`.
qsizetype DigitsEnd(QStringView text, qsizetype from) {
    while (from < text.size() && IsDigit(text[from])) {
        ++from;
    }
    return from;
}

// The first position of `text` from `from` to `end` that is not a '0'.
qsizetype SkipZeros(QStringView text, qsizetype from, qsizetype end) {
    while (from < end && text[from] == QLatin1Char('0')) {
        ++from;
    }
    return from;
}

// Case folding, with a shortcut for the ASCII letters that most names are made of.
QChar Folded(QChar c) {
    const char16_t code = c.unicode();
    if (code < 0x80) {
        return (code >= u'A' && code <= u'Z') ? QChar(code + (u'a' - u'A')) : c;
    }
    return c.toCaseFolded();
}

int Sign(qsizetype value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

}  // namespace

int NaturalCompare(QStringView a, QStringView b) {
    // The first difference that natural order ignores: it decides only between otherwise equal
    // names.
    int tieBreak = 0;
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            // Numbers of any length: without their leading zeros, the longer run is the greater
            // number, and runs of equal length compare digit by digit.
            const qsizetype aEnd = DigitsEnd(a, i);
            const qsizetype bEnd = DigitsEnd(b, j);
            const qsizetype aStart = SkipZeros(a, i, aEnd);
            const qsizetype bStart = SkipZeros(b, j, bEnd);
            if (aEnd - aStart != bEnd - bStart) {
                return Sign((aEnd - aStart) - (bEnd - bStart));
            }
            for (qsizetype k = 0; k < aEnd - aStart; ++k) {
                if (a[aStart + k] != b[bStart + k]) {
                    return a[aStart + k] < b[bStart + k] ? -1 : 1;
                }
            }
            if (tieBreak == 0) {
                tieBreak = Sign((aStart - i) - (bStart - j));
            }
            i = aEnd;
            j = bEnd;
            continue;
        }
        if (a[i] != b[j]) {
            const QChar x = Folded(a[i]);
            const QChar y = Folded(b[j]);
            if (x != y) {
                return x < y ? -1 : 1;
            }
            if (tieBreak == 0) {
                tieBreak = a[i] < b[j] ? -1 : 1;
            }
        }
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size()) {
        return i < a.size() ? 1 : -1;
    }
    return tieBreak;
}

void SortNatural(QStringList& names) {
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return NaturalLess(a, b); });
}

}  // namespace filelist
