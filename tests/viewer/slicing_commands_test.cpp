// The MANIPULATE, ZONE and 3D GRID commands without a display: slicing targets, cut
// sliders, chair mode, front slices, the active property, the grid's rendering commands,
// the display defaults and the Z contour fields, on a generated faces model (4 x 3 cells,
// two zones: 5, 4 and 3 nodes) and generated 3D grids.
#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "loading_support.h"
#include "model/faces.h"
#include "platform/dialogs.h"
#include "data/file_types.h"
#include "scatter/p_value_editor.h"
#include "scatter/scatter_hooks.h"
#include "support/scripted_lists.h"
#include "tools/lib/grid_writer.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/grid3d_commands.h"
#include "viewer/commands/slice_drag.h"
#include "viewer/commands/slicing_commands.h"
#include "viewer/menus/menu_records.h"
#include "viewer/menus/menu_system.h"
#include "viewer/scene/color_key.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/property_set.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

using namespace loading_test;

namespace {

// Frames drawn since the last load. addFrame raises it through gFrameHooks, and both load helpers
// set it back to 0, so a test counts just the redraws of the commands it calls.
int gFrames = 0;
// What both replaced prompts hand back, with gAnswered as their return value. An answered prompt
// returns 1; 0 stands for Return pressed alone, and then the text must not matter.
std::string gAnswerText;
int gAnswered = 1;

// Takes the place of gSceneHooks.promptText, so a question from the scene code gets the same
// scripted answer as one that goes through scriptedAnswer.
int sceneAnswer(const char*, std::string& answer) {
    answer = gAnswerText;
    return gAnswered;
}
// Counts nothing itself: it reports the sync output as active, so that the drawing code goes on to
// call addFrame, where the counting happens.
int countFrame() { return 1; }
void addFrame() { ++gFrames; }
int scriptedAnswer(const std::string&, int, std::string* answer) {
    *answer = gAnswerText;
    return gAnswered;
}

// Describes a grid of nx x 4 x 3 values in a box of 1000 x 1000 x 100. Just nx varies, so a test
// can choose the number of X slices it works with.
tools::GridFilePlan gridPlan(int nx, const std::string& property) {
    tools::GridFilePlan plan;
    plan.is3d = true;
    plan.nx = nx, plan.ny = 4, plan.nz = 3;
    const int count = plan.nx * plan.ny * plan.nz;
    // An even ramp from 0 to 100 over the whole grid. With nx = 5 there are 60 values in steps of
    // 100/59, about 1.69, and the last is 100 * 59 / 59 = 100. The 4 x 3 layers keep count - 1
    // above 0 for an nx of 1 or more.
    for (int n = 0; n < count; ++n) plan.values.push_back(100.0f * static_cast<float>(n) / (count - 1));
    plan.box[0] = 0, plan.box[1] = 1000, plan.box[2] = 0, plan.box[3] = 1000, plan.box[4] = 0, plan.box[5] = 100;
    plan.valueName = property;
    return plan;
}

}  // namespace

// Fixture for the commands: it replaces the prompts and the frame output with scripted ones,
// writes a faces model to load, and puts the global settings it touches back afterwards. The
// commands work on globals, so a test that changes others must restore them itself.
class SlicingCommandsTest : public LoadingTest {
protected:
    // Runs the base set-up first, then the window records and the hooks, and writes model.faces
    // without loading it. A test chooses its primary itself through loadPrimary.
    void SetUp() override {
        LoadingTest::SetUp();
        installGrid3dModel();
        allocWindowRecords();
        gMainWindowId = kMainWindowId;
        gDisplaySettings = DisplaySettings();
        gFrameHooks.isSyncOutputActive = countFrame;
        gFrameHooks.writeSyncOutput = addFrame;
        setAnswerPrompt(scriptedAnswer);
        // Kept before it is overwritten, because TearDown puts this hook back to its former value,
        // while the answer prompt is just cleared.
        savedPrompt_ = gSceneHooks.promptText;
        gSceneHooks.promptText = sceneAnswer;
        FacesFileDescription faces;
        faces.zones = 2;
        // One property value per zone gives the model property volumes, which the default colour
        // key test relies on.
        faces.zoneProperties = {1.0, 2.0};
        writeFaces("model.faces", faces);
        gFullScreen = 0;
    }
    void TearDown() override {
        gFrameHooks.isSyncOutputActive = nullptr;
        gFrameHooks.writeSyncOutput = nullptr;
        setAnswerPrompt(nullptr);
        gSceneHooks.promptText = savedPrompt_;
        gDisplaySettings = DisplaySettings();
        // targetGrid and onActiveSlice change these two flags, so they go back to the primary as
        // target; otherwise the next test would start with the grid as its slicing target.
        gSliceTargetPrimary = 1;
        gSliceTargetGrid = 0;
        LoadingTest::TearDown();
        gWindowRecords.clear();
    }
    // Loads a file as the primary and brings ranges, properties and slicing target up to date in
    // that order. The frame count and messages are cleared last, so that nothing the load drew or
    // said reaches a test's checks. A failed ASSERT here leaves just this helper: the calling test
    // runs on.
    void loadPrimary(const char* name) {
        makeCycle({name});
        int error = -1;
        ASSERT_EQ(1, loadCycleEntry(gFileCycle, nullptr, 1, 1, &error)) << slot(3);
        setupModelRanges(1, 0);
        gPropertySet.refresh();
        setSliceTarget(1, 0);
        gFrames = 0;
        clearMessages();
    }
    // share: the answer to the question whether the grid shares the faces model's levels.
    ModelGrid3d* loadSecondaryGrid(int nx, const std::string& property = "Porosity", bool share = false) {
        // Must be set before the load, which asks the sharing question. The answer stays in force
        // afterwards, so a test that expects another question has to set its own.
        gAnswerText = share ? "y" : "n";
        gAnswered = 1;
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. A failed load therefore still reaches the return, and callers check the
        // pointer for null.
        EXPECT_TRUE(tools::writeGridFile((dir_ / "grid.3grd").string(), gridPlan(nx, property)));
        EXPECT_EQ(kSecondaryLoaded, loadSecondaryFile((dir_ / "grid.3grd").c_str(), 6, 1)) << slot(3);
        gPropertySet.refresh();
        gFrames = 0;
        clearMessages();
        return gGrid3dModel;
    }
    // Makes the secondary grid the sole target by setting the flags directly, so no message, beep
    // or redraw of the switching command mixes with what the test checks.
    void targetGrid() {
        gSliceTargetPrimary = 0;
        gSliceTargetGrid = 1;
    }
    WindowRecord& main() { return *getWindowRecord(kMainWindowId); }
    int (*savedPrompt_)(const char*, std::string&) = nullptr;
};

