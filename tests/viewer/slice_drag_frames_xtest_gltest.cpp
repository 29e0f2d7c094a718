// A 3D grid in a rotated and in a three-dimensional frame worked by a real pointer. Its cut
// handles run along the frame's own axes, so a user thread presses on the X handle at one
// node and glides along the frame's X edge (not the world's) to another through XTest while
// the main loop runs the drag; the cut on the window's chair side follows. A middle press on
// a planar slice snaps the 3D cursor onto the slice at the cell under the pointer. The points
// the pointer aims at come from the frame's origin and axes, as the grid file states them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "loading_support.h"
#include "support/gl_window_fixture.h"
#include "support/one_press.h"
#include "support/screen_point.h"
#include "support/user_script.h"
#include "support/xtest_driver.h"
#include "tools/lib/grid_writer.h"
#include "grid/ren3grd.h"
#include "viewer/commands/slice_drag.h"
#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/model_lists.h"
#include "viewer/shell/events.h"
#include "viewer/commands/cursor3d.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/projection.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

using namespace loading_test;

namespace {

constexpr int kLeft = 10, kTop = 20, kWidth = 800, kHeight = 600;
constexpr int kNodes = 11;

// A frame as its file gives it: origin and the three full-length axis vectors.
struct Frame {
    const char* name;
    double origin[3];
    double axes[9];
    bool rotated;  // stored as a box rotated about the vertical (else as a 3-D frame)
    double angle;
};

// A box 1000 x 600 x 400 turned 0.6 rad clockwise; a frame whose axes all lean.
const Frame kRotated = {"rotated",
                        {5000, 8000, 100},
                        {1000 * std::cos(0.6), -1000 * std::sin(0.6), 0, 600 * std::sin(0.6), 600 * std::cos(0.6), 0,
                         0, 0, 400},
                        true,
                        0.6};
const Frame kThreeD = {"3-D", {5000, 8000, 100}, {800, 500, 100, -300, 500, 0, 0, 60, 400}, false, 0.0};

class FramedSliceDragXTest : public LoadingTest {
protected:
    void SetUp() override {
        LoadingTest::SetUp();
        ASSERT_TRUE(user.isOpen()) << user.error();
        installGrid3dModel();
        ASSERT_TRUE(testsupport::openViewerWindows("800x600+10+20", "300x900+900+0"));
    }
    void TearDown() override {
        setSliceDragSelected(0);
        setCutSliderHandleSelected(0);
        gGridPlanePick = 0;
        testsupport::closeViewerWindows();
        LoadingTest::TearDown();
    }

    // Loads an 11 x 11 x 11 grid in the frame as the primary model.
    void load(const Frame& frame) {
        frame_ = frame;
        tools::GridFilePlan plan;
        plan.is3d = true;
        plan.nx = plan.ny = plan.nz = kNodes;
        for (int n = 0; n < kNodes * kNodes * kNodes; ++n) plan.values.push_back(static_cast<float>(n % 7));
        plan.writeSpaceToken = true;
        if (frame.rotated) {
            plan.space = tools::rotatedSpace(frame.origin[0], frame.origin[1], frame.origin[2], 1000, 600, 400,
                                             frame.angle);
        } else {
            plan.space = tools::frameSpace(frame.origin, frame.axes);
        }
        const std::string name = std::string(frame.rotated ? "rotated" : "framed") + ".3grd";
        ASSERT_TRUE(tools::writeGridFile((dir_ / name).string(), plan));
        makeCycle({name.c_str()});
        int error = -1;
        ASSERT_EQ(1, loadCycleEntry(gFileCycle, nullptr, 1, 1, &error));
        setupModelRanges(1, 0);
        ASSERT_NE(gGrid3dModel, nullptr);
        ASSERT_TRUE(isRotatedFrame());
        gMoveMode = 3;
        gMouseMode = 2;
        gTwoButtonMouse = 0;
        setSliceDragSelected(1);
        setEventWindow(gMainWindowId);
        setAzimuth(20.0f, -1);
        setZoom(2.0f, -1);
    }

    // The screen point (top-down) of node i's X handle: along the frame's first axis, at the
    // ends of the other two that the window's chair sides choose.
    void handlePoint(int i, int& sx, int& sy) {
        const WindowRecord& record = *getWindowRecord(gMainWindowId);
        const double along[3] = {static_cast<double>(i - 1) / (kNodes - 1), static_cast<double>(record.cutSide[1]),
                                 static_cast<double>(record.cutSide[2])};
        framePoint(along, sx, sy);
    }

    // The screen point (top-down) of the point at fractions f of the frame's three axes.
    void framePoint(const double f[3], int& sx, int& sy) {
        redrawModelWindows(-1);
        testsupport::drainMessages();
        double p[3];
        for (int c = 0; c < 3; ++c) {
            p[c] = frame_.origin[c] - gModelBounds.center[c];
            for (int a = 0; a < 3; ++a) p[c] += f[a] * frame_.axes[3 * a + c];
        }
        ASSERT_TRUE(testsupport::screenPixelOf(gMainWindowId, p, kLeft, kTop, kHeight, sx, sy));
    }

    // Presses on node from's X handle, glides along the frame's X edge to node to's, releases.
    void dragAlongX(int from, int to) {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        handlePoint(from, x0, y0);
        handlePoint(to, x1, y1);
        ASSERT_TRUE(x0 > kLeft && x0 < kLeft + kWidth && y0 > kTop && y0 < kTop + kHeight) << x0 << "," << y0;
        ASSERT_GT(std::hypot(x1 - x0, y1 - y0), 40.0) << "the handle runs across the screen";
        testsupport::dragWithOnePress(user, x0, y0, x1, y1);
    }

