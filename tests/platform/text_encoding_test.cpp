// The one rule every drawn text is read by: well-formed UTF-8 with a byte beyond ASCII as the
// characters it encodes, any other text a Windows-1252 character per byte; and a text cut
// at a number of characters keeps its characters whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_encoding.h"

TEST(TextEncoding, ATextIsReadAsUtf8WhenItIsWellFormedElseAsWindows1252) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<unsigned int> points;
    };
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
    EXPECT_EQ(windows1252Byte(0x20AC), 0x80);
    EXPECT_EQ(windows1252Byte(0xE9), 0xE9);
    EXPECT_EQ(windows1252Byte(0x141), -1);
}

TEST(TextEncoding, ATextCutAtACountOfCharactersKeepsThemWhole) {
    struct Case {
        std::string text;
        size_t characters;
        size_t bytes;
    };
    const Case cases[] = {
        {"East", 2, 2},
        {"East", 10, 4},
        {"\xc3\xa9t\xc3\xa9", 1, 2},
        {"\xc3\xa9t\xc3\xa9", 2, 3},
        {"\xc3\xa9t\xc3\xa9", 3, 5},
        {"caf\xe9 noir", 4, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textPrefixBytes(c.text, c.characters), c.bytes) << c.text << " at " << c.characters;
    }
}
