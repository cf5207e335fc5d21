#pragma once
// The text forms of stored values, and the conversions the start-up applies when it assigns a
// stored text to a control. A conversion that fails throws platform::RuntimeError, which the
// start-up reports as a failure of that restore step.

#include <QString>

namespace settings {

// "True" or "False".
QString BooleanText(bool value);

// A stored option state as a Boolean: "True" or "False" in any letter case, or a number where
// non-zero means true (surrounding blanks allowed). Throws error 13 (type mismatch) otherwise.
bool ToBoolean(const QString& text);

// A stored check-box value as a 16-bit integer: a number, rounded half to even. Throws error 13
// for text that is not a number and error 6 (overflow) outside -32768..32767.
int ToInteger16(const QString& text);

// A stored slider position as a 32-bit integer, with the same rules over the 32-bit range.
int ToInteger32(const QString& text);

}  // namespace settings
