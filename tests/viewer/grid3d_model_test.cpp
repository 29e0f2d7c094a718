// The 3D grid model without a display: loading as primary and secondary model with its
// refusals, the start state of seismic and other grids, levels, shown range, rendering
// modes against an indicator grid, slice indices and the hand-over across file cycling.
#include <cmath>

#include "grid3d_support.h"
#include "loading_support.h"
#include "data/strings.h"
#include "grid/grid_sv.h"
#include "grid/ren3grd.h"
#include "tools/lib/grid_writer.h"
#include "tools/lib/indicator_writer.h"
#include "viewer/commands/slicing_commands.h"
#include "viewer/menus/menu_records.h"
#include "viewer/menus/menu_values.h"
#include "viewer/scene/color_key.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/property_set.h"
#include "viewer/shell/animation.h"
#include "viewer/shell/projection.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"

using namespace grid3d_test;
using namespace loading_test;

namespace {

// Gives the plain grid a coordinate space, so that its units can be compared with those of a model
// already loaded. The z units stay at 8 whatever xyUnits is, so two files from this helper can
// disagree in their horizontal units alone.
tools::GridFilePlan gridInUnits(int xyUnits) {
    tools::GridFilePlan plan = gridPlan(false);
    plan.writeSpaceToken = true;
    plan.space = tools::boxSpace(0, 100, 0, 50, 0, 10);
    plan.space.xyUnits = xyUnits;
    plan.space.zUnits = 8;
    return plan;
}

// The tests reach the loaded grid through globals such as gGrid3dModel and gGrid3dModelClone, so a
// test that plants something in a global has to clear it away itself.
class Grid3dModelTest : public LoadingTest {
protected:
    void SetUp() override {
        LoadingTest::SetUp();
        // Runs after the base set-up and before a test's first load; the tests go straight to
        // loadModelFile and count on the grid model being in place by then.
        installGrid3dModel();
    }
    void write(const std::string& name, const tools::GridFilePlan& plan) {
        // A failed ASSERT leaves this helper but not the test that called it, so a file that could
        // not be written shows up again as a failed load further on.
        ASSERT_TRUE(tools::writeGridFile((dir_ / name).string(), plan));
    }
    // Returns the global grid itself, which the caller does not own: a later load may replace it.
    // ASSERT cannot be used in a function that returns a value, so a failed load still returns
    // here, and callers check the pointer for null before using it.
    ModelGrid3d* loadPrimary(const std::string& name) {
        // Starts at a value that is not success, so the check for 0 holds only if the load has
        // written it.
        int error = -1;
        EXPECT_EQ(loadModelFile(name.c_str(), 1, &error), 1) << slot(3);
        EXPECT_EQ(error, 0);
        return gGrid3dModel;
    }
};

TEST_F(Grid3dModelTest, ASeismicGridStartsAsSlicesWithContinuousSeismicColours) {
    write("seis.3grd", gridPlan(true));
    ModelGrid3d* grid = loadPrimary("seis.3grd");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->primaryFlag, 1);
    EXPECT_EQ(grid->seismic, 1);
    EXPECT_EQ(grid->requestedMode, kGrid3dSlicesOnly);
    EXPECT_EQ(grid->display().continuous, 1);
    EXPECT_EQ(grid->display().colorFile, "defaults");
    for (int axis = 0; axis < 3; ++axis) {
        // Positions count nodes from 1. With 6 nodes on x the slice starts at 6 / 2 + 1 = 4.
        EXPECT_EQ(grid->planar[axis], 1) << axis;
        EXPECT_EQ(grid->planarPosition[axis], grid->n[axis] / 2 + 1) << axis;
        // sliceIndex holds three groups of three axes: 0 to 2 are the lower cuts, 3 to 5 the upper
        // cuts and 6 to 8 the chair's cuts.
        EXPECT_EQ(grid->sliceIndex[axis + 6], grid->n[axis] / 2 + 1) << "chair of axis " << axis;
    }
    RgbColor seismicTable[kColorTableSize];
    getDefaultColorTable(kColorKindSeismic, seismicTable);
    EXPECT_EQ(grid->display().colorTable[0], seismicTable[0]);
    EXPECT_EQ(grid->display().colorTable[40], seismicTable[40]);
    // Continuous colouring: 63 even levels from the minimum, the maximum not among them.
    ASSERT_EQ(grid->display().levelCount(), kGrid3dMaxLevels);
    EXPECT_NEAR(grid->display().levels.front(), 1.0, 1e-6);
    // Level i is 1 + i / 63 for i from 0 to 62, so the last one is about 1.984 and the range's end
    // of 2.0 is left out.
    EXPECT_NEAR(grid->display().levels.back(), 1.0 + 62.0 / 63.0, 1e-6);
    EXPECT_NEAR(grid->display().levels[1] - grid->display().levels[0], 1.0 / 63.0, 1e-6);
    EXPECT_EQ(grid->n[0], kNx);
    EXPECT_DOUBLE_EQ(grid->spacing[0], 20.0);
    EXPECT_DOUBLE_EQ(gModelBounds.maximum[0], 100.0) << "a primary grid sets the scene's box";
    EXPECT_EQ(gGridCut.nodeCount[2], kNz);

