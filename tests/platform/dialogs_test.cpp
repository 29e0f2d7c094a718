// Message boxes in the non-interactive mode never wait: title, colon, blank and text (its
// newlines kept) go to standard error and the default answer comes back.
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
