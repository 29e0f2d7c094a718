// Cuts of a 3D grid dragged by a real pointer: a grid is loaded as the primary model, the
// MANIPULATE menu's slice selection is set (as its menu will), and a user thread presses on
// the X handles along the model's edge and glides along it through XTest while the main loop
// runs the drag. The window's X chair side decides whether the upper or the lower cut
// follows; on a grid that draws nothing the drag says so. The handles' names, the picked
// positions and the snapping are checked in tables.
// The grid's planar slices are moved as a user moves them: with the 3D GRID menu on show
// (where " Planar slice picking" is switched on) and no slice selection, the user thread
// turns plane picking on with its key (Ctrl+[), drags along the X handles, then steps the
// menu's " X grid slice location" slider by its right arrow: the slice follows the pointer
// and the slider follows the slice. A plane that is not shown keeps its dragged place and the
// warning that says so stays. A step of the ANIMATION menu's sweep moves the slider too, and
// a reset of the grid's rendering ends plane picking and puts the sliders in the middle.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "loading_support.h"
#include "support/gl_window_fixture.h"
#include "support/menu_windows.h"
#include "support/one_press.h"
#include "support/screen_point.h"
#include "support/user_script.h"
#include "support/xtest_driver.h"
#include "grid/ren3grd.h"
#include "tools/lib/grid_writer.h"
#include "viewer/commands/grid3d_commands.h"
#include "viewer/commands/slice_drag.h"
#include "viewer/menus/menu_builders.h"
#include "viewer/menus/menu_system.h"
#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/model_lists.h"
#include "viewer/shell/animation.h"
#include "viewer/shell/events.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_setup.h"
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

class SliceDragXTest : public LoadingTest {
protected:
    void SetUp() override {
        LoadingTest::SetUp();
        ASSERT_TRUE(user.isOpen()) << user.error();
        installGrid3dModel();
        ASSERT_TRUE(testsupport::openViewerWindows("800x600+10+20", "300x900+900+0"));
        tools::GridFilePlan plan;
        plan.is3d = true;
        plan.nx = plan.ny = plan.nz = kNodes;
        plan.box[1] = plan.box[3] = 1000, plan.box[5] = 1000;
        for (int n = 0; n < kNodes * kNodes * kNodes; ++n) plan.values.push_back(static_cast<float>(n % 7));
        ASSERT_TRUE(tools::writeGridFile((dir_ / "cube.3grd").string(), plan));
        makeCycle({"cube.3grd"});
        int error = -1;
        ASSERT_EQ(1, loadCycleEntry(gFileCycle, nullptr, 1, 1, &error));
        setupModelRanges(1, 0);
        ASSERT_NE(gGrid3dModel, nullptr);
        gMoveMode = 3;
        gMouseMode = 2;
        gTwoButtonMouse = 0;
        setSliceDragSelected(1);
        setCutSliderHandleSelected(1);
        setEventWindow(gMainWindowId);
    }
    void TearDown() override {
        setSliceDragSelected(0);
        setCutSliderHandleSelected(0);
        gDisplaySettings.chairaxmarkers = 0;
        testsupport::closeViewerWindows();
        LoadingTest::TearDown();
    }

    // The screen point (top-down) of node i's X handle in the main window as now viewed.
    void handlePoint(int i, int& sx, int& sy) {
        redrawModelWindows(-1);
        testsupport::drainMessages();
        const WindowRecord& record = *getWindowRecord(gMainWindowId);
        const ModelGrid3d& grid = *gGrid3dModel;
        double p[3];
        p[0] = grid.box[0] + (i - 1) * grid.spacing[0] - gModelBounds.center[0];
        for (int axis = 1; axis < 3; ++axis) {
            p[axis] = (record.cutSide[axis] == 1 ? grid.box[2 * axis + 1] : grid.box[2 * axis]) - gModelBounds.center[axis];
        }
        ASSERT_TRUE(testsupport::screenPixelOf(gMainWindowId, p, kLeft, kTop, kHeight, sx, sy));
    }

    // Presses on node from's X handle, glides along the edge to node to's and releases.
    void dragAlongX(int from, int to) {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        handlePoint(from, x0, y0);
        handlePoint(to, x1, y1);
        ASSERT_TRUE(x0 > kLeft && x0 < kLeft + kWidth && y0 > kTop && y0 < kTop + kHeight) << x0 << "," << y0;
        testsupport::dragWithOnePress(user, x0, y0, x1, y1);
    }

    testsupport::XTestDriver user;
};