    // Changed, then reset: the same start state again.
    grid->setRenderMode(kGrid3dCubes);
    grid->planar[1] = 0;
    grid->setSliceMinIndex(0, 3);
    grid->chairMode = 1;
    grid->loadColorTable("propdefaults");
    grid->resetDisplay();
    EXPECT_EQ(grid->requestedMode, kGrid3dSlicesOnly);
    EXPECT_EQ(grid->planar[1], 1);
    EXPECT_EQ(grid->sliceIndex[0], 1);
    // The location is kept beside the index. The cut at index 3 stood at (3 - 1) * 20 = 40, so a
    // reset that restored the index alone would leave the two disagreeing.
    EXPECT_DOUBLE_EQ(grid->sliceLocation[0], 0.0);
    EXPECT_EQ(grid->chairMode, 0);
    EXPECT_EQ(grid->display().colorTable[40], seismicTable[40]);
    EXPECT_EQ(grid->display().continuous, 1);
}

TEST_F(Grid3dModelTest, AnOrdinaryGridStartsAsDiscreteCubesWithNiceLevels) {
    write("poro.3grd", gridPlan(false));
    ModelGrid3d* grid = loadPrimary("poro.3grd");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->requestedMode, kGrid3dCubes);
    EXPECT_EQ(grid->display().continuous, 0);
    // The flags are 0 or 1, so a sum of 0 means that no planar slice is on.
    EXPECT_EQ(grid->planar[0] + grid->planar[1] + grid->planar[2], 0);
    EXPECT_EQ(grid->propertyName(), "Porosity");
    EXPECT_EQ(grid->unitLabel(), "unknown");
    const std::vector<double>& levels = grid->display().levels;
    // Stops the test here if there are fewer than two levels, because the step below is read from
    // the first two.
    ASSERT_GE(levels.size(), 2u);
    ASSERT_LE(levels.size(), static_cast<size_t>(kGrid3dMaxLevels));
    const double step = levels[1] - levels[0];
    for (double level : levels) {
        EXPECT_GE(level, 1.0 - 1e-9);
        EXPECT_LE(level, 2.0 + 1e-9);
        // std::remainder measures the signed distance to the nearest multiple. A level a rounding
        // error below a multiple gives a tiny negative number, where fmod would give nearly a
        // whole step.
        EXPECT_NEAR(std::remainder(level, step), 0.0, 1e-9) << "a multiple of the nice step";
    }
    // The discrete range covers every level; the level colours step through the table.
    EXPECT_EQ(grid->display().lowerIndex, 0);
    // Indices 1 to the count stand for levels, and 0 and count + 1 for the open ends, so this pair
    // leaves the whole range shown.
    EXPECT_EQ(grid->display().upperIndex, grid->display().levelCount() + 1);
    const std::vector<RgbColor> colors = grid->levelColors();
    // The levels separate bands of colour: n levels have n - 1 bands between them and one more
    // beyond each end, which makes n + 1 colours.
    ASSERT_EQ(colors.size(), levels.size() + 1);
    const int start = grid->display().colorStart, colorStep = grid->display().colorStep;
    // The start colour counts from 1, hence the - 1, and the modulo wraps round at the table's
    // end. With start 1 and step 2, band 2 would take entry 4.
    EXPECT_EQ(colors[2], grid->display().colorTable[(2 * colorStep + start - 1) % kColorTableSize]);
    EXPECT_EQ(gPropertySet.activeName(), "Porosity") << "the grid's property is offered";
}

TEST_F(Grid3dModelTest, ShownBoundsAtTheGridEndsAreStoredAsInfinities) {
    write("poro.3grd", gridPlan(false));
    ModelGrid3d* grid = loadPrimary("poro.3grd");
    ASSERT_NE(grid, nullptr);
    // Cleared first, so that the flag found set further down must come from the setters.
    grid->rangeDirty = 0;
    // About five representable steps above the minimum, so an exact comparison would store it as
    // an ordinary bound. The setter has to compare with a tolerance to see the grid's end in it.
    grid->setLowerValue(1.0 + 1e-15);
    EXPECT_EQ(grid->display().lowerValue, -HUGE_VAL);
    // The stored bound is an infinity, but displayMin turns it back into the grid's own minimum
    // for those who need a finite number.
    EXPECT_DOUBLE_EQ(grid->displayMin(), 1.0);
    grid->setUpperValue(1.5);
    EXPECT_DOUBLE_EQ(grid->display().upperValue, 1.5);
    EXPECT_EQ(grid->rangeDirty, 1);
    grid->rangeDirty = 0;
    // This value lies five representable steps from 1.5, one more than EXPECT_DOUBLE_EQ forgives,
    // so the next check would notice if it were stored. The flag must stay clear too: a change too
    // small to see asks for no new work.
    grid->setUpperValue(1.5 + 1e-15);
    EXPECT_DOUBLE_EQ(grid->display().upperValue, 1.5) << "a nearly equal value leaves the bound";
    EXPECT_EQ(grid->rangeDirty, 0);
    grid->setUpperValue(2.0);
    EXPECT_EQ(grid->display().upperValue, HUGE_VAL);
    EXPECT_DOUBLE_EQ(grid->displayMax(), 2.0);
    // Level indices give their values, 0 and count + 1 the open ends.
    grid->setLowerLevelIndex(2);
    // Level indices count from 1 while the vector counts from 0, so index 2 is levels[1].
    EXPECT_DOUBLE_EQ(grid->display().lowerValue, grid->display().levels[1]);
    grid->setLowerLevelIndex(0);
    EXPECT_EQ(grid->display().lowerValue, -HUGE_VAL);
    // The property set's index change reaches the grid with its value.
    gPropertySet.setUpperLevelIndex("Porosity", 6, 1);
    EXPECT_DOUBLE_EQ(grid->display().upperValue, grid->display().levels[0]);
}

