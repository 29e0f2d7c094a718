// The surface snap driven by a real pointer: a user thread presses the middle button over a
// generated faces model whose top dips toward -x, through XTest, while the main loop takes
// the press and runs the snap. The cursor must land on the surface under the pointer, the
// query must name the block, zone and property range there and give the dip (corrected for
// feet over metres), a drag must keep the cursor on the surface and swallow typed keys, and
// a press on the background must change nothing and draw no frame. The pick tree must
// agree with the projection test of every shown polygon.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <atomic>
#include <cmath>
#include <vector>

#include "loaded_viewer.h"
#include "platform/events.h"
#include "support/one_press.h"
#include "support/screen_point.h"
#include "support/user_script.h"
#include "support/xtest_driver.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/cursor3d.h"
#include "viewer/commands/face_pick_tree.h"
#include "viewer/commands/picking.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/overlay_boxes.h"
#include "viewer/scene/scene_draw.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/projection.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/view_params.h"
#include "viewer/state/view_settings.h"

using namespace loading_test;

namespace {

constexpr double kSlope = 0.4;  // rise of the top per unit of x (model units, equal ranges)
constexpr double kDegrees = 57.29577951308232;

std::atomic<int> gFramesDrawn{0};
void countFrames(SceneLayer layer, int) {
    if (layer == SceneLayer::OverlayBoxes) ++gFramesDrawn;
}

class SnapXTest : public LoadedViewerTest {
protected:
    FacesFileDescription model() override {
        FacesFileDescription d;
        d.zones = 2;
        d.fault = true;
        d.zmax = 1000;  // a cube, so that the model's slope is the world's
        d.horizonSlope = kSlope;
        d.zUnits = zUnits();
        d.zoneProperties = {10.0, 20.0};
        return d;
    }
    virtual int zUnits() const { return 8; }

    void SetUp() override {
        LoadedViewerTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(user.isOpen()) << user.error();
        gMoveMode = 3;
        gDisplaySettings.snaptosurf = 1;
        setSceneLayerRecorder(countFrames);
    }
    void TearDown() override {
        setSceneLayerRecorder(nullptr);
        gDisplaySettings.snaptosurf = 0;
        LoadedViewerTest::TearDown();
    }

    // The top surface's local height over a local x.
    static double topAt(double x) { return 300.0 + kSlope * x; }

    // The screen pixel (top-down) of a model-local point.
    void pixelOf(const double local[3], int& sx, int& sy) {
        ASSERT_TRUE(testsupport::screenPixelOf(kMainWindowId, local, kMainLeft, kMainTop, kMainHeight, sx, sy));
    }

    void pressAt(int sx, int sy) { testsupport::clickWithOnePress(user, sx, sy, 2); }

    void expectOnTop(double tolerance) {
        EXPECT_NEAR(topAt(gCursor3dPosition[0]), gCursor3dPosition[2], 1e-6 * 1000) << "on the dipping top";
        (void)tolerance;
    }

    testsupport::XTestDriver user;
};

class SnapFeetXTest : public SnapXTest {
protected:
    int zUnits() const override { return 2; }  // feet, over metres
};

}  // namespace

TEST_F(SnapXTest, MiddlePressPutsTheCursorOnTheSurfaceAndNamesWhatIsThere) {
    const double target[3] = {-250.0, 0.0, topAt(-250.0)};  // world (250, 500, 700): block A, top zone
    int sx = 0, sy = 0;
    pixelOf(target, sx, sy);
    const int framesBefore = gFramesDrawn;
    pressAt(sx, sy);
    EXPECT_NEAR(target[0], gCursor3dPosition[0], 8.0);
    EXPECT_NEAR(target[1], gCursor3dPosition[1], 8.0);
    expectOnTop(0);
    EXPECT_GT(gFramesDrawn, framesBefore) << "the hit is drawn at once";
    ASSERT_EQ(1, gSurfaceQuery.valid);
    EXPECT_EQ("Block_A", gSurfaceQuery.volumeName[0]);
    EXPECT_EQ("Zone_2", gSurfaceQuery.volumeName[1]);
    EXPECT_GE(gSurfaceQuery.volumeIndex[2], 0) << "a property volume";
    EXPECT_NEAR(std::atan(kSlope) * kDegrees, gSurfaceQuery.dip, 0.05);
    EXPECT_NEAR(270.0, gSurfaceQuery.dipAzimuth, 0.5) << "rising toward +x, it dips to the west";

    const double otherBlock[3] = {250.0, -200.0, topAt(250.0)};
    pixelOf(otherBlock, sx, sy);
    pressAt(sx, sy);
    EXPECT_NEAR(otherBlock[0], gCursor3dPosition[0], 8.0);
    EXPECT_EQ("Block_B", gSurfaceQuery.volumeName[0]);
}

TEST_F(SnapFeetXTest, DipIsCorrectedForFeetOverMetres) {
    const double target[3] = {-250.0, 100.0, topAt(-250.0)};
    int sx = 0, sy = 0;
    pixelOf(target, sx, sy);
    pressAt(sx, sy);
    ASSERT_EQ(1, gSurfaceQuery.valid);
    EXPECT_NEAR(std::atan(kSlope / 3.280839895) * kDegrees, gSurfaceQuery.dip, 0.05);
}