// ---------------------------------------------------------------- slicing

TEST_F(SlicingCommandsTest, IndexHandlesTakeTheTruncatedValuePlusOne) {
    loadPrimary("model.faces");
    // The largest expected index below is 4, so five X nodes keep the cases clear of the upper
    // end.
    ASSERT_EQ(gGridCut.nodeCount[0], 5);
    struct Case {
        void (*handle)(double);
        double value;
        const int* index;
        int axis;
        int expected;
    };
    // Truncation, not rounding: 2.7 gives 2 + 1 = 3, and 3.99 gives 3 + 1 = 4 where rounding would
    // give 5. The cases run on one another's state, and the X cuts end at 3 and 4, still in order.
    const Case cases[] = {
        {setSliceMinX, 2.7, gGridCut.lowerIndex, 0, 3}, {setSliceMaxY, 1.2, gGridCut.upperIndex, 1, 2},
        {setChairSliceZ, 0.9, gGridCut.chairIndex, 2, 1}, {setSliceMaxX, 3.99, gGridCut.upperIndex, 0, 4},
    };
    for (const Case& c : cases) {
        c.handle(c.value);
        EXPECT_EQ(c.index[c.axis], c.expected) << "value " << c.value;
    }
    // The lower X index 3 lies two steps above the first node. The cut position is kept relative
    // to the model centre, the data range is not, so the centre is added before they are compared.
    const double step = gGridCut.step[0];
    EXPECT_NEAR(gGridCut.lower[0] + gModelBounds.center[0], gDataCutRanges.lower[0] + 2 * step, 1e-9);
    EXPECT_EQ(gFrames, 4) << "each handle redraws once";
}

TEST_F(SlicingCommandsTest, ChairIndicesComeFromTheCutsAndFromTheResets) {
    // Two sources of the chair index are told apart: switching the chair on takes the middle of
    // the present cuts, while a reset takes it from the node count and ignores the cuts set
    // before.
    loadPrimary("model.faces");
    setSliceMaxX(3.0);  // lower 1, upper 4
    setChairMode(1);
    EXPECT_EQ(gDisplaySettings.chairmode, 1);
    EXPECT_EQ(gGridCut.chairIndex[0], 2) << "(1 + 4) / 2";
    // The primary's reset chair index of five nodes rounds up, the grid's down.
    EXPECT_EQ(resetSlicePlanes(1, 0), 1);
    // Five nodes halved are 2.5, which becomes 3 here and 2 for the grid below. The reset also
    // moves the upper cut from 4 back to 5.
    EXPECT_EQ(gGridCut.chairIndex[0], 3);
    EXPECT_EQ(gGridCut.upperIndex[0], 5);
    ModelGrid3d* grid = loadSecondaryGrid(5);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(resetSlicePlanes(0, 1), 1);
    // The grid keeps its slice indices in one array: entry 6 is the X chair index, and entry 0 the
    // lower X cut.
    EXPECT_EQ(grid->sliceIndex[6], 2);
    setChairMode(0);
    EXPECT_EQ(gDisplaySettings.chairmode, 0);
    // Switching the chair off leaves it frozen, the state from which the next test switches it on
    // again.
    EXPECT_EQ(gDisplaySettings.chairfreeze, 1);
}

TEST_F(SlicingCommandsTest, AFrozenChairSwitchedOnTakesTheCornerTheViewFaces) {
    loadPrimary("model.faces");
    struct Case {
        float azimuth;
        int xyBits;  // azimuth 45 puts the eye to the south-east (high X, low Y), 225 to the
                     // north-west (low X, high Y)
    };
    const Case cases[] = {{45.0f, 1}, {225.0f, 2}};
    // Starts at a value that no masked bit can have, so both entries must be filled by the loop
    // before they can agree as 0 or 4.
    int zBits[2] = {-1, -1};
    for (int n = 0; n < 2; ++n) {
        const Case& c = cases[n];
        setChairMode(0);
        ASSERT_EQ(gDisplaySettings.chairfreeze, 1);
        // A view set but no frame drawn since: the window's chair sides are out of date.
        setAzimuth(c.azimuth, kMainWindowId);
        setInclination(30.0f, kMainWindowId);
        // Sides opposite to the expected bits: for azimuth 45 they are 0 and 1, for 225 they are 1
        // and 0. A corner taken from these stale sides instead of the new view angles would fail
        // the check.
        main().cutSide[0] = c.xyBits & 1 ? 0 : 1;
        main().cutSide[1] = c.xyBits & 2 ? 0 : 1;
        // All bits set, so a corner left untouched gives 3 in its lower two bits, which matches
        // neither case.
        gFacesDisplaySettings.chairCorner = -1;
        setChairMode(1);
        EXPECT_EQ(gFacesDisplaySettings.chairCorner & 3, c.xyBits) << "azimuth " << c.azimuth;
        // Bit 4 belongs to Z. Both views share the inclination of 30, so the test asks just that
        // the bit is the same, not which value it has.
        zBits[n] = gFacesDisplaySettings.chairCorner & 4;
    }
    EXPECT_EQ(zBits[0], zBits[1]) << "the eye above the model in both views";
}

