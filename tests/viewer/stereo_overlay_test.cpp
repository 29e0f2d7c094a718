// Stereo viewing and the overlay boxes without a display: eye separation and focus, the
// STEREO commands and their refusals, starting stereo, the layouts; box scaling, hit tests,
// clamping and the segment tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "viewer/commands/command_lists.h"
#include "viewer/commands/commands.h"
#include "viewer/menus/menu_records.h"
#include "viewer/menus/menu_system.h"
#include "viewer/scene/overlay_boxes.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/stereo.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"

namespace {

// The " Stereo3D mode" toggle of the STEREO menu as it shows now.
int stereoToggleShown() { return shownMenuToggle(kMenuStereo, toggleStereo3d); }

// No model windows exist: the commands' redraws draw nothing, their state changes remain.
class StereoTest : public ::testing::Test {
protected:
    // These globals outlive a single test, so each one goes back to its default here. Tests rely
    // on that: ResetAndInfoBoxDoNothingWhileStereoIsOff, for one, never sets mode to 0 itself
    // before expecting the commands to do nothing.
    void SetUp() override {
        setWorkArea(1280, 1024);
        allocWindowRecords();
        gStereo = StereoParams();
        gView = ViewGlobals();
        gWindowLayout = WindowLayout();
        gSavedStereoGeometry = SavedStereoGeometry();
        // The program's own wiring from the refusal to the menu's toggle.
        installCommandHooks();
        resetMenuPanelCounters();
        initMenu(kMenuStereo, 0);
        clearMessages();
        // Only visibility is reset. Position and size stay as the last test left them, so a test
        // that rescales the boxes has to put the base sizes back itself.
        for (OverlayBox& box : gOverlayBoxes) box.visible = 0;
    }
    void TearDown() override {
        gStereo = StereoParams();
        gWindowRecords.clear();
        clearMessages();
    }
    // An unfilled slot reads as an empty string, so one comparison serves both to check a
    // refusal's text and to prove that no message was raised.
    static std::string slot1() { return gMessageSlots[0].filled ? gMessageSlots[0].text : std::string(); }
};

}  // namespace

// Both values depend on the view distance, the mode and a user factor. The factor multiplies the
// mode's value: in mode 4, 19.4 x 2.0 = 38.8 for the separation and 720 x 0.5 = 360 for the focus.
TEST_F(StereoTest, EyeSeparationAndFocusFollowTheViewDistanceAndMode) {
    gView.viewDistance = 1000.0;
    gStereo.mode = 1;
    EXPECT_NEAR(11.0, gStereo.getEyeSeparation(), 1e-9);
    EXPECT_NEAR(1400.0, gStereo.getFocusOffset(), 1e-9);
    gStereo.mode = 4;
    EXPECT_NEAR(19.4, gStereo.getEyeSeparation(), 1e-9);
    EXPECT_NEAR(720.0, gStereo.getFocusOffset(), 1e-9);
    gStereo.eyeOffsetFactor = 2.0f;
    gStereo.focusFactor = 0.5f;
    EXPECT_NEAR(38.8, gStereo.getEyeSeparation(), 1e-6);
    EXPECT_NEAR(360.0, gStereo.getFocusOffset(), 1e-6);
}

// A step is an exponent, not an amount added. Each eye offset press multiplies or divides the
// factor by 0.95 raised to the step, so presses in opposite directions cancel exactly but for
// float rounding.
TEST_F(StereoTest, FactorCommandsStepByPowersAndRefuseWhileStereoIsOff) {
    gStereo.mode = 1;
    for (int press = 0; press < 3; ++press) increaseEyeOffset();
    EXPECT_NEAR(1.0 / std::pow(0.95, 3), gStereo.eyeOffsetFactor, 1e-5) << "about 1.1664";
    // With step 2 one press down gives 0.8 x 0.8 = 0.64, and one press up at the same step returns
    // to 1.0.
    setFocusPointStep(2);
    decreaseFocusPoint();
    EXPECT_NEAR(0.64, gStereo.focusFactor, 1e-6);
    increaseFocusPoint();
    EXPECT_NEAR(1.0, gStereo.focusFactor, 1e-6);
    // Three presses at step 1 left 1 / 0.95^3; one press down at step 2 multiplies by 0.95^2,
    // which leaves 1 / 0.95, about 1.0526.
    setEyeOffsetStep(2);
    decreaseEyeOffset();
    EXPECT_NEAR(1.0 / 0.95, gStereo.eyeOffsetFactor, 1e-5);
    EXPECT_EQ(0, gOverlayBoxes[kBoxStereo].visible) << "the box was shown for one frame only";

    gStereo.mode = 0;
    // The comparison is exact on purpose: a refused command must not touch the factor at all, not
    // even by rounding.
    const float before = gStereo.eyeOffsetFactor;
    increaseEyeOffset();
    EXPECT_EQ(before, gStereo.eyeOffsetFactor);
    EXPECT_EQ(kStereoNotEnabled, slot1());
}

