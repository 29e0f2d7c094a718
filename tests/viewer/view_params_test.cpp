// View parameters: the window rule of the setters, the view globals, the look point of depth
// models, the zoom reset, cut bounds across an extents change, slice steps of one-node axes
// and local coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "data/space.h"
#include "viewer/scene/color_key.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/vue_reader.h"
#include "support/view_state.h"

namespace {

using testsupport::useZUnits;

// Filled by recordLookField, which is hooked in as a plain function and so has to keep its calls
// at namespace scope. The fixture does not empty it, so a test that counts entries clears it
// first.
std::vector<std::pair<int, double>> gLookFields;
void recordLookField(int axis, double value) { gLookFields.emplace_back(axis, value); }

}  // namespace

// The code under test works on globals that outlive a test, so SetUp and TearDown put them back
// around each one. gGridCut, gChangeFlags and the two recorder vectors are not assigned here; a
// test that needs them in a known state sets or clears them itself.
class ViewParams : public testing::Test {
protected:
    void SetUp() override {
        testsupport::resetWindowRecords();
        gView = ViewGlobals();
        gDisplaySettings = DisplaySettings();
        gViewMenuHooks = ViewMenuHooks();
        gModelBounds = ModelBounds();
        // Unit code 8 without kDepthUnitFlag is an elevation model, so look points are not
        // mirrored in z unless a test adds the flag.
        useZUnits(8, 0, 1);
        // Must follow the reset of gModelBounds, which it fills. Tests count on this box: its
        // centre is 50, 100, 25, and cut positions are offsets from that centre.
        setModelExtents(0, 0, 0, 100, 200, 50);
    }
    void TearDown() override {
        gWindowLayout = WindowLayout();
        gWindowRecords.clear();
        gCloneWindowCount = 0;
        // Drops the recorder functions, so a later test's setters do not call into vectors it
        // knows nothing about.
        gViewMenuHooks = ViewMenuHooks();
        useZUnits(8, 0, 1);
    }
};

TEST_F(ViewParams, CloneZoomTouchesNeitherGlobalsNorOtherWindows) {
    WindowRecord* clone = addCloneRecord();
    // Fatal on a mismatch, because the lines below dereference the record of window 15.
    ASSERT_EQ(15, clone->id);
    // Window -1 reaches the main window and the view globals, which gives both a value that
    // differs from the 2.0 the clone gets next.
    setZoom(3.0f, -1);
    ASSERT_FLOAT_EQ(3.0f, gView.zoom);
    setZoom(2.0f, 15);
    EXPECT_FLOAT_EQ(2.0f, getWindowRecord(15)->zoom);
    EXPECT_FLOAT_EQ(3.0f, getWindowRecord(kMainWindowId)->zoom) << "the main window keeps its zoom";
    EXPECT_FLOAT_EQ(3.0f, gView.zoom) << "a clone never feeds the view globals";
    setAzimuth(10.0f, 15);
    setLookPoint(1, 2, 3, 0, 15);
    EXPECT_FLOAT_EQ(kDefaultAzimuth, gView.azimuth);
    EXPECT_DOUBLE_EQ(0.0, gView.lookPoint[0]);
}

TEST_F(ViewParams, SideBySideStereoKeepsThePartnerInStep) {
    gWindowLayout.sideBySideStereo = true;
    addCloneRecord();
    // Lowers the flags left by the set-up, so those checked below can only come from the one
    // setAzimuth call.
    for (WindowRecord& record : gWindowRecords) record.viewChanged = 0;
    setAzimuth(30.0f, kStereoWindowId);
    EXPECT_FLOAT_EQ(30.0f, getWindowRecord(kStereoWindowId)->azimuth);
    EXPECT_FLOAT_EQ(30.0f, getWindowRecord(kMainWindowId)->azimuth) << "the partner of the stereo window";
    EXPECT_FLOAT_EQ(30.0f, gView.azimuth);
    EXPECT_FLOAT_EQ(kDefaultAzimuth, getWindowRecord(15)->azimuth) << "a clone is not a partner";
    EXPECT_EQ(1, getWindowRecord(kMainWindowId)->viewChanged);
    EXPECT_EQ(1, getWindowRecord(kStereoWindowId)->viewChanged);
    EXPECT_EQ(0, getWindowRecord(15)->viewChanged);

    // The other direction: a change to the main window has to reach the stereo window too.
    setInclination(-20.0f, kMainWindowId);
    EXPECT_FLOAT_EQ(-20.0f, getWindowRecord(kStereoWindowId)->inclination);
    EXPECT_FLOAT_EQ(-20.0f, gView.inclination);
}