TEST_F(SlicingCommandsTest, ResetAtTheFullRangeDrawsNoFrame) {
    // A load leaves the cuts at the full range, so the first reset has nothing to change. After
    // the lower cut moves to 2, the same command must draw, which brings the count from 1 to 2.
    loadPrimary("model.faces");
    onResetSlices();
    EXPECT_EQ(gFrames, 0);
    setSliceMinX(1.0);
    EXPECT_EQ(gFrames, 1);
    onResetSlices();
    EXPECT_EQ(gFrames, 2);
    EXPECT_EQ(gGridCut.lowerIndex[0], 1);
}

TEST_F(SlicingCommandsTest, AGridThatDrawsNothingOnlyWarnsInSlotTwo) {
    loadPrimary("model.faces");
    ModelGrid3d* grid = loadSecondaryGrid(5);
    ASSERT_NE(grid, nullptr);
    targetGrid();
    ASSERT_EQ(grid->setRenderMode(kGrid3dSlicesOnly), 1);
    setSliceMinX(1.0);
    // The new cut is stored although nothing is drawn: 1.0 becomes index 2, ready for when a
    // rendering mode is set. The message goes to slot 2, not to slot 1 as for most checks here.
    EXPECT_EQ(grid->sliceIndex[0], 2);
    EXPECT_EQ(slot(2), "Warning: Slicing change~for 3D grid not visible until~a rendering mode is set.");
    EXPECT_EQ(gFrames, 0);
}

TEST_F(SlicingCommandsTest, TargetSwitchesNeedAGridAndKeepBothForAGridPrimary) {
    loadPrimary("model.faces");
    // The beep count is never set back, so the checks compare it with the value taken just before
    // the command.
    const int beeps = platformBeepCount();
    onActiveSlice(0, 0.0, nullptr);
    EXPECT_EQ(platformBeepCount(), beeps + 1);
    EXPECT_EQ(gSliceTargetPrimary, 1) << "without a grid the primary stays the target";
    EXPECT_EQ(gSliceTargetGrid, 0);

    ASSERT_TRUE(tools::writeGridFile((dir_ / "primary.3grd").string(), gridPlan(5, "Porosity")));
    // The same grid is now primary and 3D grid at once. loadPrimary asks for the primary alone as
    // target, yet both flags come out set.
    loadPrimary("primary.3grd");
    ASSERT_NE(gGrid3dModel, nullptr);
    EXPECT_EQ(gSliceTargetPrimary, 1);
    EXPECT_EQ(gSliceTargetGrid, 1);
    // The command goes from both flags to the grid alone, and the next call from the grid alone
    // back to both. The state with just the primary set does not occur for a grid that is itself
    // the primary.
    onActiveSlice(0, 0.0, nullptr);
    EXPECT_EQ(gSliceTargetPrimary, 0);
    EXPECT_EQ(gSliceTargetGrid, 1);
    EXPECT_EQ(slot(1), "primary.3grd~now active for slicing.");
    onActiveSlice(0, 0.0, nullptr);
    EXPECT_EQ(gSliceTargetPrimary, 1);
    EXPECT_EQ(gSliceTargetGrid, 1);
}

TEST_F(SlicingCommandsTest, ChairModeIsRefusedForAVolumetricGrid) {
    loadPrimary("model.faces");
    ModelGrid3d* grid = loadSecondaryGrid(5);
    ASSERT_NE(grid, nullptr);
    targetGrid();
    // Must succeed, since the refusal below depends on this mode being in effect.
    ASSERT_EQ(grid->setRenderMode(kGrid3dVolumetric), 1);
    setChairMode(1);
    EXPECT_EQ(grid->chairMode, 0);
    EXPECT_EQ(slot(1), "Error: Chair mode not~available for 3D grid when~using volumetric rendering.");
    EXPECT_EQ(gFrames, 0);
}