TEST_F(StereoTest, ResetAndInfoBoxDoNothingWhileStereoIsOff) {
    gStereo.eyeOffsetFactor = 1.5f;
    gStereo.focusStep = 3;
    resetStereoViewing();
    EXPECT_EQ(1.5f, gStereo.eyeOffsetFactor) << "stereo off: nothing changes";
    EXPECT_EQ(3, gStereo.focusStep);
    setStereoInfoBox(1);
    EXPECT_EQ(0, gStereo.infoBoxShown);
    EXPECT_EQ(0, gOverlayBoxes[kBoxStereo].visible);

    // The same calls are repeated with stereo on, which shows that the mode alone held them back
    // above.
    gStereo.mode = 1;
    resetStereoViewing();
    EXPECT_EQ(1.0f, gStereo.eyeOffsetFactor);
    EXPECT_EQ(1, gStereo.focusStep);
    setStereoInfoBox(1);
    EXPECT_EQ(1, gOverlayBoxes[kBoxStereo].visible);
    setStereoInfoBox(0);
    EXPECT_EQ(0, gOverlayBoxes[kBoxStereo].visible);
}

TEST_F(StereoTest, Stereo3dToggleSwitchesOnlySideBySideStereo) {
    ASSERT_EQ(0, stereoToggleShown());
    // The menu shows the new toggle state before the command runs, so a refusal has to set it
    // back. Without this line the toggle would be off already and the check after the refusal
    // would prove nothing.
    showMenuToggle(kMenuStereo, toggleStereo3d, 1);  // as a click shows it
    toggleStereo3d(1);
    EXPECT_EQ(0, gStereo.mode) << "no quad-buffered stereo here";
    EXPECT_EQ(0, stereoToggleShown()) << "the toggle goes back to off";
    EXPECT_EQ(kStereoUnavailable, slot1());
    EXPECT_FLOAT_EQ(3.0f, gView.defaultZoom);

    clearMessages();
    gWindowLayout.sideBySideStereo = true;
    showMenuToggle(kMenuStereo, toggleStereo3d, 1);
    toggleStereo3d(1);
    EXPECT_EQ(1, gStereo.mode);
    EXPECT_EQ(1, stereoToggleShown()) << "no refusal: the toggle stays on";
    // Stereo multiplies the zoom by 0.56, here 3.0 x 0.56 = 1.68, in the default and in the main
    // window's record alike. Switching off must undo it, or the picture would shrink with every
    // round trip.
    EXPECT_FLOAT_EQ(3.0f * 0.56f, gView.defaultZoom) << "the stereo zoom";
    EXPECT_FLOAT_EQ(3.0f * 0.56f, getWindowRecord(kMainWindowId)->zoom);
    showMenuToggle(kMenuStereo, toggleStereo3d, 0);
    toggleStereo3d(0);
    EXPECT_EQ(0, gStereo.mode);
    EXPECT_EQ(0, stereoToggleShown());
    EXPECT_NEAR(3.0f, gView.defaultZoom, 1e-5);
    EXPECT_TRUE(slot1().empty());
}

TEST_F(StereoTest, StartingStereoInTheWindowIsRefusedButOneBufferPairsStart) {
    setZoom(3.0f, -1);
    startStereo(1);
    EXPECT_EQ(0, gStereo.mode) << "the -s start stays mono";
    EXPECT_EQ(kStereoUnavailable, slot1());
    EXPECT_FLOAT_EQ(3.0f, getWindowRecord(kMainWindowId)->zoom);

    clearMessages();
    // This call both selects one-buffer pairs and turns stereo on at once, without a startStereo.
    // It also clears layoutPath, which the matching call with 0 sets again.
    setStereoInWindow(1);
    EXPECT_EQ(1, gStereo.oneBuffer);
    EXPECT_EQ(1, gStereo.mode);
    EXPECT_EQ(0, gStereo.layoutPath);
    EXPECT_FLOAT_EQ(3.0f * 0.56f, getWindowRecord(kMainWindowId)->zoom);
    // startStereo acts as a switch: the same call stops running stereo and starts it when it is
    // off. The one-buffer choice survives the stop, which is why the second call is not refused.
    startStereo(0);
    EXPECT_EQ(0, gStereo.mode) << "a start while on switches stereo off";
    startStereo(0);
    EXPECT_EQ(1, gStereo.mode) << "one-buffer pairs start";
    EXPECT_TRUE(slot1().empty());
    setStereoInWindow(0);
    EXPECT_EQ(0, gStereo.mode);
    EXPECT_EQ(1, gStereo.layoutPath);
    EXPECT_NEAR(3.0f, gView.defaultZoom, 1e-5);
}

