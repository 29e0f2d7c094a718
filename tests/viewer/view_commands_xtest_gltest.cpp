// The VIEW commands the way a user drives them through the real X server (XTest): Ctrl held
// with arrow keys shifts the look point until Ctrl is let go, and the "Reset attributes"
// pop-up's rows are clicked ("   All program attributes" performed alone). AXES's " Reset
// axes" clicked in the menu window, its "   Axes display" row and "No more resets" switch the
// axes on and the " Axes" toggle shows it.
#include <gtest/gtest.h>

#include <cmath>

#include "support/gl_window_fixture.h"
#include "support/list_windows.h"
#include "support/menu_windows.h"
#include "support/user_script.h"
#include "support/xtest_driver.h"
#include "viewer/commands/display_switches.h"
#include "viewer/commands/view_commands.h"
#include "viewer/menus/menu_records.h"
#include "viewer/scene/axes_drawing.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/shell/events.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

using testsupport::UserThread;
using testsupport::XTestDriver;

namespace {

class ViewCommandsXTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user.isOpen()) << user.error();
        ASSERT_TRUE(testsupport::openViewerWindows("600x500+0+0", "310x1024+970+0"));
        gDisplaySettings = DisplaySettings();
        setModelExtents(0, 0, 0, 1000, 1000, 100);
        setEventWindow(gMainWindowId);
        redrawModelWindows(-1);
        testsupport::drainMessages();
    }
    void TearDown() override {
        testsupport::closeMenusAndViewerWindows();
        // The menu system's prompt answers at the keyboard: later tests keep their own.
        gSceneHooks = savedHooks_;
    }

    WindowRecord& main() { return *getWindowRecord(gMainWindowId); }

    XTestDriver user;
    const SceneHooks savedHooks_ = gSceneHooks;
};

}  // namespace

TEST_F(ViewCommandsXTest, CtrlHeldWithArrowsShiftsTheLookPointUntilCtrlIsLetGo) {
    setAzimuth(30.0f, gMainWindowId);
    setInclination(0.0f, gMainWindowId);
    setLookPoint(500, 500, 50, 0, gMainWindowId);
    const double look0[3] = {main().lookX, main().lookY, main().lookZ};
    const double distance = main().zoom * gModelBounds.viewRadius;
    UserThread hand([&] {
        user.moveTo(300, 250);
        user.keyDown("Control_L");
        user.tapKey("Left");
        user.tapKey("Left");
        user.keyUp("Control_L");
    });
    // Ctrl+Left as the binding starts it: one shift at once, then one per arrow press.
    shiftLookPointRight();
    hand.join();
    const double moved = std::hypot(main().lookX - look0[0], main().lookY - look0[1]);
    const double chord = 2.0 * distance * std::sin(1.25 * M_PI / 180.0);
    EXPECT_NEAR(3.0 * chord, moved, 1e-6 * distance) << "three shifts: the binding's and two arrow presses";
    EXPECT_DOUBLE_EQ(look0[2], main().lookZ);
    // Ctrl was let go: the loop ended, and a later arrow press is not a shift.
    const double after[2] = {main().lookX, main().lookY};
    UserThread later([&] { user.tapKey("Left"); });
    later.join();
    testsupport::drainMessages();
    EXPECT_DOUBLE_EQ(after[0], main().lookX);
    EXPECT_DOUBLE_EQ(after[1], main().lookY);
}

TEST_F(ViewCommandsXTest, ResetAttributesResetsTheClickedRowsOnlyAfterNoMoreResets) {
    // 19 rows, "---", "   All program attributes", "No more resets"; each click shows the
    // list again with the rows checked so far.
    constexpr int kRows = 22;
    struct Case {
        const char* what;
        std::vector<int> rows;  // clicked in order; -1 a click outside
        bool reset;
        bool captionCleared;    // by the axes row or by the full restore
    };
    const Case cases[] = {
        {"azimuth and zoom, then No more resets", {3, 7, 21}, true, false},
        {"a click outside resets nothing", {3, 7, -1}, false, false},
        // The axes row (13) would put the rotation axes' line width back; the full restore
        // leaves it, and clears the model's captions as a load does.
        {"with All program attributes only the full restore", {3, 7, 13, 20, 21}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setAzimuth(123.0f, gMainWindowId);
        setZoom(7.0f, gMainWindowId);
        gDisplaySettings.axescaption[0] = "Easting";
        gRotationAxesLineWidth = 5;
        UserThread hand([&] {
            user.moveTo(300, 200);
            std::vector<unsigned long> seen;
            for (int row : c.rows) {
                const testsupport::ListWindow box = testsupport::waitForListWindow(user, testsupport::kPopupTitle, seen);
                if (box.id == 0) return;
                seen.push_back(box.id);
                if (row < 0) {
                    user.glideTo(box.x + box.width + 30, box.y + box.height / 2);
                    user.click(1);
                } else {
                    testsupport::clickPopupRow(user, box, kRows, row);
                }
            }
        });
        onResetAttributes();
        hand.join();
        EXPECT_EQ(c.reset, main().azimuth != 123.0f);
        EXPECT_EQ(c.reset, main().zoom != 7.0f);
        EXPECT_EQ(c.captionCleared ? "" : "Easting", gDisplaySettings.axescaption[0]);
        EXPECT_EQ(5, gRotationAxesLineWidth) << "the axes row was reset";
        testsupport::waitUntil([&] { return user.findWindow(testsupport::kPopupTitle) == 0; }, 5000);
    }
    gRotationAxesLineWidth = 2;
}

TEST_F(ViewCommandsXTest, ResetAxesDisplayShowsTheAxesToggleOn) {
    constexpr int kAxesMenu = 14;
    // 19 rows, "---", "Reset all above", "Retain all above", "No more resets".
    constexpr int kRows = 23;
    testsupport::openMenuSystem();
    initMenu(0, 0);
    gDisplaySettings.axes = 0;
    ASSERT_TRUE(testsupport::showMenuAfresh(kAxesMenu));
    auto axesToggle = [] {
        for (int i = 0; i < gMenuCounts[kAxesMenu].toggles; ++i)
            if (gMenuPanels[kAxesMenu].toggles[i].callback == onAxes) return gMenuPanels[kAxesMenu].toggles[i].state;
        return -1;
    };
    ASSERT_EQ(0, axesToggle());
    bool checked = false;
    testsupport::runMainLoopWithUser([&] {
        // " Reset axes": its key box at (55, 159) of the menu window at (970, 0).
        user.moveTo(970 + 55 - 17, 1024 - 1 - (159 - 10));
        user.click(1);
        const testsupport::ListWindow box = testsupport::waitForListWindow(user, testsupport::kPopupTitle);
        ASSERT_NE(0UL, box.id) << "the \"Reset axes\" list";
        testsupport::clickPopupRow(user, box, kRows, 0);
        testsupport::restOnUnlitRow(user, box, kRows, 19);
        checked = testsupport::waitUntil([&] { return testsupport::popupCheckInk(user, box, kRows, 0) > 3; },
                                         testsupport::kStepWaitMs);
        testsupport::clickPopupRow(user, box, kRows, 22);
        testsupport::waitUntil([&] { return user.findWindow(testsupport::kPopupTitle) == 0; }, 5000);
    });
    EXPECT_TRUE(checked) << "the clicked row shows its check";
    EXPECT_EQ(1, gDisplaySettings.axes);
    EXPECT_EQ(1, axesToggle()) << "the toggle shows the axes on";
}