// The grid keeps a shown bound at its end as an infinity; the property set, MANIPULATE's
// property-levels slider and the vue file see the grid's minimum and maximum, which the
// slider's value boxes name "min" and "max" (they showed "-inf" and "inf").
TEST_F(Grid3dModelTest, AContinuousGridsOpenBoundsReachTheMenuAsItsMinimumAndMaximum) {
    write("seis.3grd", gridPlan(true));
    ModelGrid3d* grid = loadPrimary("seis.3grd");
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(gPropertySet.activeKind, 6);
    ASSERT_EQ(grid->display().lowerValue, -HUGE_VAL);
    // A reference, so the checks below see each later change of the mirror without fetching it
    // again.
    const PropertyDisplayState& shown = gPropertySet.mirror;
    EXPECT_DOUBLE_EQ(shown.lowerValue, 1.0);
    EXPECT_DOUBLE_EQ(shown.upperValue, 2.0);
    // The menu is set up anew before its texts are read, so that they reflect the bounds of that
    // moment. The last argument picks the handle, 0 for the lower and 1 for the upper.
    auto boxes = [] {
        initMenu(1, 0);
        return menuSliderValueText(1, kMenuKindRangeSlider, gMenuRoles.propertyLevels, 0) + " " +
               menuSliderValueText(1, kMenuKindRangeSlider, gMenuRoles.propertyLevels, 1);
    };
    EXPECT_EQ(boxes(), "min max");

    gPropertySet.setActiveLowerValue(1.25);
    EXPECT_EQ(boxes(), "1.25 max");
    gPropertySet.resetRange("", 0);
    // The two sides differ on purpose: the grid goes back to its infinity while the mirror,
    // checked next, holds the finite minimum.
    EXPECT_EQ(grid->display().lowerValue, -HUGE_VAL);
    EXPECT_DOUBLE_EQ(shown.lowerValue, 1.0) << "a reset shows the grid's minimum again";
    EXPECT_DOUBLE_EQ(shown.upperValue, 2.0);
    EXPECT_EQ(boxes(), "min max");

    // F10 and F11 step the open ends inwards by a 63rd of the range (from an infinity no
    // step moved them).
    increaseMinPropertyLevel();
    decreaseMaxPropertyLevel();
    // The range is 1.0 wide, so one step is 1 / 63, about 0.0159: the bounds move to about 1.0159
    // and 1.9841.
    EXPECT_NEAR(shown.lowerValue, 1.0 + 1.0 / 63.0, 1e-9);
    EXPECT_NEAR(shown.upperValue, 2.0 - 1.0 / 63.0, 1e-9);
    // The step has to arrive in the grid as well as in the mirror that the menu reads.
    EXPECT_NEAR(grid->displayMin(), 1.0 + 1.0 / 63.0, 1e-9);
}

// A view's "max" for the lower bound or "min" for the upper one (an empty band) is kept as
// an infinity; MANIPULATE's boxes name the end such a bound stands at, as they name the
// other handle's, never "inf" or "-inf".
TEST_F(Grid3dModelTest, InfiniteBoundsOfAViewShowTheGridsEndsInTheMenuBoxes) {
    write("seis.3grd", gridPlan(true));
    ASSERT_NE(loadPrimary("seis.3grd"), nullptr);
    ASSERT_EQ(gPropertySet.activeKind, 6);
    const std::string name = gPropertySet.activeName();
    struct Case {
        double lower, upper;
        const char* boxes;
    };
    // The lower bound may stand above the upper one, as in the last row, and is neither swapped
    // nor clamped. The sign of the infinity decides the word, not the handle it belongs to.
    const Case cases[] = {{HUGE_VAL, HUGE_VAL, "max max"},
                          {-HUGE_VAL, -HUGE_VAL, "min min"},
                          {1.25, -HUGE_VAL, "1.25 min"},
                          {HUGE_VAL, 1.5, "max 1.5"}};
    for (const Case& c : cases) {
        gPropertySet.setLowerLevelValue(name, 6, c.lower);
        gPropertySet.setUpperLevelValue(name, 6, c.upper);
        // The bounds were set behind the menu's back, so it is set up again before its boxes are
        // read.
        initMenu(1, 0);
        EXPECT_EQ(menuSliderValueText(1, kMenuKindRangeSlider, gMenuRoles.propertyLevels, 0) + " " +
                      menuSliderValueText(1, kMenuKindRangeSlider, gMenuRoles.propertyLevels, 1),
                  c.boxes)
            << "bounds " << c.lower << " " << c.upper;
    }
}

// The ends of a continuous grid's property-levels slider are the grid's float minimum and
// maximum, shown as their decimals (0.04, not 0.039999999).
TEST_F(Grid3dModelTest, AContinuousGridsLevelSliderEndsAreItsValuesAsDecimals) {
    tools::GridFilePlan plan = gridPlan(true);
    // Scales the values from 1 to 2 down to 0.04 to 0.08. Neither end is exact as a float, which
    // is what the test needs.
    for (float& value : plan.values) value *= 0.04f;
    write("small.3grd", plan);
    ASSERT_NE(loadPrimary("small.3grd"), nullptr);
    initMenu(1, 0);
    const MenuSliderRange& range = gMenuPanels[1].rangeSliders[gMenuRoles.propertyLevels].range;
    // The float nearest to 0.04 is about 0.0399999991. Merely widened to double it would print as
    // 0.039999999 at eight digits, so the slider's range has to hold the decimal instead.
    EXPECT_EQ(formatReal(range.realMinimum, 8), "0.04");
    EXPECT_EQ(formatReal(range.realMaximum, 8), "0.08");
    EXPECT_EQ(menuSliderValueText(1, kMenuKindRangeSlider, gMenuRoles.propertyLevels, 0), "min");
}

