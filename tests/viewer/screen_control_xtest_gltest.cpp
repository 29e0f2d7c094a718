// SCREEN's " Full screen mode" the way a user meets it through the real X server (XTest) on a
// bare X server, with no window manager to answer a maximise request: the key "f" gives the
// main model window the whole screen (over the menu window) and takes it back to its place,
// where the menu window shows again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/gl_window_fixture.h"
#include "support/menu_windows.h"
#include "support/user_script.h"
#include "support/xtest_driver.h"
#include "viewer/commands/commands.h"
#include "viewer/menus/menu_records.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"

using testsupport::XTestDriver;

namespace {

constexpr int kScreenMenu = 7;

class ScreenControlXTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user.isOpen()) << user.error();
        ASSERT_TRUE(testsupport::openViewerWindows("600x500+0+0", "310x1024+970+0"));
        testsupport::openMenuSystem();
        setModelExtents(0, 0, 0, 1000, 1000, 100);
        setEventWindow(kMainWindowId);
        redrawModelWindows(-1);
        initMenu(0, 0);
        ASSERT_TRUE(testsupport::showMenuAfresh(kScreenMenu));
    }
    void TearDown() override {
        if (gFullScreen) setFullScreen(0);
        gFullScreen = 0;
        testsupport::closeMenusAndViewerWindows();
    }

    // The pixel of the screen at (x, y), top-down.
    unsigned pixelAt(int x, int y) { return user.readScreen(x, y, 1, 1).at(0) & 0xFFFFFF; }
    // The main model window's size as its record holds it.
    static bool mainSizeIs(int width, int height) {
        const WindowRecord* main = getWindowRecord(gMainWindowId);
        return main != nullptr && main->width == width && main->height == height;
    }

    XTestDriver user;
};

}  // namespace

TEST_F(ScreenControlXTest, FullScreenModeGivesTheModelWindowTheScreenAndGivesItBack) {
    int screenX = 0, screenY = 0, screenWidth = 0, screenHeight = 0;
    platformGetWorkArea(screenX, screenY, screenWidth, screenHeight);
    ASSERT_GT(screenWidth, 970);
    // A point of the menu window's panel, clear of the model window at its place.
    const int panelX = 1100, panelY = 500;
    const unsigned panel = pixelAt(panelX, panelY);
    bool filled = false, covered = false, restored = false, shownAgain = false;
    testsupport::runMainLoopWithUser([&] {
        user.moveTo(300, 250);
        ASSERT_TRUE(user.focusWindowAt(300, 250));
        user.tapKey("f");
        filled = testsupport::waitUntil([&] { return mainSizeIs(screenWidth, screenHeight); }, testsupport::kStepWaitMs);
        covered = testsupport::waitUntil([&] { return pixelAt(panelX, panelY) != panel; }, testsupport::kStepWaitMs);
        user.tapKey("f");
        restored = testsupport::waitUntil([&] { return mainSizeIs(600, 500); }, testsupport::kStepWaitMs);
        shownAgain = testsupport::waitUntil([&] { return pixelAt(panelX, panelY) == panel; }, testsupport::kStepWaitMs);
    });
    EXPECT_TRUE(filled) << "full screen: the main model window takes the whole screen";
    EXPECT_TRUE(covered) << "full screen: the model window lies over the menu window";
    EXPECT_TRUE(restored) << "partial screen: the window is back at its own size";
    EXPECT_TRUE(shownAgain) << "partial screen: the menu window shows again";
    EXPECT_EQ(0, gFullScreen);
    EXPECT_EQ("Partial screen mode", shownMessageText());
}