TEST_F(ViewParams, LookPointMirrorsDepthModels) {
    // The flag makes this a depth model. Its z is mirrored within the range, minimum + maximum -
    // z, so 1200 is stored as 1000 + 3000 - 1200 = 2800, and getLookCoordinate mirrors it back to
    // 1200.
    useZUnits(8 | kDepthUnitFlag, 1000, 3000);
    setModelExtents(0, 0, 1000, 10, 10, 3000);
    setLookPoint(1, 2, 1200, 1, -1);
    EXPECT_DOUBLE_EQ(3000 + 1000 - 1200, getWindowRecord(kMainWindowId)->lookZ);
    EXPECT_DOUBLE_EQ(2800, gView.lookPoint[2]);
    EXPECT_DOUBLE_EQ(1200, getLookCoordinate(*getWindowRecord(kMainWindowId), 2)) << "shown as typed";
    setLookPoint(1, 2, 1200, 0, -1);
    EXPECT_DOUBLE_EQ(1200, getWindowRecord(kMainWindowId)->lookZ) << "mirror 0 stores z as given";

    // The extents stay 1000..3000 and only the flag goes, so the flag alone decides whether z is
    // mirrored.
    useZUnits(8, 1000, 3000);
    setLookPoint(1, 2, 1200, 1, -1);
    EXPECT_DOUBLE_EQ(1200, getWindowRecord(kMainWindowId)->lookZ) << "an elevation model is not mirrored";
    // Axes run 0..2; an index past them reads as 0.
    EXPECT_DOUBLE_EQ(0.0, getLookCoordinate(*getWindowRecord(kMainWindowId), 3));
}

TEST_F(ViewParams, CenterLookPointReportsWhetherItMoved) {
    gViewMenuHooks.setLookField = recordLookField;
    gLookFields.clear();
    // This is already the centre of the fixture's box, so centring has nothing to move, returns 0
    // and must not call the hook.
    setLookPoint(50, 100, 25, 1, -1);
    EXPECT_EQ(0, centerLookPoint(kMainWindowId));
    EXPECT_TRUE(gLookFields.empty()) << "the menu is left alone";
    setLookPoint(0, 0, 0, 1, -1);
    EXPECT_EQ(1, centerLookPoint(kMainWindowId));
    EXPECT_DOUBLE_EQ(100, getWindowRecord(kMainWindowId)->lookY);
    // One call for each axis; fatal because entry 2, the z centre 50 / 2 = 25, is read next.
    ASSERT_EQ(3u, gLookFields.size());
    EXPECT_DOUBLE_EQ(25, gLookFields[2].second);
}

TEST_F(ViewParams, ResetZoomWithAndWithoutPerspective) {
    addCloneRecord();
    gDisplaySettings.perspective = 1;
    EXPECT_EQ(1, resetZoom());
    EXPECT_FLOAT_EQ(3.0f, getWindowRecord(15)->zoom);
    gDisplaySettings.perspective = 0;
    // The reset value depends on the projection in force at the call, so the zoom is reset again
    // after the switch. Both the main window and the clone take it, as do the view globals.
    resetZoom();
    EXPECT_NEAR(1411.76, getWindowRecord(kMainWindowId)->zoom, 0.01);
    EXPECT_NEAR(1411.76, getWindowRecord(15)->zoom, 0.01);
    EXPECT_NEAR(1411.76, gView.zoom, 0.01);
    EXPECT_EQ(1, gChangeFlags[7]);
}

TEST_F(ViewParams, ViewRadiusFollowsTheZExaggeration) {
    setModelExtents(0, 0, 0, 30, 40, 0);
    // Half the diagonal of the box: sqrt(30² + 40²) / 2 = 25.
    EXPECT_DOUBLE_EQ(25.0, gModelBounds.viewRadius);
    setModelExtents(0, 0, 0, 0, 0, 10);
    // The setter has to recompute the radius itself, as no setModelExtents follows: 10 x 6 = 60
    // high, half of it 30.
    setZExaggeration(6.0f);
    EXPECT_DOUBLE_EQ(30.0, gModelBounds.viewRadius);
    setModelExtents(5, 5, 5, 5, 5, 5);
    EXPECT_DOUBLE_EQ(0.0, gModelBounds.viewRadius) << "an empty box gives a view radius of 0";
}