// A grid that draws only its planar slices shows no level range: MANIPULATE's property-levels
// slider is greyed while a planar slice is on and both rendering modes say slices alone.
TEST_F(Grid3dModelTest, PlanarSlicesAloneGreyThePropertyLevelsSlider) {
    write("seis.3grd", gridPlan(true));
    ModelGrid3d* grid = loadPrimary("seis.3grd");
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(gPropertySet.activeKind, 6);
    ASSERT_EQ(grid->requestedMode, kGrid3dSlicesOnly);
    struct Case {
        int requested, built;
        int planar[3];
        int enabled;
    };
    // The slider is greyed when some planar slice is on and neither mode asks for more than
    // slices. kGrid3dNoMode counts as no objection on either side, as the first two rows show. In
    // the last row the surfaces already built keep the slider alive although slices alone were
    // requested.
    const Case cases[] = {
        {kGrid3dSlicesOnly, kGrid3dNoMode, {1, 1, 1}, 0},  // as a seismic grid starts
        {kGrid3dNoMode, kGrid3dSlicesOnly, {0, 1, 0}, 0},
        {kGrid3dSlicesOnly, kGrid3dNoMode, {0, 0, 0}, 1},  // nothing drawn at all
        {kGrid3dCubes, kGrid3dNoMode, {1, 1, 1}, 1},       // cubes asked for
        {kGrid3dSlicesOnly, kGrid3dIsoSurfaces, {0, 0, 1}, 1},
    };
    for (const Case& c : cases) {
        // The fields are set directly, without setRenderMode, so that the menu meets exactly the
        // pair of modes listed in the row.
        grid->requestedMode = c.requested;
        grid->builtMode = c.built;
        for (int axis = 0; axis < 3; ++axis) grid->planar[axis] = c.planar[axis];
        initMenu(1, 0);
        // The role is used as an index on the next line, so a negative one must end the test here.
        ASSERT_GE(gMenuRoles.propertyLevels, 0);
        EXPECT_EQ(gMenuPanels[1].rangeSliders[gMenuRoles.propertyLevels].enabled, c.enabled)
            << c.requested << "/" << c.built << " planar " << c.planar[0] << c.planar[1] << c.planar[2];
    }
}

TEST_F(Grid3dModelTest, VolumetricIsRefusedWhileAnIndicatorGridIsAttached) {
    write("poro.3grd", gridPlan(false));
    ModelGrid3d* grid = loadPrimary("poro.3grd");
    ASSERT_NE(grid, nullptr);
    // Planned on the same node counts as the grid, and given the same box below, so that it can be
    // attached to the grid.
    tools::IndicatorGridPlan zones = tools::zonesAndBlocksPlan(kNx, kNy, kNz, 2, 2);
    zones.geometryCode = 2;
    zones.geometry = {0, 100, 0, 50, 0, 10};
    ASSERT_TRUE(tools::writeIndicatorGrid((dir_ / "zones.3igrd").string(), zones));
    // Attached through the renderer and not through the grid's own loadIndicatorGrid;
    // setRenderMode must notice it all the same. Mind the return values: 0 is success here, while
    // setRenderMode returns 1 when it accepts.
    ASSERT_EQ(grid->renderer->loadIndicatorGrid(Ascii((dir_ / "zones.3igrd").string().c_str())), 0);
    EXPECT_EQ(grid->setRenderMode(kGrid3dVolumetric), 0);
    EXPECT_EQ(grid->requestedMode, kGrid3dCubes) << "the request is left as it was";
    // The refusal concerns the volumetric mode; isosurfaces are accepted with the same indicator
    // grid attached.
    EXPECT_EQ(grid->setRenderMode(kGrid3dIsoSurfaces), 1);
    grid->renderer->dropIndicatorGrid();
    EXPECT_EQ(grid->setRenderMode(kGrid3dVolumetric), 1);
    EXPECT_EQ(grid->requestedMode, kGrid3dVolumetric);
    EXPECT_EQ(grid->opacityDirty, 1);
}

TEST_F(Grid3dModelTest, ChairSlicesSitAtHalfPlusOneUntilTheSliceIndicesAreReset) {
    write("poro.3grd", gridPlan(false));
    ModelGrid3d* grid = loadPrimary("poro.3grd");
    ASSERT_NE(grid, nullptr);
    // With 6 nodes on x a fresh grid has its chair cut at 4, and resetSliceIndices moves it to 3.
    // The two starts differ by one node, and this test holds both as they are.
    EXPECT_EQ(grid->sliceIndex[6], kNx / 2 + 1);
    EXPECT_EQ(grid->sliceIndex[3], kNx);
    EXPECT_DOUBLE_EQ(grid->sliceLocation[3], 100.0);
    grid->setSliceMaxIndex(0, 4);
    grid->slicesDirty = 0;
    grid->resetSliceIndices();
    EXPECT_EQ(grid->sliceIndex[6], kNx / 2);
    EXPECT_EQ(grid->sliceIndex[8], kNz / 2);
    // An index counts from 1 and the first node lies at 0, so the location is (index - 1) times
    // the spacing, here 12.5 on y.
    EXPECT_DOUBLE_EQ(grid->sliceLocation[7], (kNy / 2 - 1) * 12.5);
    // The upper cut had been moved to node 4, so this shows the reset taking it back to the last
    // node.
    EXPECT_EQ(grid->sliceIndex[3], kNx);
    EXPECT_EQ(grid->slicesDirty, 1) << "the cuts are marked changed for the grid";
}

