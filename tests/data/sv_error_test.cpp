/*
 * Checks the process-wide store of messages, which has separate slots for an error and a warning.
 * Each slot holds a code and a text; the message getters prefer the warning and fall back to the
 * error, while the error getters ignore warnings. The store outlives a single call, so the tests
 * clear it before they rely on its contents.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "data/sv_error.h"

TEST(ErrorStore, NormalisesCodesAndKeepsSlotsApart) {
    struct Case { int given; int stored; };
    // Zero and positive codes are stored as -1, while negative ones are kept: 5 becomes -1 and -12
    // stays -12.
    for (Case c : {Case{0, -1}, Case{5, -1}, Case{-1, -1}, Case{-2, -2}, Case{-12, -12}}) {
        clearErrors();
        setError(c.given, "text %d", c.given);
        EXPECT_EQ(getErrorCode(), c.stored) << "given " << c.given;
        EXPECT_EQ(std::string(getErrorText()), "text " + std::to_string(c.given));
    }
    clearErrors();
    setWarning(-7, "warned");
    EXPECT_EQ(getMessageCode(), -7);
    EXPECT_STREQ(getErrorText(), "(no error)");
    EXPECT_STREQ(getMessageText(), "warned");
    setError(-12, "No read access to %s", "x.dat");
    EXPECT_STREQ(getMessageText(), "warned") << "warnings come first";
    EXPECT_EQ(getErrorCode(), -12);
}

TEST(ErrorStore, NullFormatsAndClearing) {
    clearErrors();
    setError(-3, nullptr);
    EXPECT_STREQ(getErrorText(), "(unknown error)");
    setWarning(-2, nullptr);
    EXPECT_STREQ(getMessageText(), "(unknown warning)");
    errno = 5;
    clearErrors();
    EXPECT_EQ(errno, 0);
    EXPECT_STREQ(getMessageText(), "(no error)");
    EXPECT_EQ(getMessageCode(), 0);
    EXPECT_STREQ(getErrnoText(), " ");
}

TEST(ErrorStore, CutsOverlongTextsAtTheSlot) {
    std::string longText(20000, 'x');
    setErrorText("%s", longText.c_str());
    // With its terminator the cut text fills 8192 bytes.
    EXPECT_EQ(std::string(getErrorText()).size(), 8191u);
}
