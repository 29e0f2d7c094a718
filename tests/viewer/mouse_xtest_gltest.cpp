// View drags made by a real pointer: a user thread presses, moves and releases through
// XTest over a loaded faces model while the main loop takes the events and runs the drag,
// exactly as a mouse would. The view must rotate, zoom (0.85 per 40 pixels) and pan by the
// pointer's moves, however the windowing system has queued them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "loaded_viewer.h"
#include "platform/events.h"
#include "platform/window.h"
#include "support/one_press.h"
#include "support/xtest_driver.h"
#include "viewer/scene/overlay_boxes.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/view_params.h"
#include "viewer/state/vue_reader.h"
#include "viewer/state/vue_writer.h"

using namespace loading_test;

class MouseXTest : public LoadedViewerTest {
protected:
    // The user presses button at (x, y) in the main window, moves by (dx, dy) (top-down
    // pixels) and releases, while the main loop handles the press.
    void dragWithPointer(int button, int x, int y, int dx, int dy) {
        testsupport::gOnePressTaken = false;
        testsupport::UserThread script([&] {
            user.moveTo(kMainLeft + x, kMainTop + y);
            user.press(button);
            user.moveTo(kMainLeft + x + dx, kMainTop + y + dy);
            user.release(button);
        });
        runMainLoop(testsupport::takeOnePress);
        script.join();
    }

    void setView(float azimuth, float inclination, float zoom) {
        setAzimuth(azimuth, -1);
        setInclination(inclination, -1);
        setZoom(zoom, -1);
    }

    void SetUp() override {
        LoadedViewerTest::SetUp();
        ASSERT_TRUE(user.isOpen()) << user.error();
        record = getWindowRecord(kMainWindowId);
    }

    testsupport::XTestDriver user;
    WindowRecord* record = nullptr;
};

