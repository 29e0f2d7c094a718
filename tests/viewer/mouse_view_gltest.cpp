// Mouse view drags under Xvfb: the pointer is moved and the buttons are pressed and released
// through the windowing layer while the drag loop runs, then azimuth, inclination, zoom and
// look point are checked.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/events.h"
#include "platform/keys.h"
#include "platform/window.h"
#include "viewer/scene/scene_draw.h"
#include "viewer/shell/events.h"
#include "viewer/shell/mouse_view.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/vue_reader.h"
#include "support/gl_window_fixture.h"
#include "support/quarry_process.h"
#include "support/scratch_dir.h"
#include "viewer/shell/messages.h"
#include "viewer/state/vue_writer.h"

namespace {

// The script of a drag: called with the loop number (a new loop starts at step 0) and the
// step within it.
std::function<void(int loop, int step)> gScript;
int gLoop = -1;
void runScript(int step) {
    if (step == 0) ++gLoop;
    if (step > 2000) {
        ADD_FAILURE() << "the drag did not end";
        platformInjectButton(getWindowHandle(kMainWindowId), 1, false, 0, 0);
        platformInjectButton(getWindowHandle(kMainWindowId), 2, false, 0, 0);
        platformInjectButton(getWindowHandle(kMainWindowId), 3, false, 0, 0);
    }
    if (gScript) gScript(gLoop, step);
}

void movePointer(int x, int yUp) {
    warpCursor(0, 0, x);
    warpCursor(1, 0, yUp);
}

std::vector<int> gFrameKinds;  // gManipulationFrame of every frame's axes box
void recordFrame(SceneLayer layer, int) {
    if (layer == SceneLayer::AxesBox) gFrameKinds.push_back(gManipulationFrame);
}

}  // namespace

class MouseViewGl : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::openViewerWindows("800x600+10+20", "300x900+900+0"));
        main = getWindowHandle(kMainWindowId);
        ASSERT_NE(main, nullptr);
        setEventWindow(kMainWindowId);
        gDisplaySettings = DisplaySettings();
        gView = ViewGlobals();
        setModelExtents(0, 0, 0, 1000, 1000, 200);
        setLookPoint(500, 500, 100, 0, -1);
        setAzimuth(65, -1);
        setInclination(35, -1);
        setZoom(3.0f, -1);
        gMoveMode = 2;
        gMouseMode = 2;
        gTwoButtonMouse = 0;
        gRedrawSuppressed = 0;
        gLoop = -1;
        gScript = nullptr;
        gFrameKinds.clear();
        setDragStepHook(runScript);
        record = getWindowRecord(kMainWindowId);
        ASSERT_EQ(800, record->width);
        ASSERT_EQ(600, record->height);
    }

    void TearDown() override {
        setDragStepHook(nullptr);
        setSceneLayerRecorder(nullptr);
        gScript = nullptr;
        gTwoButtonMouse = 0;
        testsupport::closeViewerWindows();
    }

    static void drain() { testsupport::drainMessages(); }

    // Presses button (1 left, 2 middle, 3 right) at (x, y) (y upward on the screen), moves the
    // pointer by (dx, dy) in the drag's first step and releases the button a few steps later.
    void drag(int button, int x, int y, int dx, int dy) {
        movePointer(x, y);
        drain();
        PlatformWindow window = main;
        gScript = [=](int, int step) {
            if (step == 0) movePointer(x + dx, y + dy);
            if (step == 3) platformInjectButton(window, button, false, 0, 0);
        };
        manipulateViewWithMouse(-button);
    }

    PlatformWindow main = nullptr;
    WindowRecord* record = nullptr;
};

TEST_F(MouseViewGl, FullWidthRotateLeavesTheAzimuthUnchanged) {
    drag(1, 100, 500, 800, 0);
    EXPECT_NEAR(65.0f, record->azimuth, 1e-3) << "a turn of -360 degrees";
    EXPECT_NEAR(35.0f, record->inclination, 1e-3);
    EXPECT_NEAR(65.0f, gView.azimuth, 1e-3) << "the main window's view is in the globals";

    drag(1, 100, 500, 200, 0);  // a quarter turn to the right
    EXPECT_NEAR(65.0f - 90.0f + 360.0f, record->azimuth, 1e-3);
}