// Cut positions are offsets from the model's centre, so they lose their meaning when the extents
// change. updateCutBounds saves them as absolute values under the old centre (50, 100, 25); after
// the change clampCutPositions limits them to the new range and stores them relative to the new
// centre (35, 100, 25).
TEST_F(ViewParams, SavedChairCutIsClampedIntoTheNewSliceRange) {
    gGridCut = GridCutState();
    gGridCut.nodeCount[0] = gGridCut.nodeCount[1] = gGridCut.nodeCount[2] = 11;
    gGridCut.upperIndex[1] = gGridCut.upperIndex[2] = 11;
    // Indices count from 1 and the x step is 100 / 10 = 10, so index 3 lies at (3 - 1) x 10 = 20
    // and index 8 at 70, matching the positions below.
    gGridCut.lowerIndex[0] = 3;
    gGridCut.upperIndex[0] = 8;
    gGridCut.lower[0] = -30;   // 20 absolute
    gGridCut.upper[0] = 20;    // 70 absolute
    gGridCut.chair[0] = -45;   // 5 absolute
    gGridCut.chair[1] = 90;    // 190 absolute
    // Set before updateCutBounds, which saves the eye distance as zoom times view radius.
    setZoom(2.0f, -1);
    updateCutBounds();
    EXPECT_DOUBLE_EQ(20, gSavedCutBounds.lower[0]);
    EXPECT_DOUBLE_EQ(-1e20, gSavedCutBounds.lower[1]) << "a cut at the first node is open";
    EXPECT_DOUBLE_EQ(1e20, gSavedCutBounds.upper[1]);
    const double eyeDistance = gSavedCutBounds.eyeDistance;
    EXPECT_DOUBLE_EQ(2.0 * gModelBounds.viewRadius, eyeDistance);

    // New extents 10..60 in x, 50..150 in y.
    setModelExtents(10, 50, 0, 60, 150, 50);
    // The order matters: the new extents first, then the slice ranges taken from them, then the
    // clamp against those ranges.
    setSliceRangesToExtents();
    clampCutPositions();
    EXPECT_DOUBLE_EQ(10 - 35, gGridCut.chair[0]) << "below the range: the lower limit";
    EXPECT_DOUBLE_EQ(150 - 100, gGridCut.chair[1]) << "above the range: the upper limit";
    // The saved 20 lies within 10..60 and is kept; only its offset changes, from -30 to -15.
    EXPECT_DOUBLE_EQ(20 - 35, gGridCut.lower[0]);
    EXPECT_DOUBLE_EQ(60 - 35, gGridCut.upper[0]) << "the saved upper cut lies beyond the new range";
    // The open bound of -1e20 is clamped like any other and lands on the new minimum.
    EXPECT_DOUBLE_EQ(50 - 100, gGridCut.lower[1]);
    // The smaller box has a smaller view radius, so the zoom must grow for the product to stay the
    // same.
    EXPECT_NEAR(eyeDistance, getWindowRecord(kMainWindowId)->zoom * gModelBounds.viewRadius, 1e-4)
        << "the eye keeps its absolute distance";
}

TEST_F(ViewParams, OneNodeAxesGetDefinedStepsAndCuts) {
    setModelExtents(0, 0, 5, 100, 50, 5);  // a single layer: no z range
    setGridDimensions(11, 6, 1);
    updateSliceSteps();
    EXPECT_DOUBLE_EQ(10.0, gGridCut.step[0]);
    EXPECT_DOUBLE_EQ(0.0, gGridCut.step[2]) << "one node has no step";
    EXPECT_EQ(1, gGridCut.upperIndex[2]);
    // Halving the node count would give 1 / 2 = 0, which is no valid index, so the chair index is
    // held at 1.
    EXPECT_EQ(1, gGridCut.chairIndex[2]);
    // With a range of 0 over 0 steps a plain division gives NaN; these checks catch one that
    // spreads into the cuts or tick intervals.
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_TRUE(std::isfinite(gGridCut.lower[axis])) << "axis " << axis;
        EXPECT_TRUE(std::isfinite(gGridCut.upper[axis])) << "axis " << axis;
        EXPECT_TRUE(std::isfinite(gGridCut.chair[axis])) << "axis " << axis;
        EXPECT_TRUE(std::isfinite(gTickSettings.interval[axis]) && gTickSettings.interval[axis] > 0) << "axis " << axis;
    }
    EXPECT_TRUE(std::isfinite(gZContours.interval) && gZContours.interval > 0);
    EXPECT_DOUBLE_EQ(50.0, gGridCut.upper[0]);
    EXPECT_DOUBLE_EQ(-10.0, gGridCut.chair[0]) << "chair index 11 / 2 = 5: (5 - 1) x 10 - 50";
    EXPECT_DOUBLE_EQ(0.0, sliceStepOf(10.0, 0));
    // An empty range counts as 1, which keeps intervals derived from it above zero.
    EXPECT_DOUBLE_EQ(1.0, definedRange(0.0));
}