TEST_F(StereoTest, LayoutsOfTheTwoScreenSizes) {
    WindowRecord& main = *getWindowRecord(kMainWindowId);
    struct Case {
        int width, height;
        bool menuOnLeft;
        int menuX, menuY, menuWidth, menuHeight;
        int mainX, mainY, mainWidth, mainHeight;
    };
    // 1440 x 310 / 1024 = 435 (the panel s on the wide screen).
    const Case cases[] = {
        {1280, 1024, false, 782, 261, 234, 730, -7, 261, 760, 730},
        {1280, 1024, true, -5, 261, 234, 730, 255, 261, 760, 730},
        {2560, 1440, false, 2560 - 435 - 504, 263, 435 - 63, 730, 19, 263, 2354, 730},
        {2560, 1440, true, 19, 263, 435 - 63, 730, 435 - 32, 263, 2354, 730},
    };
    for (const Case& c : cases) {
        setWorkArea(c.width, c.height);
        gWindowLayout.menuOnLeft = c.menuOnLeft;
        // The odd values -5 and -7 are markers. On the 1280 screen the window on the left side is
        // expected to keep its marker, while on the wide screen both windows get a computed x.
        gMenuWindowGeometry.x = -5;
        main.x = -7;
        setStereoMenuLayout();
        setStereoWindowLayout(main);
        const std::string where = std::to_string(c.width) + (c.menuOnLeft ? " menu left" : " menu right");
        EXPECT_EQ(c.menuX, gMenuWindowGeometry.x) << where;
        EXPECT_EQ(c.menuY, gMenuWindowGeometry.y) << where;
        EXPECT_EQ(c.menuWidth, gMenuWindowGeometry.width) << where;
        EXPECT_EQ(c.menuHeight, gMenuWindowGeometry.height) << where;
        EXPECT_EQ(c.mainX, main.x) << where;
        EXPECT_EQ(c.mainY, main.y) << where;
        EXPECT_EQ(c.mainWidth, main.width) << where;
        EXPECT_EQ(c.mainHeight, main.height) << where;
        // 730 / 1024 = 0.712890625, the layout's window height over 1024; it is the same on both
        // screen sizes.
        EXPECT_FLOAT_EQ(0.712890625f, main.verticalScale) << where;
    }
    setWorkArea(1280, 1024);
    // With the menu on the left this screen would move the main window to x 255, as in the second
    // case above, so an x still at -7 shows that full screen takes precedence.
    gWindowLayout.fullScreen = true;
    gWindowLayout.menuOnLeft = true;
    main.x = -7;
    setStereoWindowLayout(main);
    EXPECT_EQ(1008, main.width) << "full screen";
    EXPECT_EQ(-7, main.x) << "full screen keeps x";
    gWindowLayout.dualScreen = true;
    // No layout gives a width of 99; a layout that ran would have written 234 here.
    gMenuWindowGeometry.width = 99;
    setStereoMenuLayout();
    EXPECT_EQ(99, gMenuWindowGeometry.width) << "a dual screen keeps the menu";

    main.x = 10;
    main.width = 500;
    saveMainWindowGeometry();
    main.x = 20;
    main.width = 600;
    restoreMainWindowGeometry();
    EXPECT_EQ(10, main.x);
    EXPECT_EQ(500, main.width);
}

// ---- overlay boxes -------------------------------------------------------------------------

TEST_F(StereoTest, OverlayBoxesScaleOnlyOnTallScreens) {
    // Width and height are both 1.25 times 1280 x 1024, and 405 x 1.25 = 506.25 is cut to 506. The
    // 1600 x 1024 screen below is just as wide but keeps 405, so the height decides whether boxes
    // scale.
    setWorkArea(1600, 1280);  // 1.25 x the layout, taller than 1024
    rescaleOverlayBoxes();
    EXPECT_EQ(506, gOverlayBoxes[kBoxDataQuery].width) << "trunc(405 x 1.25)";
    EXPECT_EQ(681, gOverlayBoxes[kBoxDataQuery].x);
    EXPECT_EQ(0, gOverlayBoxes[kBoxDataQuery].visible);
    setWorkArea(1600, 1024);
    rescaleOverlayBoxes();
    EXPECT_EQ(405, gOverlayBoxes[kBoxDataQuery].width) << "not taller than 1024: base values";
    // The boxes are shared by all tests and SetUp does not rescale them, so they are left at their
    // base size.
    setWorkArea(1280, 1024);
    rescaleOverlayBoxes();
}