TEST_F(Grid3dModelTest, RefusedGridsPostTheirTextsAndLeaveNoGrid) {
    tools::GridFilePlan empty = gridPlan(false);
    // Values this large stand for null nodes, so the file is well formed but holds nothing to
    // show. That is a different refusal from a file that cannot be read.
    for (float& v : empty.values) v = 1e20f;
    write("void.3grd", empty);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load reads it.
    std::ofstream(dir_ / "junk.3grd") << "not a grid";
    struct Case {
        const char* file;
        const char* message;
    };
    // The message slot keeps its line breaks as ~ characters. The third file is never written, and
    // it gets the same text as one with unreadable contents.
    const Case cases[] = {
        {"void.3grd", "Error: void.3grd~entirely null."},
        {"junk.3grd", "Error: Read error occurred~in junk.3grd.~Deselecting file from list."},
        {"absent.3grd", "Error: Read error occurred~in absent.3grd.~Deselecting file from list."},
    };
    for (const Case& c : cases) {
        clearMessages();
        // Starts at the success value, so the 1 expected below must come from the refused load.
        int error = 0;
        EXPECT_EQ(loadModelFile(c.file, 1, &error), 0) << c.file;
        EXPECT_EQ(error, 1);
        EXPECT_EQ(slot(3), c.message) << c.file;
        EXPECT_EQ(gGrid3dModel, nullptr) << c.file;
    }
    // The program goes on: a good grid loads after them.
    write("poro.3grd", gridPlan(false));
    EXPECT_NE(loadPrimary("poro.3grd"), nullptr);
}

TEST_F(Grid3dModelTest, ASecondaryGridInOtherUnitsIsRefused) {
    write("metres.3grd", gridInUnits(8));
    write("feet.3grd", gridInUnits(2));
    write("also-metres.3grd", gridInUnits(8));
    writeFaces("model.faces", FacesFileDescription());
    int error = 0;
    ASSERT_EQ(loadModelFile("metres.3grd", 1, &error), 1);
    // A grid is the primary model: no second grid beside it.
    clearMessages();
    // The units agree here, so the refusal comes from the primary model being a grid itself.
    EXPECT_EQ(loadSecondaryFile("also-metres.3grd", 6, 1), kSecondaryRefused);
    EXPECT_NE(slot(3).find("also-metres.3grd"), std::string::npos);

    // Beside a faces model in metres: the grid in feet is refused, the one in metres shown.
    FacesFileDescription faces;
    // The same codes as gridInUnits(8) writes, so that the faces model agrees with one of the
    // grids and differs from the other in its horizontal units.
    faces.xyUnits = 8;
    faces.zUnits = 8;
    writeFaces("model.faces", faces);
    ASSERT_EQ(loadModelFile("model.faces", 1, &error), 1);
    EXPECT_EQ(gGrid3dModel, nullptr) << "the primary grid went with its entry";
    clearMessages();
    EXPECT_EQ(loadSecondaryFile("feet.3grd", 6, 1), kSecondaryRefused);
    EXPECT_NE(slot(3), "");
    EXPECT_EQ(gMessageSlots[2].kind, 1);
    EXPECT_EQ(gGrid3dModel, nullptr);
    EXPECT_EQ(loadSecondaryFile("also-metres.3grd", 6, 1), kSecondaryLoaded);
    ASSERT_NE(gGrid3dModel, nullptr);
    EXPECT_EQ(gGrid3dModel->primaryFlag, 0);
    // Asking again for the grid already shown has a result of its own, distinct from both a load
    // and a refusal.
    EXPECT_EQ(loadSecondaryFile("also-metres.3grd", 6, 1), kSecondaryAlreadyLoaded);
}

TEST_F(Grid3dModelTest, CyclingHandsTheDisplayOverToTheNextGrid) {
    write("a.3grd", gridPlan(false));
    tools::GridFilePlan smaller = gridPlan(false);
    smaller.nx = 4;
    // The number of values has to match the new node count, so the list is cut to fit. Which
    // values remain does not matter, because the test looks at the display state alone.
    smaller.values.resize(4 * kNy * kNz);
    write("b.3grd", smaller);
    ModelGrid3d* a = loadPrimary("a.3grd");
    ASSERT_NE(a, nullptr);
    a->setSliceMinIndex(1, 2);
    a->setSliceMaxIndex(0, 6);
    a->planar[2] = 1;
    a->planarPosition[2] = 3;
    a->opacity = 0.25f;
    a->setRenderMode(kGrid3dIsoSurfaces);
    // The clone must be taken while the old grid is still loaded. The next load copies the display
    // from it and clears gGrid3dModelClone; the pointer a is not used after that.
    a->cloneCurrent();
    ASSERT_NE(gGrid3dModelClone, nullptr);
    ModelGrid3d* b = loadPrimary("b.3grd");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(gGrid3dModelClone, nullptr) << "the clone is used up";
    EXPECT_EQ(b->sliceIndex[1], 2);
    EXPECT_DOUBLE_EQ(b->sliceLocation[1], 12.5);
    // The old upper cut stood at node 6 and the new grid has 4 nodes on x, so the cut lands on the
    // last node it has.
    EXPECT_EQ(b->sliceIndex[3], 4) << "an index beyond the new grid is clamped";
    EXPECT_EQ(b->planar[2], 1);
    EXPECT_EQ(b->planarPosition[2], 3);
    EXPECT_FLOAT_EQ(b->opacity, 0.25f);
    EXPECT_EQ(b->requestedMode, kGrid3dIsoSurfaces);
    EXPECT_EQ(b->slicesDirty, 1);
}

