// Text helpers of the scattered-data code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/strings.h"
#include "scatter/text_helpers.h"

namespace {

TEST(TextHelpers, FindNoCase) {
    const char* header = "Data set CREATED WITH SvVazizera on Monday";
    const char* found = findNoCase(header, "created with svvazizera");
    ASSERT_NE(found, nullptr);
    // "Data set " is nine characters long, so the match starts at offset 9. The result points into
    // the searched text itself, which is what makes this subtraction valid.
    EXPECT_EQ(found - header, 9);
    struct Case {
        const char* text;
        const char* pattern;
        int at;  // -1 none
    } cases[] = {
        {"abc", "", -1},        {"", "a", -1},       {nullptr, "a", -1}, {"abc", nullptr, -1},
        {"abcABC", "CA", 2},    {"ab", "abc", -1},   {"xxAb", "aB", 2},  {"a_b", "A_B", 0},
    };
    for (const Case& c : cases) {
        const char* at = findNoCase(c.text, c.pattern);
        // A null result becomes -1 before any subtraction, so the row with a null text never
        // computes an offset from a null pointer.
        EXPECT_EQ(at == nullptr ? -1 : static_cast<int>(at - c.text), c.at)
            << (c.text ? c.text : "(null)") << " / " << (c.pattern ? c.pattern : "(null)");
    }
}

// Zeros at the end of the decimals go, but one digit stays after the point: "5.000" gives "5.0",
// not "5.". Text without a point ("100") or with an exponent stays whole, and blanks after the
// number are dropped with the zeros.
TEST(TextHelpers, TrimTrailingZeros) {
    struct Case {
        const char* text;
        const char* trimmed;
    } cases[] = {
        {"5.000", "5.0"},  {"12.50", "12.5"}, {"100.000", "100.0"}, {"1.50e+03", "1.50e+03"}, {"100", "100"},
        {"5.", "5."},      {"5.0", "5.0"},    {"2.500  ", "2.5"},   {"0.00", "0.0"},          {"-3.1400", "-3.14"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        trimTrailingZeros(text);
        EXPECT_EQ(text, c.trimmed) << c.text;
    }
}

TEST(TextHelpers, SortsIgnoringCase) {
    const char* names[] = {"beta", "Alpha", "gamma"};
    int index[3];
    sortIndexNoCase(names, index, 3);
    // Entry i of the index is the position in names of the i-th name in order: "Alpha" stands at
    // 1, "beta" at 0.
    EXPECT_EQ(std::vector<int>(index, index + 3), (std::vector<int>{1, 0, 2}));
    EXPECT_STREQ(names[0], "beta") << "the names stay";
    sortStringsNoCase(names, 3);
    EXPECT_STREQ(names[0], "Alpha");
    EXPECT_STREQ(names[1], "beta");
    EXPECT_STREQ(names[2], "gamma");

    // "A" stays behind "b" although it sorts before it, so a null entry can leave the array out of
    // order.
    const char* withNull[] = {"b", nullptr, "A", "c"};
    sortStringsNoCase(withNull, 4);
    EXPECT_STREQ(withNull[0], "b") << "a pair with a null entry is left as it is";
    EXPECT_EQ(withNull[1], nullptr);
    EXPECT_STREQ(withNull[2], "A");
    EXPECT_STREQ(withNull[3], "c");
}

}  // namespace
