// The scene furniture's rules that need no display: the first lattice tick, the triad's dash
// flags and raise, the cursor's dash, gap and ruler-disk counts, the automatic cursor
// intervals, the slice-marker points and the axes reset.
#include <gtest/gtest.h>

#include <cmath>

#include "viewer/commands/cursor_scales.h"
#include "viewer/scene/axes_drawing.h"
#include "viewer/scene/axis_labels.h"
#include "viewer/scene/cursor_drawing.h"
#include "viewer/scene/orientation_triad.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

// Checks counting and placement rules by comparing results with worked values. The first tests
// call functions on literal tables, so a new case is a new row. The later ones use a fixture,
// because what they call works on global state: model bounds, slices, window records and settings.
// The fixture rebuilds that state before each test, in an order that matters, since slice
// positions are taken from bounds set just before.
TEST(LatticeTicks, FirstTickStrictlyAboveTheLowerBound) {
    struct Case {
        double lower, reference, interval, expected;
    } cases[] = {
        {-7, 3, 5, -2},  {-1, 3, 5, 3},   {3, 3, 5, 8},    {-12, 3, 5, -7}, {-13, 3, 5, -12},
        {0, 0, 10, 10},  {0.5, 0, 1, 1},  {102, -4, 25, 121}, {-250, 0, 100, -200},
    };
    for (const Case& c : cases) {
        // Ticks lie at reference + k x interval. A lower bound that is itself a tick gives the
        // next one: -12 is 3 - 3 x 5, so -7 is expected, while -13 gives -12.
        EXPECT_DOUBLE_EQ(firstLatticeTick(c.lower, c.reference, c.interval), c.expected)
            << "lower " << c.lower << " reference " << c.reference << " interval " << c.interval;
    }
}

// The rows include the limits: X is solid at azimuth 180 and dashed at 200, Y is solid at 270 and
// dashed at 300, and Z is solid at inclination 0 and dashed at -10.
TEST(OrientationTriad, DashFlagsByView) {
    struct Case {
        float azimuth, inclination;
        bool x, y, z;
    } cases[] = {
        {100, 30, false, false, false}, {200, 30, true, false, false}, {0, 30, false, true, false},
        {100, -10, false, false, true}, {180, 0, false, false, false}, {270, 0, true, false, false},
        {300, 5, true, true, false},
    };
    for (const Case& c : cases) {
        bool dashed[3];
        triadDashFlags(c.azimuth, c.inclination, dashed);
        EXPECT_EQ(dashed[0], c.x) << c.azimuth << "/" << c.inclination;
        EXPECT_EQ(dashed[1], c.y) << c.azimuth << "/" << c.inclination;
        EXPECT_EQ(dashed[2], c.z) << c.azimuth << "/" << c.inclination;
    }
}

// Without depth the raise steps from 65 to 75 at inclination 45 itself, and -60 stays at 65, so
// the sign counts. With depth, 85 either way gives 70, but at 40 the sign swaps the azimuths: 10
// gives 50 at 40 and 60 at -40, 100 the reverse.
TEST(OrientationTriad, RaiseAboveTheBoxCorner) {
    struct Case {
        float azimuth, inclination;
        bool depth;
        int expected;
    } cases[] = {
        {65, 35, false, 65},  {65, 44.9f, false, 65}, {65, 45, false, 75},  {65, -60, false, 65},
        {100, 85, true, 70},  {10, -85, true, 70},    {300, -85, true, 70}, {100, -40, true, 50},
        {10, 40, true, 50},   {100, 40, true, 60},    {10, -40, true, 60},  {100, 0, true, 60},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(triadRaise(c.azimuth, c.inclination, c.depth), c.expected)
            << c.azimuth << "/" << c.inclination << (c.depth ? " depth" : "");
    }
}

