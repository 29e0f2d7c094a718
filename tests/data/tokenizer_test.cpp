/*
 * Checks how lines of text are cut into tokens and how fields are read from them as doubles,
 * floats or strings. The same work can be done by several routes: a process-wide tokenizer
 * continued by passing null, a held Tokenizer with its own state, and a RecordSplit that cuts a
 * line once and then serves many fields. Much of the testing compares one route with another, so a
 * change to the rules of one has to be made in the others too. Random lines and numbers with fixed
 * seeds widen the comparison beyond the written cases.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "data/strings.h"
#include "data/tokenizer.h"

namespace {

// The tokenizer takes a writable buffer, so the text is copied first, and that copy must outlive
// the loop because later calls pass null to go on in it. Each token is copied into the vector
// before the next call.
std::vector<std::string> tokensOf(const char* text, bool unescape = true) {
    std::string copy = text;
    std::vector<std::string> tokens;
    char* token = unescape ? getNextToken(&copy[0]) : getNextRawToken(&copy[0]);
    while (token != nullptr) {
        tokens.emplace_back(token);
        token = unescape ? getNextToken(nullptr) : getNextRawToken(nullptr);
    }
    return tokens;
}

}  // namespace

TEST(Tokenizer, SplitsQuotedEmptyAndEscapedTokens) {
    using V = std::vector<std::string>;
    struct Case { const char* text; V expected; };
    // A run of blanks counts as one separator, but each comma separates by itself, so "a,,c" has
    // an empty token in the middle and "," has one on either side. Blanks around a comma add
    // nothing, and a comma straight after a closing quote does not create an extra empty token. An
    // unclosed quote runs to the end of the text.
    const Case cases[] = {
        {"a b  c", {"a", "b", "c"}},
        {"a,b,c", {"a", "b", "c"}},
        {"a,,c", {"a", "", "c"}},
        {"a,", {"a", ""}},
        {"\"x y\" z", {"x y", "z"}},
        {"a\\,b", {"a,b"}},
        {"", {}},
        {"   ", {}},
        {",", {"", ""}},
        {"\"\" x", {"", "x"}},
        {"a , , b", {"a", "", "b"}},
        {"ab\"c d\"e", {"ab", "c d", "e"}},
        {"\"unclosed, quote", {"unclosed, quote"}},
        {"\"a\\\"b\" c", {"a\"b", "c"}},
        {",a", {"", "a"}},
        {"\"q\",x", {"q", "x"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tokensOf(c.text), c.expected) << "text: [" << c.text << "]";
        EXPECT_EQ(splitTokens(c.text), c.expected) << "text: [" << c.text << "]";
    }
    EXPECT_EQ(tokensOf("a\\,b c\\\\d", false), (V{"a\\,b", "c\\\\d"})) << "raw tokens keep backslashes";
}

TEST(Tokenizer, HeldStateIsIndependentAndRemainderIsTheRest) {
    char first[] = "one two three";
    char second[] = "x y";
    Tokenizer held;
    held.start(first);
    EXPECT_STREQ(held.next(), "one");
    EXPECT_STREQ(getNextToken(second), "x") << "the process-wide tokenizer does not disturb a held one";
    EXPECT_STREQ(held.next(), "two");
    EXPECT_STREQ(held.remainder(), "three");
    EXPECT_STREQ(getNextToken(nullptr), "y");
    EXPECT_EQ(getNextToken(nullptr), nullptr);
    char line[] = "3 z feet downward -999";
    // Passing a new buffer restarts the process-wide tokenizer. This call takes "3" and the next
    // takes "z", so the remainder starts at "feet" with the separating blank already skipped.
    getNextToken(line);
    getNextToken(nullptr);
    EXPECT_STREQ(getTokenizerRemainder(), "feet downward -999");
}

TEST(Tokenizer, FirstCommandTokenFollowsTokenizerRules) {
    EXPECT_EQ(firstCommandToken("\"my prog\" -x"), "my prog");
    EXPECT_EQ(firstCommandToken("  gzip -f out.wrl"), "gzip");
    EXPECT_EQ(firstCommandToken("a\\ b c"), "a b");
    EXPECT_EQ(firstCommandToken(""), "");
    EXPECT_EQ(firstCommandToken(nullptr), "");
}

TEST(RecordReaders, FreeAndFixedFormat) {
    // In free format the fourth value is the token number, counted from 1. In fixed format the
    // fourth and fifth are the first and last columns, also counted from 1 and both included. The
    // second value is the field's null value.
    FieldDef x{"x", 1e20, -1, 1, 0};
    FieldDef y{"y", 1e20, -1, 2, 0};
    FieldDef z{"z", 1e20, -1, 3, 0};
    double vx = 0, vy = 0, vz = 0;
    // There is no third token, so the whole record fails. x is set to 1e20 as well, although its
    // own token could be read.
    EXPECT_EQ(readFieldsAsDoubles("1.5 2.5", 0, {{&x, &vx}, {&z, &vz}}), 0);
    EXPECT_EQ(vx, 1e20);
    EXPECT_EQ(vz, 1e20);
    EXPECT_EQ(readFieldsAsDoubles("1.5 2.5 3.5\n", 0, {{&x, &vx}, {&y, &vy}, {&z, &vz}}), 1);
    EXPECT_EQ(vz, 3.5);
    EXPECT_EQ(readFieldsAsDoubles("1.5 2.5 abc", 0, {{&x, &vx}, {&z, &vz}}), 0);
    EXPECT_EQ(vx, 1e20) << "a failed record sets every place to 1e20";

    FieldDef depth{"z", -999, -1, 3, 0};
    // This field has the same null value as the one above and differs in name and token number.
    // For a field named "x" the null value is accepted and stored as an ordinary number.
    FieldDef xNull{"x", -999, -1, 1, 0};
    EXPECT_EQ(readFieldsAsDoubles("-999 1 -999", 0, {{&depth, &vz}}), 0) << "-999 is null for z";
    EXPECT_EQ(readFieldsAsDoubles("-999 1 -999", 0, {{&xNull, &vx}}), 1) << "but not for x";
    EXPECT_EQ(vx, -999);
    EXPECT_EQ(readFieldsAsDoubles("1 2 1e20", 0, {{&z, &vz}}), 0) << "1e20 is null by default";
    float fz = 0;
    EXPECT_EQ(readFieldsAsFloats("1 2 7.25", 0, {{&z, &fz}}), 1);
    EXPECT_EQ(fz, 7.25f);

    FieldDef fixedField{"v", 1e20, -1, 5, 9};
    EXPECT_EQ(readFieldsAsDoubles("1234", 1, {{&fixedField, &vx}}), 0) << "columns beyond the line";
    // Columns 5 to 9 hold a blank and then "56.5"; the blank does not stop the number from being
    // read.
    EXPECT_EQ(readFieldsAsDoubles("1234 56.5 \r\n", 1, {{&fixedField, &vx}}), 1);
    EXPECT_EQ(vx, 56.5);

    FieldDef well{"wellid", 1e20, -2, 1, 0};
    FieldDef name{"name", 1e20, -2, 2, 0};
    // Both start with a text so that the failed read below can be seen to overwrite it with an
    // empty string.
    std::string a = "keep", b = "keep";
    EXPECT_EQ(readFieldsAsStrings("\"W 1\" \"\" 3", 0, {{&well, &a}, {&name, &b}}), 0) << "a blank token fails";
    EXPECT_EQ(a, "");
    EXPECT_EQ(readFieldsAsStrings("\"W 1\" B 3", 0, {{&well, &a}, {&name, &b}}), 1);
    EXPECT_EQ(a, "W 1");
    EXPECT_EQ(b, "B");
    // Columns 3 to 6 are " cd ", and the blanks on both sides are dropped from the result.
    FieldDef fixedName{"name", 1e20, -2, 3, 6};
    EXPECT_EQ(readFieldsAsStrings("ab cd  ef", 1, {{&fixedName, &a}}), 1);
    EXPECT_EQ(a, "cd");
    // Lines of any length are read whole.
    std::string longLine(20000, ' ');
    longLine += "42";
    FieldDef first{"x", 1e20, -1, 1, 0};
    EXPECT_EQ(readFieldsAsDoubles(longLine.c_str(), 0, {{&first, &vx}}), 1);
    EXPECT_EQ(vx, 42);
}

// The answers of the line readers serve as the expected values here, so the test shows agreement
// between the two routes and not that either is right by itself. The lines mix exponents, hex,
// inf, nan, overflow, underflow, null values, empty tokens and missing fields, each read in free
// and in fixed format.
TEST(RecordReaders, ASplitRecordReadsAsTheLineDoes) {
    FieldDef x{"x", 1e20, -1, 1, 0};
    FieldDef name{"name", 1e20, -2, 2, 0};
    FieldDef value{"value", -999, -1, 3, 0};
    FieldDef last{"last", 1e20, -2, 4, 0};
    FieldDef fixedValue{"value", -999, -1, 7, 12};
    FieldDef fixedLast{"last", 1e20, -2, 13, 18};
    const char* lines[] = {
        "1.5 \"a b\" 2.25 end",  "1e5 b -999 end\r\n",   "+7 c 0x10 t",        "inf d nan e",
        ".5 e 5. \"quoted\r\n",  "-0 f 1e400 g",         "12abc g 3 h",        "1 h",
        "  2,,3, x",             "3 i 1e-400 j\n",       "4 j -999.0001 k",    "5 k \"\" l",
    };
    for (const char* line : lines) {
        for (int fixed = 0; fixed <= 1; ++fixed) {
            const FieldDef& v = fixed ? fixedValue : value;
            const FieldDef& t = fixed ? fixedLast : last;
            RecordSplit record;
            record.split(line, std::strlen(line), fixed);
            double fromLine[2] = {0, 0};
            double fromSplit[2] = {0, 0};
            int lineResult = readFieldsAsDoubles(line, fixed, {{&x, &fromLine[0]}, {&v, &fromLine[1]}});
            int splitResult = readFieldsAsDoubles(record, {{&x, &fromSplit[0]}, {&v, &fromSplit[1]}});
            EXPECT_EQ(splitResult, lineResult) << line << " fixed " << fixed;
            for (int i = 0; i < 2; ++i) {
                // NaN does not compare equal to itself, so it needs a check of its own.
                if (std::isnan(fromLine[i])) EXPECT_TRUE(std::isnan(fromSplit[i])) << line;
                else EXPECT_EQ(fromSplit[i], fromLine[i]) << line << " fixed " << fixed;
            }
            float floatLine = 0;
            float floatSplit = 0;
            EXPECT_EQ(readFieldsAsFloats(record, {{&v, &floatSplit}}), readFieldsAsFloats(line, fixed, {{&v, &floatLine}}));
            if (!std::isnan(floatLine)) {
                EXPECT_EQ(floatSplit, floatLine) << line;
            }
            // Both texts start with the same mark, so an output that just one of the two readers
            // leaves untouched shows up as a difference.
            std::string textLine = "?";
            std::string textSplit = "?";
            EXPECT_EQ(readFieldsAsStrings(record, {{&t, &textSplit}}), readFieldsAsStrings(line, fixed, {{&t, &textLine}}));
            EXPECT_EQ(textSplit, textLine) << line << " fixed " << fixed;
        }
    }
}

TEST(RecordReaders, TheLineEndIsNoPartOfTheLastValue) {
    FieldDef last{"last", 1e20, -2, 3, 0};
    std::string text;
    // The quote is never closed, so the token runs to the end of the line; the line end has to be
    // removed before the token is taken or it would become part of the value.
    EXPECT_EQ(readFieldsAsStrings("1 2 \"open quote\r\n", 0, {{&last, &text}}), 1);
    EXPECT_EQ(text, "open quote");
    EXPECT_EQ(readFieldsAsStrings("1 2 word\r\n", 0, {{&last, &text}}), 1);
    EXPECT_EQ(text, "word");
    // Column 12 lies beyond the line, whose text ends at column 7. The field is cut there and the
    // line end is left out.
    FieldDef fixedLast{"last", 1e20, -2, 5, 12};
    EXPECT_EQ(readFieldsAsStrings("1 2 abc\r\n", 1, {{&fixedLast, &text}}), 1);
    EXPECT_EQ(text, "abc");
}

// A record split at white space in one pass must give exactly the tokenizer's tokens, and
// lines with quotes, commas, escapes or an embedded terminator must still reach the
// tokenizer's rules: random lines over an alphabet of those characters, both ways, short
// and long.
TEST(RecordSplit, GivesTheTokenizersTokensForEveryLine) {
    // The order matters: the first nine entries are the plain characters, and half the trials draw
    // from just those. A new special character must go after them. The blank is listed twice to
    // make it more frequent.
    const char alphabet[] = {'a', '7', '.', '-', ' ', ' ', '\t', '\r', '\v', '"', ',', '\\', '\0', 'x'};
    unsigned state = 12345;
    // The seed is fixed, so each run makes the same lines and a trial number in a failure message
    // can be reproduced. Each call gives 15 bits, 0 to 32767.
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7fff;
    };
    int plainLines = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        std::string line;
        // Every fifth line runs over several blocks of 64 characters.
        const int length = static_cast<int>(trial % 5 == 4 ? next() % 300 : next() % 24);
        // Half the lines use only letters, digits and white space (the one-pass split).
        const unsigned choices = trial % 2 == 0 ? 9 : sizeof alphabet;
        for (int i = 0; i < length; ++i) line.push_back(alphabet[next() % choices]);
        if (trial % 3 == 0) line += "\r\n";
        // The length 4 is given because the set contains a null character, which would otherwise
        // end the string early.
        if (line.find_first_of(std::string("\",\\\0", 4)) == std::string::npos) ++plainLines;

        std::string trimmed = line;
        while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r')) trimmed.pop_back();
        // c_str() makes the tokenizer stop at an embedded null, so the split, which is given the
        // full length, has to stop there too.
        const std::vector<std::string> expected = tokensOf(trimmed.c_str());

        RecordSplit record;
        record.split(line.data(), line.size(), 0);
        // The loop goes one step past the last expected token, where the record must answer null;
        // without that step, surplus tokens would go unnoticed.
        for (size_t k = 0; k <= expected.size(); ++k) {
            FieldDef field{"v", 1e20, -1, static_cast<int>(k) + 1, 0};
            size_t tokenLength = 0;
            const char* text = record.field(&field, &tokenLength);
            if (k == expected.size()) {
                EXPECT_EQ(text, nullptr) << "line " << trial << " has more tokens than the tokenizer's";
            } else {
                ASSERT_NE(text, nullptr) << "line " << trial << " token " << k;
                // The text is compared by its length, so it need not end with a null character.
                EXPECT_EQ(std::string(text, tokenLength), expected[k]) << "line " << trial << " token " << k;
            }
        }
    }
    // The 10000 even trials draw plain characters alone, so this floor fails if a change to the
    // alphabet or the choices stops the one-pass split from being exercised.
    EXPECT_GT(plainLines, 9000);
}

// Numbers are read without strtod or from_chars where their digits allow it: every value
// must still be bit for bit the one from_chars gives (or the reader's answer for text that
// is no whole number), over random decimals of every length, sign and point position, and
// the edges of the short way (19 digits, 2^53, 22 decimals, "-0", a point with no digits).
TEST(RecordReaders, NumbersReadBitForBitAsFromChars) {
    // The generator shifts and xors its own state, so the seed must not be zero: zero would stay
    // zero for good.
    unsigned long long state = 88172645463325252ull;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    std::vector<std::string> texts = {"0", "-0", "-0.00", "9007199254740992", "9007199254740993",
                                      "1234567890123456789", "12345678901234567890", "0.0000000000000000000001",
                                      "1.00000000000000000000001", "5.", "-.5", ".25", "-", "1e5", "0x10",
                                      "512000.00", "-1200.75", "1e19", "99999999999999999.9"};
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        if (next() % 3 == 0) text += '-';
        const int whole = static_cast<int>(next() % 18);
        // The range is -2 to 23. A negative count leaves out the point, and 0 gives a point with
        // no digits after it. With up to 17 digits before the point, a text can have 40 digits.
        // Some texts come out empty or as a lone "-" or ".".
        const int decimals = static_cast<int>(next() % 26) - 2;
        for (int k = 0; k < whole; ++k) text += static_cast<char>('0' + next() % 10);
        if (decimals >= 0) text += '.';
        for (int k = 0; k < decimals; ++k) text += static_cast<char>('0' + next() % 10);
        texts.push_back(text);
    }
    FieldDef field{"v", 1e20, -1, 1, 0};
    int numbers = 0;
    for (const std::string& text : texts) {
        double expected = 0.0;
        auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), expected);
        // Counts as a number just when from_chars uses up the whole text. "0x10" stops at the 'x'
        // and goes to the other branch.
        const bool whole = !text.empty() && error == std::errc() && stop == text.data() + text.size();
        RecordSplit record;
        record.split(text, 0);
        double value = 0.0;
        const int read = readFieldAsDouble(record, &field, &value);
        if (!whole) {
            // Not a number in full for from_chars: strtod's reading decides, as before.
            double parsed = 0.0;
            EXPECT_EQ(read, text.empty() ? 0 : parseDouble(text.c_str(), &parsed)) << text;
            if (read == 1) {
                EXPECT_EQ(std::memcmp(&value, &parsed, sizeof value), 0) << text;
            }
            continue;
        }
        ++numbers;
        ASSERT_EQ(read, 1) << text;
        // Comparing bytes tells -0 from 0, which == treats as equal.
        EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text << " read " << value << " from_chars " << expected;
    }
    // Most random texts have to be whole numbers, or the exact comparison above would be skipped
    // too often to prove much.
    EXPECT_GT(numbers, 150000);
}