TEST_F(SliceDragXTest, ALeftDragOnAnXHandleMovesTheCutOnTheWindowsChairSide) {
    // Two views from opposite sides of the X axis: one window side each.
    int sidesSeen = 0;
    for (float azimuth : {65.0f, 245.0f}) {
        gGrid3dModel->resetSliceIndices();
        for (int axis = 0; axis < 3; ++axis) {
            gGrid3dModel->setSliceMinIndex(axis, 1);
            gGrid3dModel->setSliceMaxIndex(axis, kNodes);
        }
        setAzimuth(azimuth, -1);
        setZoom(2.2f, -1);
        redrawModelWindows(-1);
        testsupport::drainMessages();
        const int side = getWindowRecord(gMainWindowId)->cutSide[0];
        sidesSeen |= 1 << side;
        // MANIPULATE built as the menu window would show it: its X cut sliders follow.
        initMenu(1, 0);
        dragAlongX(4, 8);
        const MenuRangeSlider& slider = gMenuPanels[1].rangeSliders[gMenuRoles.manipulateSlice[0]];
        const MenuTripleSlider& chairSlider = gMenuPanels[1].tripleSliders[gMenuRoles.manipulateChairSlice[0]];
        EXPECT_EQ(slider.indices[0], gGrid3dModel->sliceIndex[0] - 1) << "azimuth " << azimuth;
        EXPECT_EQ(slider.indices[1], gGrid3dModel->sliceIndex[3] - 1) << "azimuth " << azimuth;
        EXPECT_DOUBLE_EQ(slider.realValues[side == 1 ? 1 : 0], 700.0);
        EXPECT_EQ(chairSlider.indices[side == 1 ? 2 : 0], 7);
        if (side == 1) {
            EXPECT_EQ(gGrid3dModel->sliceIndex[3], 8) << "azimuth " << azimuth << ": the upper X cut follows";
            EXPECT_EQ(gGrid3dModel->sliceIndex[0], 1) << "the lower X cut stays";
        } else {
            EXPECT_EQ(gGrid3dModel->sliceIndex[0], 8) << "azimuth " << azimuth << ": the lower X cut follows";
            EXPECT_EQ(gGrid3dModel->sliceIndex[3], kNodes) << "the upper X cut stays";
        }
        EXPECT_DOUBLE_EQ(gGrid3dModel->sliceLocation[side == 1 ? 3 : 0], 700.0);
        EXPECT_EQ(gGridCut.upperIndex[0] == 8 || gGridCut.lowerIndex[0] == 8, true) << "the scene's cut follows the grid";
        EXPECT_EQ(gGrid3dModel->slicesDirty, 0) << "the grid's cut box took the new cut in the redraw";
        EXPECT_EQ(gGrid3dModel->renderer->cutBox.i1 - gGrid3dModel->renderer->cutBox.i0, side == 1 ? 7 : 3);
    }
    EXPECT_EQ(sidesSeen, 3) << "both chair sides were tried";
}

TEST_F(SliceDragXTest, WithChairMarkersAPickOutsideTheCutsOnlyBeeps) {
    ModelGrid3d& grid = *gGrid3dModel;
    grid.chairMode = 1;
    gDisplaySettings.chairaxmarkers = 1;
    grid.setSliceMinIndex(0, 5);
    grid.setSliceMaxIndex(0, 9);
    // The picked drag, on the grid, through the real pointer: a place outside 5..9 only beeps.
    setCutSliderHandleSelected(0);
    setAzimuth(65.0f, -1);
    setZoom(2.2f, -1);
    const int before[3] = {grid.sliceIndex[6], grid.sliceIndex[0], grid.sliceIndex[3]};
    dragAlongX(2, 3);
    EXPECT_EQ(grid.sliceIndex[6], before[0]) << "the chair cut stays";
    EXPECT_EQ(grid.sliceIndex[0], before[1]);
    EXPECT_EQ(grid.sliceIndex[3], before[2]);
    // Inside the cuts the chair cut follows the pointer to the node nearest the pick.
    dragAlongX(6, 7);
    EXPECT_EQ(grid.sliceIndex[6], 7);
    EXPECT_EQ(grid.sliceIndex[0], 5);
    EXPECT_EQ(grid.sliceIndex[3], 9);
}

