// An axis caption typed the way a user types it through the real X server (XTest): the
// caption is words, so the prompt takes its blanks, and Return sets it.
#include <gtest/gtest.h>

#include <string>

#include "support/gl_window_fixture.h"
#include "support/menu_windows.h"
#include "support/user_script.h"
#include "support/xtest_driver.h"
#include "viewer/commands/axes_commands.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/shell/events.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

namespace {

class AxesCaptionXTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user.isOpen()) << user.error();
        ASSERT_TRUE(testsupport::openViewerWindows("600x500+0+0", "310x1024+970+0"));
        saved_ = gDisplaySettings;
        testsupport::openMenuSystem();
        setModelExtents(0, 0, 0, 1000, 1000, 100);
        setEventWindow(kMainWindowId);
        redrawModelWindows(-1);
        initMenu(0, 0);
        testsupport::drainMessages();
    }
    void TearDown() override {
        gDisplaySettings = saved_;
        testsupport::closeMenusAndViewerWindows();
    }

    testsupport::XTestDriver user;
    DisplaySettings saved_;
};

}  // namespace

// The Z caption asked when its toggle is switched on without one: the words typed, blanks
// and all, become the caption and the caption is shown.
TEST_F(AxesCaptionXTest, ACaptionOfWordsTypedAtThePromptIsTaken) {
    const std::string caption = "Depth below sea level";
    gDisplaySettings.axescaption[2].clear();
    gDisplaySettings.zcaptiondpy = 0;
    testsupport::UserThread hand([&] {
        ASSERT_TRUE(testsupport::waitUntil(
            [] { return shownMessageText().find("Please enter Z axes caption") != std::string::npos; },
            testsupport::kStepWaitMs));
        user.moveTo(1100, 500);
        testsupport::typeText(user, caption + "\r");
    });
    onCaptionZ(1);
    hand.join();
    EXPECT_EQ(gDisplaySettings.axescaption[2], caption) << "the message said: " << shownMessageText();
    EXPECT_EQ(gDisplaySettings.zcaptiondpy, 1);
}
