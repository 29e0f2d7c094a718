/*
 * Checks the text and number helpers one function at a time, mostly through tables of inputs and
 * expected results. The cases fix what happens at the edges: null and blank text, trailing
 * characters, overflow, infinities and the null value 1e20. Several functions report through a
 * return code and write their value through a pointer, so the tests look at both, including
 * whether a refused input leaves the old value alone. The tests share no state and can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "data/integer_text.h"
#include "data/strings.h"

TEST(TextHelpers, NullSafeComparisons) {
    // The three comparisons treat two nulls differently: compareNoCase returns 0, its sign for
    // equal; isEqualNoCase returns 0, which means not equal; stringsEqual returns 1 for equal.
    // They cannot be exchanged without looking at the callers.
    EXPECT_EQ(compareNoCase(nullptr, nullptr), 0);
    EXPECT_EQ(compareNoCase("a", nullptr), 1);
    EXPECT_EQ(compareNoCase("ABC", "abc"), 0);
    EXPECT_LT(compareNoCase("abc", "abd"), 0);
    EXPECT_EQ(isEqualNoCase(nullptr, nullptr), 0);
    EXPECT_EQ(isEqualNoCase("Feet", "FEET"), 1);
    EXPECT_EQ(stringsEqual(nullptr, nullptr), 1);
    EXPECT_EQ(stringsEqual("a", "A"), 0);
    EXPECT_EQ(getTrimmedLength("ab  "), 2u);
    EXPECT_EQ(getTrimmedLength("   "), 0u);
    EXPECT_EQ(getTrimmedLength(nullptr), 0u);
    EXPECT_EQ(concatStrings({"a", "/", nullptr, "b"}), "a/b");
    // An array and not a pointer to a literal, since the text is changed in place.
    char text[] = "MiXeD 12";
    toLowerInPlace(text);
    EXPECT_STREQ(text, "mixed 12");
}

TEST(NumberFormatting, FormatsWithTrimmedZerosAndFixedDecimals) {
    EXPECT_EQ(formatFloat(3.0f), "3.0");
    EXPECT_EQ(formatFloat(0.5f), "0.5");
    EXPECT_EQ(formatFloat(1e6f), "1e+06");
    struct Case { double value; int precision; const char* expected; };
    // A whole number keeps one decimal, as in 2.0, unless it is written with an exponent. A higher
    // precision argument does not mean more digits: 1234567 gives 1.23e+06 for 3 but 1.2e+06 for
    // 5.
    for (Case c : {Case{2.5, 0, "2.5"}, Case{2.0, 0, "2.0"}, Case{-0.125, 0, "-0.125"},
                   Case{1234567, 3, "1.23e+06"}, Case{1234567, 5, "1.2e+06"}, Case{12, 4, "12.0"},
                   Case{1.5, 4, "1.5"}}) {
        EXPECT_EQ(formatReal(c.value, c.precision), c.expected) << c.value << " precision " << c.precision;
    }
    struct Fix { const char* text; int mode; const char* expected; };
    // Modes 1 and 2 give that many decimals by padding or cutting, never by rounding: 3.199
    // becomes 3.19. Text with an exponent stays as it is, and so does 7 under mode 3.
    for (Fix c : {Fix{"3", 2, "3.00"}, Fix{"3.14159", 1, "3.1"}, Fix{"3.", 1, "3.0"}, Fix{"1e-05", 2, "1e-05"},
                  Fix{"3.1", 2, "3.10"}, Fix{"3.199", 2, "3.19"}, Fix{"7", 3, "7"}}) {
        EXPECT_EQ(fixDecimals(c.text, c.mode), c.expected) << c.text << " mode " << c.mode;
    }
}

TEST(NumberParsing, StrictAboutTrailingText) {
    double d = -1;
    // The number in front is stored even though the text is refused, so only the return value
    // tells whether the whole text was a number. White space around it, line ends included, is
    // accepted.
    EXPECT_EQ(parseDouble("12abc", &d), 0);
    EXPECT_EQ(d, 12.0);
    EXPECT_EQ(parseDouble("12\n", &d), 1);
    EXPECT_EQ(d, 12.0);
    EXPECT_EQ(parseDouble("  -1.5e3 \r\n", &d), 1);
    EXPECT_EQ(d, -1500.0);
    d = 5;
    // Blank text is refused by both readers, but parseDouble overwrites the target with 0 while
    // parseFloat leaves it. A default set beforehand survives only with the float reader.
    EXPECT_EQ(parseDouble("   ", &d), 0);
    EXPECT_EQ(d, 0.0) << "a blank text stores 0";
    float f = 7;
    EXPECT_EQ(parseFloat("", &f), 0);
    EXPECT_EQ(f, 7.0f) << "a blank text stores nothing for floats";
    int i = 3;
    EXPECT_EQ(parseInt("12.5", &i), 0);
    EXPECT_EQ(parseInt(" 42 ", &i), 1);
    EXPECT_EQ(i, 42);
    EXPECT_EQ(parseInt(nullptr, &i), 0);
    EXPECT_EQ(i, 42);
    EXPECT_EQ(parseInt("99999999999", &i), 0) << "overflow is refused";
}

// The one rule of integer settings: leading digits, letters after them passed over; a
// fraction or an exponent makes a real, which is no integer.
TEST(NumberParsing, IntegerTextsPassOverLettersAndRefuseReals) {
    struct Case {
        const char* text;
        IntegerText read;
        int value;
    };
    // An exponent counts only with digits after it: 7e and 7e+ are read as 7, while 7e3 is a real
    // and refused although its value is whole. The lowest int is written as -2147483647 - 1
    // because 2147483648 does not fit an int before the minus is applied.
    const Case cases[] = {
        {"7", IntegerText::Taken, 7},         {" -12 ", IntegerText::Taken, -12},
        {"7e", IntegerText::Taken, 7},        {"25ab", IntegerText::Taken, 25},
        {"3 4", IntegerText::Taken, 3},       {"7e+", IntegerText::Taken, 7},
        {"3.9", IntegerText::NotWhole, 0},    {"3.", IntegerText::NotWhole, 0},
        {"7e3", IntegerText::NotWhole, 0},    {"7E-2", IntegerText::NotWhole, 0},
        {"7e39", IntegerText::NotWhole, 0},   {"99999999999", IntegerText::AboveRange, 0},
        {"2147483647", IntegerText::Taken, 2147483647}, {"-2147483648", IntegerText::Taken, -2147483647 - 1},
        {"2147483648", IntegerText::AboveRange, 0},     {"-2147483649", IntegerText::BelowRange, 0},
        {"-99999999999999999999", IntegerText::BelowRange, 0},
        {"min", IntegerText::NotANumber, 0},  {"", IntegerText::NotANumber, 0},
        {nullptr, IntegerText::NotANumber, 0},
        // A real beyond a double is no number, as inf and nan are not.
        {"1e999", IntegerText::NotANumber, 0}, {"-1e999", IntegerText::NotANumber, 0},
        {"inf", IntegerText::NotANumber, 0},   {"nan", IntegerText::NotANumber, 0},
        {"1e-400", IntegerText::NotWhole, 0},
    };
    for (const Case& c : cases) {
        // A value that no row expects, so a write on refusal is noticed.
        int value = -99;
        const IntegerText read = scanIntegerText(c.text, &value);
        // A std::string must not be built from a null pointer, and one of the rows is null.
        const std::string shown = c.text != nullptr ? c.text : "(null)";
        EXPECT_EQ(static_cast<int>(read), static_cast<int>(c.read)) << shown;
        EXPECT_EQ(value, c.read == IntegerText::Taken ? c.value : -99) << shown << ": the value only when taken";
    }
    // One wording for every text that holds no finite number.
    for (const char* text : {"1e999", "-1e999", "inf", "nan"}) {
        int value = 0;
        const char* said = integerTextRefusal(scanIntegerText(text, &value), text);
        EXPECT_STREQ(said != nullptr ? said : "(null)", "not a finite number") << text;
    }
}

// Values of several integers read each word by the one rule; the first word not taken decides,
// and nothing is set unless every word is there.
TEST(IntegerText, SeveralWordsReadEachByTheRule) {
    struct Case {
        const char* text;
        IntegerText read;
        int first, second;
    };
    // Words are parted by white space only, so 10,20 is not two numbers. A missing word counts as
    // NotANumber, and text after the second word is ignored.
    const Case cases[] = {
        {" 10  -20 ", IntegerText::Taken, 10, -20},
        {"10x 20ab and more", IntegerText::Taken, 10, 20},
        {"10\t20", IntegerText::Taken, 10, 20},
        {"10 2.5", IntegerText::NotWhole, 0, 0},
        {"7e3 1", IntegerText::NotWhole, 0, 0},
        {"1 99999999999", IntegerText::AboveRange, 0, 0},
        {"1 -99999999999", IntegerText::BelowRange, 0, 0},
        {"10", IntegerText::NotANumber, 0, 0},
        {"a 10", IntegerText::NotANumber, 0, 0},
        {"10,20", IntegerText::NotANumber, 0, 0},
    };
    for (const Case& c : cases) {
        // In the row 10 2.5 the first word is good, yet both entries must keep -99: the values are
        // handed over together or not at all.
        int values[2] = {-99, -99};
        EXPECT_EQ(static_cast<int>(scanIntegerWords(c.text, values, 2)), static_cast<int>(c.read)) << c.text;
        if (c.read == IntegerText::Taken) {
            EXPECT_EQ(values[0], c.first) << c.text;
            EXPECT_EQ(values[1], c.second) << c.text;
        } else {
            EXPECT_EQ(values[0], -99) << c.text << ": nothing set";
            EXPECT_EQ(values[1], -99) << c.text << ": nothing set";
        }
    }
}

TEST(NumberComparison, TolerantAndNullAware) {
    EXPECT_EQ(isNearlyEqual(1e-300, 0), 1);
    // At this size neighbouring doubles lie about 1.9e-6 apart, so this is a difference of a
    // single step. A difference of 1 is far beyond rounding.
    EXPECT_EQ(isNearlyEqual(1e10, 1e10 + 1e-6), 1);
    EXPECT_EQ(isNearlyEqual(1e10, 1e10 + 1), 0);
    EXPECT_EQ(isNearlyEqual(1, 1.001), 0);
    EXPECT_EQ(isNearlyEqual(HUGE_VAL, 1e308), 0);
    // Equal infinities need care, since their difference is NaN and would fail any tolerance test.
    EXPECT_EQ(isNearlyEqual(HUGE_VAL, HUGE_VAL), 1);
    EXPECT_EQ(isNearlyEqual(-HUGE_VAL, HUGE_VAL), 0);
    // Both literals round to the same float, so the null value is recognised even when written
    // slightly differently.
    EXPECT_EQ(qli_fpcomp(1e20f, 1.00000001e20f), 1);
    EXPECT_EQ(qli_fpcomp(1e20f, 0.0f), 0);
    EXPECT_EQ(qli_fpcomp(1.0f, 1.0f + 1e-7f), 1);
    EXPECT_EQ(qli_fpcomp(1.0f, 1.01f), 0);
    EXPECT_EQ(qli_dpcomp(2.0, 2.0), 1);
    EXPECT_NEAR(getDoubleEpsilon(), 8 * 2.220446049250313e-16, 1e-30);
    EXPECT_EQ(roundHalfAway(2.5), 3.0);
    EXPECT_EQ(roundHalfAway(-2.5), -3.0);
    EXPECT_EQ(isNearlyEqualFloat(1.0, 1.0 + 1e-7, 1.0), 1);
}

TEST(NiceInterval, PicksRoundSteps) {
    struct Case { double range; int count; double expected; };
    // The step is the largest of 1, 2, 4 or 5 times a power of ten that is not above range /
    // count: 100 / 7 is about 14.3 and gives 10, and 4500 gives 4000. A zero or negative range
    // gives 1.
    for (Case c : {Case{100, 7, 10}, Case{100, 3, 20}, Case{0, 5, 1.0}, Case{7.3, 1, 5}, Case{1, 3, 0.2},
                   Case{-5, 2, 1.0}, Case{4500, 1, 4000}}) {
        EXPECT_DOUBLE_EQ(getNiceInterval(c.range, c.count), c.expected) << c.range << " / " << c.count;
    }
}

TEST(PointInPolygon, WindingBoundaryAndHoles) {
    const double ccwX[] = {0, 10, 10, 0};
    const double ccwY[] = {0, 0, 10, 10};
    const double cwX[] = {0, 0, 10, 10};
    const double cwY[] = {0, 10, 10, 0};
    // The sign tells the winding of a single ring: -1 inside a counterclockwise one and 1 inside a
    // clockwise one. Outside is 0 and the boundary is 2, so a caller that tests only for nonzero
    // counts the boundary as inside.
    EXPECT_EQ(testPointInPolygon(5, 5, ccwX, ccwY, 4), -1);
    EXPECT_EQ(testPointInPolygon(5, 5, cwX, cwY, 4), 1);
    EXPECT_EQ(testPointInPolygon(15, 5, ccwX, ccwY, 4), 0);
    EXPECT_EQ(testPointInPolygon(10, 5, ccwX, ccwY, 4), 2) << "on an edge";
    EXPECT_EQ(testPointInPolygon(10, 10, ccwX, ccwY, 4), 2) << "on a vertex";
    EXPECT_EQ(testPointInPolygon(-5, 0, ccwX, ccwY, 4), 0) << "level with a bottom edge, outside";
    EXPECT_EQ(testPointInPolygon(5, 10, cwX, cwY, 4), 2);
    // Outer square with a square hole in the middle.
    const double x[] = {0, 10, 10, 0, 1e20, 4, 6, 6, 4};
    const double y[] = {0, 0, 10, 10, 0, 4, 4, 6, 6};
    EXPECT_EQ(testPointInPolygon(5, 5, x, y, 9), 0) << "inside the hole";
    EXPECT_EQ(testPointInPolygon(2, 2, x, y, 9), 1);
    EXPECT_EQ(testPointInPolygon(20, 2, x, y, 9), 0);
    EXPECT_EQ(testPointInPolygon(4, 5, x, y, 9), 2);
}

TEST(LegacyFields, FixedWidthReadersAndOldUnits) {
    // Only the first 4 characters count, two blanks and 12. A text shorter than the field is read
    // as far as it goes.
    EXPECT_EQ(readFixedInt("  12345678", 4), 12);
    EXPECT_EQ(readFixedInt("7", 4), 7);
    // The field ends after 16 characters, which leaves out the closing 99.
    EXPECT_DOUBLE_EQ(readFixedReal("   1.5000000000099", 16), 1.5);
    EXPECT_EQ(readFixedText("NAME    REST", 8), "NAME");
    struct Case { const char* text; int code; };
    // Case and trailing blanks do not matter. Blank and unknown texts both give -1, while N has
    // its own code -2, so a test for any negative code would mix them up.
    for (Case c : {Case{"FT", 2}, Case{"ft", 2}, Case{"M ", 8}, Case{"N", -2}, Case{"%", 26}, Case{"MD", 25},
                   Case{"  ", -1}, Case{"QQ", -1}, Case{"Y", -1}, Case{"KS", 22}}) {
        EXPECT_EQ(getOldUnitCode(c.text), c.code) << c.text;
    }
}