TEST_F(ViewParams, LocalCoordinatesMoveTheOriginAndBack) {
    // The local origin is the minimum corner, 500000 and 7000000 here. Extents, cut ranges and
    // look point must all shift by it together, for example the y maximum 7002000 to 2000.
    setModelExtents(500000, 7000000, 0, 501000, 7002000, 100);
    setSliceRangesToExtents();
    setLookPoint(500500, 7001000, 50, 0, -1);
    enterLocalCoordinates();
    EXPECT_EQ(1, gDisplaySettings.local);
    EXPECT_DOUBLE_EQ(0, gModelBounds.minimum[0]);
    EXPECT_DOUBLE_EQ(2000, gModelBounds.maximum[1]);
    EXPECT_DOUBLE_EQ(500, gModelBounds.center[0]);
    EXPECT_DOUBLE_EQ(0, gDataCutRanges.lower[1]);
    EXPECT_DOUBLE_EQ(500, getWindowRecord(kMainWindowId)->lookX);
    EXPECT_DOUBLE_EQ(1000, getWindowRecord(kMainWindowId)->lookY);
    // Ordered as minimum and maximum of x, then y, then z, so box[3] is the y maximum: 7000200 -
    // 7000000 = 200.
    double box[6] = {500100, 500200, 7000100, 7000200, 0, 1};
    shiftByLocalOrigin(box);
    EXPECT_DOUBLE_EQ(100, box[0]);
    EXPECT_DOUBLE_EQ(200, box[3]);
    leaveLocalCoordinates();
    EXPECT_EQ(0, gDisplaySettings.local);
    EXPECT_DOUBLE_EQ(500000, gModelBounds.minimum[0]);
    EXPECT_DOUBLE_EQ(7001000, getWindowRecord(kMainWindowId)->lookY);
    EXPECT_DOUBLE_EQ(7002000, gDataCutRanges.upper[1]);
}

TEST_F(ViewParams, CopyViewToGlobalsAndViewChangedFlags) {
    WindowRecord* clone = addCloneRecord();
    // Written straight into the record, past the setters, so the globals can only learn these
    // values through copyViewToGlobals.
    clone->azimuth = 12;
    clone->zoom = 7;
    clone->lookX = 3;
    clone->viewDistance = 44;
    copyViewToGlobals(15);
    EXPECT_FLOAT_EQ(12, gView.azimuth);
    EXPECT_FLOAT_EQ(7, gView.zoom);
    EXPECT_DOUBLE_EQ(3, gView.lookPoint[0]);
    EXPECT_DOUBLE_EQ(44, gView.viewDistance);
    copyViewToGlobals(99);  // no such window: nothing
    EXPECT_FLOAT_EQ(12, gView.azimuth);
    // With -1 the flag is lowered in the main window as well as the clone, so raising it for 15
    // alone shows that the main window is left out.
    setViewChanged(0, -1);
    EXPECT_EQ(0, isViewChanged(15));
    setViewChanged(1, 15);
    EXPECT_EQ(1, isViewChanged(15));
    EXPECT_EQ(0, isViewChanged(kMainWindowId));
    setWindowCutOctant(0, 1, 2, 15);
    EXPECT_EQ(2, getWindowRecord(15)->cutOctant[2]);
}

namespace {
std::vector<std::pair<int, float>> gDials;
void recordDial(int dial, float angle, int) { gDials.emplace_back(dial, angle); }
}  // namespace