// Presses in picking mode drag cuts while MANIPULATE is on show; a handle of one of its cut
// sliders taken last makes the drag move the cut by slice steps.
TEST_F(SlicingCommandsTest, ManipulateOnShowAndItsCutHandlesChooseTheDrag) {
    loadPrimary("model.faces");
    // The panel and the roles are changed by hand below and the fixture does not restore them.
    // They are put back at the end, and just EXPECT checks stand in between, so a failed one
    // cannot skip that.
    const MenuPanel saved = gMenuPanels[1];
    const MenuElementRoles roles = gMenuRoles;
    gMenuPanels[1].built = 1;
    gCurrentMenu = 0;
    // Being built is not enough: the MANIPULATE panel must also be the current menu before slices
    // can be selected.
    EXPECT_EQ(0, isSliceSelectionActive());
    gCurrentMenu = 1;
    EXPECT_EQ(1, isSliceSelectionActive());
    // Element numbers made up for this test: 4 is the Y cut slider and 2 the Y chair slider. The
    // last number of a case below must match one of them, in menu 1, for the drag to move the
    // model slice.
    gMenuRoles.manipulateSlice[1] = 4;
    gMenuRoles.manipulateChairSlice[1] = 2;
    struct Case {
        MenuAction last;
        int (*drag)(int, int);
    };
    const Case cases[] = {
        {MenuAction(), dragPickedSlice},
        {MenuAction{1, 10, 4}, dragModelSlice},   // the Y slider's upper handle
        {MenuAction{1, 19, 2}, dragModelSlice},   // the Y chair slider's middle handle
        {MenuAction{1, 11, 4}, dragPickedSlice},  // an arrow of the slider
        {MenuAction{1, 9, 3}, dragPickedSlice},   // another slider
        {MenuAction{2, 9, 4}, dragPickedSlice},   // another menu
    };
    for (const Case& c : cases) {
        // The choice depends on the last menu action alone here. Only the returned function is
        // compared, so no drag is run.
        gLastMenuAction = c.last;
        EXPECT_EQ(c.drag, chooseSliceDrag()) << c.last.menu << " " << c.last.partState << " " << c.last.element;
    }
    gLastMenuAction = MenuAction();
    gCurrentMenu = 0;
    gMenuPanels[1] = saved;
    gMenuRoles = roles;
}

TEST_F(SlicingCommandsTest, FrontSlicesFollowTheEyeSide) {
    loadPrimary("model.faces");
    // Side 0 makes the lower cut the front one, side 1 the upper. Removing moves that cut inwards
    // by one slice and adding moves it outwards, so 1..5 seen from side 0 becomes 2..5. A refused
    // step beeps and leaves both cuts and the message slot as they were.
    struct Case {
        int side;
        int lower, upper;  // 1-based before
        void (*command)();
        int expectLower, expectUpper;
        bool beeps;
        const char* message;
    };
    const Case cases[] = {
        {0, 1, 5, removeFrontSliceX, 2, 5, false, "X front slice removed"},
        {1, 1, 5, removeFrontSliceX, 1, 4, false, "X front slice removed"},
        {0, 3, 3, removeFrontSliceX, 3, 3, true, ""},
        {0, 1, 5, addFrontSliceX, 1, 5, true, ""},
        {0, 2, 5, addFrontSliceX, 1, 5, false, "X front slice added"},
        {1, 1, 5, addFrontSliceX, 1, 5, true, ""},
        {1, 1, 4, addFrontSliceX, 1, 5, false, "X front slice added"},
        {2, 2, 4, removeFrontSliceX, 2, 4, false, "X front slice removed"},
    };
    // Side and cuts are written straight into the globals for every case, so no case depends on
    // the one before. The 3..3 case shows that the last slice cannot be removed; side 2 moves
    // neither cut but still gives the message.
    for (const Case& c : cases) {
        main().cutSide[0] = c.side;
        gGridCut.lowerIndex[0] = c.lower;
        gGridCut.upperIndex[0] = c.upper;
        clearMessages();
        const int beeps = platformBeepCount();
        c.command();
        const std::string what = "side " + std::to_string(c.side) + " from " + std::to_string(c.lower) + ".." +
                                 std::to_string(c.upper);
        EXPECT_EQ(gGridCut.lowerIndex[0], c.expectLower) << what;
        EXPECT_EQ(gGridCut.upperIndex[0], c.expectUpper) << what;
        EXPECT_EQ(platformBeepCount() - beeps, c.beeps ? 1 : 0) << what;
        EXPECT_EQ(slot(1), c.message) << what;
    }
}

// ---------------------------------------------------------------- property levels

TEST_F(SlicingCommandsTest, TwoPropertiesToggleWithoutAList) {
    loadPrimary("model.faces");
    loadSecondaryGrid(5, "Density");
    // The faces property and the grid's Density make exactly two rows. The command then needs no
    // list: one call goes to the other property and a second call comes back.
    PropertyMenuRows rows;
    ASSERT_EQ(gPropertySet.buildMenuEntries(rows), 2);
    const int firstKind = gPropertySet.activeKind;
    onActiveProperty(0, 0.0, nullptr);
    EXPECT_NE(gPropertySet.activeKind, firstKind);
    EXPECT_NE(slot(1).find("~now active for property~settings."), std::string::npos) << slot(1);
    onActiveProperty(0, 0.0, nullptr);
    EXPECT_EQ(gPropertySet.activeKind, firstKind);
}

TEST_F(SlicingCommandsTest, LevelKeysStepTheActiveRangeWithinItsEnds) {
    loadPrimary("model.faces");
    ASSERT_GT(gPropertySet.count(), 0);
    onResetPropertyLevels();
    // The range indices run from 0 to one past the number of levels, so that both open ends can be
    // chosen: three levels would give a top of 4.
    const int top = gPropertySet.mirror.levelCount() + 1;
    EXPECT_EQ(gPropertySet.mirror.lowerIndex, 0);
    EXPECT_EQ(gPropertySet.mirror.upperIndex, top);
    // At each end the step outwards is tried first and must change nothing; the step inwards then
    // moves the index by one.
    decreaseMinPropertyLevel();
    EXPECT_EQ(gPropertySet.mirror.lowerIndex, 0) << "clamped at 0";
    increaseMinPropertyLevel();
    EXPECT_EQ(gPropertySet.mirror.lowerIndex, 1);
    increaseMaxPropertyLevel();
    EXPECT_EQ(gPropertySet.mirror.upperIndex, top) << "clamped at the top";
    decreaseMaxPropertyLevel();
    EXPECT_EQ(gPropertySet.mirror.upperIndex, top - 1);
    onPropertyOutside();
    EXPECT_EQ(gPropertySet.mirror.isoSurfaceSide, 0);
    onPropertyInside();
    EXPECT_EQ(gPropertySet.mirror.isoSurfaceSide, 1);
}