// The eye is told against the grid's own cut box: with the primary model's cuts at the full
// box and the grid cut from its fourth x node (60 of 0..100) up, an eye at x 55 lies below
// the grid's cut on x though inside the primary model's cuts.
TEST_F(Grid3dModelTest, TheEyeIsToldAgainstTheGridsOwnCuts) {
    write("a.3grd", gridPlan(false));
    ModelGrid3d* grid = loadPrimary("a.3grd");
    ASSERT_NE(grid, nullptr);
    // Opens the primary model's cuts to the full box, in coordinates measured from the box's
    // centre, so that a result of "outside" cannot come from them.
    for (int axis = 0; axis < 3; ++axis) {
        gGridCut.lower[axis] = gModelBounds.minusHalfRange[axis];
        gGridCut.upper[axis] = gModelBounds.plusHalfRange[axis];
    }
    grid->setSliceMinIndex(0, 4);
    // gView is shared with other tests, so the eye point is put back at the end. The checks in
    // between are EXPECTs, which do not return early and so cannot skip that.
    const double saved[3] = {gView.eyePoint[0], gView.eyePoint[1], gView.eyePoint[2]};
    // The eye is given relative to the box's centre. With the centre at 50 it stands at 5 on x,
    // below the grid's cut, which lies at 60 - 50 = 10.
    gView.eyePoint[0] = 55.0 - gModelBounds.center[0];
    gView.eyePoint[1] = 0.0;
    gView.eyePoint[2] = 0.0;
    // Set to a value that is neither 0 nor 2, so an axis left unclassified would fail the checks.
    int flags[3] = {-1, -1, -1};
    classifyGridCursor(flags, 0);
    EXPECT_EQ(flags[0], 0) << "below the grid's lower x cut";
    EXPECT_EQ(flags[1], 2);
    EXPECT_EQ(flags[2], 2);
    gView.eyePoint[0] = 70.0 - gModelBounds.center[0];
    classifyGridCursor(flags, 0);
    EXPECT_EQ(flags[0], 2) << "inside the grid's cuts";
    std::copy(saved, saved + 3, gView.eyePoint);
}

TEST_F(Grid3dModelTest, MoreThan63SharedLevelsAreCutWithAWarning) {
    write("poro.3grd", gridPlan(false));
    ModelGrid3d* grid = loadPrimary("poro.3grd");
    ASSERT_NE(grid, nullptr);
    // The flag is turned directly, which spares the test a faces model for the grid to stand
    // beside.
    grid->primaryFlag = 0;  // a secondary grid takes shared levels
    std::vector<double> many;
    for (int i = 0; i < 80; ++i) many.push_back(1.0 + i * 0.01);
    RgbColor table[kColorTableSize] = {};
    table[5] = RgbColor{1, 2, 3};
    clearMessages();
    grid->setLevels(many, table, "shared.clr", 3, 2);
    EXPECT_EQ(grid->display().levelCount(), kGrid3dMaxLevels);
    // The 80 levels run from 1.00 to 1.79. The first 63 are kept, so the last of them is 1.0 + 62
    // * 0.01 = 1.62.
    EXPECT_DOUBLE_EQ(grid->display().levels.back(), 1.62);
    // The warning names the number of levels that was offered, not the number kept.
    EXPECT_NE(slot(3).find("80"), std::string::npos) << slot(3);
    EXPECT_EQ(grid->display().colorFile, "shared.clr");
    EXPECT_EQ(grid->display().colorStart, 3);
    EXPECT_EQ(grid->display().colorTable[5], (RgbColor{1, 2, 3}));
    // The copy of the levels is cut to the same length, so the two lists stay in step.
    EXPECT_EQ(grid->display().levelCopy.size(), static_cast<size_t>(kGrid3dMaxLevels));
}

