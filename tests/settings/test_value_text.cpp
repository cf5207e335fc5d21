/*
 * Tests the text forms of settings values: BooleanText and ToBoolean, ToInteger16 and ToInteger32.
 * Each table case gives the input with either the expected value or the expected error number, and
 * convert turns a thrown RuntimeError into its number so that each case compares as one pair.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/runtime_error.h"
#include "settings/value_text.h"

namespace {

// The converted value, or the error number the conversion raised.
template <typename F>
std::pair<std::optional<long long>, int> convert(F f, const QString& text) {
    try {
        // Widening to long long lets both integer converters and ToBoolean share one result type.
        return {static_cast<long long>(f(text)), 0};
    } catch (const platform::RuntimeError& e) {
        return {std::nullopt, e.number()};
    }
}

struct Case {
    const char* text;
    std::optional<long long> value;
    int error;
};

TEST(ValueText, BooleanForms) {
    EXPECT_EQ(settings::BooleanText(true), "True");
    EXPECT_EQ(settings::BooleanText(false), "False");
    // Words match in any case, any nonzero number is true (-1, 0.4, 2), outer spaces are allowed,
    // and text that does not parse gives 13.
    const Case cases[] = {
        {"True", 1, 0}, {"False", 0, 0}, {"true", 1, 0},  {"FALSE", 0, 0}, {"1", 1, 0},
        {"0", 0, 0},    {"-1", 1, 0},    {" 0 ", 0, 0},   {"0.4", 1, 0},   {"2", 1, 0},
        {"", {}, 13},   {"yes", {}, 13}, {"Tru", {}, 13}, {"1x", {}, 13},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(convert(settings::ToBoolean, c.text), std::make_pair(c.value, c.error)) << c.text;
    }
}

TEST(ValueText, IntegerForms) {
    // Halves round to even (2.5 gives 2, 3.5 gives 4), and values outside -32768 to 32767 give 6.
    const Case cases16[] = {
        {"0", 0, 0},       {"1", 1, 0},           {" 1", 1, 0},        {"2.5", 2, 0},
        {"3.5", 4, 0},     {"-32768", -32768, 0}, {"32767", 32767, 0}, {"32768", {}, 6},
        {"-32769", {}, 6}, {"", {}, 13},          {"True", {}, 13},    {"abc", {}, 13},
    };
    for (const Case& c : cases16) {
        EXPECT_EQ(convert(settings::ToInteger16, c.text), std::make_pair(c.value, c.error))
            << c.text;
    }
    // Exponent notation is accepted ("1e3" gives 1000), and 2147483648, one past the largest
    // value, gives 6.
    const Case cases32[] = {
        {"40", 40, 0},         {"75", 75, 0},    {"2147483647", 2147483647, 0},
        {"2147483648", {}, 6}, {"1e3", 1000, 0}, {"forty", {}, 13},
        {"", {}, 13},
    };
    for (const Case& c : cases32) {
        EXPECT_EQ(convert(settings::ToInteger32, c.text), std::make_pair(c.value, c.error))
            << c.text;
    }
}

}  // namespace