// The planar slices with the 3D GRID menu on show in the menu window (300 x 900 at (900, 0)),
// the program giving no slice selection of its own.
class GridPlaneDragXTest : public SliceDragXTest {
protected:
    void SetUp() override {
        SliceDragXTest::SetUp();
        if (HasFatalFailure()) return;
        setSliceDragSelected(0);
        setCutSliderHandleSelected(0);
        testsupport::openMenuSystem();
        initMenu(0, 0);
        ModelGrid3d& grid = *gGrid3dModel;
        grid.requestedMode = kGrid3dSlicesOnly;
        grid.planar[0] = 1;
        grid.slicesDirty = 1;
        setAzimuth(65.0f, -1);
        setZoom(2.2f, -1);
        ASSERT_TRUE(testsupport::showMenuAfresh(kGrid3dMenu));
    }
    void TearDown() override {
        gGridPlanePick = 0;
        testsupport::closeMenusAndViewerWindows();
        SliceDragXTest::TearDown();
    }

    // The slider of the planar slice on axis in the 3D GRID menu.
    static const MenuSlider& planeSlider(int axis) {
        return gMenuPanels[kGrid3dMenu].sliders[gMenuRoles.grid3dSlice[axis].index];
    }
    // The screen point (top-down) of a menu design point (x from 970 at the menu's left edge,
    // y up from its bottom, 310 x 1024 units over the window).
    static void menuScreenPoint(int x, int y, int& sx, int& sy) {
        sx = 900 + (x - 970) * 300 / 310;
        sy = 900 - y * 900 / 1024;
    }

    static constexpr int kGrid3dMenu = 18;
};

TEST_F(GridPlaneDragXTest, TheKeyThenADragOnTheXHandleMoveThePlaneAndItsSliderFollows) {
    ModelGrid3d& grid = *gGrid3dModel;
    ASSERT_EQ(grid.planarPosition[0], kNodes / 2 + 1);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    handlePoint(3, x0, y0);
    handlePoint(9, x1, y1);
    // The slider's right arrow: 67 to 94 units right of the slider's place, 8 to 22 below it.
    int arrowX = 0, arrowY = 0;
    menuScreenPoint(planeSlider(0).x + 80, planeSlider(0).y - 15, arrowX, arrowY);
    int positionAfterDrag = 0;
    testsupport::runMainLoopWithUser([&] {
        // The keyboard goes to the model window, as a user's press in it would give it.
        user.moveTo(kLeft + 40, kTop + 40);
        user.focusWindowAt(kLeft + 40, kTop + 40);
        testsupport::XTestDriver::pause(300);
        user.keyDown("Control_L");
        user.tapKey("bracketleft");
        user.keyUp("Control_L");
        testsupport::waitUntil([] { return gGridPlanePick == 1; }, 3000);
        user.moveTo(x0, y0);
        user.press(1);
        user.glideTo(x1, y1, 4, 10);
        user.release(1);
        testsupport::XTestDriver::pause(300);
        positionAfterDrag = grid.planarPosition[0];
        user.moveTo(arrowX, arrowY);
        user.click(1);
        testsupport::XTestDriver::pause(300);
    });
    EXPECT_EQ(gGridPlanePick, 1) << "Ctrl+[ turned plane picking on";
    EXPECT_EQ(positionAfterDrag, 9) << "the X planar slice followed the pointer to node 9";
    EXPECT_EQ(grid.planarPosition[1], kNodes / 2 + 1) << "the Y plane stays";
    EXPECT_EQ(grid.sliceIndex[0], 1) << "the cuts stay";
    EXPECT_EQ(grid.sliceIndex[3], kNodes);
    EXPECT_EQ(grid.planarPosition[0], 10) << "the slider's arrow stepped on from the dragged place";
    EXPECT_EQ(planeSlider(0).index, 9);
    EXPECT_DOUBLE_EQ(planeSlider(0).realValue, 900.0) << "the value box shows the slice's place";
}

TEST_F(GridPlaneDragXTest, APlaneNotShownKeepsItsDraggedPlaceAndTheWarningStays) {
    ModelGrid3d& grid = *gGrid3dModel;
    grid.planar[0] = 0;
    grid.planar[2] = 1;
    onPlanarSlicePicking(1);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    handlePoint(3, x0, y0);
    handlePoint(5, x1, y1);
    testsupport::dragWithOnePress(user, x0, y0, x1, y1);
    EXPECT_EQ(grid.planarPosition[0], 5) << "the place is kept";
    EXPECT_EQ(planeSlider(0).index, 4);
    EXPECT_EQ(shownMessageText(),
              "Warning: X plane location~change not visible until the~X planar slice is enabled.")
        << "no redraw wipes the warning";
}