TEST_F(MouseXTest, EachButtonDragsTheViewAsTheRealPointerMoves) {
    struct Case {
        const char* drag;
        int button, dx, dy;
        std::function<void(const WindowRecord&, const double look[3])> check;
    };
    const Case cases[] = {
        {"left: 80 right and 60 up rotate", 1, 80, -60,
         [](const WindowRecord& r, const double*) {
             EXPECT_NEAR(65.0f - 80.0f / 800.0f * 360.0f, r.azimuth, 1e-3);
             EXPECT_NEAR(35.0f + 60.0f / 600.0f * 180.0f, r.inclination, 1e-3);
             EXPECT_NEAR(3.0f, r.zoom, 1e-6);
         }},
        {"middle: 40 down zooms by 0.85", 2, 0, 40,
         [](const WindowRecord& r, const double*) {
             EXPECT_NEAR(3.0f * 0.85f, r.zoom, 1e-5);
             EXPECT_NEAR(65.0f, r.azimuth, 1e-4);
         }},
        {"middle: 80 up zooms by 1/0.85 twice", 2, 0, -80,
         [](const WindowRecord& r, const double*) { EXPECT_NEAR(3.0f / (0.85f * 0.85f), r.zoom, 1e-4); }},
        {"right: 40 sideways pans", 3, 40, 0,
         [](const WindowRecord& r, const double look[3]) {
             EXPECT_NEAR(65.0f, r.azimuth, 1e-4) << "panning does not turn";
             const double moved = std::hypot(r.lookX - look[0], r.lookY - look[1]);
             // 40 pixels swing the eye 2.5 degrees about the look point: the chord.
             const double d = 3.0 * gModelBounds.viewRadius;
             EXPECT_NEAR(2.0 * d * std::sin(1.25 * M_PI / 180.0), moved, 1e-6 * d);
             EXPECT_NEAR(look[2], r.lookZ, 1e-6 * d);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drag);
        setView(65.0f, 35.0f, 3.0f);
        if (c.button == 3) setInclination(0.0f, -1);
        const double look[3] = {record->lookX, record->lookY, record->lookZ};
        dragWithPointer(c.button, 300, 300, c.dx, c.dy);
        c.check(*record, look);
    }
}

TEST_F(MouseXTest, MiddleDragMovesTheInfoBoxAndAnOverlayBoxKeptInsideTheWindow) {
    gMoveMode = 3;  // picking: the middle button drags boxes
    OverlayBox& info = record->infoBox;
    ASSERT_EQ(1, info.visible);
    ASSERT_GT(info.height, 0) << "the first frame sized the info box";
    const int infoX = info.x, infoY = info.y;
    // Pressed 40 pixels inside its lower-left corner, moved 100 right and 30 up.
    dragWithPointer(2, infoX + 40, kMainHeight - (infoY + 40), 100, -30);
    EXPECT_EQ(infoX + 100, info.x);
    EXPECT_EQ(infoY + 30, info.y);

    OverlayBox& stereo = gOverlayBoxes[kBoxStereo];
    stereo.visible = 1;
    redrawModelWindows(-1);
    const int stereoY = stereo.y;
    // Moved until the pointer is 10 pixels inside the window's right edge, the box (wider
    // than that at any screen scale) past it.
    ASSERT_GT(stereo.width, 40);
    dragWithPointer(2, stereo.x + 20, kMainHeight - (stereo.y + 20), kMainWidth - 10 - (stereo.x + 20), 0);
    EXPECT_EQ(kMainWidth - stereo.width - 2, stereo.x) << "dragged past the right edge: drawn 2 pixels inside";
    EXPECT_EQ(stereoY, stereo.y);
    EXPECT_EQ(infoX + 100, info.x) << "the box on top took the press";
    stereo.visible = 0;
}

// A box dragged until the pointer has left the window and let go there, over no window of
// the program: the drag ends at the release (the X server gives it to the window of the
// press), and the box is kept inside the window.
TEST_F(MouseXTest, ABoxLetGoOutsideTheWindowEndsItsDragInsideIt) {
    gMoveMode = 3;  // picking: the middle button drags boxes
    OverlayBox& stereo = gOverlayBoxes[kBoxStereo];
    stereo.visible = 1;
    redrawModelWindows(-1);
    const int stereoY = stereo.y;
    dragWithPointer(2, stereo.x + 20, kMainHeight - (stereo.y + 20), kMainWidth + 30 - (stereo.x + 20), 0);
    EXPECT_EQ(kMainWidth - stereo.width - 2, stereo.x) << "let go past the right edge: drawn 2 pixels inside";
    EXPECT_EQ(stereoY, stereo.y);
    stereo.visible = 0;
}

// The colour key dragged with the real pointer stands at the same pixel after the view the
// program writes is read back, again and again, whatever the screen's scale: the place is
// read as it is written.
TEST_F(MouseXTest, TheColourKeyDraggedKeepsItsPlaceThroughViewsReadBack) {
    gMoveMode = 3;  // picking: the middle button drags boxes
    OverlayBox& info = record->infoBox;
    ASSERT_EQ(1, info.visible);
    const int startX = info.x, startY = info.y;
    dragWithPointer(2, startX + 40, kMainHeight - (startY + 40), 101, -37);
    const int placeX = info.x, placeY = info.y;
    ASSERT_EQ(startX + 101, placeX);
    const float savedScaleX = gScreenScaleX, savedScaleY = gScreenScaleY;
    const std::string path = (dir_ / "key.vue").string();
    struct Scale {
        float x, y;
    };
    for (const Scale& scale : {Scale{1.0f, 1.0f}, Scale{0.9375f, 1.0625f}}) {
        SCOPED_TRACE("screen scale " + std::to_string(scale.x));
        gScreenScaleX = scale.x;
        gScreenScaleY = scale.y;
        for (int round = 0; round < 3; ++round) {
            ASSERT_EQ(1, writeVueFile(path.c_str(), 0));
            info.x = info.y = 7;
            int status = 1;
            readVueFile(path.c_str(), 0, 0, &status);
            ASSERT_EQ(0, status);
            EXPECT_EQ(placeX, info.x) << "read " << round + 1;
            EXPECT_EQ(placeY, info.y) << "read " << round + 1;
        }
    }
    gScreenScaleX = savedScaleX;
    gScreenScaleY = savedScaleY;
}

// The colour key dragged past an edge of the window stops 2 pixels inside it, as every box
// does: it can be grabbed again, and the place the view is written with reads back.
TEST_F(MouseXTest, TheColourKeyDraggedPastAnEdgeStopsInsideTheWindow) {
    gMoveMode = 3;  // picking: the middle button drags boxes
    OverlayBox& info = record->infoBox;
    ASSERT_EQ(1, info.visible);
    const std::string path = (dir_ / "edge.vue").string();
    struct Case {
        const char* edge;
        int dx, dy;  // top-down pixels
    };
    // The pointer stays in the window; the key's corner goes 15 pixels past the edge.
    const int startX = 300, startY = 300;
    for (const Case& c : {Case{"left", -315, 0}, Case{"bottom", 0, 315}}) {
        SCOPED_TRACE(c.edge);
        info.setCorner(startX, startY);
        redrawModelWindows(-1);
        dragWithPointer(2, startX + 20, kMainHeight - (startY + 20), c.dx, c.dy);
        const int placeX = info.x, placeY = info.y;
        EXPECT_EQ(c.dx < 0 ? 2 : startX, placeX);
        EXPECT_EQ(c.dy > 0 ? 2 : startY, placeY);
        ASSERT_EQ(1, writeVueFile(path.c_str(), 0));
        info.x = info.y = 7;
        int status = 1;
        readVueFile(path.c_str(), 0, 0, &status);
        ASSERT_EQ(0, status);
        EXPECT_EQ(placeX, info.x) << "read back";
        EXPECT_EQ(placeY, info.y) << "read back";
    }
}
// A drag of the colour key released over the menu window ends there, with the key kept
// inside the model window; it does not wait for another release in the model window.
TEST_F(MouseXTest, AKeyDragReleasedOverTheMenuWindowEndsThere) {
    gMoveMode = 3;  // picking: the middle button drags boxes
    OverlayBox& info = record->infoBox;
    ASSERT_EQ(1, info.visible);
    const int startX = info.x, startY = info.y;
    int menuLeft = 0, menuTop = 0, menuWidth = 0, menuHeight = 0;
    ASSERT_TRUE(platformGetClientRect(getWindowHandle(kMenuWindowId), menuLeft, menuTop, menuWidth, menuHeight));
    const int pressX = kMainLeft + startX + 20, pressY = kMainTop + kMainHeight - (startY + 20);
    testsupport::gOnePressTaken = false;
    testsupport::UserThread script([&] {
        user.moveTo(pressX, pressY);
        user.press(2);
        // The outline follows the pointer before it leaves the window, as a user's drag does.
        testsupport::XTestDriver::pause(300);
        user.moveTo(menuLeft + menuWidth / 2, pressY);
        testsupport::XTestDriver::pause(100);
        user.release(2);
        // A drag still under way would end only at this click in the model window.
        testsupport::XTestDriver::pause(500);
        user.moveTo(kMainLeft + kMainWidth / 2, kMainTop + kMainHeight / 2);
        user.press(2);
        user.release(2);
    });
    runMainLoop(testsupport::takeOnePress);
    script.join();
    EXPECT_EQ(kMainWidth - info.width - 2, info.x) << "the key at the right edge, where the release left it";
    EXPECT_EQ(startY, info.y);
    testsupport::drainMessages();
}