// The counts fit a period of two intervals: dashes are the whole part of (distance - interval) /
// (2 x interval), gaps that of distance / (2 x interval), both capped at 1,000. For 2.9 and 1 that
// is 0 dashes and 1 gap.
TEST(CursorScaleBars, DashGapAndDiskCounts) {
    struct Case {
        double distance, interval;
        int dashes;
        bool closing;
        int gaps;
    } cases[] = {
        {0.5, 1, 0, false, 0},     // within one interval: nothing on that side
        {1.0, 1, 0, false, 0},     {2.9, 1, 0, false, 1},   {3.0, 1, 1, false, 1},
        {5.5, 1, 2, false, 2},     {2001.0, 1, 1000, false, 1000},
        {2004.0, 1, 1000, true, 1000},  // room for 1,001 dashes: 1,000 and the closing line
        {1e6, 0.5, 1000, true, 1000},   {10, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        // Starts as true, so a call that leaves the flag unwritten fails the rows expecting false.
        bool closing = true;
        EXPECT_EQ(cursorDashCount(c.distance, c.interval, &closing), c.dashes) << c.distance;
        EXPECT_EQ(closing, c.closing) << c.distance;
        EXPECT_EQ(cursorGapCount(c.distance, c.interval), c.gaps) << c.distance;
    }
    // One disk per ten whole intervals; the last argument is the cap.
    EXPECT_EQ(cursorRulerDiskCount(95.0, 1.0, 1000), 9);
    EXPECT_EQ(cursorRulerDiskCount(1e9, 1.0, 1000), 1000);
    EXPECT_EQ(cursorRulerDiskCount(9.9, 1.0, 1000), 0);
    EXPECT_FALSE(areCursorRulerDisksShown(0.01));
    EXPECT_TRUE(areCursorRulerDisksShown(0.011));
}

// The counts fit 60 x view radius / distance, with a floor of 24: a distance of 1000 would
// otherwise give 6.
TEST(CursorScales, AutomaticIntervalCount) {
    EXPECT_EQ(autoCursorIntervalCount(250.0, 100.0), 24) << "2.5 view radii";
    EXPECT_EQ(autoCursorIntervalCount(1000.0, 100.0), 24) << "farther still";
    EXPECT_EQ(autoCursorIntervalCount(100.0, 100.0), 60) << "one view radius";
    EXPECT_EQ(autoCursorIntervalCount(50.0, 100.0), 120);
    EXPECT_EQ(autoCursorIntervalCount(0.0, 100.0), 600) << "an eye on the cursor never divides by zero";
    EXPECT_EQ(autoCursorIntervalCount(10.0, 0.0), 24) << "no view radius yet";
}

class FurnitureState : public testing::Test {
protected:
    void SetUp() override {
        allocWindowRecords();
        gDisplaySettings = DisplaySettings();
        gModelSettings = ModelDependentSettings();
        setModelExtents(0, 0, 0, 600, 1200, 60);
        setZExaggeration(10.0f);
        setSliceRangesToExtents();
        // Reads gModelBounds, so it has to follow setModelExtents. Cuts 10 inside the faces keep
        // cut and edge apart in the checks.
        for (int axis = 0; axis < 3; ++axis) {
            setSliceMin(axis, gModelBounds.minimum[axis] + 10.0);
            setSliceMax(axis, gModelBounds.maximum[axis] - 10.0);
            setChairSlice(axis, gModelBounds.center[axis]);
        }
    }
};

// Side 0 marks the axis minimum and side 1 the maximum, with the inner point one arm towards the
// middle. The bounds are centred on the origin, so X runs from -300 to 300.
TEST_F(FurnitureState, SliceMarkersFollowTheChairSides) {
    WindowRecord& record = *getCurrentWindowRecord();
    record.cutSide[0] = 0;
    record.cutSide[1] = 1;
    record.cutSide[2] = 1;
    SliceMarkerPoints points;
    computeSliceMarkers(points);
    // s = max(600, 1200, 60 x 10) / 50 = 24; Z's arm is s / 10.
    EXPECT_DOUBLE_EQ(points.cut[0], -300.0 + 10.0);
    EXPECT_DOUBLE_EQ(points.edge[0], -300.0);
    EXPECT_DOUBLE_EQ(points.inner[0], -300.0 + 24.0);
    EXPECT_DOUBLE_EQ(points.cut[1], 600.0 - 10.0);
    EXPECT_DOUBLE_EQ(points.edge[1], 600.0);
    EXPECT_DOUBLE_EQ(points.inner[1], 600.0 - 24.0);
    EXPECT_DOUBLE_EQ(points.inner[2], 30.0 - 2.4);
    EXPECT_DOUBLE_EQ(points.chair[2], 0.0);

    // Converts the same points in place to fractions of the extent, so the checks in model units
    // must come first. Y's inner point 576 becomes (576 + 600) / 1200 = 0.98.
    computeSliceFractions(points);
    EXPECT_NEAR(points.cut[0], 10.0 / 600.0, 1e-12);
    EXPECT_DOUBLE_EQ(points.edge[1], 1.0);
    EXPECT_NEAR(points.inner[1], 1.0 - 0.02 * 1200.0 / 1200.0, 1e-12);
    EXPECT_NEAR(points.inner[2], 1.0 - 0.02 * 1200.0 / 60.0 / 10.0, 1e-12);
}

namespace {
int gRebuiltMenu = -1;
void recordMenu(int menu, int) { gRebuiltMenu = menu; }
}  // namespace

TEST_F(FurnitureState, ResetAxesPutsEveryDefaultBack) {
    setModelExtents(0, 0, 0, 1000, 50, 7);
    gTickSettings.interval[0] = 3.0;
    gTickSettings.reference[1] = 4.0;
    gTickIntervalTyped[0] = 1;
    gDisplaySettings.axes = 0;
    gDisplaySettings.lattice = 1;
    gDisplaySettings.axeslabels = 0;
    gDisplaySettings.axescaption[2] = "Depth";
    setAxesLineWidth(5);
    gModelSettings.axescapsize = 6;
    gSceneHooks.initMenu = recordMenu;
    resetAxes();
    // The hooks are global, so the recorder is taken out again before another test can reach it.
    gSceneHooks.initMenu = nullptr;
    EXPECT_DOUBLE_EQ(gTickSettings.interval[0], 200.0) << "a range of 1,000 gives 200";
    EXPECT_DOUBLE_EQ(gTickSettings.interval[1], 10.0);
    EXPECT_DOUBLE_EQ(gTickSettings.interval[2], 1.0);
    EXPECT_DOUBLE_EQ(gTickSettings.reference[1], 0.0);
    EXPECT_EQ(gTickIntervalTyped[0], 0);
    EXPECT_EQ(gDisplaySettings.axes, 1);
    EXPECT_EQ(gDisplaySettings.lattice, 0);
    EXPECT_EQ(gDisplaySettings.axeslabels, 1);
    EXPECT_TRUE(gDisplaySettings.axescaption[2].empty());
    EXPECT_EQ(gModelSettings.axespixwid, 1);
    EXPECT_EQ(gRotationAxesLineWidth, 2);
    EXPECT_EQ(gModelSettings.latticepixwid, 2);
    EXPECT_EQ(gModelSettings.axeslabsize, 2);
    EXPECT_EQ(gModelSettings.axescapsize, 3);
    EXPECT_EQ(gRebuiltMenu, 14) << "the AXES menu is rebuilt";
}

// The width asked for is kept for the axes, while the rotation axes take the larger of it and 2.
TEST_F(FurnitureState, RotationAxesWidthIsAtLeastTwo) {
    setAxesLineWidth(1);
    EXPECT_EQ(gModelSettings.axespixwid, 1);
    EXPECT_EQ(gRotationAxesLineWidth, 2);
    setAxesLineWidth(0);
    EXPECT_EQ(gRotationAxesLineWidth, 2);
    setAxesLineWidth(4);
    EXPECT_EQ(gRotationAxesLineWidth, 4);
}