    void resetCuts() {
        for (int axis = 0; axis < 3; ++axis) {
            gGrid3dModel->setSliceMinIndex(axis, 1);
            gGrid3dModel->setSliceMaxIndex(axis, kNodes);
        }
    }

    // The X cut the window's chair side moves, and the one that stays.
    int movedXCut() const { return gGrid3dModel->sliceIndex[sideX() == 1 ? 3 : 0]; }
    int otherXCut() const { return gGrid3dModel->sliceIndex[sideX() == 1 ? 0 : 3]; }
    int sideX() const { return getWindowRecord(gMainWindowId)->cutSide[0]; }

    // The fractions of the frame's axes at a world point (Cramer's rule on the frame's axes).
    void fractionsAt(const double world[3], double f[3]) const {
        const double* a = frame_.axes;
        auto det = [](const double* c0, const double* c1, const double* c2) {
            return c0[0] * (c1[1] * c2[2] - c1[2] * c2[1]) - c1[0] * (c0[1] * c2[2] - c0[2] * c2[1]) +
                   c2[0] * (c0[1] * c1[2] - c0[2] * c1[1]);
        };
        const double d[3] = {world[0] - frame_.origin[0], world[1] - frame_.origin[1], world[2] - frame_.origin[2]};
        const double whole = det(a, a + 3, a + 6);
        f[0] = det(d, a + 3, a + 6) / whole;
        f[1] = det(a, d, a + 6) / whole;
        f[2] = det(a, a + 3, d) / whole;
    }

    testsupport::XTestDriver user;
    Frame frame_ = kRotated;
};

TEST_F(FramedSliceDragXTest, ADragAlongTheFramesXHandleMovesTheCutByNodes) {
    for (const Frame* frame : {&kRotated, &kThreeD}) {
        SCOPED_TRACE(frame->name);
        load(*frame);
        resetCuts();
        setCutSliderHandleSelected(1);
        dragAlongX(4, 8);
        EXPECT_EQ(movedXCut(), 8) << "the cut on the window's chair side follows to node 8";
        EXPECT_EQ(otherXCut(), sideX() == 1 ? 1 : kNodes) << "the other X cut stays";
        EXPECT_EQ(gGrid3dModel->sliceIndex[4], kNodes) << "no Y cut moved";
        unloadPrimaryModel(1);
    }
}

TEST_F(FramedSliceDragXTest, APickedDragInARotatedFrameTakesTheFractionAlongItsAxis) {
    load(kRotated);
    resetCuts();
    setCutSliderHandleSelected(0);
    dragAlongX(3, 7);
    // The fine position is a fraction of the frame's X length, 0.6 at node 7; the grid cuts
    // at its nearest node.
    const double fraction = sideX() == 1 ? gGridCut.upperFraction[0] : gGridCut.lowerFraction[0];
    EXPECT_NEAR(fraction, 0.6, 0.02);
    EXPECT_EQ(movedXCut(), 7);
    EXPECT_EQ(otherXCut(), sideX() == 1 ? 1 : kNodes);
}

TEST_F(FramedSliceDragXTest, PlanePickingMovesThePlanarSliceAlongTheFramesAxis) {
    load(kThreeD);
    gGridPlanePick = 1;
    gGrid3dModel->planar[0] = 1;
    dragAlongX(2, 9);
    EXPECT_EQ(gGrid3dModel->planarPosition[0], 9);
    EXPECT_EQ(gGrid3dModel->planarPosition[1], kNodes / 2 + 1) << "the Y plane stays";
}

TEST_F(FramedSliceDragXTest, AMiddlePressOnASliceFindsTheCellUnderThePointer) {
    for (const Frame* frame : {&kRotated, &kThreeD}) {
        SCOPED_TRACE(frame->name);
        load(*frame);
        setSliceDragSelected(0);
        ModelGrid3d& grid = *gGrid3dModel;
        grid.requestedMode = kGrid3dSlicesOnly;
        grid.planar[0] = 1;
        grid.planar[1] = grid.planar[2] = 0;
        grid.planarPosition[0] = 4;  // node index 3: 0.3 of the X axis
        grid.slicesDirty = 1;
        gDisplaySettings.snaptosurf = 1;
        // Node (3, 4, 7) lies on the slice, under the pointer at 0.42 and 0.68 of Y and Z.
        const double target[3] = {0.3, 0.42, 0.68};
        int sx = 0, sy = 0;
        framePoint(target, sx, sy);
        testsupport::clickWithOnePress(user, sx, sy, 2);
        gDisplaySettings.snaptosurf = 0;
        double world[3], f[3];
        for (int c = 0; c < 3; ++c) world[c] = gCursor3dPosition[c] + gModelBounds.center[c];
        fractionsAt(world, f);
        EXPECT_NEAR(f[0], 0.3, 1e-4) << "the cursor lies on the slice";
        EXPECT_NEAR(f[1], target[1], 0.03) << "under the pointer, within a few pixels";
        EXPECT_NEAR(f[2], target[2], 0.03);
        int node[3];
        for (int a = 0; a < 3; ++a) node[a] = static_cast<int>(std::lround(f[a] * (kNodes - 1)));
        EXPECT_EQ(node[0], 3);
        EXPECT_EQ(node[1], 4);
        EXPECT_EQ(node[2], 7);
        ASSERT_EQ(grid.renderer->applyIndicatorMask(), 0);
        const float* value = grid.renderer->valueAt(node[0], node[1], node[2]);
        ASSERT_NE(value, nullptr);
        EXPECT_FLOAT_EQ(*value, static_cast<float>((3 + 4 * kNodes + 7 * kNodes * kNodes) % 7)) << "the cell's value";
        unloadPrimaryModel(1);
    }
}

}  // namespace