// " Set P levels" on the grid's property: a value typed in the editor makes an explicit
// list; "Reset P values" in a later run goes back to the levels the grid made for itself
// (not to those of the run before) and leaves no explicit list behind.
std::deque<int> gEditorKeys;
// The two scripts stand outside the test because the hooks that read them are lambdas without
// captures.
std::deque<std::string> gEditorAnswers;

TEST_F(SlicingCommandsTest, ResetPValuesGoesBackToTheGridsOwnLevels) {
    loadPrimary("model.faces");
    ModelGrid3d* grid = loadSecondaryGrid(5, "Density");
    // Either property may be active after the load, and with two of them one call of the command
    // is enough to reach the grid's.
    if (gPropertySet.activeKind != kType3dGrid) onActiveProperty(0, 0.0, nullptr);
    ASSERT_EQ(gPropertySet.activeKind, kType3dGrid);
    // A copy, not a reference: the editor changes the grid's levels, and the reset is later
    // compared with this first state.
    const std::vector<double> own = grid->display().levels;
    ASSERT_FALSE(own.empty());
    // The fixture leaves these hooks alone, so the test saves them here and restores them at its
    // end. No ASSERT follows, so a failed check cannot skip the restore.
    const ScatterHooks saved = gScatterHooks;
    gScatterHooks.runChoiceList = [](ChoiceList&, int, int) {
        // Once the script has run out, the list is cancelled, so an editor that asks more often
        // than expected ends instead of waiting for keys.
        if (gEditorKeys.empty()) return static_cast<int>(kPValueCancel);
        const int key = gEditorKeys.front();
        gEditorKeys.pop_front();
        return key;
    };
    gScatterHooks.promptText = [](const char*, int, std::string& answer) {
        if (gEditorAnswers.empty()) return 0;
        answer = gEditorAnswers.front();
        gEditorAnswers.pop_front();
        // An empty text counts as no answer. The script of 37.25 followed by an empty text thus
        // enters one value and then ends the adding.
        return answer.empty() ? 0 : 1;
    };
    gEditorKeys = {kPValueAdd, kChoiceDone};
    gEditorAnswers = {"37.25", ""};
    onSetPropertyLevels();
    // The expected list is the grid's own levels with 37.25 put in by the editor's own insert
    // function, so the test makes no assumption about its place in the order.
    std::vector<double> added = own;
    insertPValue(added, 37.25);
    EXPECT_EQ(grid->display().levels, added);
    EXPECT_EQ(grid->display().explicitLevels, 1);

    // The second run starts from the list that holds 37.25. A reset to the levels at the start of
    // this run would keep that value, and the comparison with the first copy shows it.
    gEditorKeys = {kPValueReset, kChoiceDone};
    onSetPropertyLevels();
    EXPECT_EQ(grid->display().levels, own) << "the grid's own levels, without the value typed before";
    // The property set holds a mirror of the active property's settings. Levels and the explicit
    // flag must agree in both places, or later level commands would work on the old list.
    EXPECT_EQ(gPropertySet.mirror.levels, own);
    EXPECT_EQ(grid->display().explicitLevels, 0) << "a reset leaves no explicit list";
    EXPECT_EQ(gPropertySet.mirror.explicitLevels, 0);
    gScatterHooks = saved;
}

// ---------------------------------------------------------------- 3D grid commands

TEST_F(SlicingCommandsTest, GridRenderingModes) {
    loadPrimary("model.faces");
    ModelGrid3d* grid = loadSecondaryGrid(5);
    ASSERT_NE(grid, nullptr);
    // Taken from the grid instead of being named, so the test does not depend on which mode a
    // fresh grid gets.
    const int mode = grid->modeInEffect();
    EXPECT_EQ(apply3dGridRendering(mode), 0);
    EXPECT_EQ(gFrames, 0) << "the same mode again draws nothing";

    // Isosurfaces prefer continuous colours: switched on and said.
    grid->display().continuous = 0;
    ASSERT_GT(grid->display().levelCount(), 1);
    ASSERT_EQ(apply3dGridRendering(kGrid3dIsoSurfaces), 1);
    EXPECT_EQ(grid->requestedMode, kGrid3dIsoSurfaces);
    EXPECT_EQ(grid->display().continuous, 1);
    EXPECT_EQ(slot(1), "3D grid rendered with~isosurfaces.~Continuous mode enabled.");
    EXPECT_EQ(gFrames, 1);

    // Discrete colours are refused while isosurfaces are drawn.
    onContinuousColors(0);
    // The earlier switch to isosurfaces is still in effect, which is why the request for discrete
    // colours must leave the setting at 1.
    EXPECT_EQ(grid->display().continuous, 1);
    EXPECT_EQ(slot(1), "Discrete colors are not available~with isosurface or volumetric~rendering modes.");

    // A conformal grid never renders volumetric.
    grid->conformal = 1;
    // The flag is set by hand on an ordinary grid and cleared after the check. Both the return
    // value and the message tell the refusal.
    EXPECT_EQ(apply3dGridRendering(kGrid3dVolumetric), 0);
    EXPECT_EQ(slot(1), "Volumetric rendering not~available with conformal~3D grids.");
    grid->conformal = 0;

    // Transparency outside volumetric rendering is kept and only warned about.
    gFrames = 0;
    // Isosurfaces are still the mode here, so the value goes unchanged into the grid's opacity,
    // for use when volumetric rendering is chosen, but there is no reason to draw a frame.
    setVolumetricTransparency(0.25);
    EXPECT_FLOAT_EQ(grid->opacity, 0.25f);
    EXPECT_EQ(slot(1), "Warning: transparency only~affects 3D grids with~volumetric rendering.");
    EXPECT_EQ(gFrames, 0);
}

