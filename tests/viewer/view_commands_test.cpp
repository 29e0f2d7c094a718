// The VIEW, AXES, LIGHTING and TRANSPARENCY commands without a display: arrow keys and their
// limits, the look-point shift, the move modes, Z exaggeration, zoom and projection there
// and back, the reset lists answered by a scripted user, the axes' intervals, labels and
// captions, the lights and the zone lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/dialogs.h"
#include "platform/keys.h"
#include "support/scripted_prompts.h"
#include "support/scripted_lists.h"
#include "support/view_state.h"
#include "viewer/commands/axes_commands.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/lighting_commands.h"
#include "viewer/commands/view_commands.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_records.h"
#include "viewer/scene/axes_drawing.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/property_set.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/scene/vectors.h"
#include "viewer/shell/events.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

namespace {

// The scripted user's answer and counters, under the names the tests use.
std::string& gAnswer = testsupport::promptScript().answer;
// These are references into the script, not copies: a test that sets gAnswerGiven changes what the
// scripted user replies next, and the two counters and gFrames read the live values.
int& gAnswerGiven = testsupport::promptScript().given;
int& gQuestions = testsupport::promptScript().questions;
int& gFrames = testsupport::promptScript().frames;

// Each test starts from freshly built globals, one known model and the main window as event
// window. Globals that SetUp does not assign, such as gRotationAxesLineWidth, gFullScreen,
// gStippleKind and gModelTables, are put back by the tests that change them.
class ViewCommands : public testing::Test {
protected:
    void SetUp() override {
        testsupport::resetWindowRecords();
        gView = ViewGlobals();
        gDisplaySettings = DisplaySettings();
        gModelSettings = ModelDependentSettings();
        gViewMenuHooks = ViewMenuHooks();
        gModelBounds = ModelBounds();
        gLighting = LightingSettings();
        gTickSettings = TickSettings();
        testsupport::useZUnits(8, 0, 1);
        // This has to come after gModelBounds is replaced above, or the extents would be wiped
        // again. The ranges are 1000 in X, 30 in Y and 200 in Z, and the interval tests below
        // derive their expected values from them.
        setModelExtents(0, 0, 0, 1000, 30, 200);
        // Commands such as onZoomIn act on the event window, so a test that wants another window
        // has to set it itself.
        setEventWindow(kMainWindowId);
        clearMessages();
        testsupport::clearMenuRecords();
        gCurrentMenu = 0;
        testsupport::installPromptScript();
        // Frames play the part of the faces drawing, which rebuilds the display list it was
        // asked for.
        testsupport::promptScript().onFrame = [] { setDisplayListRebuild(gMainWindowId, 0); };
        // Mode 3 is the state in which key press and mouse work together, the one each move toggle
        // falls back to when switched off.
        gMoveMode = 3;
    }
    void TearDown() override {
        testsupport::removePromptScript();
        testsupport::clearMenuRecords();
        // The clone count goes back to 0 together with the records, so a test that added a clone
        // leaves neither behind for the next one.
        gWindowRecords.clear();
        gCloneWindowCount = 0;
        gWindowLayout = WindowLayout();
    }
    // The record is looked up again on each call, so checks after a command read the current
    // state. The pointer is dereferenced directly, so the main window's record must exist.
    WindowRecord& main() { return *getWindowRecord(kMainWindowId); }
};

}  // namespace

// ---------------------------------------------------------------- VIEW