TEST_F(MouseViewGl, DraggingPastTheTopClampsTheInclinationAt90) {
    drag(1, 300, 100, 0, 700);
    EXPECT_FLOAT_EQ(90.0f, record->inclination);
    drag(1, 300, 900, 0, -60);  // 60 pixels down: 18 degrees lower
    EXPECT_NEAR(72.0f, record->inclination, 1e-3);
}

TEST_F(MouseViewGl, ZoomDragOf40PixelsScalesBy085) {
    drag(2, 300, 500, 0, -40);
    EXPECT_NEAR(3.0f * 0.85f, record->zoom, 1e-5) << "40 pixels down";
    drag(2, 300, 500, 0, 40);
    EXPECT_NEAR(3.0f, record->zoom, 1e-5) << "40 pixels up divides by 0.85";
    drag(2, 300, 500, 80, 10);
    EXPECT_NEAR(3.0f / (0.85f * 0.85f), record->zoom, 1e-4) << "the larger motion counts: 80 to the right";
}

TEST_F(MouseViewGl, PanMovesTheLookPointAcrossTheView) {
    setAzimuth(90, -1);
    setInclination(0, -1);
    drag(3, 300, 500, 40, 0);
    // Eye on +x: 40 pixels sideways swing the eye 2.5 degrees about the look point, which
    // moves by the chord: mostly along y, a little along x, not at all in z.
    const double d = 3.0 * gModelBounds.viewRadius;
    const double angle = 2.5 * M_PI / 180.0;
    EXPECT_NEAR(d * std::sin(angle), std::fabs(record->lookY - 500.0), 1e-6);
    EXPECT_NEAR(500.0 + d * (1.0 - std::cos(angle)), record->lookX, 1e-6);
    EXPECT_NEAR(100.0, record->lookZ, 1e-6);
}

// Far out and zoomed far out, one pan step carries the look point past the end of its range:
// the drag stops there and says so when it ends, and the view written then reads back whole.
TEST_F(MouseViewGl, PanStopsAtTheEndOfTheLookPointsRangeAndTheViewReadsBack) {
    testsupport::ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    setAzimuth(90, -1);
    setInclination(0, -1);
    setZoom(1e6f, -1);
    const double end = 1e15;
    struct Case {
        const char* what;
        double startY;
        int dx;
        double reached;
    };
    // 40 pixels sideways move the look point some 3e7 along y (towards -y for a drag to the
    // right, as the pan test above finds).
    const Case cases[] = {{"to the left, past the largest y", end - 1e6, -40, end},
                          {"to the right, past the smallest y", -end + 1e6, 40, -end}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setLookPoint(500, c.startY, 100, 0, -1);
        clearMessages();
        drag(3, 300, 500, c.dx, 0);
        EXPECT_EQ(c.reached, record->lookY) << "the pan stops at the end of the range";
        EXPECT_GT(std::fabs(record->lookX - 500.0), 1.0) << "the other coordinates still move";
        EXPECT_NE(std::string::npos, postedMessageText(1).find("Look point must be")) << postedMessageText(1);

        const std::string path = scratch.path() + "/pan.vue";
        ASSERT_EQ(1, writeVueFile(path.c_str(), 0));
        const std::map<std::string, std::string> written = testsupport::vueEntries(testsupport::readAll(path));
        ASSERT_EQ(1u, written.count("ylookpoint"));
        setLookPoint(500, 500, 100, 0, -1);
        clearMessages();
        int status = 1;
        readVueFile(path.c_str(), 0, 0, &status);
        EXPECT_EQ("", postedMessageText(2)) << "the view read without a refusal";
        EXPECT_EQ(c.reached, record->lookY) << "ylookpoint written as " << written.at("ylookpoint");
    }
}

TEST_F(MouseViewGl, TwoButtonMouseSwitchesBetweenDrags) {
    gTwoButtonMouse = 1;
    movePointer(300, 500);
    drain();
    PlatformWindow window = main;
    std::vector<int> loops;
    gScript = [&](int loop, int step) {
        if (step == 0) loops.push_back(loop);
        if (loop == 0 && step == 0) platformInjectButton(window, 3, true, 0, 0);  // right joins: zoom
        if (loop == 1 && step == 0) movePointer(300, 460);
        if (loop == 1 && step == 3) platformInjectButton(window, 1, false, 0, 0);  // left lifted: pan
        if (loop == 2 && step == 0) platformInjectButton(window, 3, false, 0, 0);  // right lifted: done
    };
    manipulateViewWithMouse(-1);
    EXPECT_EQ(3u, loops.size()) << "rotate, zoom, pan";
    EXPECT_NEAR(3.0f * 0.85f, record->zoom, 1e-5);
    EXPECT_NEAR(65.0f, record->azimuth, 1e-3) << "the rotation saw no motion";
}