TEST_F(SlicingCommandsTest, StopSharingDeclinedChangesNothingAndReturnProceeds) {
    loadPrimary("model.faces");
    // Answers yes to the sharing question during the load. Without shared levels the volumetric
    // mode would have no sharing to stop and the question tested here would not come up.
    ModelGrid3d* grid = loadSecondaryGrid(5, "Porosity", true);
    ASSERT_NE(grid, nullptr);
    const int mode = grid->modeInEffect();
    // Declining must leave the mode and the frame count alone, so the second attempt starts from
    // the same state as the first.
    gAnswerText = "n";
    gAnswered = 1;
    EXPECT_EQ(apply3dGridRendering(kGrid3dVolumetric), 0);
    EXPECT_EQ(grid->modeInEffect(), mode);
    EXPECT_EQ(gFrames, 0);
    gAnswered = 0;  // Return alone: yes
    EXPECT_EQ(apply3dGridRendering(kGrid3dVolumetric), 1);
    EXPECT_EQ(grid->requestedMode, kGrid3dVolumetric);
    // The text is still "n" when the prompt returns 0, so this also shows that the text of an
    // unanswered prompt is ignored. Once sharing has stopped, the faces property bears the name
    // "Face".
    EXPECT_EQ(gFacesPropertyName, "Face");
}

TEST_F(SlicingCommandsTest, PlanarSliceSlidersMoveTheSliceAndRedrawWhenShown) {
    loadPrimary("model.faces");
    ModelGrid3d* grid = loadSecondaryGrid(5);
    ASSERT_NE(grid, nullptr);
    // A slice that is not shown still takes its position, 2.6 giving 2 + 1 = 3, but needs no
    // redraw. When shown, 0.2 gives 0 + 1 = 1 and one frame.
    grid->planar[0] = 0;
    setGridSliceX(2.6);
    EXPECT_EQ(grid->planarPosition[0], 3);
    EXPECT_EQ(gFrames, 0);
    grid->planar[0] = 1;
    setGridSliceX(0.2);
    EXPECT_EQ(grid->planarPosition[0], 1);
    EXPECT_EQ(gFrames, 1);
    onPlanarSlicePicking(1);
    EXPECT_EQ(slot(1), "Pick on an XYZ axis~to change the 3D grid~slice location.");
    // Picking is a global mode, so it is switched off again before the next test.
    onPlanarSlicePicking(0);
}

// ---------------------------------------------------------------- display defaults

TEST_F(SlicingCommandsTest, KindTagsMatchExactly) {
    struct Case {
        const char* tag;
        int bits;
        int expected;
    };
    // The bits are a mask of the kinds accepted: 0x20 is "fly", 0x40 is "flyf", and 0x60 takes
    // both. "flyfx" fails even with 0x60, so no tag passes on its beginning, and capitals do not
    // match. No tag at all fails with any of the bits set.
    const Case cases[] = {
        {"fly", 0x20, 1},  {"fly", 0x40, 0},   {"flyf", 0x40, 1}, {"flyf", 0x20, 0}, {"flyfx", 0x60, 0},
        {"FLY", 0x20, 0},  {nullptr, 0xFF, 0}, {"seq", 0xE1, 1},  {"merg", 0xE1, 0}, {"3grd", 0x04, 1},
    };
    for (const Case& c : cases) {
        // Writing a null character pointer to a stream is undefined, hence the substitute text for
        // the case without a tag.
        EXPECT_EQ(hasFileKindTag(c.tag, c.bits), c.expected) << (c.tag ? c.tag : "(none)") << " bits " << c.bits;
    }
}

TEST_F(SlicingCommandsTest, DefaultColorKeyFollowsTheKindTagAndPropertyVolumes) {
    loadPrimary("model.faces");
    // Each switch is moved away from its default first, so the checks show that the call set it
    // and did not just find it there.
    gZoneSwitches.zoneShown[1] = 0;
    gZoneSwitches.zoneContours[0] = 1;
    gZoneSwitches.blockShown[0] = 0;
    // "merg" is not among the flown kinds, so the model's property volumes decide and property
    // colours are chosen. With "fly" the same model gets zone colours, so the tag outweighs the
    // volumes.
    gFacesFromType = "merg";
    setDefaultColorKey(0);
    EXPECT_EQ(gZoneSwitches.zonePropColors[0], 0) << "property volumes: property colours";
    EXPECT_EQ(gZoneSwitches.zoneShown[1], 1);
    EXPECT_EQ(gZoneSwitches.zoneContours[0], 0);
    EXPECT_EQ(gZoneSwitches.blockShown[0], 1);
    EXPECT_EQ(gFacesDisplaySettings.outlineWidth[kOutlineFaultBlocks], 2);
    EXPECT_EQ(gFacesDisplaySettings.outlines[kOutlineProperties], 0);
    // Contour limits are kept relative to the model centre, so the lowest one is minus half the Z
    // range and not the lowest Z itself.
    EXPECT_DOUBLE_EQ(gFacesDisplaySettings.contourMin, gModelBounds.minusHalfRange[2]);
    EXPECT_GT(gFacesDisplaySettings.contourInterval, 0.0);
    gFacesFromType = "fly";
    setDefaultColorKey(0);
    EXPECT_EQ(gZoneSwitches.zonePropColors[0], 1) << "a flown model keeps zone colours";
    // The type is a global that could otherwise steer the colours of a later test.
    gFacesFromType.clear();
}

