// The surface snap on a 3D grid shown as cubes: a middle press puts the 3D cursor on the
// face of the grid's cut box under the pointer, for a grid whose z goes up and for a depth
// grid (z down, drawn mirrored), whose cubes the ray missed. Once through the snap itself,
// once by a real middle click at the X server (XTest) taken by the main loop.
#include <gtest/gtest.h>

#include <cmath>

#include "grid3d_support.h"
#include "loading_support.h"
#include "support/gl_window_fixture.h"
#include "support/one_press.h"
#include "support/screen_point.h"
#include "support/user_script.h"
#include "support/xtest_driver.h"
#include "tools/lib/grid_writer.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/cursor3d.h"
#include "viewer/commands/picking.h"
#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/model_lists.h"
#include "viewer/shell/events.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/projection.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

using namespace loading_test;

namespace {

constexpr int kLeft = 10, kTop = 20, kWidth = 800, kHeight = 600;

class GridPickTest : public LoadingTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        LoadingTest::SetUp();
        ASSERT_TRUE(user.isOpen()) << user.error();
        installGrid3dModel();
        ASSERT_TRUE(testsupport::openViewerWindows("800x600+10+20", "300x900+900+0"));
        tools::GridFilePlan plan = grid3d_test::gridPlan(false);
        plan.writeSpaceToken = true;
        plan.space = tools::boxSpace(0, 100, 0, 50, 1000, 1010);
        plan.space.xyUnits = 8;
        plan.space.zUnits = GetParam() ? (8 | 0x1000) : 8;  // metres downward, or up
        ASSERT_TRUE(tools::writeGridFile((dir_ / "poro.3grd").string(), plan));
        makeCycle({"poro.3grd"});
        int error = -1;
        ASSERT_EQ(1, loadCycleEntry(gFileCycle, nullptr, 1, 1, &error)) << slot(3);
        setupModelRanges(1, 0);
        ASSERT_NE(gGrid3dModel, nullptr);
        gMoveMode = 3;
        gDisplaySettings.snaptosurf = 1;
        setEventWindow(kMainWindowId);
        redrawModelWindows(-1);
        testsupport::drainMessages();
    }
    void TearDown() override {
        gDisplaySettings.snaptosurf = 0;
        testsupport::closeViewerWindows();
        LoadingTest::TearDown();
    }
    // Presses the middle button's snap at the window pixel of a model-local point.
    int snapAt(const double local[3]) {
        int sx = 0, sy = 0;
        EXPECT_TRUE(testsupport::screenPixelOf(kMainWindowId, local, kLeft, kTop, kHeight, sx, sy));
        makeWindowCurrent(kMainWindowId);
        return pickSurfacePoint(sx - kLeft, kHeight - (sy - kTop), -2, 1);
    }
    // The same by a middle click at the X server, which the main loop takes.
    void clickAt(const double local[3]) {
        int sx = 0, sy = 0;
        ASSERT_TRUE(testsupport::screenPixelOf(kMainWindowId, local, kLeft, kTop, kHeight, sx, sy));
        testsupport::clickWithOnePress(user, sx, sy, 2);
    }

    testsupport::XTestDriver user;
};

}  // namespace

// The top face as the user sees it: Z 1000 of a depth grid (z down, shown mirrored), Z 1010
// of a grid whose z goes up; the cursor box shows local + centre.
TEST_P(GridPickTest, APressOnTheCubesPutsTheCursorOnTheTopFaceUnderThePointer) {
    const bool downward = GetParam();
    const double centreZ = gModelBounds.center[2];
    const double topZ = downward ? 1000.0 : 1010.0;
    const double top[3] = {10.0, 5.0, topZ - centreZ};
    const double start[3] = {0.0, 0.0, 0.0};
    setCursor3dPosition(start);
    snapAt(top);
    EXPECT_NEAR(gCursor3dPosition[0], top[0], 1.0);
    EXPECT_NEAR(gCursor3dPosition[1], top[1], 1.0);
    EXPECT_NEAR(gCursor3dPosition[2] + centreZ, topZ, 0.05) << "the cursor box's Z";

    const double other[3] = {-30.0, -10.0, topZ - centreZ};
    clickAt(other);
    EXPECT_NEAR(gCursor3dPosition[0], other[0], 1.0);
    EXPECT_NEAR(gCursor3dPosition[1], other[1], 1.0);
    EXPECT_NEAR(gCursor3dPosition[2] + centreZ, topZ, 0.05) << "a click at the screen";
}

INSTANTIATE_TEST_SUITE_P(DownwardOrUp, GridPickTest, ::testing::Bool());
