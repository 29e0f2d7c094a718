// The map frame of NULMAP: how the grid is fitted into the window, the orientations, the
// transforms both ways, CLCPWN and its result diagnostics, and the z range of a grid.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "krt_test_support.h"
#include "support/recording_device.h"

using namespace krttest;

namespace {

// Checks the geometry that NULMAP derives from page, window and grid, and the routines that depend
// on it. The tests set up a frame, call nulmap, then read the kernel's global state or send points
// through the transforms. Three coordinate systems meet here: map units, working units counted
// from the grid origin, and page units. The settings have to precede nulmap, and table cases reset
// the kernel so that one case's settings do not reach the next. The z range test needs no frame
// and calls qlzrge on plain arrays.
class TransformTest : public KernelTest {};

// The map area expected on the page: its lower-left corner, then its width and height.
struct Area {
    float px0, py0, pxl, pyl;
};

TEST_F(TransformTest, NulmapFitsTheGridIntoTheWindow) {
    struct Case {
        const char* name;
        MapFrame frame;
        std::function<void()> before;  // settings made before NULMAP
        Area area;
    };
    // The grid is 40 by 20 units, so a width of 8 gives 0.2 per unit and a height of 4; centring
    // adds (8 - 4) / 2 to the offset 2, so py0 is 4.
    MapFrame wide;  // a grid twice as wide as high in a square window at (1, 2)
    wide.windowX = wide.windowY = 8;
    wide.windowOffsetX = 1;
    wide.windowOffsetY = 2;
    wide.xmin = 100;
    wide.xmax = 140;
    wide.ymin = -10;
    wide.ymax = 10;
    MapFrame tall = wide;  // and one twice as high as wide
    // Now 10 by 20 units: the height of 8 limits the scale to 0.4, the width is 4 and px0 is 1 +
    // (8 - 4) / 2 = 3.
    tall.xmax = 110;
    MapFrame flat = wide;  // a window twice as wide as high
    flat.windowX = 8;
    flat.windowY = 4;
    // With IFLPRP 2 the factors alone give the shape: 3:1 in the 8 by 4 window is 8 wide and 8/3
    // high. With IFLPRP 1 the grid still counts: 40 by 20 with a y factor of 1.5 has the shape 40
    // by 30, hence 8 by 6.
    const std::vector<Case> cases = {
        {"wide grid: full width, half height, centred vertically", wide, [] {}, {1, 4, 8, 4}},
        {"tall grid: full height, half width, centred horizontally", tall, [] {}, {3, 2, 4, 8}},
        {"IFLPRP 2, equal factors, square window: the window's square", wide,
         [] { krtSetprp(2, 3, 3, 1); }, {1, 2, 8, 8}},
        {"IFLPRP 2, equal factors, wide window: a square map area whatever the grid", flat,
         [] { krtSetprp(2, 1, 1, 1); }, {3, 2, 4, 4}},
        {"IFLPRP 2, factors 3:1", flat, [] { krtSetprp(2, 3, 1, 1); }, {1, 2 + (4 - 8.f / 3) / 2, 8, 8.f / 3}},
        {"IFLPRP 1: the window measured in factor units", wide, [] { krtSetprp(1, 1, 1.5f, 1); },
         {1, 3, 8, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        krtResetRunState();
        startQuietPlot();
        // Runs after the reset, which would wipe the proportions, and before nulmap, which uses
        // them.
        c.before();
        krtSetpag(10, 10, 0, 0);
        krtSetwin(c.frame.windowX, c.frame.windowY, c.frame.windowOffsetX, c.frame.windowOffsetY);
        krtSetxyg(3, c.frame.xmin, c.frame.xmax, 3, c.frame.ymin, c.frame.ymax);
        nulmap();
        const KrtTransform& t = gKrtTransform;
        EXPECT_NEAR(t.px0, c.area.px0, 1e-5);
        EXPECT_NEAR(t.py0, c.area.py0, 1e-5);
        EXPECT_NEAR(t.pxl, c.area.pxl, 1e-5);
        EXPECT_NEAR(t.pyl, c.area.pyl, 1e-5);
        // The working extent runs from the grid origin.
        EXPECT_EQ(t.w1, 0.0f);
        // The extent is a length, not a map coordinate: a grid from 100 to 140 ends at 40.
        EXPECT_EQ(t.w2, c.frame.xmax - c.frame.xmin);
        // These two marks are expected whatever the shape of the map area.
        EXPECT_EQ(gKrtSectionState.surfaceKind, 1);
        EXPECT_TRUE(krtIsSet(gKrtFrameState.mapDisplayDone));
    }
}

TEST_F(TransformTest, OrientationsMapTheGridCornersAndTheTransformsInvertEachOther) {
    // (orientation, the page corner where the grid's upper-right lands)
    const std::vector<std::pair<int, std::pair<float, float>>> cases = {
        {1, {9, 9}}, {2, {9, 1}}, {3, {1, 1}}, {4, {1, 9}}, {7, {9, 9}}};
    // The square grid fills the 8 by 8 window at (1, 1), so its corners can land only on page
    // coordinates 1 and 9.
    for (const auto& [axis, corner] : cases) {
        SCOPED_TRACE("IAXORN " + std::to_string(axis));
        krtResetRunState();
        startQuietPlot();
        gKrtGridState.iflorn = 1;  // SETORN is not a routine of this system
        gKrtGridState.iaxorn = axis;
        krtSetpag(10, 10, 0, 0);
        krtSetwin(8, 8, 1, 1);
        krtSetxyg(2, 500, 520, 2, 30, 50);
        nulmap();
        float px = 0, py = 0;
        // krtClcpwn takes map units, so the grid's upper-right corner is passed as (520, 50), not
        // (20, 20).
        krtClcpwn(520, 50, px, py);
        EXPECT_NEAR(px, corner.first, 1e-4);
        EXPECT_NEAR(py, corner.second, 1e-4);

        // These points are in working units. The unequal pair (3.5, 17) would expose swapped axes,
        // which the two corners on the diagonal cannot.
        for (const auto& [x, y] : std::vector<std::pair<float, float>>{{0, 0}, {3.5f, 17}, {20, 20}}) {
            float pageX = 0, pageY = 0, backX = 0, backY = 0;
            qlcpwn(x, y, pageX, pageY);
            krtQlcppg(pageX, pageY, backX, backY);
            EXPECT_NEAR(backX, x, 1e-4);
            EXPECT_NEAR(backY, y, 1e-4);
            // qlppds goes back to map units, so the grid origin (500, 30) is added; the tolerance
            // is wider because floats near 500 are coarser.
            qlppds(pageX, pageY, backX, backY);
            EXPECT_NEAR(backX, x + 500, 1e-3);
            EXPECT_NEAR(backY, y + 30, 1e-3);
        }
    }
}

TEST_F(TransformTest, ClcpwnReportsItsResultsAtLevelThree) {
    startRun(3);
    // Captured only to keep the four setup calls out of the comparison. They are calls 3 to 6,
    // which makes the next one call 7.
    std::vector<std::string> lines = stdoutLines([] {
        krtSetpag(10, 10, 0, 0);
        krtSetwin(8, 4, 1, 2);
        krtSetxyg(2, 500, 520, 2, 30, 50);
        nulmap();
    });
    float px = 0, py = 0;
    // The grid's lower-left corner lands on that of the map area: a square of side 4 centred in
    // the 8 by 4 window at (1, 2) starts at (3, 2).
    lines = stdoutLines([&] { krtClcpwn(500, 30, px, py); });
    EXPECT_FLOAT_EQ(px, gKrtTransform.px0);
    EXPECT_FLOAT_EQ(py, gKrtTransform.py0);
    EXPECT_FLOAT_EQ(px, 3.0f);
    EXPECT_FLOAT_EQ(py, 2.0f);
    const std::vector<std::string> expected = {
        " C   7 CLCPWN XWNLOC=  500.00     YWNLOC=  30.000     XPGLOC=*RESULT*",
        " +            YPGLOC=*RESULT*",
        " +       M23 RESULT PARAMETER 3=   3.0000",
        " +       M23 RESULT PARAMETER 4=   2.0000"};
    EXPECT_EQ(joined(lines), joined(expected));
}

TEST_F(TransformTest, NulmapSendsThePageBoundsAndOpensTheDrawnExtent) {
    testsupport::RecordingDevice device;
    startQuietPlot();
    // Two page units to the inch: the page runs from 2 to 18 and from 4 to 16, so the corners
    // arrive as 1 to 9 and 2 to 8.
    krtSetmsr(2);
    krtSetpag(16, 12, 2, 4);
    krtSetwin(8, 8, 0, 0);
    krtSetxyg(2, 0, 1, 2, 0, 1);
    nulmap();
    const auto corners = device.ofOps({6});
    ASSERT_EQ(corners.size(), 1u);
    // PLTFAC / PMUFAC times the page corners: inches, not passed through the device transform.
    EXPECT_EQ(corners[0].x, (std::vector<float>{1, 9}));
    EXPECT_EQ(corners[0].y, (std::vector<float>{2, 8}));
    const KrtPlotState& plot = gKrtPlotState;
    EXPECT_TRUE(plot.extentOn);
    // The minimum starts above the maximum, so the extent is empty until something is drawn.
    EXPECT_EQ(plot.extentMinX, 100.0f);
    EXPECT_EQ(plot.extentMaxX, -100.0f);

    // The unit grid fills the 8 by 8 window, so x runs from 2 to 4 and y from 4 to 6. The page
    // offset is not part of the extent.
    float x[2] = {0.25f, 0.5f}, y[2] = {0.5f, 0.75f};
    krtMaplne(x, y, 2, 1);
    EXPECT_FLOAT_EQ(plot.extentMinX, 2);
    EXPECT_FLOAT_EQ(plot.extentMinY, 4);
    EXPECT_FLOAT_EQ(plot.extentMaxX, 4);
    EXPECT_FLOAT_EQ(plot.extentMaxY, 6);
}

TEST_F(TransformTest, ZRangeOfAGrid) {
    struct Case {
        const char* name;
        std::vector<float> z;
        // The dimension is the distance between row starts, which may exceed the columns scanned:
        // with 3 and 2, the 100 and -100 that end the rows are skipped.
        int dimension, columns, rows;
        bool nulls;
        float zmin, zmax;
    };
    // Counts as missing only in cases that call krtSetnul; otherwise it is an ordinary elevation
    // and becomes the minimum.
    const float null = -999;
    const std::vector<Case> cases = {
        {"plain", {3, 1, 4, 1, 5, 9}, 3, 3, 2, false, 1, 9},
        {"rows further apart than the columns", {3, 1, 100, 4, 1, -100}, 3, 2, 2, false, 1, 4},
        {"negative dimension reads the first row again", {3, 1, 4}, -2, 2, 3, false, 1, 3},
        {"constant", {7, 7, 7, 7}, 2, 2, 2, false, 7, 7.01f},
        {"nulls skipped, scan from the first value", {null, null, 2, 6, null, 4}, 3, 3, 2, true, 2, 6},
        {"all null", {null, null, null, null}, 2, 2, 2, true, null, null + 0.01f},
        {"null value without SETNUL counts", {null, 2, 6, 4}, 2, 2, 2, false, null, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also clears the null setting of the case before, on which the last case depends.
        krtResetRunState();
        startQuietPlot();
        if (c.nulls) krtSetnul(1, null, 0.5f);
        float zmin = 0, zmax = 0;
        qlzrge(c.z.data(), c.dimension, c.columns, c.rows, zmin, zmax);
        EXPECT_FLOAT_EQ(zmin, c.zmin);
        // A flat range is widened by 0.01, so 7 gives 7 to 7.01, and a grid of nulls is treated
        // alike.
        EXPECT_FLOAT_EQ(zmax, c.zmax);
    }
}

}  // namespace