TEST_F(MouseViewGl, WireframeDragEndsWithAFullDetailFrame) {
    gMouseMode = 0;
    gDisplaySettings.lineantialias = 1;
    setSceneLayerRecorder(recordFrame);
    int antialiasDuring = -1;
    movePointer(300, 500);
    drain();
    PlatformWindow window = main;
    gScript = [&](int, int step) {
        if (step == 0) movePointer(320, 500);
        if (step == 1) antialiasDuring = gDisplaySettings.lineantialias;
        if (step == 3) platformInjectButton(window, 1, false, 0, 0);
    };
    manipulateViewWithMouse(-1);
    EXPECT_EQ(0, antialiasDuring) << "no line smoothing while dragging a wireframe";
    EXPECT_EQ(1, gDisplaySettings.lineantialias);
    EXPECT_EQ(2, gMouseMode);
    ASSERT_GE(gFrameKinds.size(), 2u);
    EXPECT_EQ(1, gFrameKinds.front()) << "the drag step is a manipulation frame";
    EXPECT_EQ(0, gFrameKinds.back()) << "the last frame is drawn at full detail";
    EXPECT_EQ(0, gManipulationFrame);
}

TEST_F(MouseViewGl, ShiftHeldBetweenTwoDragsRotatesTwiceUntilShiftIsReleased) {
    gMoveMode = 3;
    gMouseMode = 2;  // Shift is the modifier of mouse mode 2
    setSceneLayerRecorder(recordFrame);
    movePointer(300, 500);
    drain();
    PlatformWindow window = main;
    std::vector<int> loops;
    gScript = [&](int loop, int step) {
        if (step == 0) loops.push_back(loop);
        if (step == 0) movePointer(loop == 0 ? 500 : 700, 500);  // 200 pixels right each time
        if (loop == 0 && step == 1) platformInjectKey(window, 'A', false);  // unrelated: ignored
        if (loop == 0 && step == 3) {
            platformInjectButton(window, 1, false, 0, 0);
            platformInjectButton(window, 1, true, 0, 0);  // Shift still held: the next drag
        }
        if (loop == 1 && step == 3) {
            platformInjectButton(window, 1, false, 0, 0);
            platformInjectKey(window, kVkShift, false);
        }
    };
    manipulateViewWithMouse(-1);
    EXPECT_EQ(2u, loops.size()) << "two rotations, then Shift's release ends it";
    EXPECT_NEAR(65.0f - 180.0f + 360.0f, record->azimuth, 1e-3) << "two quarter turns";
    for (int kind : gFrameKinds) EXPECT_EQ(1, kind) << "no full-detail frame in between";
    gMoveMode = 2;
}

TEST(MouseViewSteps, RotateZoomAndPanFormulas) {
    float azimuth = 10, inclination = 0;
    rotateViewStep(azimuth, inclination, 100, 0, 1000, 500);
    EXPECT_FLOAT_EQ(334.0f, azimuth) << "0 or less gains 360";
    azimuth = 350;
    rotateViewStep(azimuth, inclination, -100, 0, 1000, 500);
    EXPECT_NEAR(26.0f, azimuth, 1e-4) << "360 or more loses 360";
    azimuth = 10;
    rotateViewStep(azimuth, inclination, 10, 0, 360, 500);
    EXPECT_FLOAT_EQ(360.0f, azimuth) << "exactly 0 becomes 360";
    rotateViewStep(azimuth, inclination, 0, 1000, 360, 500);
    EXPECT_FLOAT_EQ(-90.0f, inclination);
    EXPECT_FLOAT_EQ(1e-7f, zoomViewStep(0.0f, 0, 40));
    EXPECT_NEAR(1.0f / 0.85f, zoomViewStep(1.0f, 40, -40), 1e-6) << "equal magnitudes take y";
}
