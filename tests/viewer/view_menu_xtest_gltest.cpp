// The VIEW menu's bindings driven through the real X server (XTest) while the main loop takes
// the events, as in the running program: in picking mode (move mode 3) a drag with Ctrl,
// Alt or Shift held moves the view at the detail its modifier stands for, and the info box
// shows the new Z exaggeration and view angles after " Stretch", a typed Z exaggeration and
// the azimuth and inclination dials, exactly as a box formatted afresh shows them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "support/gl_window_fixture.h"
#include "support/menu_windows.h"
#include "support/user_script.h"
#include "support/xtest_driver.h"
#include "viewer/menus/menu_records.h"
#include "viewer/scene/color_key.h"
#include "viewer/scene/info_box.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/shell/events.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/mouse_view.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

using testsupport::XTestDriver;

namespace {

constexpr int kViewMenu = 2;
constexpr int kMainWidth = 640, kMainHeight = 500;

// The mouse mode each drag runs in, as the drag loop sees it at its first step.
int gModeAtFirstStep = -1;
void noteModeAtFirstStep(int step) {
    if (step == 0) gModeAtFirstStep = gMouseMode;
}

class ViewMenuXTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user.isOpen()) << user.error();
        ASSERT_TRUE(testsupport::openViewerWindows("640x500+0+0", "310x1024+970+0"));
        // The menu system installs its question hooks; the tests after these keep their own.
        savedSceneHooks_ = gSceneHooks;
        testsupport::openMenuSystem();
        savedModelSettings_ = gModelSettings;
        gModelSettings.autoRemoveInfoBoxes = 0;
        setModelExtents(0, 0, 0, 1000, 1000, 100);
        setEventWindow(kMainWindowId);
        redrawModelWindows(-1);
        initMenu(0, 0);
        ASSERT_TRUE(testsupport::showMenuAfresh(kViewMenu));
    }
    void TearDown() override {
        setDragStepHook(nullptr);
        gMoveMode = 2;
        gMouseMode = 2;
        gModelSettings = savedModelSettings_;
        testsupport::closeMenusAndViewerWindows();
        gSceneHooks = savedSceneHooks_;
    }

    WindowRecord& main() { return *getWindowRecord(kMainWindowId); }
    // The main model window as the screen shows it.
    std::vector<unsigned> mainPicture() { return user.readScreen(0, 0, kMainWidth, kMainHeight); }

    XTestDriver user;

private:
    ModelDependentSettings savedModelSettings_;
    SceneHooks savedSceneHooks_;
};

}  // namespace

TEST_F(ViewMenuXTest, ModifierDragsMoveTheViewInPickingMode) {
    setDragStepHook(noteModeAtFirstStep);
    struct Case {
        const char* modifier;
        int button;
        int mouseMode;  // the detail of the drag: 0 wireframe, 1 without faces and grid, 2 all
        bool rotates;   // else the right button pans
    };
    const Case cases[] = {
        {"Control_L", 1, 0, true},
        {"Alt_L", 1, 1, true},
        {"Shift_L", 1, 2, true},
        {"Control_L", 3, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.modifier) + " with button " + std::to_string(c.button));
        gMoveMode = 3;  // picking: a plain drag moves nothing
        gMouseMode = 2;
        gModeAtFirstStep = -1;
        setAzimuth(100.0f, -1);
        setInclination(0.0f, -1);
        const double look[2] = {main().lookX, main().lookY};
        testsupport::runMainLoopWithUser([&] {
            user.moveTo(300, 250);
            ASSERT_TRUE(user.focusWindowAt(300, 250));
            user.keyDown(c.modifier);
            user.press(c.button);
            user.glideTo(380, 250, 20, 10);
            user.release(c.button);
            user.keyUp(c.modifier);
        });
        EXPECT_EQ(c.mouseMode, gModeAtFirstStep) << "the drag's detail follows the modifier";
        EXPECT_EQ(2, gMouseMode) << "the full picture once the drag is over";
        EXPECT_EQ(3, gMoveMode) << "picking mode stays";
        if (c.rotates) {
            // 80 pixels right across a 640-pixel window turn the view 45 degrees.
            EXPECT_NEAR(100.0f - 80.0f / kMainWidth * 360.0f, main().azimuth, 1e-3);
        } else {
            EXPECT_NEAR(100.0f, main().azimuth, 1e-4);
            EXPECT_GT(std::hypot(main().lookX - look[0], main().lookY - look[1]), 1.0) << "the look point moved";
        }
    }
}

TEST_F(ViewMenuXTest, InfoBoxShowsTheNewZExaggerationAndAnglesAfterEachCommand) {
    struct Case {
        const char* what;
        std::function<void()> act;  // the user's part, on the user's thread
        std::function<bool()> changed;
    };
    float azimuth = 0.0f, inclination = 0.0f;
    const Case cases[] = {
        {"key s: Stretch",
         [&] {
             user.moveTo(300, 250);
             ASSERT_TRUE(user.focusWindowAt(300, 250));
             user.tapKey("s");
         },
         [] { return std::fabs(gModelBounds.zExaggeration - 5.0f) < 1e-4f; }},
        {"Z exaggeration typed into its field",
         [&] {
             // The field's value box: builder place (22, 454) in the menu window at x 970.
             user.moveTo(970 + 22 + 10, 1024 - (454 + 8));
             user.click(1);
             ASSERT_TRUE(testsupport::waitUntil([] { return shownMessageText() == kDefaultFieldPrompt; },
                                                testsupport::kStepWaitMs));
             testsupport::typeText(user, "2.5\r");
         },
         [] { return std::fabs(gModelBounds.zExaggeration - 2.5f) < 1e-4f; }},
        {"the azimuth dial's arrow",
         [&] {
             // The right arrow under the dial at builder place (85, 762).
             user.moveTo(970 + 85 - 15, 1024 - (762 - 69));
             user.click(1);
         },
         [&] { return main().azimuth != azimuth; }},
        {"the inclination dial's arrow",
         [&] {
             user.moveTo(970 + 233 - 15, 1024 - (762 - 69));
             user.click(1);
         },
         [&] { return main().inclination != inclination; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The lines of the box: key title, file names, property, colour table, Z exaggeration,
        // azimuth, inclination and the triad.
        for (int line = 0; line < kInfoLineCount; ++line) main().infoLines[line] = line <= 6 || line == 13 ? 1 : 0;
        main().infoBox.visible = 1;
        setZExaggeration(4.0f);
        setAzimuth(40.0f, -1);
        setInclination(20.0f, -1);
        azimuth = main().azimuth;
        inclination = main().inclination;
        clearInfoLabelCache();
        redrawModelWindows(kMainWindowId);
        testsupport::drainMessages();
        const std::vector<unsigned> before = mainPicture();

        testsupport::runMainLoopWithUser(c.act);
        ASSERT_TRUE(c.changed()) << "the command did not run";
        const std::vector<unsigned> shown = mainPicture();
        // The same frame with every text of the box formatted afresh.
        clearInfoLabelCache();
        redrawModelWindows(kMainWindowId);
        const std::vector<unsigned> fresh = mainPicture();
        ASSERT_EQ(fresh.size(), shown.size());
        ASSERT_NE(before, fresh) << "the box shows the changed value";
        int stale = 0;
        for (size_t i = 0; i < shown.size(); ++i) stale += (shown[i] & 0xFFFFFF) != (fresh[i] & 0xFFFFFF) ? 1 : 0;
        EXPECT_EQ(0, stale) << "pixels of the box that still show the old text";
    }
}