TEST_F(Grid3dModelTest, OneSweepPassRunsTheFrontSliceBetweenTheCuts) {
    write("poro.3grd", gridPlan(false));
    ModelGrid3d* grid = loadPrimary("poro.3grd");
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(gSweepGridSource, nullptr);
    // The sweep works through this interface, while the checks below read the same grid through
    // the model pointer.
    GridSweepGrid* target = gSweepGridSource();
    ASSERT_NE(target, nullptr);
    grid->setSliceMinIndex(0, 2);
    grid->setSliceMaxIndex(0, 5);
    // Together with frontToBack this settles the direction: here the sweep starts at the lower x
    // cut and runs upwards.
    getWindowRecord(gMainWindowId)->cutSide[0] = 0;
    GridAnimation state;
    state.axis = 0;
    state.frontToBack = 1;
    // Comes before beginGridSweep: it switches the ordinary grid from cubes to slices alone, so
    // that the moving slice is not hidden among them.
    target->prepareSweepRendering();
    EXPECT_EQ(grid->requestedMode, kGrid3dSlicesOnly);
    beginGridSweep(state, *target);
    EXPECT_EQ(grid->planar[0], 1);
    EXPECT_EQ(grid->planar[1] + grid->planar[2], 0) << "the front slice alone";
    std::vector<int> visited{grid->planarPosition[0]};
    int complete = 0;
    // The limit of 10 keeps a sweep that never reports its end from hanging the test; this one
    // needs four steps.
    for (int step = 0; step < 10 && !complete; ++step) {
        // Cleared before each step, so that the check after it shows that this very step asked for
        // a redraw.
        grid->slicesDirty = 0;
        complete = stepGridSweep(*target, state);
        EXPECT_EQ(grid->slicesDirty, 1);
        visited.push_back(grid->planarPosition[0]);
    }
    EXPECT_EQ(complete, 1);
    // The step that returns to the first position is the one that reports the pass complete, which
    // is why 2 appears twice.
    EXPECT_EQ(visited, (std::vector<int>{2, 3, 4, 5, 2})) << "lower cut to upper cut, then back to the start";
    // After this neither grid nor target may be used; the source answers null once the model is
    // gone.
    releaseGrid3dModel();
    EXPECT_EQ(gSweepGridSource(), nullptr);
}


// ---- indicator zones and fault blocks -------------------------------------------------------


TEST_F(Grid3dModelTest, AnIndicatorGridGivesZonesAndBlocksToTheGridAndTheScene) {
    write("poro.3grd", gridPlan(false));
    ModelGrid3d* grid = loadPrimary("poro.3grd");
    ASSERT_NE(grid, nullptr);
    // The second zone has no name on purpose, to see what its row says. The file also holds two
    // fault blocks, which the checks below count and name.
    const std::string path = writeZones(dir_, {"Upper", "", "Lower"});
    ASSERT_EQ(grid->loadIndicatorGrid(path.c_str()), 0);
    EXPECT_EQ(grid->indicatorLoaded, 1);
    EXPECT_EQ(grid->indicatorPath, path);
    EXPECT_EQ(grid->zoneCount, 3);
    EXPECT_EQ(grid->faultBlockCount, 2);
    EXPECT_EQ(grid->zoneSwitches, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(gZoneSwitches.zoneCount, 3) << "a primary grid gives the scene its zones";
    EXPECT_EQ(gZoneSwitches.blockCount, 2);
    EXPECT_EQ(gColorKey[kKeyZone], 3) << "the zone key has a bar for each zone";
    ASSERT_NE(gSceneHooks.grid3dHasZones, nullptr);
    EXPECT_EQ(gSceneHooks.grid3dHasZones(), 1);

    // The rows: zones from the highest number down, an empty name shown as such; blocks up.
    const std::vector<Grid3dSelectionRow> zones = grid->selectionRows(true);
    // Guards the fixed indices that follow. Rows run opposite to the switches: with three zones,
    // row 0 is zone 3, whose switch is zoneSwitches[2].
    ASSERT_EQ(zones.size(), 3u);
    EXPECT_EQ(zones[0].label, "   3)     Lower");
    EXPECT_EQ(zones[0].key, 3);
    EXPECT_EQ(zones[1].label, "   2)     (empty)");
    EXPECT_EQ(zones[2].label, "   1)     Upper");
    const std::vector<Grid3dSelectionRow> blocks = grid->selectionRows(false);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].label, "   1)     West");
    EXPECT_EQ(blocks[1].label, "   2)     East");

    // A switch applied reaches the renderer (its nodes masked) and the scene's table.
    grid->zoneSwitches[1] = 0;
    grid->applyZoneSelection();
    EXPECT_EQ(gZoneSwitches.zoneShown[0], 1);
    EXPECT_EQ(gZoneSwitches.zoneShown[1], 0);
    EXPECT_EQ(grid->selectionRows(true)[1].state, 0);
    ASSERT_EQ(grid->renderer->applyIndicatorMask(), 0);
    // A cast to a reference throws if the renderer's values are not a Grid32, so the test fails
    // there and does not read the wrong type.
    const std::vector<float>& values = dynamic_cast<Grid32&>(*grid->renderer->values).values;
    // The nodes of one z layer lie together in the list, so this is also the index of the first
    // node of the second layer, which belongs to zone 2. Hidden nodes carry a huge null value,
    // hence the comparison with 1e19.
    const size_t layer = static_cast<size_t>(kNx) * kNy;
    EXPECT_GE(values[layer], 1e19f) << "a node of zone 2 is hidden";
    EXPECT_LT(values[0], 1e19f) << "a node of zone 1 is not";

    // Volumetric waits for the indicator grid to go; showing all puts every switch back.
    EXPECT_EQ(grid->setRenderMode(kGrid3dVolumetric), 0);
    grid->showAllZonesAndBlocks();
    EXPECT_EQ(grid->zoneSwitches, (std::vector<int>{1, 1, 1}));
    // Showing everything also updates the scene's table, with no call of applyZoneSelection from
    // here.
    EXPECT_EQ(gZoneSwitches.zoneShown[1], 1);
    grid->dropIndicatorGrid();
    EXPECT_EQ(grid->indicatorPath, "");
    EXPECT_EQ(grid->setRenderMode(kGrid3dVolumetric), 1);
}

