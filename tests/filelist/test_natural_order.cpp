/*
 * Checks that NaturalCompare puts the names of kOrdered in a strict order, and that SortNatural
 * rebuilds that order from any arrangement. The first test compares names pairwise, and the second
 * sorts reversed and shuffled copies and expects kOrdered back.
 */
#include "filelist/natural_order.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <algorithm>

namespace {

// Names in the order a person expects, each strictly before the next.
const QStringList kOrdered = {
    "",
    ".hidden.gif",
    "1.gif",
    "01.gif",  // the same number: fewer leading zeros first
    "2.gif",
    "10.gif",
    "100.gif",
    "A.gif",  // the same letters: exact characters decide
    "a.gif",
    "a1.gif",
    "a01.gif",
    "a2.gif",
    "img1.gif",
    "IMG2.gif",
    "img2.gif",
    "img2x.gif",
    "Img10.gif",
    "img10a.gif",
    "img10B.gif",
    "img10c.gif",
    "img18446744073709551617.gif",  // numbers beyond 64 bits
    "img18446744073709551618.gif",
    "photo 2 - 3.gif",
    "photo 2 - 10.gif",
    "photo 10 - 1.gif",
    "zebra.gif",
    QStringLiteral("Äpfel.gif"),
    QStringLiteral("äpfel.gif"),
};

TEST(NaturalCompare, EveryPairIsOrderedOneWayAndOnlyEqualNamesAreEqual) {
    for (qsizetype i = 0; i < kOrdered.size(); ++i) {
        // A name compared with itself must give 0; the pairs below cover every two distinct names.
        EXPECT_EQ(filelist::NaturalCompare(kOrdered[i], kOrdered[i]), 0);
        for (qsizetype j = i + 1; j < kOrdered.size(); ++j) {
            // Names the failing pair in the test output, for example "1.gif < 01.gif".
            SCOPED_TRACE(kOrdered[i].toStdString() + " < " + kOrdered[j].toStdString());
            EXPECT_LT(filelist::NaturalCompare(kOrdered[i], kOrdered[j]), 0);
            EXPECT_GT(filelist::NaturalCompare(kOrdered[j], kOrdered[i]), 0);
        }
    }
}

TEST(SortNatural, AnyInputOrderGivesTheSameOrder) {
    QStringList names = kOrdered;
    std::reverse(names.begin(), names.end());
    filelist::SortNatural(names);
    EXPECT_EQ(names, kOrdered);
    // A fixed seed makes the twenty shuffles the same on every run, so a failing round can be
    // repeated; the round number is printed on failure.
    QRandomGenerator random(17);
    for (int round = 0; round < 20; ++round) {
        std::shuffle(names.begin(), names.end(), random);
        filelist::SortNatural(names);
        ASSERT_EQ(names, kOrdered) << round;
    }
}

}  // namespace
