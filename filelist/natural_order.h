#pragma once
// The order in which the folder add and dropped folders list names: the order people expect from a
// file manager, so that numbered pictures join in their numbered order.

#include <QString>
#include <QStringList>
#include <QStringView>

namespace filelist {

// Compares two names in natural order: a run of digits counts as its number ("img2" before
// "img10"), letters compare without regard to case. Names that this still finds equal ("a.gif"
// and "A.gif", "img02" and "img2") are told apart by fewer leading zeros first, then by their
// exact characters, so that the order is total and never depends on the order of the input.
// Returns a negative number, 0 (only for identical names) or a positive number.
int NaturalCompare(QStringView a, QStringView b);

// True when `a` comes before `b` in natural order.
inline bool NaturalLess(QStringView a, QStringView b) {
    return NaturalCompare(a, b) < 0;
}

// Sorts `names` into natural order.
void SortNatural(QStringList& names);

}  // namespace filelist