TEST_F(GridPlaneDragXTest, AResetOfTheGridsRenderingEndsPlanePickingAndCentresTheSliders) {
    ModelGrid3d& grid = *gGrid3dModel;
    auto pickingToggle = [] {
        for (int i = 0; i < gMenuCounts[kGrid3dMenu].toggles; ++i)
            if (gMenuPanels[kGrid3dMenu].toggles[i].label == " Planar slice picking")
                return gMenuPanels[kGrid3dMenu].toggles[i].state;
        return -1;
    };
    for (int rebuild : {0, 1}) {
        onPlanarSlicePicking(1);
        ASSERT_TRUE(testsupport::showMenuAfresh(kGrid3dMenu));
        ASSERT_EQ(pickingToggle(), 1);
        grid.planarPosition[0] = 3;
        setGrid3dPlaneSlider(0);
        ASSERT_EQ(planeSlider(0).index, 2);
        grid.resetRenderMode(rebuild);
        EXPECT_EQ(gGridPlanePick, 0) << "rebuild " << rebuild;
        EXPECT_EQ(pickingToggle(), 0) << "rebuild " << rebuild;
        EXPECT_EQ(grid.planarPosition[0], kNodes / 2 + 1);
        EXPECT_EQ(planeSlider(0).index, kNodes / 2) << "rebuild " << rebuild;
    }
}

TEST_F(GridPlaneDragXTest, ASweepStepMovesTheSliderOfItsAxis) {
    ASSERT_NE(gSweepGridSource, nullptr);
    GridSweepGrid* sweep = gSweepGridSource();
    ASSERT_NE(sweep, nullptr);
    sweep->setSliceIndex(2, 3);
    sweep->showSliceInMenu(2, 3);
    EXPECT_EQ(planeSlider(2).index, 2);
    EXPECT_DOUBLE_EQ(planeSlider(2).realValue, 200.0);
    EXPECT_EQ(planeSlider(0).index, kNodes / 2) << "the other axes' sliders stay";
}

TEST_F(SliceDragXTest, ACutDraggedOnAGridThatDrawsNothingSaysSo) {
    gGrid3dModel->requestedMode = kGrid3dSlicesOnly;
    setAzimuth(65.0f, -1);
    setZoom(2.2f, -1);
    dragAlongX(4, 6);
    EXPECT_TRUE(gGrid3dModel->sliceIndex[0] == 6 || gGrid3dModel->sliceIndex[3] == 6) << "the cut moved";
    EXPECT_EQ(shownMessageText(), "Warning: Slicing change~for 3D grid not visible until~a rendering mode is set.");
}

TEST(SliceHandles, NamesPlacesAndPositions) {
    SlicePickNames names;
    names.count[0] = 1000;
    names.count[1] = 11;
    names.count[2] = 5;
    names.first[1] = 1001;
    names.first[2] = 1012;
    struct Case {
        unsigned name;
        bool found;
        int axis, place;
    };
    const Case cases[] = {{1, true, 0, 1},    {1000, true, 0, 1000}, {1001, true, 1, 1}, {1011, true, 1, 11},
                          {1012, true, 2, 1}, {1016, true, 2, 5},    {1017, false, 0, 0}, {0, false, 0, 0}};
    for (const Case& c : cases) {
        int axis = -1, place = -1;
        EXPECT_EQ(decodeSliceName(names, c.name, axis, place), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(axis, c.axis) << c.name;
            EXPECT_EQ(place, c.place) << c.name;
        }
    }
    // Picked places stand for min + (J - 0.5) x E / 999: not nodes.
    EXPECT_DOUBLE_EQ(pickedSlicePosition(100.0, 999.0, 1), 100.5);
    EXPECT_DOUBLE_EQ(pickedSlicePosition(100.0, 999.0, 1000), 1099.5);
    EXPECT_DOUBLE_EQ(pickedSlicePosition(-50.0, 1998.0, 500), -50.0 + 499.5 * 2.0);
    // Snapping: halfway goes up, single precision, one node gives 1.
    EXPECT_EQ(snapToSliceIndex(150.0, 100.0, 1000.0, 11), 2) << "halfway between nodes 1 and 2";
    EXPECT_EQ(snapToSliceIndex(149.0, 100.0, 1000.0, 11), 1);
    EXPECT_EQ(snapToSliceIndex(1100.0, 100.0, 1000.0, 11), 11);
    EXPECT_EQ(snapToSliceIndex(500.0, 100.0, 0.0, 1), 1);
}

}  // namespace
