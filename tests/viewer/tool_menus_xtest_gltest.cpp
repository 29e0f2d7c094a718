// LIGHTING answering a real pointer and keyboard: the real builders fill the real
// menu window, a user thread drives the X server through XTest, and the main loop's own
// dispatch takes the events. A click on " 2nd light source" adds the light and rebuilds the
// menu with the two-handle intensity slider and live light-2 dials (and a second click takes
// them back).
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>

#include "platform/dialogs.h"
#include "platform/events.h"
#include "support/gl_window_fixture.h"
#include "support/user_script.h"
#include "support/xtest_driver.h"
#include "viewer/menus/menu_builders.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_records.h"
#include "viewer/shell/events.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/stereo.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

namespace {

constexpr int kLightingMenu = 11;

class ToolMenusXTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user.isOpen()) << user.error();
        ASSERT_TRUE(testsupport::openViewerWindows("600x500+0+0", "310x1024+970+0"));
        savedLighting_ = gLighting;
        savedStereo_ = gStereo;
        resetFonts(1);
        resetMenuPanelCounters();
        clearMenuSelection();
        setMenuColors();
        connectMenuSystem();
        clearMessages();
        gTwoButtonMouse = 0;
        setEventWindow(kMainWindowId);
        initMenu(0, 0);
        testsupport::drainMessages();
    }
    void TearDown() override {
        gLighting = savedLighting_;
        gStereo = savedStereo_;
        resetMenuPanelCounters();
        clearMenuSelection();
        clearMessages();
        gCurrentMenu = 0;
        gWindowLayout = WindowLayout();
        testsupport::closeViewerWindows();
    }

    // Shows the menu built afresh.
    void show(int menu) {
        initMenu(menu, 0);
        ASSERT_EQ(showMenu(menu, 0), 1);
        testsupport::drainMessages();
    }
    // Runs the main loop while the script acts as the user.
    void runWithUser(const std::function<void()>& script) { testsupport::runMainLoopWithUser(script); }
    // The menu window stands at (970, 0) top-down, 310 x 1024 pixels: design point (x, y) of
    // the menu is hit at screen (x, 1024 - y); a toggle's box lies 9 left of and 10 below the
    // place its builder gives (measured from the menu's left edge at 970).
    void clickToggle(int builderX, int builderY) {
        user.moveTo(970 + builderX - 9, 1024 - (builderY - 10));
        user.click(1);
    }

    // The LIGHTING menu as built now: its intensity slider's help topic and kind, and whether
    // the light-2 dials answer.
    static int intensityHelp() {
        const MenuElementCounts& counts = gMenuCounts[kLightingMenu];
        const MenuPanel& panel = gMenuPanels[kLightingMenu];
        for (int i = 0; i < counts.rangeSliders; ++i)
            if (panel.rangeSliders[i].label == "Light intensities") return panel.rangeSliders[i].helpTopic;
        for (int i = 0; i < counts.sliders; ++i)
            if (panel.sliders[i].label == "Light intensities") return panel.sliders[i].helpTopic;
        return -1;
    }
    static int lightTwoDialsEnabled() {
        const MenuElementCounts& counts = gMenuCounts[kLightingMenu];
        const MenuPanel& panel = gMenuPanels[kLightingMenu];
        int enabled = 0;
        for (int i = 0; i < counts.dials; ++i)
            if (panel.dials[i].label.rfind("Light 2", 0) == 0) enabled += panel.dials[i].enabled;
        return enabled;
    }
    static int secondLightToggle() {
        for (int i = 0; i < gMenuCounts[kLightingMenu].toggles; ++i)
            if (gMenuPanels[kLightingMenu].toggles[i].label == " 2nd light source")
                return gMenuPanels[kLightingMenu].toggles[i].state;
        return -1;
    }

    testsupport::XTestDriver user;

private:
    LightingSettings savedLighting_;
    StereoParams savedStereo_;
};

}  // namespace

TEST_F(ToolMenusXTest, ClickingTheSecondLightRebuildsLightingWithTwoIntensities) {
    gLighting.light2On = 0;
    show(kLightingMenu);
    ASSERT_EQ(intensityHelp(), 166) << "one light: the single intensity slider";
    ASSERT_EQ(lightTwoDialsEnabled(), 0);
    runWithUser([&] { clickToggle(39, 407); });
    EXPECT_EQ(gLighting.light2On, 1);
    EXPECT_EQ(secondLightToggle(), 1);
    EXPECT_EQ(intensityHelp(), 155) << "the two-handle slider of both lights";
    EXPECT_GE(gMenuRoles.lightingTwoDecimals, 0);
    EXPECT_EQ(lightTwoDialsEnabled(), 2) << "light 2's azimuth and inclination answer";
    EXPECT_EQ(gCurrentMenu, kLightingMenu) << "the menu stays on show";
    // A second click takes the light away and the single slider back.
    runWithUser([&] { clickToggle(39, 407); });
    EXPECT_EQ(gLighting.light2On, 0);
    EXPECT_EQ(secondLightToggle(), 0);
    EXPECT_EQ(intensityHelp(), 166);
    EXPECT_EQ(gMenuRoles.lightingTwoDecimals, -1);
    EXPECT_EQ(lightTwoDialsEnabled(), 0);
}
