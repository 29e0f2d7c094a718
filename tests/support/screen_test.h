// A test that starts the program under the X server and reads its window from the screen:
// the XTest user, a scratch directory and the window's place, with the set-up every such
// test needs first.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "support/scratch_dir.h"
#include "support/screen_capture.h"
#include "support/xtest_driver.h"

namespace testsupport {

struct ScreenWindow {
    int x = 0, y = 0, width = 0, height = 0;
};

class ScreenTest : public testing::Test {
protected:
    // Skips without ImageMagick's import; fails without an X connection or scratch directory.
    void SetUp() override {
        if (!std::filesystem::exists(kImportProgram)) GTEST_SKIP() << "ImageMagick's import is not installed";
        ASSERT_TRUE(user_.isOpen()) << user_.error();
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = std::filesystem::canonical(scratch_.path());
    }

    XTestDriver user_;
    ScratchDir scratch_;
    std::filesystem::path dir_;
    ScreenWindow window_;
};

}  // namespace testsupport