TEST_F(ViewParams, DialsApplyToTheEventWindowAndRaiseTheirChangeFlags) {
    gViewMenuHooks.setDialAngle = recordDial;
    gDials.clear();
    // The flags keep their values between tests, and flag 6 is expected to be still down after the
    // azimuth change.
    for (int& flag : gChangeFlags) flag = 0;
    // The apply functions take no window argument; they read the dial value from gView and act on
    // the window named here.
    setEventWindow(kMainWindowId);
    gView.dialAzimuth = 30.0f;
    applyAzimuth();
    EXPECT_FLOAT_EQ(30.0f, getWindowRecord(kMainWindowId)->azimuth);
    for (int flag : {5, 7, 8, 9}) EXPECT_EQ(1, gChangeFlags[flag]) << "flag " << flag;
    EXPECT_EQ(0, gChangeFlags[6]);
    ASSERT_EQ(1u, gDials.size());
    EXPECT_EQ(0, gDials[0].first);
    EXPECT_FLOAT_EQ(60.0f, gDials[0].second) << "the dial shows 90 - azimuth";
    gView.dialInclination = -15.0f;
    applyInclination();
    EXPECT_FLOAT_EQ(-15.0f, getWindowRecord(kMainWindowId)->inclination);
    EXPECT_EQ(1, gChangeFlags[6]);
    ASSERT_EQ(2u, gDials.size());
    // Unlike the azimuth, the inclination goes to its dial unchanged.
    EXPECT_FLOAT_EQ(-15.0f, gDials[1].second);
    // TearDown does not touch the change flags, so the test lowers them itself.
    for (int& flag : gChangeFlags) flag = 0;
}

TEST_F(ViewParams, SliceStepsFollowTheNodeLattice) {
    // Steps are the range over nodes - 1: x 100 / 10 = 10, y 40 / 4 = 10, z 100 / 2 = 50. The
    // centre is 150, 20, 0.
    setModelExtents(100, 0, -50, 200, 40, 50);
    setGridDimensions(11, 5, 3);
    updateSliceSteps();
    EXPECT_DOUBLE_EQ(10.0, gGridCut.step[0]);
    EXPECT_DOUBLE_EQ(50.0, gGridCut.step[2]);
    EXPECT_EQ(11, gGridCut.upperIndex[0]);
    EXPECT_EQ(2, gGridCut.chairIndex[1]);
    EXPECT_DOUBLE_EQ(-50.0, gGridCut.lower[0]);
    EXPECT_DOUBLE_EQ(50.0, gGridCut.upper[0]);
    EXPECT_DOUBLE_EQ(-10.0, gGridCut.chair[1]) << "(2 - 1) x 10 - 20";
    // gDataCutRanges holds absolute coordinates, while gGridCut above holds offsets from the
    // centre: the same lower x cut is 100 here and -50 there.
    EXPECT_DOUBLE_EQ(100.0, gDataCutRanges.lower[0]);
    EXPECT_DOUBLE_EQ(150.0, gDataCutRanges.center[0]);
    EXPECT_DOUBLE_EQ(-50.0, gZContours.minimum);
    EXPECT_DOUBLE_EQ(50.0, gZContours.maximum);
    // The range the drawing, the Z key and the vue writer use follows as well, with its
    // levels, key count, colours and labels.
    const FacesDisplaySettings& f = gFacesDisplaySettings;
    EXPECT_DOUBLE_EQ(-50.0, f.contourMin);
    EXPECT_DOUBLE_EQ(50.0, f.contourMax);
    EXPECT_DOUBLE_EQ(5.0, f.contourInterval) << "a nice interval of twelve steps over 100";
    // 100 / 5 = 20 intervals have 19 levels between them, the two ends left out. Fatal, since
    // front() needs a level to exist.
    ASSERT_EQ(19u, gZContourLevels.size()) << "-45 .. 45 strictly inside the range";
    EXPECT_DOUBLE_EQ(-45.0, gZContourLevels.front());
    // 19 levels separate 20 bands of colour, so the key has one entry more than there are levels.
    EXPECT_EQ(20, gColorKey[kKeyZ]);
    EXPECT_EQ("-45.0", gColorKeyLabels.zLevel[0]);
    int step = 0, first = 0;
    // The expected step and start come from the same spreading function, so the check holds that
    // the settings follow the new key count without fixing the numbers.
    spreadColors(gColorKey[kKeyZ], kMaxKeyLevels, &step, &first);
    EXPECT_EQ(step, f.contourColorStep);
    EXPECT_EQ(first, f.contourColorStart);
}