TEST_F(SlicingCommandsTest, RestoringTheLoadedStateKeepsFullScreen) {
    loadPrimary("model.faces");
    gFullScreen = 1;
    // An exaggeration other than the initial one shows that the restore really ran while full
    // screen was left as it was.
    setZExaggeration(7.0f);
    restoreLoadedState();
    EXPECT_EQ(gFullScreen, 1);
    EXPECT_FLOAT_EQ(gModelBounds.zExaggeration, initialZExaggeration());
    gFullScreen = 0;
}

// ---------------------------------------------------------------- zone lists and Z contours

TEST_F(SlicingCommandsTest, OneZoneFlipsWithoutAList) {
    // The fixture's own model has two zones, so this test writes a file with one. With nothing to
    // choose from, the command flips that zone at once and draws one frame.
    FacesFileDescription one;
    one.zones = 1;
    writeFaces("one.faces", one);
    loadPrimary("one.faces");
    ASSERT_EQ(gZoneSwitches.zoneCount, 1);
    ASSERT_EQ(gZoneSwitches.zoneShown[0], 1);
    onZoneDisplay();
    EXPECT_EQ(gZoneSwitches.zoneShown[0], 0);
    EXPECT_EQ(gFrames, 1);
}

// Fifteen zones and the five rows under them fill the pop-up's page; one more zone gives the
// scroll list, whose command rows stay fixed below the zones with no "---" between.
TEST_F(SlicingCommandsTest, ZoneListsBeyondAPageScrollWithoutTheSeparator) {
    for (int zones : {15, 16}) {
        SCOPED_TRACE(zones);
        FacesFileDescription many;
        many.zones = zones;
        writeFaces("many.faces", many);
        loadPrimary("many.faces");
        setZoneSwitchCounts(gModelTables.zoneCount, gModelTables.blockCount);  // as the first frame does
        ASSERT_EQ(gZoneSwitches.zoneCount, zones);
        // The page holds 20 rows: 15 zones and 5 further rows just fit. With 16 zones the list
        // scrolls and loses the separator, which again makes 16 + 4 = 20 rows.
        const bool scroll = zones > 15;
        testsupport::ScriptedListUser user({zones});  // the top zone's row, then "No more selections"
        onZoneDisplay();
        ASSERT_FALSE(user.seen().rows.empty());
        const std::vector<std::string>& rows = user.seen().rows[0];
        ASSERT_EQ(static_cast<size_t>(zones + (scroll ? 4 : 5)), rows.size());
        // The highest zone stands in the first row, so the rows run against the zone numbers.
        EXPECT_EQ(rows[0].find("   " + std::to_string(zones) + ")"), 0u) << rows[0];
        EXPECT_EQ(!scroll, std::find(rows.begin(), rows.end(), "---") != rows.end());
        EXPECT_EQ("   Immediate update", rows[rows.size() - 4]);
        EXPECT_EQ("No more selections", rows.back());
        // The script chose the top zone, which has the last index. Its neighbour is checked too,
        // so a choice that is off by one row would show.
        EXPECT_EQ(0, gZoneSwitches.zoneShown[zones - 1]);
        EXPECT_EQ(1, gZoneSwitches.zoneShown[zones - 2]);
        // Unloaded inside the loop, so the second round does not begin on top of the 15-zone
        // model.
        unloadAllModels();
    }
}

TEST_F(SlicingCommandsTest, ZContourFieldsRefuseAndFit) {
    loadPrimary("model.faces");
    // The fields take true Z values while the settings keep them relative to the centre. Adding
    // the centre to a kept limit gives the number a user would type.
    const double centre = gModelBounds.center[2];
    const double minimum = gFacesDisplaySettings.contourMin, maximum = gFacesDisplaySettings.contourMax;
    // One unit above the present maximum. The refused value must leave the kept minimum as it was.
    onMinimumZValue(0, maximum + centre + 1.0, nullptr);
    EXPECT_DOUBLE_EQ(gFacesDisplaySettings.contourMin, minimum) << "a minimum above the maximum is refused";
    EXPECT_EQ(slot(1), "Error: Minimum Z value~must be less than max.");
    onMaximumZValue(0, minimum + centre - 1.0, nullptr);
    EXPECT_EQ(slot(1), "Errror: Maximum Z value~must be greater than min!");

    // An interval of more than 64 contours is fitted and said.
    onZContourInterval(0, (maximum - minimum) / 200.0, nullptr);
    EXPECT_EQ(slot(1), "Error: Number of contours~exceeds 64! Contour interval~calculated.");
    // A 200th of the range would mean about 200 contours. The fitted interval is the range divided
    // by 62.9, which stays under the limit of 64: a range of 100 gives about 1.59.
    EXPECT_NEAR(gFacesDisplaySettings.contourInterval, (maximum - minimum) / 62.9, 1e-6 * (maximum - minimum));
    EXPECT_LE(gColorKey[kKeyZ], 64);
    // With the contours on show the model is drawn again with the fitted interval, and the
    // message outlives that redraw (whose "Rendering..." takes the same slot).
    gZoneSwitches.zoneContours[0] = 1;
    // The first call left the same text in this slot, so without clearing it the check below would
    // pass even if the second call said nothing.
    clearMessages();
    onZContourInterval(0, (maximum - minimum) / 200.0, nullptr);
    EXPECT_EQ(slot(1), "Error: Number of contours~exceeds 64! Contour interval~calculated.");
    gZoneSwitches.zoneContours[0] = 0;

    // Equal bounds: fitting ends and changes nothing.
    gFacesDisplaySettings.contourMin = gFacesDisplaySettings.contourMax = 5.0;
    // With both limits at 5 the range is 0, and fitting would give an interval of 0. The interval
    // from before must stay.
    const double interval = gFacesDisplaySettings.contourInterval;
    fitZContourInterval();
    EXPECT_DOUBLE_EQ(gFacesDisplaySettings.contourInterval, interval);
}

