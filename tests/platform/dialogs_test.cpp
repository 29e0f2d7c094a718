// Message boxes in the non-interactive mode never wait: title, colon, blank and text (its
// newlines kept) go to standard error and the default answer comes back; a text that opens
// with its own title and a colon is written once, without the title in front.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dialogs.h"

TEST(MessageBox, NonInteractiveWritesTitleAndTextAndReturnsTheDefault) {
    setenv("QUARRY_NONINTERACTIVE", "1", 1);
    ASSERT_TRUE(platformIsNonInteractive());
    struct Case {
        PlatformBoxButtons buttons;
        int defaultAnswer;
        int expected;
    };
    const Case cases[] = {{kBoxOk, 0, kAnswerOk},          {kBoxYesNo, 0, kAnswerYes},
                          {kBoxYesNo, kAnswerNo, kAnswerNo}, {kBoxOkCancel, kAnswerCancel, kAnswerCancel},
                          {kBoxYesNoCancel, 0, kAnswerYes}};
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        int answer = platformMessageBox("Quarry", "first line\nsecond line", c.buttons, kIconWarning, c.defaultAnswer);
        std::string written = testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer, c.expected) << "buttons " << c.buttons << ", default " << c.defaultAnswer;
        EXPECT_EQ(written, "Quarry: first line\nsecond line\n");
    }
}

TEST(MessageBox, OnlyTheValueOneSwitchesTheNonInteractiveModeOn) {
    setenv("QUARRY_NONINTERACTIVE", "0", 1);
    EXPECT_FALSE(platformIsNonInteractive());
    unsetenv("QUARRY_NONINTERACTIVE");
    EXPECT_FALSE(platformIsNonInteractive());
    setenv("QUARRY_NONINTERACTIVE", "1", 1);
    EXPECT_TRUE(platformIsNonInteractive());
}

TEST(MessageBox, ATextThatOpensWithItsTitleIsNotPrefixedWithItAgain) {
    setenv("QUARRY_NONINTERACTIVE", "1", 1);
    struct Case {
        const char* title;
        const char* text;
        const char* written;
    };
    const Case cases[] = {
        {"Usage", "Usage:\n\tquarry <file1>", "Usage:\n\tquarry <file1>\n"},
        {"Usage", "Usage: quarry -n <label>", "Usage: quarry -n <label>\n"},
        {"Error", "Error: Help file \"x.txt\" not found!", "Error: Help file \"x.txt\" not found!\n"},
        {"Usage", "Error: quarry -ss <num>", "Usage: Error: quarry -ss <num>\n"},
        {"Usage", "Usages of it", "Usage: Usages of it\n"},
        {"", ": text", ": : text\n"},
        // What a name holds reaches the terminal as letters, never as a control it obeys.
        {"Error", "Error opening \"x\033[2Jy.ann\"", "Error: Error opening \"x\\x1b[2Jy.ann\"\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        platformMessageBox(c.title, c.text, kBoxOk, kIconInformation);
        EXPECT_EQ(c.written, testing::internal::GetCapturedStderr()) << c.title << " / " << c.text;
    }
}

// A box lays each option apart from its description (it draws no tab: tabs become blanks to
// the next multiple of eight columns) and shows a text taller than the screen on pages of at
// most the lines that fit, nothing lost or repeated.
TEST(MessageBox, PagesExpandTabsAndHoldAtMostTheLinesThatFit) {
    const std::vector<std::string> one = platformBoxPages("\t-c\t\t\tUse large arrow cursor\n\t-dir <d>\tX", 10);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], std::string(8, ' ') + "-c" + std::string(22, ' ') + "Use large arrow cursor\n" +
                          std::string(8, ' ') + "-dir <d>" + std::string(8, ' ') + "X");
    // A character is one column in either reading (0xB0, the degree sign, is a whole one in
    // Windows-1252).
    EXPECT_EQ(platformBoxPages("é\tx", 5)[0], "é" + std::string(7, ' ') + "x") << "a UTF-8 character is one column";
    EXPECT_EQ(platformBoxPages("25\xb0\tx", 5)[0], "25\xb0" + std::string(5, ' ') + "x")
        << "a Windows-1252 character is one column";

    std::string text;
    for (int line = 1; line <= 23; ++line) text += "line " + std::to_string(line) + (line < 23 ? "\n" : "");
    struct Case {
        int maxLines;
        size_t pages;
    };
    for (const Case& c : {Case{10, 3}, Case{23, 1}, Case{22, 2}, Case{1, 23}, Case{0, 23}}) {
        const std::vector<std::string> pages = platformBoxPages(text.c_str(), c.maxLines);
        EXPECT_EQ(pages.size(), c.pages) << "at most " << c.maxLines << " lines a page";
        std::string joined;
        for (const std::string& page : pages) {
            const int lines = 1 + static_cast<int>(std::count(page.begin(), page.end(), '\n'));
            EXPECT_LE(lines, std::max(1, c.maxLines)) << page;
            joined += (joined.empty() ? "" : "\n") + page;
        }
        EXPECT_EQ(joined, text) << "at most " << c.maxLines << " lines a page";
    }
    EXPECT_EQ(platformBoxPages("last line ends\n", 1).size(), 1u) << "a closing line break opens no empty page";
}