TEST_F(ViewCommands, ArrowKeysWrapTheAzimuthAndStopTheInclinationAtItsLimits) {
    // One key press: the angles before it, the angles wanted after it, the message posted and the
    // number of beeps it may cause.
    struct Case {
        const char* what;
        void (*key)();
        float azimuth, inclination;
        float wantAzimuth, wantInclination;
        const char* message;
        int beeps;
    };
    // A key turns by 10 degrees. Azimuth wraps: 355 + 10 = 365 becomes 5, and 5 - 10 = -5 becomes
    // 355, while 10 - 10 is kept as 360 and not as 0. Inclination is clamped: -85 - 10 = -95
    // becomes -90. The press that reaches a limit posts the message silently; the beep comes when
    // the view already stood at the limit.
    const Case cases[] = {
        {"Left at 355", rotateViewLeftKey, 355, 0, 5, 0, "Azimuth increased to 5.", 0},
        {"Right at 5", rotateViewRightKey, 5, 0, 355, 0, "Azimuth decreased to 355.", 0},
        {"Right at 10", rotateViewRightKey, 10, 0, 360, 0, "Azimuth decreased to 360.", 0},
        {"Up at 30", tiltViewUpKey, 0, 30, 0, 20, "Inclination decreased to 20.", 0},
        {"Up at -85", tiltViewUpKey, 0, -85, 0, -90, "Minimum inclination reached.", 0},
        {"Up at -90", tiltViewUpKey, 0, -90, 0, -90, "Minimum inclination reached.", 1},
        {"Down at 85", tiltViewDownKey, 0, 85, 0, 90, "Maximum inclination reached.", 0},
        {"Down at 90", tiltViewDownKey, 0, 90, 0, 90, "Maximum inclination reached.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearMessages();
        setAzimuth(c.azimuth, kMainWindowId);
        setInclination(c.inclination, kMainWindowId);
        // The beep counter runs on across cases, so each case compares the difference and not the
        // total.
        const int beeps = platformBeepCount();
        c.key();
        EXPECT_FLOAT_EQ(c.wantAzimuth, main().azimuth);
        EXPECT_FLOAT_EQ(c.wantInclination, main().inclination);
        EXPECT_EQ(c.message, testsupport::postedMessage());
        EXPECT_EQ(c.beeps, platformBeepCount() - beeps);
    }
}

// The look point is expected to swing on a circle around the eye, so the tests measure from the
// eye's position before the shift. All tolerances scale with the eye distance, since the
// coordinates grow with it.
TEST_F(ViewCommands, TheLookPointShiftTurnsTheSightLineAroundAStillEye) {
    setAzimuth(30.0f, kMainWindowId);
    setInclination(0.0f, kMainWindowId);
    // The middle of the model set up by the fixture: half of 1000, 30 and 200.
    setLookPoint(500, 15, 100, 0, kMainWindowId);
    // The eye stands at zoom times the view radius from the look point.
    const double distance = main().zoom * gModelBounds.viewRadius;
    // Adds the spherical offset to the current look point. The inclination is written as 0.0 here
    // to match the setInclination call above, so the two have to be changed together.
    auto eye = [&](double out[3]) {
        double e[3];
        sphericalToCartesian(main().azimuth, 0.0, distance, e[0], e[1], e[2]);
        out[0] = main().lookX + e[0];
        out[1] = main().lookY + e[1];
        out[2] = main().lookZ + e[2];
    };
    double before[3], after[3];
    eye(before);
    // Copied before the shift, because main() refers to the live record that the command is about
    // to change.
    const double look0[3] = {main().lookX, main().lookY, main().lookZ};
    shiftLookPointOnce(kVkLeft);
    // The same eye seen from the new look point with the window's unchanged azimuth: the eye
    // is where it was, the look point moved sideways by the 2.5 degrees' chord.
    const double moved = std::hypot(main().lookX - look0[0], main().lookY - look0[1]);
    // A turn by 2.5 degrees at radius d moves the look point along a chord of 2 * d * sin(1.25
    // degrees). With d = 1000 that is about 43.6.
    EXPECT_NEAR(2.0 * distance * std::sin(1.25 * M_PI / 180.0), moved, 1e-6 * distance);
    // The old eye is still exactly one eye distance from the new look point, which shows that the
    // shift turned the sight line and did not slide the look point straight across.
    const double sight[3] = {before[0] - main().lookX, before[1] - main().lookY, before[2] - main().lookZ};
    EXPECT_NEAR(distance, std::sqrt(sight[0] * sight[0] + sight[1] * sight[1] + sight[2] * sight[2]), 1e-6 * distance);
    EXPECT_DOUBLE_EQ(look0[2], main().lookZ) << "a sideways shift keeps the height";
    eye(after);
    (void)after;
    // Up then Down come back to the same look point.
    const double look1[3] = {main().lookX, main().lookY, main().lookZ};
    shiftLookPointOnce(kVkUp);
    // The check asks just that the height changed, leaving the direction open; the Down that
    // follows must undo it.
    EXPECT_GT(std::fabs(main().lookZ - look1[2]), 0.0);
    shiftLookPointOnce(kVkDown);
    EXPECT_NEAR(look1[2], main().lookZ, 1e-9 * distance);
}

// Choosing a target that is not active switches to it directly, even from another target; choosing
// the active one again falls back to mode 3.
TEST_F(ViewCommands, MoveModesToggleBetweenTheirTargetAndNothing) {
    struct Step {
        void (*key)();
        int mode;
        const char* message;
    };
    // Starting from the full model's mode makes the first step a switch from one target to
    // another, not a switch from mode 3.
    gMoveMode = 2;
    // The steps build on one another, so their order matters. From 2 the mode runs 0, 3, 1, 3, 2,
    // 1, 2, 3.
    const Step steps[] = {
        {toggleWireframeMove, 0, "Wireframe moved directly~with mouse."},
        {toggleWireframeMove, 3, "Wireframe moved with~key press and mouse."},
        {toggleScatteredDataMove, 1, "Scattered data moved~directly with mouse."},
        {toggleScatteredDataMove, 3, "Scattered data moved with~key press and mouse."},
        {toggleFullModelMove, 2, "Full model moved directly~with mouse."},
        {toggleScatteredDataMove, 1, "Scattered data moved~directly with mouse."},
        {toggleFullModelMove, 2, "Full model moved directly~with mouse."},
        {toggleFullModelMove, 3, "Full model moved with~key press and mouse."},
    };
    for (const Step& step : steps) {
        // Without clearing, a toggle that posted nothing could pass on the message of the step
        // before.
        clearMessages();
        step.key();
        EXPECT_EQ(step.mode, gMoveMode) << step.message;
        EXPECT_EQ(step.message, testsupport::postedMessage());
    }
}

TEST_F(ViewCommands, ZExaggerationOfZeroIsRefusedWithTheFieldRestored) {
    // Static, so that the lambda below can write to it without a capture.
    static double field = -1.0;
    // The static initialiser runs just once per process, so a repeated run of the test needs this
    // assignment. -1 differs from both values the test uses, so a field that was not written shows
    // up.
    field = -1.0;
    gViewMenuHooks.setZExaggerationField = [](double value) { field = value; };
    setZExaggeration(2.0f);
    const int beeps = platformBeepCount();
    // Zero takes the refusal path: one beep, the stored 2 stays, and the hook receives 2 so that
    // the menu field no longer shows the rejected number.
    onZExaggeration(0, 0.0, nullptr);
    EXPECT_EQ(1, platformBeepCount() - beeps);
    EXPECT_FLOAT_EQ(2.0f, gModelBounds.zExaggeration);
    EXPECT_DOUBLE_EQ(2.0, field) << "the field shows the exaggeration kept";
    onZExaggeration(0, 4.0, nullptr);
    EXPECT_FLOAT_EQ(4.0f, gModelBounds.zExaggeration);
    EXPECT_EQ("Z exag set to 4.", testsupport::postedMessage());
}

// Each pair of commands has to be an exact inverse: stretch multiplies by 1.25 and flatten divides
// by it, zoom in multiplies by 0.85 and zoom out divides by it.
TEST_F(ViewCommands, StretchZoomAndPerspectiveThereAndBackRestoreEachWindow) {
    WindowRecord* clone = addCloneRecord();
    const int cloneId = clone->id;
    // The clone gets a zoom different from the main window's 3, so a command that touched the
    // wrong window, or copied one zoom to the other, would be noticed.
    setZoom(2.0f, cloneId);
    const float exaggeration = gModelBounds.zExaggeration;
    onStretch();
    EXPECT_FLOAT_EQ(exaggeration * 1.25f, gModelBounds.zExaggeration);
    onFlatten();
    EXPECT_FLOAT_EQ(exaggeration, gModelBounds.zExaggeration);

    // From here on the clone receives the zoom commands: 2 * 0.85 = 1.7 and back to 2, while the
    // main window stays at 3.
    setEventWindow(cloneId);
    onZoomIn();
    EXPECT_FLOAT_EQ(2.0f * 0.85f, getWindowRecord(cloneId)->zoom);
    EXPECT_FLOAT_EQ(3.0f, main().zoom) << "only the event window zooms";
    onZoomOut();
    EXPECT_FLOAT_EQ(2.0f, getWindowRecord(cloneId)->zoom);

    onPerspective(0);
    EXPECT_EQ(0, gDisplaySettings.perspective);
    // Leaving perspective multiplies the zoom by 40 / 0.085, so 3 becomes about 1411.8; the size
    // of that number is why the tolerance is wider than on the way back. The event window is still
    // the clone, yet the main window is converted too, because the projection is one setting
    // shared by the windows.
    EXPECT_NEAR(3.0f * 40.0f / 0.085f, main().zoom, 1e-2);
    onPerspective(1);
    EXPECT_NEAR(3.0f, main().zoom, 1e-5);
    EXPECT_NEAR(2.0f, getWindowRecord(cloneId)->zoom, 1e-5);
}

// Rows are checked and unchecked first, and the resets are carried out when the list is closed
// with No more resets. Leaving it by a click outside drops the checks.
TEST_F(ViewCommands, ResetAttributesResetsTheCheckedRowsOnlyAfterNoMoreResets) {
    struct Case {
        const char* what;
        // The scripted choices in order. Positive numbers are rows: 4 azimuth, 8 zoom, 14 axes, 20
        // all program attributes. -101 is No more resets, and -100 is a choice that closes this
        // list without a reset.
        std::vector<int> keys;
        bool azimuthReset, zoomReset;
        // The two defaults describe the usual case, in which the axes rows are not touched, so the
        // cases that leave them out need not repeat them.
        bool captionKept = true;
        bool axesReset = false;
    };
    const Case cases[] = {
        {"azimuth and zoom checked, then no more resets", {4, 8, -101}, true, true},
        {"a row checked twice is unchecked", {4, 8, 8, -101}, true, false},
        {"a click outside resets nothing", {4, 8, -100}, false, false},
        {"the separator resets nothing", {4, -100}, false, false},
        {"axes checked: the caption goes", {14, -101}, false, false, false, true},
        {"all program attributes is performed alone", {4, 8, 14, 20, -101}, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 123 and 7 serve as marks: the checks below ask whether the value moved away from them,
        // so they must differ from the defaults that a reset puts back.
        setAzimuth(123.0f, kMainWindowId);
        setZoom(7.0f, kMainWindowId);
        gDisplaySettings.axescaption[0] = "Easting";
        gRotationAxesLineWidth = 5;
        testsupport::ScriptedListUser user(c.keys);
        onResetAttributes();
        EXPECT_EQ(c.azimuthReset, main().azimuth != 123.0f);
        EXPECT_EQ(c.zoomReset, main().zoom != 7.0f);
        // The axes row and the full restore clear the captions; only the axes row puts the
        // rotation axes' line width back, so with both checked only the full restore ran.
        EXPECT_EQ(c.captionKept, gDisplaySettings.axescaption[0] == "Easting");
        EXPECT_EQ(c.axesReset, gRotationAxesLineWidth == 2);
        // Fatal, because the next line indexes the first list shown.
        ASSERT_FALSE(user.seen().rows.empty());
        EXPECT_EQ(22u, user.seen().rows[0].size()) << "20 rows, the separator and No more resets";
    }
    // The last case leaves the width at 5, since the full restore does not touch it, and SetUp
    // does not assign it either.
    gRotationAxesLineWidth = 2;
}

namespace {

// What the reset list saw of the drawing while it ran: the two suppressions and the frames.
struct DrawingSeen {
    // -1 cannot be a suppression flag or a frame count, so it shows that the list runner was not
    // called.
    int redrawSuppressed = -1, menuDrawSuspended = -1, frames = -1;
};
DrawingSeen gDrawingSeen;

// Stands in for the list runner: it notes the flags and the frame count at the moment the list
// opens, then lets the scripted user answer as usual.
int noteDrawingAndAnswer(PopupMenu* list) {
    gDrawingSeen = DrawingSeen{gRedrawSuppressed, gMenuDrawSuspended, gFrames};
    return testsupport::scriptedPopup(list);
}

}  // namespace

// Nothing is drawn while the list runs and the rows are reset (the model windows and the
// menus alike); afterwards both suppressions are as they were, and one frame shows the
// result.
TEST_F(ViewCommands, ResetAttributesDrawsOnlyOnceTheResetsAreDone) {
    // Both earlier states are tried because a command that simply wrote 0 at the end would pass
    // the first round; starting from 1 shows that the old value is saved and put back.
    const int menuBefore[] = {0, 1};
    for (int menuDrawSuspended : menuBefore) {
        SCOPED_TRACE("menu drawing suspended before: " + std::to_string(menuDrawSuspended));
        gRedrawSuppressed = 0;
        gMenuDrawSuspended = menuDrawSuspended;
        setAzimuth(123.0f, kMainWindowId);
        testsupport::ScriptedListUser user({4, -101});
        // Assigned after the scripted user is built, so that this runner is the one in place when
        // the command opens its list.
        gCommandListRunner = noteDrawingAndAnswer;
        // Back to -1, so the second round cannot pass on what the first one noted.
        gDrawingSeen = DrawingSeen();
        const int frames = gFrames;
        onResetAttributes();
        EXPECT_EQ(1, gDrawingSeen.redrawSuppressed);
        EXPECT_EQ(1, gDrawingSeen.menuDrawSuspended) << "the menus could be drawn while the list ran";
        EXPECT_EQ(frames, gDrawingSeen.frames);
        EXPECT_EQ(frames + 1, gFrames) << "one frame once the resets are done";
        EXPECT_FLOAT_EQ(kDefaultAzimuth, main().azimuth);
        EXPECT_EQ(0, gRedrawSuppressed);
        EXPECT_EQ(menuDrawSuspended, gMenuDrawSuspended);
    }
    gMenuDrawSuspended = 0;
}

// The loaded view comes back as a whole: exaggeration, angles, projection, chair mode and
// buffering. The full screen state is the one setting here that must survive.
TEST_F(ViewCommands, CtrlHomePutsBackTheLoadedViewAndKeepsFullScreen) {
    const float initial = initialZExaggeration();
    // Three times the initial value is sure to differ from it, whatever exaggeration the model's
    // extents lead to.
    setZExaggeration(initial * 3.0f);
    setAzimuth(123.0f, kMainWindowId);
    // This also rescales the zoom for the orthographic view, so the zoom check below fails if the
    // reset restores the projection but leaves the zoom behind.
    onPerspective(0);
    gDisplaySettings.chairmode = 1;
    main().doubleBuffered = 0;
    // Cleared beforehand so that the 1 checked below can come only from the reset's change of
    // buffering.
    main().needsSetup = 0;
    gFullScreen = 1;
    const int frames = gFrames;
    onResetAllAttributes();
    EXPECT_FLOAT_EQ(initial, gModelBounds.zExaggeration);
    EXPECT_FLOAT_EQ(kDefaultAzimuth, main().azimuth);
    // Perspective again, with the perspective zoom (not the orthographic one scaled down).
    EXPECT_EQ(1, gDisplaySettings.perspective);
    EXPECT_FLOAT_EQ(defaultResetZoom(), main().zoom);
    EXPECT_EQ(0, gDisplaySettings.chairmode);
    EXPECT_EQ(1, main().doubleBuffered);
    EXPECT_EQ(1, main().needsSetup) << "the buffer change is marked";
    EXPECT_EQ(1, gFullScreen);
    EXPECT_GT(gFrames, frames);
    // SetUp does not assign this flag, so it is cleared for the tests that follow.
    gFullScreen = 0;
}

// ---------------------------------------------------------------- AXES

TEST_F(ViewCommands, TickIntervalsOutsideTheAxisRangeBecomeTheNiceFifth) {
    // typed says whether the user's value is kept (1) or replaced by the computed interval (0);
    // the beep and frame checks follow from it.
    struct Case {
        void (*field)(int, double, const char*);
        int axis;
        double value;
        double want;
        int typed;
        const char* message;
    };
    // A refused value is replaced by a rounded fifth of the axis range: 200 / 5 = 40 in Z and 1000
    // / 5 = 200 in X, while 30 / 5 = 6 in Y is rounded to 5. The range itself is still accepted:
    // in Y 31 is refused and 30 is kept.
    const Case cases[] = {
        {onTickIntervalZ, 2, 0.0, 40.0, 0, "Z interval must be > 0~and less than Z range!"},
        {onTickIntervalX, 0, -3.0, 200.0, 0, "X interval must be > 0~and less than X range!"},
        {onTickIntervalY, 1, 31.0, 5.0, 0, "Y interval must be > 0~and less than Y range!"},
        {onTickIntervalY, 1, 30.0, 30.0, 1, ""},
        {onTickIntervalX, 0, 125.0, 125.0, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        clearMessages();
        // Set to 1 first, so that a refusal has to clear it actively.
        gTickIntervalTyped[c.axis] = 1;
        const int beeps = platformBeepCount();
        const int frames = gFrames;
        c.field(0, c.value, nullptr);
        EXPECT_DOUBLE_EQ(c.want, gTickSettings.interval[c.axis]);
        EXPECT_EQ(c.typed, gTickIntervalTyped[c.axis]);
        EXPECT_EQ(c.message, testsupport::postedMessage());
        EXPECT_EQ(c.typed ? 0 : 1, platformBeepCount() - beeps);
        EXPECT_EQ(c.typed ? 1 : 0, gFrames - frames) << "a refused interval draws nothing";
    }
}

TEST_F(ViewCommands, ResetAxesGivesTheNiceFifthOfEachRangeAndResetsAllRows) {
    gTickSettings.interval[1] = 7.0;
    gTickIntervalTyped[1] = 1;
    // Row 10 restores the Y interval and clears its typed mark, so the interval counts as computed
    // again.
    ASSERT_EQ(1, resetAxesRow(10));
    EXPECT_DOUBLE_EQ(5.0, gTickSettings.interval[1]) << "a model 30 deep in Y";
    EXPECT_EQ(0, gTickIntervalTyped[1]);

    gDisplaySettings.axes = 0;
    gDisplaySettings.lattice = 1;
    gModelSettings.axescapsize = 6;
    gTickSettings.reference[2] = 4.0;
    gDisplaySettings.axescaption[0] = "East";
    gDisplaySettings.xcaptiondpy = 1;
    // Unlike in the attributes list, a click outside does not end this one. The three choices are
    // a click outside, Reset all above, which checks the rows, and No more resets, which carries
    // them out; hence the three runs counted below.
    testsupport::ScriptedListUser user({-100, -104, -101});
    onResetAxes();
    EXPECT_EQ(1, gDisplaySettings.axes);
    EXPECT_EQ(0, gDisplaySettings.lattice);
    EXPECT_EQ(3, gModelSettings.axescapsize);
    EXPECT_DOUBLE_EQ(0.0, gTickSettings.reference[2]);
    EXPECT_EQ("", gDisplaySettings.axescaption[0]);
    EXPECT_EQ(1, gDisplaySettings.xcaptiondpy) << "the caption switch is left as it is";
    EXPECT_EQ(3, user.seen().runs) << "a click outside runs the list again";

    gModelSettings.axescapsize = 6;
    // All rows are checked and then unchecked again, so No more resets finds nothing to do and the
    // cap size stays 6.
    testsupport::ScriptedListUser retain({-104, -105, -101});
    onResetAxes();
    EXPECT_EQ(6, gModelSettings.axescapsize) << "Retain all above unchecks every row";
}

// The setting and the menu toggle are kept apart: axeslabels holds what the user asked for, the
// toggle shows whether labels are visible now. A zoom below 1 puts the eye inside the model.
TEST_F(ViewCommands, LabelsInsideTheModelBeepAndShowOffUntilTheEyeLeavesIt) {
    // Places the toggle at the first position of panel 14, where the checks below read its state.
    testsupport::bindMenuToggle(14, onAxesLabels, 1);
    setZoom(0.9f, kMainWindowId);
    const int beeps = platformBeepCount();
    onAxesLabels(1);
    EXPECT_EQ(1, platformBeepCount() - beeps);
    EXPECT_EQ(1, gDisplaySettings.axeslabels) << "the setting stays on";
    EXPECT_EQ(0, gMenuPanels[14].toggles[0].state);
    EXPECT_EQ("Axes labels only displayed~if eyepoint outside model.", testsupport::postedMessage());
    // 0.9 / 0.85 is about 1.06, just past the limit of 1, so a single step brings the eye outside.
    onZoomOut();
    ASSERT_GE(main().zoom, 1.0f);
    EXPECT_EQ(1, gMenuPanels[14].toggles[0].state) << "shown again once the eye is outside";
    setZoom(1.1f, kMainWindowId);
    // 1.1 * 0.85 = 0.935 takes the eye inside again: the toggle goes off although the user did not
    // touch it, and the setting stays on.
    onZoomIn();
    EXPECT_EQ(0, gMenuPanels[14].toggles[0].state);
    EXPECT_EQ(1, gDisplaySettings.axeslabels);
}

TEST_F(ViewCommands, ACancelledCaptionStaysOffAndALongOneIsCut) {
    testsupport::bindMenuToggle(14, onCaptionX, 1);
    // With no answer given the prompt counts as cancelled, and the toggle has to return to off
    // along with the setting.
    gAnswerGiven = 0;
    onCaptionX(1);
    EXPECT_EQ(0, gDisplaySettings.xcaptiondpy);
    EXPECT_EQ(0, gMenuPanels[14].toggles[0].state);
    EXPECT_EQ("X axes caption cancelled.", testsupport::postedMessage());

    gAnswerGiven = 1;
    // 70 characters are entered and the first 60 are stored.
    gAnswer = std::string(70, 'c');
    onCaptionX(1);
    EXPECT_EQ(1, gDisplaySettings.xcaptiondpy);
    EXPECT_EQ(std::string(60, 'c'), gDisplaySettings.axescaption[0]);
    // Switching the caption off keeps its text, so switching it on again has no reason to ask and
    // the question count stands still.
    const int questions = gQuestions;
    onCaptionX(0);
    onCaptionX(1);
    EXPECT_EQ(questions, gQuestions) << "a caption that exists is not asked again";
}

// The axes' width and the rotation axes' width are stored separately: choosing 1 changes the first
// and leaves the second at 2.
TEST_F(ViewCommands, PixelWidthOneIsStoredWhileTheRotationAxesKeepTwo) {
    gModelSettings.axespixwid = 3;
    testsupport::ScriptedListUser user({1});
    onAxesPixelWidth(0, 0.0, nullptr);
    EXPECT_EQ(1, gModelSettings.axespixwid);
    EXPECT_EQ(2, gRotationAxesLineWidth);
    ASSERT_EQ(1u, user.seen().rows.size());
    // The star marks the width in force when the list opened, here the 3 set above, not the 1 that
    // was then chosen.
    const std::vector<std::string> rows = {"    1", "    2", "*   3", "    4", "---", "No selection"};
    EXPECT_EQ(rows, user.seen().rows[0]);
    testsupport::ScriptedListUser none({-101});
    onLabelsSize(0, 0.0, nullptr);
    EXPECT_EQ(2, gModelSettings.axeslabsize) << "no choice changes nothing";
}

// ---------------------------------------------------------------- LIGHTING

TEST_F(ViewCommands, ResetLightingListsItsRowsForOneAndTwoLights) {
    // Two settings are changed but only the azimuth row is checked, so specularity has to keep its
    // 0.9.
    gLighting.lightAzimuth = 40.0f;
    gLighting.specularity = 0.9f;
    gLighting.light2On = 0;
    testsupport::ScriptedListUser user({1, -101});
    onResetLighting();
    EXPECT_FLOAT_EQ(0.0f, gLighting.lightAzimuth);
    EXPECT_FLOAT_EQ(0.9f, gLighting.specularity);
    // With the second light off the list offers no rows for it.
    const std::vector<std::string> one = {"   Light azimuth", "   Light inclination", "   Light intensity",
                                          "   Ambience",      "   Specularity",        "   Smooth shading",
                                          "---",              "Reset all above",       "Retain all above",
                                          "No more resets"};
    EXPECT_EQ(one, user.seen().rows[0]);

    gLighting.light2On = 1;
    gLighting.light2Azimuth = 20.0f;
    gLighting.light2Intensity = 0.3f;
    // Row 9 restores the single light: the second light goes off and its intensity returns to 1,
    // but its azimuth keeps the 20 set above, as that belongs to another row.
    testsupport::ScriptedListUser two({9, -101});
    onResetLighting();
    EXPECT_EQ(0, gLighting.light2On) << "the single light source is back";
    EXPECT_FLOAT_EQ(1.0f, gLighting.light2Intensity);
    EXPECT_FLOAT_EQ(20.0f, gLighting.light2Azimuth);
    EXPECT_EQ("   Single light source", two.seen().rows[0][5]);

    gLighting.specularity = 0.9f;
    testsupport::ScriptedListUser retain({-104, -105, -101});
    const int frames = gFrames;
    onResetLighting();
    EXPECT_FLOAT_EQ(0.9f, gLighting.specularity);
    EXPECT_EQ(frames, gFrames) << "Retain all above resets and draws nothing";
    // Reset all above has checked the rows, but the click outside closes the list before they are
    // carried out.
    testsupport::ScriptedListUser outside({-104, -100});
    onResetLighting();
    EXPECT_FLOAT_EQ(0.9f, gLighting.specularity) << "a click outside resets nothing";
}

TEST_F(ViewCommands, LightsAndShadingStoreTheirSettings) {
    onLight1Azimuth(45.0f);
    onLight2Inclination(-30.0f);
    setLight2Intensity(0.25);
    setSceneAmbience(0.4);
    setMaterialSpecularity(0.1);
    onSecondLight(1);
    onSmoothShading(0);
    EXPECT_FLOAT_EQ(45.0f, gLighting.lightAzimuth);
    EXPECT_FLOAT_EQ(-30.0f, gLighting.light2Inclination);
    EXPECT_FLOAT_EQ(0.25f, gLighting.light2Intensity);
    EXPECT_FLOAT_EQ(0.4f, gLighting.ambience);
    EXPECT_FLOAT_EQ(0.1f, gLighting.specularity);
    EXPECT_EQ(1, gLighting.light2On);
    EXPECT_EQ(0, gLighting.gouraudShading);
    // Smooth shading is kept in two places, the lighting settings and the faces settings, and the
    // command has to keep them equal.
    EXPECT_EQ(0, gFacesDisplaySettings.gouraudShading);
}

// ---------------------------------------------------------------- TRANSPARENCY

TEST_F(ViewCommands, ZoneListsNameZonesFromTheTopAndApplyAsTheUserAsks) {
    resetZoneSwitches(3, 0);
    resetZoneTransparency();
    // Empty names leave just the zone numbers in the rows, which makes the expected texts exact.
    gModelTables.zoneNames.assign(256, "");
    {
        // The choices are zone numbers, not positions: zone 3 stands at the top of the list. Zone
        // n is stored at index n - 1, so choosing 3 and 2 sets the entries 2 and 1.
        testsupport::ScriptedListUser user({3, 2, -101});
        onZoneTransparencyDisplay();
        const std::vector<std::string> rows = {"   3)", "   2)", "   1)", "---", "   Immediate update",
                                               "All transparent", "All solid", "No more selections"};
        EXPECT_EQ(rows, user.seen().rows[0]);
        EXPECT_EQ(1, gFrames) << "without immediate update one frame at the end";
        EXPECT_EQ(0, gFacesDisplaySettings.zoneTransparent[0]);
        EXPECT_EQ(1, gFacesDisplaySettings.zoneTransparent[1]);
        EXPECT_EQ(1, gFacesDisplaySettings.zoneTransparent[2]);
    }
    resetZoneTransparency();
    // The frame checks in this test compare totals, so the count starts again from 0.
    gFrames = 0;
    {
        // -113 switches on Immediate update, which draws nothing by itself. The choices of zones 3
        // and 1 draw one frame each and closing the list adds one, which makes 3.
        testsupport::ScriptedListUser user({-113, 3, 1, -101});
        onZoneTransparencyDisplay();
        EXPECT_EQ(3, gFrames) << "one frame per choice, and one after the list";
        EXPECT_EQ(1, gFacesDisplaySettings.zoneTransparent[0]);
        EXPECT_EQ(1, gFacesDisplaySettings.zoneTransparent[2]);
    }
    // Index 1 is zone 2, the second of three rows counted from either end.
    gModelTables.zoneNames[1] = "Sand";
    {
        testsupport::ScriptedListUser user({-104, -101});
        onTransparencyColor();
        EXPECT_EQ("   2)     Sand", user.seen().rows[0][1]);
        for (int zone = 0; zone < 3; ++zone) EXPECT_EQ(0, gFacesDisplaySettings.zoneTransColor[zone]);
    }
    gModelTables.zoneNames.assign(256, "");
}

TEST_F(ViewCommands, AChangedZoneOnShowIsDrawnAgainWhicheverWayItsRowWent) {
    resetZoneSwitches(3, 0);
    resetZoneTransparency();
    gModelTables.zoneNames.assign(256, "");
    // Saved because SetUp does not reset it. The checks from here to the end are EXPECTs, which
    // carry on after a failure, so the last line still puts it back; an ASSERT in between would
    // leave the test before that.
    const PropertyDisplayState savedProperty = gPropertySetState;
    gPropertySetState.isoSurfaceSide = 0;  // levels hidden: transparency can show
    // Zone 2 starts out transparent, so choosing it once makes it solid. The redraw must depend on
    // the change and not on the zone ending up transparent.
    gFacesDisplaySettings.zoneTransparent[1] = 1;
    gFrames = 0;
    {
        testsupport::ScriptedListUser user({2, -101});
        onZoneTransparencyDisplay();
    }
    EXPECT_EQ(0, gFacesDisplaySettings.zoneTransparent[1]);
    EXPECT_EQ(1, gFrames) << "a zone made solid again is drawn solid";
    gFrames = 0;
    {
        testsupport::ScriptedListUser user({-104, -101});
        onTransparencyColor();
    }
    for (int zone = 0; zone < 3; ++zone) EXPECT_EQ(0, gFacesDisplaySettings.zoneTransColor[zone]);
    EXPECT_EQ(1, gFrames) << "new transparency colours are drawn while levels are hidden";
    gFrames = 0;
    // Hiding zone 1 separates storing from drawing: its choice is still recorded, but nothing on
    // show has changed.
    gZoneSwitches.zoneShown[0] = 0;
    {
        testsupport::ScriptedListUser user({1, -101});
        onZoneTransparencyDisplay();
    }
    EXPECT_EQ(1, gFacesDisplaySettings.zoneTransparent[0]);
    EXPECT_EQ(0, gFrames) << "a hidden zone draws nothing";
    gPropertySetState = savedProperty;
}

// Both zone lists of TRANSPARENCY are pop-ups while their zones fit a page (their command rows
// may take them past it) and show "---" above their command rows; with more zones than a
// page the scroll list keeps its command rows fixed without it.
TEST_F(ViewCommands, TheTransparencyListsShowTheSeparatorInThePopUpOnly) {
    struct Case {
        const char* list;
        void (*command)();
        int zones;
        bool separator;
    };
    // 20 and 21 zones lie on either side of the page limit: 20 still open the pop-up with its
    // separator, 21 go to the scroll list.
    const Case cases[] = {
        {"transparency display", onZoneTransparencyDisplay, 3, true},
        {"transparency colours", onTransparencyColor, 3, true},
        {"transparency display", onZoneTransparencyDisplay, 20, true},
        {"transparency colours", onTransparencyColor, 20, true},
        {"transparency display", onZoneTransparencyDisplay, 21, false},
        {"transparency colours", onTransparencyColor, 21, false},
    };
    gModelTables.zoneNames.assign(256, "");
    for (const Case& c : cases) {
        resetZoneSwitches(c.zones, 0);
        resetZoneTransparency();
        testsupport::ScriptedListUser user({-101});
        c.command();
        ASSERT_EQ(1u, user.seen().rows.size()) << c.list;
        const std::vector<std::string>& rows = user.seen().rows[0];
        EXPECT_EQ(c.separator, std::find(rows.begin(), rows.end(), "---") != rows.end())
            << c.list << " with " << c.zones << " zones";
        EXPECT_EQ("No more selections", rows.back()) << c.list << " with " << c.zones << " zones";
    }
}

TEST_F(ViewCommands, TheWarningThatIsosurfacesHideTransparencyOutlivesTheRedraw) {
    resetZoneSwitches(3, 0);
    resetZoneTransparency();
    gModelTables.zoneNames.assign(256, "");
    // The warning is due only while the property range is shown in full, so the test stops here if
    // that precondition does not hold.
    ASSERT_EQ(1, isFullInsidePropertyRange());
    clearMessages();
    // Immediate update is switched on so that frames are drawn between the choices, giving the
    // posted warning a chance to be lost.
    testsupport::ScriptedListUser user({-113, 3, 2, -101});
    onZoneTransparencyDisplay();
    EXPECT_GE(gFrames, 2) << "immediate update draws each choice";
    EXPECT_EQ("Warning: isosurfaces need~to be removed to~activate transparency", testsupport::postedMessage())
        << "waiting to be shown when the action ends, after every redraw";
}

TEST_F(ViewCommands, TransparencyLevelChosenFromItsList) {
    // Starts at a level other than the one chosen, so the 3 checked below has to come from the
    // list.
    gStippleKind = 2;
    testsupport::ScriptedListUser user({3});
    onAdjustTransparency();
    EXPECT_EQ(3, gStippleKind);
    EXPECT_EQ("   Medium", user.seen().rows[0][1]);
    // A click outside leaves the level chosen before, 3, in force.
    testsupport::ScriptedListUser none({-100});
    onAdjustTransparency();
    EXPECT_EQ(3, gStippleKind);
    // SetUp does not assign this global, so the starting value is put back by hand.
    gStippleKind = 2;
}