TEST_F(Grid3dModelTest, ASingleZoneTogglesWithoutAPopUpAndABadIndicatorGridIsRefused) {
    write("poro.3grd", gridPlan(false));
    ModelGrid3d* grid = loadPrimary("poro.3grd");
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->loadIndicatorGrid(writeZones(dir_, {"Only"}).c_str()), 0);
    // With one zone there is nothing to pick from, so the call flips its switch at once and
    // returns 1 for a change made.
    EXPECT_EQ(grid->chooseZones(), 1);
    EXPECT_EQ(grid->zoneSwitches, (std::vector<int>{0}));
    EXPECT_EQ(grid->chooseZones(), 1);
    EXPECT_EQ(grid->zoneSwitches, (std::vector<int>{1}));
    // Two blocks need the pop-up; without a choice nothing changes.
    EXPECT_EQ(grid->chooseFaultBlocks(), 0);
    EXPECT_EQ(grid->faultBlockSwitches, (std::vector<int>{1, 1}));

    std::ofstream(dir_ / "junk.3igrd") << "not an indicator grid";
    // Returns 1 for failure. The indicator grid attached before is not kept either: the checks
    // below find its path empty and the loaded flag cleared.
    EXPECT_EQ(grid->loadIndicatorGrid((dir_ / "junk.3igrd").string().c_str()), 1);
    EXPECT_EQ(grid->indicatorPath, "");
    EXPECT_EQ(grid->indicatorLoaded, 0);
}

TEST_F(Grid3dModelTest, CyclingKeepsTheZoneSwitchesWhenTheCountsAgree) {
    write("a.3grd", gridPlan(false));
    write("b.3grd", gridPlan(false));
    ModelGrid3d* a = loadPrimary("a.3grd");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->loadIndicatorGrid(writeZones(dir_, {"Upper", "Middle", "Lower"}).c_str()), 0);
    // One zone and one block are switched off, at different places, so that a mix-up of the two
    // lists or of their order would show.
    a->zoneSwitches = {1, 0, 1};
    a->faultBlockSwitches = {0, 1};
    a->applyZoneSelection();
    a->cloneCurrent();
    ModelGrid3d* b = loadPrimary("b.3grd");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->indicatorLoaded, 1) << "the clone's indicator grid is loaded for the next grid";
    EXPECT_EQ(b->zoneSwitches, (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(b->faultBlockSwitches, (std::vector<int>{0, 1}));
    EXPECT_EQ(gZoneSwitches.zoneShown[1], 0);
    // Counts that differ leave the switches alone.
    b->cloneCurrent();
    // The clone's count is altered in place, which saves writing a second indicator file with four
    // zones.
    gGrid3dModelClone->zoneCount = 4;
    EXPECT_EQ(b->copySelectionFromClone(), 1);
    // Puts the zone count right again, so that the blocks alone disagree; the result tells the two
    // apart, 1 for zones and 2 for blocks.
    gGrid3dModelClone->zoneCount = 3;
    gGrid3dModelClone->faultBlockCount = 5;
    EXPECT_EQ(b->copySelectionFromClone(), 2);
    // A clone is normally used up by the next load. None follows here, so the test frees it and
    // clears the pointer, or a later load would take its display from it.
    delete gGrid3dModelClone;
    gGrid3dModelClone = nullptr;
}

TEST_F(Grid3dModelTest, TheRangeSetUpResetsAPrimaryGridOnceDrawnAndDropsASecondaryOneOnlyWhenFull) {
    write("metres.3grd", gridInUnits(8));
    int error = 0;
    ASSERT_EQ(loadModelFile("metres.3grd", 1, &error), 1);
    ModelGrid3d* grid = gGrid3dModel;
    ASSERT_NE(grid, nullptr);
    // The chair mode serves as a marker: it starts at 0, so finding it back at 0 shows that the
    // display was reset.
    grid->chairMode = 1;
    setupModelRanges(1, 0);
    EXPECT_EQ(grid->chairMode, 1) << "never drawn: the display its load gave it stands";
    // Set by hand, since nothing is drawn in this test; setupModelRanges looks at it to decide
    // whether the display is reset.
    grid->drawn = 1;
    setupModelRanges(1, 0);
    EXPECT_EQ(grid->chairMode, 0) << "drawn once: its display goes back to the start";

    FacesFileDescription faces;
    faces.xyUnits = 8;
    faces.zUnits = 8;
    writeFaces("model.faces", faces);
    // The grid loaded first goes with its entry, so the local pointer is stale from here on and
    // the lines below use gGrid3dModel.
    ASSERT_EQ(loadModelFile("model.faces", 1, &error), 1);
    ASSERT_EQ(loadSecondaryFile("metres.3grd", 6, 1), kSecondaryLoaded);
    gGrid3dModel->drawn = 1;
    gGrid3dModel->chairMode = 1;
    setupModelRanges(1, 0);
    ASSERT_NE(gGrid3dModel, nullptr) << "a plain reset keeps a secondary grid";
    EXPECT_EQ(gGrid3dModel->chairMode, 1) << "and leaves its display to its own menu";
    // The second argument asks for the full reset. With drawn and chairMode as before, it alone
    // makes the difference between keeping the grid and dropping it.
    setupModelRanges(1, 1);
    EXPECT_EQ(gGrid3dModel, nullptr) << "a full reset drops it";
}

}  // namespace
