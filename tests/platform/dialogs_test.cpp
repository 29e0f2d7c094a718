// Message boxes in the non-interactive mode never wait: title, colon, blank and text (its
// newlines kept) go to standard error and the default answer comes back; a text that opens
// with its own title and a colon is written once, without the title in front.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        platformMessageBox(c.title, c.text, kBoxOk, kIconInformation);
        EXPECT_EQ(c.written, testing::internal::GetCapturedStderr()) << c.title << " / " << c.text;
    }
}
