// The one rule every drawn text is read by: well-formed UTF-8 with a byte beyond ASCII as the
// characters it encodes, any other text a Windows-1252 character per byte; and a text cut
// at a number of characters keeps its characters whole.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/text_encoding.h"

TEST(TextEncoding, ATextIsReadAsUtf8WhenItIsWellFormedElseAsWindows1252) {
    struct Case {
        const char* what;
        std::string text;
        // One code point for each character expected; 0 stands for a byte that Windows-1252
        // assigns to no character.
        std::vector<unsigned int> points;
    };
    // The reading is chosen for the whole text, not byte by byte. C0 AF would be "/" in two bytes,
    // which UTF-8 forbids, so both bytes are read singly; ED A0 80 would be the surrogate D800,
    // and its last byte becomes the euro sign, 0x20AC. In C3 A9 FF the stray FF makes even the
    // valid pair C3 A9 two characters.
    const Case cases[] = {
        {"ASCII", "Ab 1", {'A', 'b', ' ', '1'}},
        {"UTF-8 letters", "\xc3\xa9\xc5\x81", {0xE9, 0x141}},
        {"UTF-8 of three and four bytes", "\xe2\x82\x82\xf0\x9f\x98\x80", {0x2082, 0x1F600}},
        {"one Windows-1252 byte", "caf\xe9", {'c', 'a', 'f', 0xE9}},
        {"a Windows addition", "\x80\x96", {0x20AC, 0x2013}},
        {"an unassigned Windows code", "\x81", {0}},
        {"a sequence cut short", "\xc3", {0xC3}},
        {"an over-long form", "\xc0\xaf", {0xC0, 0xAF}},
        {"a surrogate", "\xed\xa0\x80", {0xED, 0xA0, 0x20AC}},
        {"UTF-8 beside a stray byte", "\xc3\xa9\xff", {0xC3, 0xA9, 0xFF}},
        {"a newline kept", "a\nb", {'a', '\n', 'b'}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textCodePoints(c.text), c.points) << c.what;
    }
    // The way back from a code point to its byte: the euro sign has its own place at 0x80, 0xE9 is
    // its own byte, and 0x141 has none, which is told by -1.
    EXPECT_EQ(windows1252Byte(0x20AC), 0x80);
    EXPECT_EQ(windows1252Byte(0xE9), 0xE9);
    EXPECT_EQ(windows1252Byte(0x141), -1);
}

TEST(TextEncoding, ACharacterBeginsWhereItsReadingSaysInUtf8AndInWindows1252) {
    struct Case {
        std::string text;
        // The character is counted from 0 and the offset is in bytes; the two part as soon as a
        // UTF-8 letter takes more than one byte.
        size_t character;
        size_t offset;
    };
    // A character past the end gives the length of the text, as 10 in "East" gives 4. In the
    // accented UTF-8 text the letters take 2, 1 and 2 bytes, so characters 1, 2 and 3 begin at 2,
    // 3 and 5, the last being the end.
    const Case cases[] = {
        {"East", 2, 2},
        {"East", 10, 4},
        {"\xc3\xa9t\xc3\xa9", 1, 2},
        {"\xc3\xa9t\xc3\xa9", 2, 3},
        {"\xc3\xa9t\xc3\xa9", 3, 5},
        {"caf\xe9 noir", 4, 4},
        // Windows-1252 bytes 0x80..0xBF are whole characters: 25 degrees, micro, plus-minus.
        {"25\xb0 \xb5m \xb1", 3, 3},
        {"25\xb0 \xb5m \xb1", 5, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textCharacterOffset(c.text, c.character), c.offset) << c.text << " at " << c.character;
    }
    // Eleven bytes but nine characters, since two of the letters take two bytes each.
    EXPECT_EQ(textCharacterCount("puits \xc3\xa9 \xc5\x82"), 9u);
    // B0, B5, B1 and B2 have the form of UTF-8 continuation bytes; a count that skipped such bytes
    // would give 2 here, not 6.
    EXPECT_EQ(textCharacterCount("25\xb0\xb5\xb1\xb2"), 6u);
}