TEST_F(SlicingCommandsTest, ZContourFieldsShowTheValuesTheyTake) {
    constexpr int kMenuZone = 3;
    loadPrimary("model.faces");
    const double centre = gModelBounds.center[2];
    ASSERT_NE(centre, 0.0) << "a Z origin away from 0 tells shown from kept values";
    // Differs by 8 from what the field shows, 4 being shown as 12, so a field that showed the kept
    // number would be noticed.
    gFacesDisplaySettings.contourColorStart = 4;
    resetMenuPanelCounters();
    // Fills the panel from the present settings, so it has to come after the starting colour is
    // set.
    initMenu(kMenuZone, 0);
    // Finds a field by its full label, leading blank included. A missing field gives a text that
    // std::stod cannot convert, so the test fails by an exception instead of comparing a wrong
    // number.
    auto shown = [](const char* label) {
        for (int i = 0; i < gMenuCounts[kMenuZone].fields; ++i) {
            const MenuValueField& field = gMenuPanels[kMenuZone].fields[i];
            if (field.label == label) return field.shownText;
        }
        return std::string("(no field)");
    };
    const double minimum = gFacesDisplaySettings.contourMin, maximum = gFacesDisplaySettings.contourMax;
    EXPECT_NEAR(std::stod(shown(" Minimum Z-value")), minimum + centre, 1e-3) << "the lowest Z of the model";
    EXPECT_NEAR(std::stod(shown(" Maximum Z-value")), maximum + centre, 1e-3) << "the highest Z of the model";
    EXPECT_EQ(shown(" Z starting color"), "12") << "kept from 1, shown from 9";

    // What a field shows, typed back in, changes nothing.
    onMinimumZValue(0, std::stod(shown(" Minimum Z-value")), nullptr);
    onMaximumZValue(0, std::stod(shown(" Maximum Z-value")), nullptr);
    onZStartingColor(std::stoi(shown(" Z starting color")), 0.0, nullptr);
    EXPECT_NEAR(gFacesDisplaySettings.contourMin, minimum, 1e-3);
    EXPECT_NEAR(gFacesDisplaySettings.contourMax, maximum, 1e-3);
    EXPECT_EQ(gFacesDisplaySettings.contourColorStart, 4);
    resetMenuPanelCounters();
}

TEST_F(SlicingCommandsTest, OutlineColoursCheckTheirRow) {
    struct Case {
        RgbColor color;
        int row;
    };
    // Row 10 takes the colours that match no listed one. Pure red is row 5, but red with a blue
    // part of 1 already falls to row 10, so the match is exact.
    const Case cases[] = {
        {{0, 0, 0}, 1},       {{255, 255, 255}, 2}, {{0, 255, 0}, 3},   {{255, 0, 0}, 5},
        {{255, 135, 0}, 9},   {{1, 2, 3}, 10},      {{255, 0, 1}, 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outlineColorRow(c.color), c.row) << c.color.red << "," << c.color.green << "," << c.color.blue;
    }
}

TEST_F(SlicingCommandsTest, GridCommandsRefuseWithoutAGrid) {
    loadPrimary("model.faces");
    struct Case {
        void (*command)();
        const char* message;
    };
    // Commands that take an argument are wrapped in lambdas without captures, which convert to the
    // plain function pointer of the case.
    const Case cases[] = {
        {onSelectIndicatorGrid, "Please select a 3D~grid file first."},
        {on3dGridRendering, "This function only available~with 3D grid models."},
        {on3dGridPlanarSlices, "This function only available~with 3D grid models."},
        {[] { onContinuousColors(1); }, "Error: this function only~available with 3D grid~models."},
        {[] { setGridSliceX(1.0); }, "This function only available~with 3D grid models."},
        {[] { onPlanarSlicePicking(1); }, "This function only available~with 3D grid models."},
    };
    for (const Case& c : cases) {
        // Several cases expect the same text, so a message left by the case before would hide a
        // command that says nothing.
        clearMessages();
        const int beeps = platformBeepCount();
        c.command();
        EXPECT_EQ(slot(1), c.message);
        EXPECT_EQ(platformBeepCount(), beeps + 1) << c.message;
    }
    // The refused picking command must not leave its mode switched on.
    EXPECT_EQ(gGridPlanePick, 0);
    EXPECT_EQ(gFrames, 0);
}
