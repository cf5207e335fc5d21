#include "settings/value_text.h"

#include <cmath>
#include <limits>

#include "platform/runtime_error.h"

namespace settings {

namespace {

[[noreturn]] void typeMismatch() {
    throw platform::RuntimeError(platform::kTypeMismatch, QStringLiteral("Type mismatch"));
}

// A number in the stored text: decimal, with optional sign, fraction and exponent, surrounded
// by blanks at most. Hex, grouping and locale forms are not written by the program.
double ToNumber(const QString& text) {
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number)) {
        typeMismatch();
    }
    return number;
}

int ToInteger(const QString& text, double lowest, double highest) {
    const double rounded = std::nearbyint(ToNumber(text));  // default rounding: half to even
    if (rounded < lowest || rounded > highest) {
        throw platform::RuntimeError(platform::kOverflow, QStringLiteral("Overflow"));
    }
    return static_cast<int>(rounded);
}

}  // namespace

QString BooleanText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool ToBoolean(const QString& text) {
    const QString word = text.trimmed();
    if (word.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (word.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    return ToNumber(word) != 0.0;
}

int ToInteger16(const QString& text) {
    return ToInteger(text, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max());
}

int ToInteger32(const QString& text) {
    return ToInteger(text, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
}

}  // namespace settings