TEST_F(SnapXTest, DragKeepsTheCursorOnTheSurfaceSwallowsKeysAndEndsAtTheRelease) {
    const double from[3] = {-300.0, -100.0, topAt(-300.0)}, to[3] = {-100.0, 150.0, topAt(-100.0)};
    int fx = 0, fy = 0, tx = 0, ty = 0;
    pixelOf(from, fx, fy);
    pixelOf(to, tx, ty);
    const double start[3] = {400, 400, 400};
    setCursor3dPosition(start);
    bool keysTyped = false;
    testsupport::gOnePressTaken = false;
    testsupport::UserThread script([&] {
        user.moveTo(fx, fy);
        user.press(2);
        testsupport::waitUntil([&] { return std::fabs(gCursor3dPosition[0] - from[0]) < 10.0; }, 5000);
        user.glideTo(tx, ty, 10, 10);
        keysTyped = user.tapKey("a") && user.tapKey("b");
        testsupport::waitUntil([&] { return std::fabs(gCursor3dPosition[0] - to[0]) < 10.0; }, 5000);
        user.release(2);
    });
    runMainLoop(testsupport::takeOnePress);
    script.join();
    ASSERT_TRUE(keysTyped);
    EXPECT_NEAR(to[0], gCursor3dPosition[0], 10.0);
    EXPECT_NEAR(to[1], gCursor3dPosition[1], 10.0);
    expectOnTop(0);
    PlatformMessage message;
    bool keyLeft = false;
    while (platformPeekMessage(message, true)) {
        keyLeft = keyLeft || message.type == kMsgKeyDown || message.type == kMsgChar;
    }
    EXPECT_FALSE(keyLeft) << "keys typed during the drag are swallowed";
}

TEST_F(SnapXTest, PressOnTheBackgroundChangesNothingAndDrawsNoFrame) {
    const double start[3] = {12.0, 34.0, 56.0};
    setCursor3dPosition(start);
    gSurfaceQuery.valid = 0;
    // The top right corner, far off the model.
    setupModelProjection(kMainWindowId, 1, 1);
    makeWindowCurrent(kMainWindowId);
    EXPECT_EQ(0, pickSurfacePoint(kMainWidth - 3, kMainHeight - 3, -2, 1));
    const int framesBefore = gFramesDrawn;
    pressAt(kMainLeft + kMainWidth - 3, kMainTop + 3);
    EXPECT_EQ(framesBefore, gFramesDrawn) << "a miss draws no frame";
    EXPECT_DOUBLE_EQ(12.0, gCursor3dPosition[0]);
    EXPECT_DOUBLE_EQ(56.0, gCursor3dPosition[2]);
}

TEST_F(SnapXTest, TheTreeFindsWhatTheProjectionTestOfEveryPolygonFinds) {
    setAzimuth(40.0f, -1);
    setInclination(55.0f, -1);
    redrawModelWindows(-1);
    FacePickTree tree;
    int hits = 0;
    for (int py = 20; py < kMainHeight; py += 37) {
        for (int px = 20; px < kMainWidth; px += 41) {
            PickPass direct, fast;
            ASSERT_EQ(1, makePickRay(kMainWindowId, px, py, direct.ray));
            fast.ray = direct.ray;
            pickFacesDirect(direct, gFacesModel);
            pickFacesWithTree(fast, gFacesModel, tree);
            const int d = chooseNearestHit(direct.hits, 1e20, false);
            const int f = chooseNearestHit(fast.hits, 1e20, false);
            ASSERT_EQ(d >= 0, f >= 0) << "pixel " << px << ", " << py;
            if (d < 0) continue;
            ++hits;
            const PickHit& a = direct.hits[d];
            const PickHit& b = fast.hits[f];
            EXPECT_EQ(a.volume, b.volume) << "pixel " << px << ", " << py;
            EXPECT_EQ(a.surface, b.surface) << "pixel " << px << ", " << py;
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(a.point[c], b.point[c], 1e-3) << "pixel " << px << ", " << py;
        }
    }
    EXPECT_GT(hits, 60) << "the model covers part of the window";
}

TEST_F(SnapXTest, CursorBoxIsDrawnWithItsFrameInTheForegroundColour) {
    setCursor3dOn(1, 0, 1);
    const OverlayBox& box = gOverlayBoxes[kBoxSurfaceQuery];
    ASSERT_EQ(1, box.visible);
    ASSERT_GT(box.width, 100) << "wide enough for its title and three columns";
    ASSERT_GT(box.height, 80);
    makeWindowCurrent(kMainWindowId);
    glDrawBuffer(GL_BACK);
    glViewport(0, 0, kMainWidth, kMainHeight);
    drawScene();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<unsigned char> pixels(static_cast<size_t>(kMainWidth) * kMainHeight * 3);
    glReadPixels(0, 0, kMainWidth, kMainHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    auto white = [&](int x, int y) {
        const unsigned char* p = &pixels[(static_cast<size_t>(y) * kMainWidth + x) * 3];
        return p[0] == 255 && p[1] == 255 && p[2] == 255;
    };
    // The left edge: white within two pixels of it at every height of the box.
    int edgeRows = 0;
    for (int y = box.y + 3; y < box.y + box.height - 3; ++y) {
        bool found = false;
        for (int x = box.x - 1; x <= box.x + 2; ++x) found = found || white(x, y);
        edgeRows += found ? 1 : 0;
    }
    EXPECT_EQ(box.height - 6, edgeRows) << "the frame in the foreground colour";
    int inside = 0, blackInside = 0;
    for (int y = box.y + 4; y < box.y + box.height - 4; ++y) {
        for (int x = box.x + 4; x < box.x + box.width - 4; ++x) {
            ++inside;
            const unsigned char* p = &pixels[(static_cast<size_t>(y) * kMainWidth + x) * 3];
            blackInside += p[0] == 0 && p[1] == 0 && p[2] == 0 ? 1 : 0;
        }
    }
    EXPECT_GT(blackInside, inside / 2) << "filled with the black background over the model";
    EXPECT_LT(blackInside, inside) << "with its texts in white";
    setCursor3dOn(0, 0, 0);
}