TEST_F(StereoTest, BoxHitTestIncludesTheEdgesOfVisibleBoxesInTheMainWindows) {
    OverlayBox box;
    // The box spans x 100 to 380 and y 50 to 145, with y counted upwards from the bottom.
    box.init(kBoxStereo, 100, 50, 280, 95, 1);
    setEventWindow(kMainWindowId);
    EXPECT_TRUE(box.contains(380, 145)) << "the right and top edges are inside";
    EXPECT_TRUE(box.contains(100, 50));
    EXPECT_FALSE(box.contains(381, 100));
    EXPECT_FALSE(box.contains(99, 100));
    setEventWindow(kStereoWindowId);
    EXPECT_TRUE(box.contains(200, 100));
    // A clone has a record and an id of its own; the same point that hit in the main and stereo
    // windows must miss there.
    const int clone = addCloneRecord()->id;
    setEventWindow(clone);
    EXPECT_EQ(clone, getEventWindow());
    EXPECT_FALSE(box.contains(200, 100)) << "a clone's press hits no box";
    setEventWindow(kMainWindowId);
    box.visible = 0;
    EXPECT_FALSE(box.contains(200, 100));
}

TEST_F(StereoTest, ClampingKeepsABoxTwoPixelsInside) {
    WindowRecord record;
    record.width = 800;
    record.height = 600;
    OverlayBox box;
    // Unclamped, the box would reach x 980 and y 655 in a window of 800 x 600.
    box.init(kBoxStereo, 700, 560, 280, 95, 1);
    box.clampToWindow(record);
    EXPECT_EQ(800 - 280 - 2, box.x);
    EXPECT_EQ(600 - 95 - 2, box.y);
    box.x = -40;
    box.y = 0;
    box.clampToWindow(record);
    EXPECT_EQ(2, box.x);
    EXPECT_EQ(2, box.y);
    // The right edge would ask for x = 800 - 900 - 2 = -102; the lower limit of 2 overrides it.
    box.width = 900;  // wider than the window: the left edge wins
    box.clampToWindow(record);
    EXPECT_EQ(2, box.x);
}

// The detour is the way from one end to the point and on to the other end, less the segment's
// length. A detour of exactly 10 still counts as near: (-5, 0) gives 5 + 105 - 100 = 10, while
// (-6, 0) gives 12.
TEST_F(StereoTest, SegmentToleranceIsTenPixelsOfDetour) {
    const int a[2] = {0, 0}, b[2] = {100, 0};
    struct Case {
        int x, y, near;
    };
    // (50, 22): two legs of sqrt(50^2 + 22^2) = 54.6, a detour of 9.25; (50, 23): 10.1.
    const Case cases[] = {{50, 0, 1}, {50, 22, 1}, {50, 23, 0}, {-5, 0, 1}, {-6, 0, 0}, {105, 0, 1}};
    for (const Case& c : cases) {
        const int point[2] = {c.x, c.y};
        EXPECT_EQ(c.near, isNearSegment(point, a, b)) << c.x << "," << c.y;
    }
}

TEST_F(StereoTest, RightPressIsClaimedByABoxOrAnInfoBoxOnly) {
    setEventWindow(kMainWindowId);
    WindowRecord& main = *getWindowRecord(kMainWindowId);
    main.width = 800;
    main.height = 600;
    // The size is set after init, so the info box covers x 5 to 196 and y 5 to 305, clear of the
    // stereo box, which starts at x 245. Each press below can therefore hit one box at most.
    main.infoBox.init(kBoxSurfaceQuery, 5, 5, 0, 0, 1);
    main.infoBox.width = 191;
    main.infoBox.height = 300;
    OverlayBox& stereo = gOverlayBoxes[kBoxStereo];
    stereo.init(kBoxStereo, 245, 10, 280, 95, 0);
    stereo.visible = 1;
    EXPECT_EQ(1, handleOverlayPress(300, 50)) << "the stereo box";
    EXPECT_EQ(1, handleOverlayPress(100, 200)) << "the info box";
    EXPECT_EQ(0, handleOverlayPress(700, 500)) << "nothing there and no data to pick";
    // The point still lies within the info box; only the window's width has changed, so the
    // refusal comes from the size of the window.
    main.width = 599;
    EXPECT_EQ(0, handleOverlayPress(100, 200)) << "a main window too small for its info box";
    stereo.visible = 0;
}