// Every cut, step and extension keeps whole characters in the text's own reading: a table of
// (operation, text, expected) over UTF-8 and Windows-1252 texts alike.
TEST(TextEncoding, CutsStepsAndAdditionsKeepWholeCharactersInTheTextsReading) {
    struct Case {
        const char* what;
        // The text is taken by value, so an operation that edits in place works on its own copy
        // and the table's text stays as written.
        std::function<std::string(std::string)> operation;
        std::string text;
        std::string expected;
    };
    // Each of these makes an operation with its number bound in. The number is captured by copy
    // because the operation is called after the maker has returned.
    auto prefix = [](size_t n) { return [n](std::string t) { return textPrefix(t, n); }; };
    auto withinBytes = [](size_t n) { return [n](std::string t) { return textPrefixWithinBytes(t, n); }; };
    auto from = [](size_t k) { return [k](std::string t) { return textSlice(t, k); }; };
    auto erase = [](std::string t) {
        eraseLastTextCharacter(t);
        return t;
    };
    auto append = [](unsigned int code) {
        return [code](std::string t) {
            appendTextCharacter(t, code);
            return t;
        };
    };
    // The first accented letter is character 6 and takes bytes 6 and 7, so 7 characters or 8 bytes
    // include it while 7 bytes would split it. The next one is character 8, where the slice below
    // begins.
    const std::string utf8 = "puits \xc3\xa9 \xc3\xbc \xc3\xb8 \xc3\x9f \xc5\x82";  // puits é ü ø ß ł
    // A result must read as the same characters as before. C3 A9 B0 is Windows-1252 because of its
    // last byte, but C3 A9 alone would read as one UTF-8 letter; its first two characters are
    // therefore written out in UTF-8 as C3 83 C2 A9. Where only 2 bytes are allowed that form does
    // not fit, and one character, C3, is kept. Adding A9 to C3 meets the same clash, and adding
    // 0x142 to a Windows-1252 text converts what was there, B0 becoming C2 B0.
    const Case cases[] = {
        {"UTF-8 cut inside a letter keeps it whole", prefix(7), utf8, "puits \xc3\xa9"},
        {"UTF-8 cut to 7 bytes drops the letter it would split", withinBytes(7), utf8, "puits "},
        {"UTF-8 cut to 8 bytes keeps it", withinBytes(8), utf8, "puits \xc3\xa9"},
        {"Windows-1252 cut by characters", prefix(3), "25\xb0\xb5\xb1", "25\xb0"},
        {"Windows-1252 cut by bytes", withinBytes(4), "25\xb0\xb5\xb1", "25\xb0\xb5"},
        {"a Windows-1252 start that alone would read as UTF-8 keeps its letters", prefix(2), "\xc3\xa9\xb0",
         "\xc3\x83\xc2\xa9"},
        {"that start within 2 bytes is one letter less", withinBytes(2), "\xc3\xa9\xb0", "\xc3"},
        {"UTF-8 end from a letter", from(8), utf8, "\xc3\xbc \xc3\xb8 \xc3\x9f \xc5\x82"},
        {"Windows-1252 end", from(2), "25\xb0\xb5", "\xb0\xb5"},
        {"UTF-8 last letter erased whole", erase, "\xc3\xa9t\xc3\xa9", "\xc3\xa9t"},
        {"Windows-1252 degree sign erased alone", erase, "25\xb0\xb0", "25\xb0"},
        {"Windows-1252 micro sign after a letter erased alone", erase, "\xe9\xb5", "\xe9"},
        {"a typed letter added to ASCII in UTF-8", append(0x142), "puits ", "puits \xc5\x82"},
        {"a typed letter added to UTF-8", append(0xE9), "\xc3\xa9", "\xc3\xa9\xc3\xa9"},
        {"a typed letter added to Windows-1252 as its byte", append(0xB1), "25\xb0", "25\xb0\xb1"},
        {"a letter Windows-1252 lacks turns the text to UTF-8", append(0x142), "25\xb0", "25\xc2\xb0\xc5\x82"},
        {"a byte that would make the text UTF-8 turns it to UTF-8", append(0xA9), "\xc3", "\xc3\x83\xc2\xa9"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.operation(c.text), c.expected) << c.what;
}
