// The menu catalogue: all 24 menus compared element by element with their tables under
// named fixture states (no model; a faces model with fault blocks and property volumes; the
// same beside a 3D grid; a data file as primary model; focal mechanisms with flow vectors;
// the environment switches; and for the menus from LIGHTING on a second light with the 3D
// cursor and stereo on, a 3D grid as primary model with its sweep running, a paused sweep).
// One parameterised test over menus and states; every menu is built under every state too
// and checked not to overflow its lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "grid3d_support.h"
#include "model/faces.h"
#include "model/model.h"
#include "platform/keys.h"
#include "support/scratch_dir.h"
#include "viewer/menus/menu_builders.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_records.h"
#include "viewer/menus/menu_values.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/property_set.h"
#include "viewer/shell/animation.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/stereo.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/script.h"
#include "viewer/state/sync.h"
#include "viewer/state/vue_writer.h"
#include "viewer/state/view_settings.h"

namespace {

// ---------------------------------------------------------------- fixture states

enum State : int {
    // Leaves every fact at its default, so the tables expect the greyed forms of all
    // model-dependent rows, with no cycle list, no data file and a stopped sweep. It is the
    // baseline the other states differ from.
    kNoModel,
    kFacesModel,
    kFacesBesideGrid,
    kDataPrimary,
    kFocalAndFlow,
    // Loads nothing, like the first state, but sets all three environment switches at once.
    // Because the sensitivity switch is among them, rows that are greyed under the first state are
    // expected enabled here, unless their condition starts with '='.
    kSwitches,
    // Only the menus from LIGHTING on are checked under the states below.
    kSecondLightCursorStereo,
    // The grid is both the loaded 3D grid and the primary model here. Its sweep value of 0 greys
    // the sweep settings in ANIMATION while the run toggle shows on.
    kGridPrimarySweepRunning,
    kSweepPaused,
    // Sizes the name array and ends the loops over states, so it has to stay last. A new state
    // that the early menus should see goes before the second-light state, a late one after it, and
    // its name goes at the same position in the name array.
    kStateCount
};
// Indexed by State, so the order must follow the enum. The names become part of the parameterised
// tests' names, which googletest limits to letters, digits and underscores.
const char* const kStateNames[kStateCount] = {"NoModel",      "FacesModel", "FacesBesideGrid",
                                              "DataPrimary",  "FocalAndFlow", "Switches",
                                              "SecondLightCursorStereo", "GridPrimarySweepRunning",
                                              "SweepPaused"};
// The enum is split by position: values 0 to 5 apply to every menu, and values from 6 on apply to
// the later menus only. allCases uses this number as the state count for the early menus.
constexpr int kFirstLateState = kSecondLightCursorStereo;

// What a state sets up, as the tables' conditions read it.
struct Facts {
    // Mirrors SV_DISABLE_SENSITIVITY. Fixture::condition ORs it into each condition without a
    // leading '=', so one flag turns most greyed rows of a table into enabled ones.
    int sensitivity = 0;
    // These three are set together in factsOf, because setUp gives any faces model both two fault
    // blocks and one property volume. Setting blocks or properties without faces would make the
    // tables expect volumes that were not created.
    int faces = 0, blocks = 0, properties = 0;  // property volumes
    int grid = 0;
    // 38 is a faces model, 25 a data file, 6 a 3D grid and 0 no primary model. The viewer is not
    // handed this number: setUp picks a file name from it and makes that the current cycle entry.
    int primaryType = 0;
    int data = 0;        // a data file loaded and active
    int focal = 0, flow = 0;
    int pointClip = 0, padRemap = 0;
    // Number of entries setUp puts in the file cycle: 0 makes no list at all, 1 gives just the
    // primary file, and 2 adds a second file, which is what enables FILE's next and previous
    // buttons.
    int cycleCount = 0;
    int light2 = 0, cursor = 0, stereo = 0;
    // Copied into gAnimation.state. The default is stopped, so a state that says nothing about
    // sweeps expects the run and pause toggles off.
    int sweep = 1;  // 0 running, 1 stopped, 2 paused
};

// Turns a state into the facts that both sides of the comparison use: setUp builds the viewer's
// globals from them and the row functions build the expected tables from them. A fact added here
// therefore needs handling in setUp too, or the tables will expect something the viewer was not
// given.
Facts factsOf(State state) {
    Facts f;
    switch (state) {
        case kNoModel: break;
        case kFacesModel:
            f.faces = f.blocks = f.properties = 1;
            f.primaryType = 38;
            // The one state with more than one file in the cycle, so it is where FILE's four
            // cycling buttons are expected enabled by the files themselves and not by the
            // sensitivity switch.
            f.cycleCount = 2;
            break;
        case kFacesBesideGrid:
            f.faces = f.blocks = f.properties = 1;
            f.primaryType = 38;
            // The faces model stays primary and the grid is loaded beside it. This pairing selects
            // MANIPULATE's second layout, with the extra " Active slice" field.
            f.grid = 1;
            f.cycleCount = 1;
            break;
        case kDataPrimary:
            f.primaryType = 25;
            f.data = 1;
            f.cycleCount = 1;
            break;
        case kFocalAndFlow:
            f.primaryType = 25;
            f.data = 1;
            // Needs the data file as well as the two flags, so it differs from the data state only
            // in MAIN, which gains two buttons and starts higher up.
            f.focal = f.flow = 1;
            f.cycleCount = 1;
            break;
        case kSwitches:
            f.sensitivity = f.pointClip = f.padRemap = 1;
            break;
        case kSecondLightCursorStereo:
            f.faces = f.blocks = f.properties = 1;
            f.primaryType = 38;
            f.cycleCount = 1;
            f.light2 = f.cursor = f.stereo = 1;
            break;
        case kGridPrimarySweepRunning:
            f.grid = 1;
            f.primaryType = 6;
            f.cycleCount = 1;
            // A running sweep is 0, not 1, so a test for "not stopped" has to compare with 1 and a
            // test for "settings may be changed" has to compare with 0.
            f.sweep = 0;
            break;
        case kSweepPaused:
            f.faces = f.blocks = f.properties = 1;
            f.primaryType = 38;
            f.grid = 1;
            f.cycleCount = 1;
            // A paused sweep still counts as started: ANIMATION shows both its run and its pause
            // toggle on, and the sweep settings are enabled again.
            f.sweep = 2;
            break;
        default: break;
    }
    return f;
}

// The 3D grid beside the faces model (layout G): a small generated grid, read by the grid
// model as a secondary model.
std::unique_ptr<ModelGrid3d> loadSideGrid(const testsupport::ScratchDir& dir) {
    const std::string path = (std::filesystem::path(dir.path()) / "side.3grd").string();
    // Checked with EXPECT because the ASSERT macros return without a value and cannot be used in a
    // function that returns one. A failed write is reported here and then shows up again as a
    // failed load.
    EXPECT_TRUE(tools::writeGridFile(path, grid3d_test::gridPlan(false)));
    // Starts at a failure value, so a constructor that left the status alone would be caught by
    // the check below instead of passing as a good load.
    int status = -1;
    auto grid = std::make_unique<ModelGrid3d>(path.c_str(), 0, status);
    EXPECT_EQ(status, 0);
    // The view is set up only for a grid that loaded. After a failed load the object is still
    // returned, so the caller gets a non-null pointer and the test goes on with the failure
    // already recorded.
    if (status == 0) grid->initView(1);
    return grid;
}

// The expected state of the viewer for a fixture.
class Fixture {
public:
    // Works out the facts and leaves the viewer's globals alone; those change in setUp. The single
    // tests below therefore call setUp and tearDown themselves, while the parameterised suite does
    // it through SetUp and TearDown.
    explicit Fixture(State state) : facts_(factsOf(state)) {}

    // Puts the viewer's global state into the form the facts describe. Each group is first reset
    // to its default and then given the fact, so nothing set by an earlier test shows through. No
    // menu is built here; a test calls initMenu afterwards.
    void setUp() {
        resetMenuPanelCounters();
        gWindowLayout = WindowLayout();
        gWindowLayout.menuShown = false;
        setIdentityStrings();
        // The clip switch is read once and then remembered for the run. Without forgetting it
        // here, the first state that built POST DATA would decide the layout for every later
        // state, whatever the variable says by then.
        forgetDataPointClipSetting();
        // With this value neither of FILE's " Connect" and " Disconnect" buttons is expected
        // enabled, which is why the conditions "sync0" and "sync1" both answer 0.
        gSyncState = 2;
        gGridCut = GridCutState();
        // Five positions on X and Y, two on Z: the Z slicing sliders are greyed.
        gGridCut.nodeCount[0] = gGridCut.nodeCount[1] = 5;
        gGridCut.nodeCount[2] = 2;
        // Slicing acts on the primary model unless a test changes these two. The grid tests
        // further down swap them together to make the loaded grid the target.
        gSliceTargetPrimary = 1;
        gSliceTargetGrid = 0;
        gDisplaySettings = DisplaySettings();
        // The variables must be in place before the first build, since the builders read them.
        // Clearing them matters as much as setting them: a variable inherited from the shell would
        // otherwise change the expected menus in every state.
        setOrUnset("SV_DISABLE_SENSITIVITY", facts_.sensitivity);
        setOrUnset("SV_DATAPOINT_CLIP", facts_.pointClip);
        setOrUnset("SV_PADKEY_REMAP", facts_.padRemap);
        gHasFocalMechanisms = facts_.focal;
        gFlowVectorsEnabled = facts_.flow != 0;
        if (facts_.faces) {
            // The model is made in memory with no file behind it. It receives fault blocks and
            // property volumes but no zones, which is why ZONE's " Property / zone colors" and "
            // Zone chair mode" rows expect to be greyed.
            faces_ = FaceCreate(nullptr, "model", 1);
            const char* const blocks[2] = {"north", "south"};
            FaceSetVolTypes(faces_, kVolSlotFaultBlocks, 2, blocks, nullptr, 0);
            const char* const properties[1] = {"porosity"};
            FaceSetVolTypes(faces_, kVolSlotProperties, 1, properties, nullptr, 0);
            gFacesModel = faces_;
        }
        if (facts_.grid) {
            grid_ = loadSideGrid(scratch_);
            // The global is a plain pointer to the object that grid_ owns. tearDown has to clear
            // it before the grid is released.
            gGrid3dModel = grid_.get();
        }
        // A state with no primary model gets no list, and tearDown has left both cycle globals
        // null. Otherwise the list is created first, filled, and its entry 0 becomes the current
        // file, which stands for the primary model.
        if (facts_.cycleCount > 0) {
            cycle_ = new FileCycle();
            cycle_->makeList();
            // The primary type reaches the viewer through this name: 25 gives points.dat, 6 gives
            // volume.3grd and anything else, which here means 38, gives model.faces. The files
            // need not exist in /tmp for the menus to be built.
            const char* first = facts_.primaryType == 25  ? "points.dat"
                                : facts_.primaryType == 6 ? "volume.3grd"
                                                          : "model.faces";
            cycle_->append(new FileCycle(first, "/tmp"));
            if (facts_.cycleCount > 1) cycle_->append(new FileCycle("second.faces", "/tmp"));
            gFileCycleList = cycle_;
            gFileCycle = cycle_->entryAt(0);
        }
        gLighting = LightingSettings();
        gLighting.light2On = facts_.light2;
        gModelSettings.cursor3d = facts_.cursor;
        gStereo.mode = facts_.stereo;
        gAnimation = GridAnimation();
        // Has to follow the reset on the line above, which would wipe it. The same order holds for
        // the lighting settings and their second light.
        gAnimation.state = facts_.sweep;
        if (facts_.data) {
            gDataFileList = createDataFileList();
            Model* file = gDataFileList->append(new Model("/tmp/points.dat"));
            // The same entry is made both the active edit file and the primary data file. POST
            // DATA's clipping rows depend on that: a file is not clipped against itself, so they
            // are expected greyed even with data loaded.
            gActiveEditFile = file;
            gPrimaryDataFile = file;
        }
    }

    // Takes down what setUp made and puts the globals back to defaults, whichever state was in
    // force; the null checks let it run for states that made no model, list or grid. Settings a
    // test changes outside this set, such as gModelBounds, must be put back by that test.
    void tearDown() {
        resetMenuPanelCounters();
        if (gDataFileList != nullptr) destroyDataFileList(gDataFileList);
        // The two cycle globals point into the list this fixture holds, so they are cleared before
        // the list is deleted.
        gFileCycle = nullptr;
        gFileCycleList = nullptr;
        delete cycle_;
        cycle_ = nullptr;
        if (faces_ != nullptr) FaceDelete(faces_, 1);
        faces_ = nullptr;
        gFacesModel = nullptr;
        // Cleared before the grid is destroyed, so that no global points at the grid while its
        // destructor runs.
        gGrid3dModel = nullptr;
        grid_.reset();
        gHasFocalMechanisms = 0;
        gFlowVectorsEnabled = false;
        gSyncState = 2;
        gGridCut = GridCutState();
        gDisplaySettings = DisplaySettings();
        gLighting = LightingSettings();
        gModelSettings.cursor3d = 0;
        gStereo.mode = 0;
        gAnimation = GridAnimation();
        for (const char* name : {"SV_DISABLE_SENSITIVITY", "SV_DATAPOINT_CLIP", "SV_PADKEY_REMAP"}) unsetenv(name);
        // Forgotten again after the variables are unset. A test that sets the clip variable itself
        // thus leaves neither the variable nor a remembered value to the next one.
        forgetDataPointClipSetting();
        gWindowLayout = WindowLayout();
    }

    const Facts& facts() const { return facts_; }

    // The enabling condition named in a table row. Conditions are ORed with the
    // sensitivity switch unless they start with '='.
    int condition(const std::string& name) const {
        const Facts& f = facts_;
        // The '=' is cut off and the rest looked up without the switch. Under the switches state
        // "=stereo" therefore stays 0, while plain "stereo" becomes 1.
        if (!name.empty() && name[0] == '=') return rawCondition(name.substr(1));
        // The OR is evaluated before the conditional operator, so this reads as (condition or
        // switch) ? 1 : 0. Even "0" gives 1 once the switch is set: a row marked "0" is greyed in
        // the ordinary states and expected enabled in the switches state.
        return rawCondition(name) || f.sensitivity ? 1 : 0;
    }

private:
    // Looks the name up in a chain of comparisons and answers 0 or 1 from the facts alone. It
    // restates the enabling rules on purpose, apart from the viewer's own code, so a changed rule
    // in a builder shows up as a mismatch.
    int rawCondition(const std::string& name) const {
        const Facts& f = facts_;
        // Two of the three slicing axes offer more than two positions.
        const int slices = 1;
        if (name == "1") return 1;
        if (name == "0") return 0;
        if (name == "sens") return f.sensitivity;
        if (name == "slices") return slices;
        // Follows from setUp giving the Z axis two nodes: with no more than two positions there is
        // nothing to slice. X and Y have five each and use "slices".
        if (name == "zslices") return 0;
        if (name == "blocks") return f.blocks;
        if (name == "faces") return f.primaryType == 38;
        // Also accepts type 1, which none of the fixture states sets; within these tests it gives
        // the same answer as "faces".
        if (name == "zoneDisplay") return f.primaryType == 38 || f.primaryType == 1;
        if (name == "zContours") return f.blocks;
        // Wider than "zContours": a data file is enough for the value fields. In the data states
        // the five Z fields are expected enabled while the Z contour button above them stays
        // greyed.
        if (name == "zFields") return f.blocks || f.data;
        // Needs a sliceable axis and a faces model or grid as primary. A data file alone leaves
        // the chair toggles greyed, although its X and Y slicing sliders are enabled.
        if (name == "chair") return slices && (f.primaryType == 38 || f.primaryType == 6);
        if (name == "cycle") return f.cycleCount > 1;
        if (name == "sync0") return 0;
        if (name == "sync1") return 0;
        if (name == "active") return f.data;
        if (name == "list") return f.data;
        if (name == "dataPrimary") return f.primaryType == 25;
        if (name == "volumes") return f.primaryType == 38 || f.primaryType == 6;
        if (name == "color2") return f.faces || f.data;  // Z colours: zones or fault blocks, any data file
        if (name == "color5") return f.data;              // uniform data colours: any data file
        if (name == "kind") return 0;
        if (name == "light2") return f.light2;
        // True with no primary model as well, since 0 is not 25. " Smooth shading" is therefore
        // expected enabled in the empty state; "notGridPrimary" behaves the same way.
        if (name == "notData") return f.primaryType != 25;
        if (name == "facesLoaded") return f.faces;
        if (name == "propertyVolumes") return f.properties;
        if (name == "grid") return f.grid;
        if (name == "notGridPrimary") return f.primaryType != 6;
        // Sweep settings can be changed while the sweep is stopped (1) or paused (2) but not while
        // it runs (0), and a grid must be loaded in either case.
        if (name == "sweepSettings") return f.grid && f.sweep != 0;
        if (name == "cursor") return f.cursor;
        if (name == "stereo") return f.stereo;
        // A misspelt condition in a table fails the test and names itself, instead of passing
        // quietly as a greyed row. The 0 below just lets the comparison carry on.
        ADD_FAILURE() << "unknown condition " << name;
        return 0;
    }

    static void setOrUnset(const char* name, int set) {
        if (set)
            setenv(name, "1", 1);
        else
            unsetenv(name);
    }

    Facts facts_;
    // A plain pointer because the faces model is made by FaceCreate and has to be released by
    // FaceDelete, which tearDown calls.
    Face* faces_ = nullptr;
    FileCycle* cycle_ = nullptr;
    // Declared before grid_, so it is destroyed after it: members go in reverse order, and the
    // directory holding the grid's file outlives the grid even when tearDown was not reached.
    testsupport::ScratchDir scratch_;
    std::unique_ptr<ModelGrid3d> grid_;
};

// ---------------------------------------------------------------- tables

// One expected element: kind ('H' heading, 'S' separator, 'B' button, 'K' keyboard-only
// button, 'T' toggle, 'R' radio, '2' two-handle and '3' three-handle slider, 'D' dial,
// 'F' value field), x and y as the builder passes them, label, key label, modifier and key
// code (0: none), the enabling condition and the state (toggle state, radio selection;
// 0 elsewhere).
struct Row {
    // Two more letters are used by the later menus: 'L' is a slider with one handle and 'h' a
    // heading without a frame, which expectedDump turns back into 'H'.
    char kind;
    // Builder coordinates, not stored ones. expectedDump shifts x by 970, so 55 is compared as
    // 1025, while y is compared unchanged. An x of -1 in a heading means centred.
    int x, y;
    const char* label;
    const char* key;
    int modifier;
    // A key code or the character of a digit or letter key. VIEW's mouse bindings use the negated
    // button number, -1 to -3, so they cannot be mistaken for keys.
    int code;
    // A condition name for Fixture::condition, not a value, so that one table serves every state.
    // It is ignored for headings and separators.
    const char* enabled;
    int state;
};

constexpr int C = kMenuModCtrl, A = kMenuModAlt, Sh = kMenuModShift;

// The footer buttons.
Row mainButton(int y) { return {'B', 55, y, " Main", "~1", 0, '1', "1", 0}; }
Row manipulateButton(int y) { return {'B', 55, y, " Manipulate", "2", 0, '2', "1", 0}; }
Row viewButton(int y) { return {'B', 55, y, " View", "3", 0, '3', "1", 0}; }
// SCREEN places its buttons two units further left than the other menus, which is why x can be
// passed: it uses 53 in place of 55.
Row exitButton(int y, int x = 55) { return {'B', x, y, " Exit 3D Ivevuz", "Esc", 0, kVkEscape, "1", 0}; }
// The default -1 is compared as the centred position 969. CAPTURE DATA passes 1 and is compared as
// 971, because its builder places this one heading differently.
Row menusHeading(int y, int x = -1) { return {'H', x, y, "Menus", "", 0, 0, "1", 0}; }

// Builds the button column by counting down from the heading, with the two optional buttons added
// at the end. The optional ones also raise the starting height, so each position in the menu
// depends on both facts.
std::vector<Row> mainRows(const Facts& f) {
    // Each optional button lifts the column by 14: the heading is at 776 with neither, 790 with
    // the foci button and 804 with both. With both, the first button is at 788, the twentieth at
    // 218, the foci button at 188 and the flow button at 158.
    const int a = (f.focal ? 790 : 776) + (f.flow ? 14 : 0);
    std::vector<Row> rows = {menusHeading(a)};
    struct Entry {
        const char* label;
        const char* key;
        int modifier;
        int code;
    };
    const Entry entries[] = {
        {" Manipulate", "2", 0, '2'},   {" View", "3", 0, '3'},          {" Zone", "4", 0, '4'},
        {" File", "5", 0, '5'},         {" Post Data", "6", 0, '6'},     {" Capture Data", "7", 0, '7'},
        {" Screen", "8", 0, '8'},       {" Color", "9", 0, '9'},         {" Output", "~1", C, '1'},
        {" Edit Data", "2", C, '2'},    {" Lighting", "3", C, '3'},      {" Transparency", "4", C, '4'},
        {" Animation", "5", C, '5'},    {" Axes", "6", C, '6'},          {" Image", "7", C, '7'},
        {" Allan Fault", "8", C, '8'},  {" Well Positioning", "9", C, '9'}, {" 3D Grid", "1", A, '1'},
        {" 3D Cursor", "2", A, '2'},    {" 3D Stereo", "3", A, '3'},
    };
    int y = a - 16;
    for (const Entry& e : entries) {
        // y is lowered after each push, so when the loop ends it already holds the place of the
        // next button. The two optional entries below rely on that.
        rows.push_back({'B', 55, y, e.label, e.key, e.modifier, e.code, "=1", 0});
        y -= 30;
    }
    if (f.focal) {
        rows.push_back({'B', 55, y, " Earthquake Foci", "", 0, 0, "=1", 0});
        y -= 30;
    }
    if (f.flow) rows.push_back({'B', 55, y, " Flow Vector", "", 0, 0, "=1", 0});
    rows.push_back({'S', 0, 65, "", "", 0, 0, "1", 0});
    rows.push_back(exitButton(47));
    // A binding without a visible button. It sits in the same list as the buttons and has to come
    // after the exit button, because expectedDump keeps the order of the rows within that list.
    rows.push_back({'K', 0, 0, "", "", C, 'Q', "1", 0});
    return rows;
}

// One set of rows with two columns of heights. The rows need not be in the order of their height:
// just the order among elements of the same kind has to follow the builder, since the comparison
// is made kind by kind.
std::vector<Row> manipulateRows(const Facts& f) {
    // The grid layout applies when a grid is loaded beside another primary model. Of the states
    // this menu is checked under, that is the faces model beside the grid.
    const bool g = f.grid && f.primaryType != 6;
    static const int G[17] = {846, 810, 761, 678, 595, 540, 511, 484, 435, 418, 391, 364, 313, 277, 227, 177, 150};
    // The -1 marks the place of " Active slice", which this layout does not have. It is not used
    // as a height, because that row is pushed for the grid layout only.
    static const int P[17] = {839, -1, 785, 698, 611, 554, 526, 498, 446, 428, 401, 374, 321, 285, 235, 182, 155};
    const int* s = g ? G : P;
    std::vector<Row> rows;
    if (g) rows.push_back({'F', 22, s[1], " Active slice", "o", C, 'O', "1", 0});
    const char* const axes[3] = {" X-axis slicing", " Y-axis slicing", " Z-axis slicing"};
    for (int axis = 0; axis < 3; ++axis) {
        const char* enabled = axis < 2 ? "slices" : "zslices";
        // Every axis gets a two-handle and a three-handle slider at the same place, as both are
        // built each time and the chair mode decides which one is in use. They end up in separate
        // groups of the dump.
        rows.push_back({'2', 40, s[2 + axis], axes[axis], "", 0, 0, enabled, 0});
        rows.push_back({'3', 40, s[2 + axis], axes[axis], "", 0, 0, enabled, 0});
    }
    const std::vector<Row> rest = {
        {'B', 55, s[5], " Set front slice to 3D cursor", "", 0, 0, "slices", 0},
        {'B', 55, s[7], " Reset slices", "End", 0, kVkEnd, "slices", 0},
        // No faces model here names its unsliced source.
        {'T', 39, s[6], " Arbitrary slicing", "", 0, 0, "0", 0},
        {'H', -1, s[0], "XYZ Slices", "", 0, 0, "1", 0},
        {'F', 22, s[13], " Active P", "y", A, 'Y', "0", 0},
        {'H', -1, s[12], "Property Levels", "", 0, 0, "1", 0},
        // Without an active property: enabled only through the sensitivity switch.
        {'2', 40, s[14], " Property levels", "", 0, 0, "=sens", 0},
        {'B', 196, s[16], " Set P levels", "", 0, 0, "=sens", 0},
        {'R', 39, s[15], " Inside", "~=", 0, kVkOemPlus, "=sens", 1},
        {'R', 180, s[15], " Outside", "~-", 0, kVkOemMinus, "=sens", 0},
        {'B', 55, s[16], " Reset", "~0", 0, '0', "0", 0},
        {'H', -1, s[8], "Chair Mode", "", 0, 0, "1", 0},
        {'T', 39, s[9], " Chair mode", "Insert", 0, kVkInsert, "chair", 0},
        {'T', 39, s[10], " Chair shells", "Delete", 0, kVkDelete, "chair", 0},
        {'T', 39, s[11], " Chair freeze", "Pad ~/", 0, kVkDivide, "chair", 1},
        menusHeading(100), mainButton(86), viewButton(59), exitButton(32),
    };
    rows.insert(rows.end(), rest.begin(), rest.end());
    // The function keys are bound without a visible button. F7 and F8 are left out of the list
    // since SCREEN binds them to its title and annotation buttons. The code is counted from F1, so
    // n = 9 gives kVkF1 + 8.
    for (int n : {1, 2, 3, 4, 5, 6, 9, 10, 11, 12}) rows.push_back({'K', 0, 0, "", "", 0, kVkF1 + n - 1, "1", 0});
    return rows;
}

// Takes the facts for the common signature of the table functions but does not use them: the
// layout is the same in every state, and what differs is decided later by the condition names.
std::vector<Row> viewRows(const Facts&) {
    // Keyboard bindings and visible buttons share one list, so their relative order matters here:
    // the keys come after " Clone view" and before the footer, and the nine mouse bindings come
    // last.
    std::vector<Row> rows = {
        {'H', -1, 846, "View Angle and Look Point", "", 0, 0, "1", 0},
        {'D', 85, 762, "Azimuth", "", 0, 0, "1", 0},
        {'D', 233, 762, "Inclination", "", 0, 0, "1", 0},
        {'F', 22, 646, " X look point", "", 0, 0, "1", 0},
        {'F', 22, 623, " Y look point", "", 0, 0, "1", 0},
        {'F', 22, 600, " Z look point", "", 0, 0, "1", 0},
        {'T', 39, 589, " 3D cursor", "k", 0, 'K', "1", 0},
        {'B', 55, 561, " Set lookpoint to 3D cursor", "k", C, 'K', "0", 0},
        {'B', 55, 533, " Reset look point", "", 0, 0, "1", 0},
        {'H', -1, 486, "Z Exaggeration", "", 0, 0, "1", 0},
        {'F', 22, 454, " Z exaggeration", "", 0, 0, "1", 0},
        {'B', 55, 444, " Stretch", "s", 0, 'S', "1", 0},
        {'B', 196, 444, " Flatten", "d", 0, 'D', "1", 0},
        {'H', -1, 396, "Zoom Distance", "", 0, 0, "1", 0},
        {'B', 55, 380, " Zoom in", "i", 0, 'I', "1", 0},
        {'B', 196, 380, " Zoom out", "o", 0, 'O', "1", 0},
        {'H', -1, 330, "Projection", "", 0, 0, "1", 0},
        {'T', 39, 316, " Perspective", "p", C, 'P', "1", 1},
        {'H', -1, 266, "Reset Attributes", "", 0, 0, "1", 0},
        {'B', 55, 252, " Reset attributes", "Home", 0, kVkHome, "1", 0},
        {'H', -1, 202, "Vue Files", "", 0, 0, "1", 0},
        {'B', 55, 188, " Read vue", "e", 0, 'E', "1", 0},
        {'B', 196, 188, " Save vue", "w", 0, 'W', "1", 0},
        {'H', -1, 138, "Clone View", "", 0, 0, "1", 0},
        {'B', 55, 124, " Clone view", "", 0, 0, "1", 0},
        {'K', 0, 0, "", "", C, kVkHome, "1", 0},
        {'K', 0, 0, "", "", 0, kVkLeft, "1", 0},
        {'K', 0, 0, "", "", 0, kVkRight, "1", 0},
        {'K', 0, 0, "", "", 0, kVkUp, "1", 0},
        {'K', 0, 0, "", "", 0, kVkDown, "1", 0},
        {'K', 0, 0, "", "", C, kVkLeft, "1", 0},
        {'K', 0, 0, "", "", C, kVkRight, "1", 0},
        {'K', 0, 0, "", "", C, kVkUp, "1", 0},
        {'K', 0, 0, "", "", C, kVkDown, "1", 0},
        {'K', 0, 0, "", "", C, kVkOem3, "1", 0},
        {'K', 0, 0, "", "", Sh, kVkOem3, "1", 0},
        {'K', 0, 0, "", "", A, kVkOem3, "1", 0},
        menusHeading(73), mainButton(59), exitButton(32),
    };
    // The mouse bindings follow the exit button.
    for (int modifier : {C, Sh, A})
        for (int button = 1; button <= 3; ++button) rows.push_back({'K', 0, 0, "", "", modifier, -button, "1", 0});
    return rows;
}

// Shows how one table covers all states through its conditions. With a data file as primary the
// five Z fields are expected enabled and every other button above the footer greyed; with the
// faces model the fault block, contour, zone display and outline rows come on.
std::vector<Row> zoneRows(const Facts&) {
    return {
        {'H', -1, 722, "Property / Zone Colors", "", 0, 0, "1", 0},
        // The test model has fault blocks and property volumes but no zones.
        {'B', 55, 706, " Property / zone colors", "p", A, 'P', "0", 0},
        {'H', -1, 651, "Volume Display", "", 0, 0, "1", 0},
        {'B', 55, 635, " Zone display", "z", A, 'Z', "zoneDisplay", 0},
        {'B', 55, 604, " Fault block display", "b", A, 'B', "blocks", 0},
        {'H', -1, 549, "Z Color-filled Contours", "", 0, 0, "1", 0},
        {'B', 55, 533, " Z contours display", "~l", A, 'L', "zContours", 0},
        {'F', 22, 484, " Minimum Z-value", "", 0, 0, "zFields", 0},
        {'F', 22, 458, " Maximum Z-value", "", 0, 0, "zFields", 0},
        {'F', 22, 432, " Z contour interval", "", 0, 0, "zFields", 0},
        {'F', 22, 406, " Z starting color", "", 0, 0, "zFields", 0},
        {'F', 22, 380, " Z color step", "", 0, 0, "zFields", 0},
        {'H', -1, 343, "Zone Chair Mode", "", 0, 0, "1", 0},
        {'B', 55, 327, " Zone chair mode", "c", A, 'C', "0", 0},
        {'H', -1, 272, "Volume Outline Display", "", 0, 0, "1", 0},
        {'B', 55, 256, " Outline display", "", 0, 0, "faces", 0},
        {'B', 55, 225, " Outline colors", "", 0, 0, "faces", 0},
        {'B', 55, 194, " Outline pixel width", "", 0, 0, "faces", 0},
        menusHeading(73), mainButton(59), exitButton(32),
    };
}

// The four cycling buttons need a second file, but random access and the edit button do not, so
// these are expected enabled even with no model loaded.
std::vector<Row> fileRows(const Facts&) {
    return {
        {'H', -1, 768, "Change Directory", "", 0, 0, "1", 0},
        {'B', 55, 752, " Change directory", "", 0, 0, "1", 0},
        {'H', -1, 697, "Forward File Cycling", "", 0, 0, "1", 0},
        {'B', 55, 681, " Get next file, reset", "y", 0, 'Y', "cycle", 0},
        {'B', 55, 651, " Get next file, no reset", "u", 0, 'U', "cycle", 0},
        {'H', -1, 596, "Backward File Cycling", "", 0, 0, "1", 0},
        {'B', 55, 580, " Get previous file, reset", "y", C, 'Y', "cycle", 0},
        {'B', 55, 550, " Get previous file, no reset", "u", C, 'U', "cycle", 0},
        {'H', -1, 495, "Random File Access", "", 0, 0, "1", 0},
        {'B', 55, 479, " Get selected file, reset", "g", 0, 'G', "1", 0},
        {'B', 55, 449, " Get selected file, no reset", "h", 0, 'H', "1", 0},
        {'H', -1, 394, "File Cycle Edit", "", 0, 0, "1", 0},
        {'B', 55, 378, " Edit selected files", "b", 0, 'B', "1", 0},
        {'H', -1, 323, "Synchronize Viewers", "", 0, 0, "1", 0},
        {'B', 55, 307, " Initialize socket", "", 0, 0, "1", 0},
        {'B', 55, 277, " Connect", "", 0, 0, "sync0", 0},
        {'B', 196, 277, " Disconnect", "", 0, 0, "sync1", 0},
        menusHeading(127), mainButton(113), manipulateButton(86), viewButton(59), exitButton(32),
    };
}

// The layout depends on the point clip switch as well as the enabled flags: with it the menu gains
// a row of two toggles and everything below moves down to make room.
std::vector<Row> postDataRows(const Facts& f) {
    static const int with[26] = {828, 796, 769, 759, 732, 688, 656, 632, 621, 593, 549, 535, 507,
                                 460, 446, 418, 371, 357, 329, 301, 254, 240, 212, 184, 137, 123};
    // Equal to the other column for the first nine heights, then 24 higher from index 10 on: the
    // vertical fault heading is at 573 here and at 549 with the clip row. The -1 is the clip row
    // itself, which is not pushed in this layout.
    static const int without[26] = {828, 796, 769, 759, 732, 688, 656, 632, 621, -1, 573, 559, 531,
                                    484, 470, 442, 395, 381, 353, 325, 278, 264, 236, 208, 161, 147};
    const int* s = f.pointClip ? with : without;
    std::vector<Row> rows = {
        {'H', -1, s[0], "Symbol Display", "", 0, 0, "1", 0},
        {'F', 22, s[1], " Active edit", "v", A, 'V', "active", 0},
        {'F', 22, s[2], " Symbol scale factor", "", 0, 0, "active", 0},
        {'T', 39, s[3], " Point rendering", "", 0, 0, "active", 0},
        {'T', 39, s[4], " Elliptical strike/dip symbols", "", 0, 0, "0", 0},
        {'H', -1, s[5], "Data Clipping", "", 0, 0, "1", 0},
        // The active file is the primary data file: no clipping against it.
        {'F', 22, s[6], " XY clipping distance", "", 0, 0, "0", 0},
        {'F', 22, s[7], " Z clipping distance", "", 0, 0, "0", 0},
        {'B', 55, s[8], " Reset clipping distance", "", 0, 0, "0", 0},
    };
    // These two must be pushed before the remaining rows, because the toggle list is compared in
    // the order of adding: they follow the strike and dip toggle and come before " Faults".
    if (f.pointClip) {
        rows.push_back({'T', 39, s[9], " Point clip", "", 0, 0, "active", 0});
        rows.push_back({'T', 173, s[9], " Point cap", "", 0, 0, "active", 0});
    }
    const std::vector<Row> rest = {
        {'H', -1, s[10], "Vertical Fault Display", "", 0, 0, "1", 0},
        {'B', 55, s[11], " Select vertical fault file", "e", C, 'E', "1", 0},
        {'T', 39, s[12], " Faults", "", 0, 0, "0", 0},
        {'T', 173, s[12], " Fault curtain", "", 0, 0, "0", 0},
        {'H', -1, s[13], "Polygon Display", "", 0, 0, "1", 0},
        {'B', 55, s[14], " Select polygon file", "h", C, 'H', "1", 0},
        {'T', 39, s[15], " Polygons", "", 0, 0, "0", 0},
        {'T', 173, s[15], " Polygon curtain", "", 0, 0, "0", 0},
        {'H', -1, s[16], "Annotation Display", "", 0, 0, "1", 0},
        {'B', 55, s[17], " Select annotation file", "a", 0, 'A', "1", 0},
        {'B', 55, s[18], " Planar", "q", 0, 'Q', "0", 0},
        {'B', 189, s[18], " Draped", "a", A, 'A', "0", 0},
        {'T', 39, s[19], " Follow Z-slices", "r", 0, 'R', "0", 0},
        {'H', -1, s[20], "Well Display", "", 0, 0, "1", 0},
        {'B', 55, s[21], " Calculate well display", "", 0, 0, "1", 0},
        {'B', 55, s[22], " Select file", "z", C, 'Z', "1", 0},
        {'B', 210, s[22], " Save file", "", 0, 0, "0", 0},
        {'T', 39, s[23], " Well display", "x", C, 'X', "0", 0},
        {'H', -1, s[24], "Data Query Program", "", 0, 0, "1", 0},
        {'B', 55, s[25], " Select data query program", "r", C, 'R', "active", 0},
        menusHeading(73), mainButton(59), exitButton(32),
    };
    rows.insert(rows.end(), rest.begin(), rest.end());
    return rows;
}

// The conversion factor precedes the units although it is drawn lower, at 300 against 329. The
// rows follow the order in which the builder adds the fields, and sorting them by height would
// break the comparison.
std::vector<Row> captureRows(const Facts&) {
    return {
        {'H', -1, 739, "Capture File", "", 0, 0, "1", 0},
        {'R', 39, 722, " Specify capture file", "", 0, 0, "=1", 0},
        {'R', 39, 690, " Close capture file", "", 0, 0, "=1", 1},
        {'H', -1, 635, "3D Cursor Capture", "", 0, 0, "1", 0},
        {'B', 55, 619, " Save 3D cursor position", "", 0, 0, "0", 0},
        {'H', -1, 564, "Data Point Capture", "", 0, 0, "1", 0},
        {'B', 55, 548, " Save data point", "", 0, 0, "0", 0},
        {'B', 55, 518, " Save data within slices", "", 0, 0, "0", 0},
        {'H', -1, 463, "Polygon Capture", "", 0, 0, "1", 0},
        {'B', 55, 447, " Save isosurface polygons", "", 0, 0, "0", 0},
        {'H', -1, 393, "Volumetrics", "", 0, 0, "1", 0},
        {'T', 39, 378, " Volume calculation", "~l", 0, 'L', "volumes", 0},
        {'F', 22, 300, " Volume conversion factor", "", 0, 0, "volumes", 0},
        {'F', 22, 329, " Volume units", "", 0, 0, "0", 0},
        {'H', -1, 263, "VRML Capture", "", 0, 0, "1", 0},
        {'B', 55, 247, " Save VRML 1.0 file", "", 0, 0, "1", 0},
        menusHeading(100, 1), mainButton(86), {'B', 55, 59, " 3D Cursor", "2", A, '2', "1", 0}, exitButton(32),
    };
}

// The pad remap switch changes key bindings without moving anything. Deferred mode goes from the
// pad's multiply key to Scroll Lock, and redraw from the pad's subtract key to Pause.
std::vector<Row> screenRows(const Facts& f) {
    const Row deferred = f.padRemap ? Row{'T', 37, 269, " Deferred mode", "Scroll Lock", 0, kVkScroll, "1", 0}
                                    : Row{'T', 37, 269, " Deferred mode", "Pad ~*", 0, kVkMultiply, "1", 0};
    const Row redraw = f.padRemap ? Row{'B', 53, 241, " Redraw", "Pause", 0, kVkPause, "1", 0}
                                  : Row{'B', 53, 241, " Redraw", "Pad ~-", 0, kVkSubtract, "1", 0};
    return {
        {'H', -1, 806, "Color Key", "", 0, 0, "1", 0},
        {'B', 53, 791, " Color key display", "c", 0, 'C', "1", 0},
        {'B', 53, 763, " Edit color key", "~;", 0, kVkOem1, "1", 0},
        {'H', -1, 711, "Model Information", "", 0, 0, "1", 0},
        {'T', 37, 696, " Slice markers display", "~[", 0, kVkOem4, "1", 1},
        {'T', 37, 668, " Chair markers active", "~]", 0, kVkOem6, "0", 0},
        {'H', -1, 616, "Screen Annotation", "", 0, 0, "1", 0},
        {'B', 53, 601, " Edit titles", "F7", 0, kVkF1 + 6, "1", 0},
        {'T', 37, 572, " Auto remove info boxes", "", 0, 0, "1", 1},
        {'B', 53, 544, " Select screen annotation", "F8", 0, kVkF1 + 7, "1", 0},
        {'T', 37, 515, " Screen annotation display", "F7", C, kVkF1 + 6, "0", 0},
        {'B', 53, 487, " Save screen annotation", "F8", C, kVkF1 + 7, "0", 0},
        {'H', -1, 435, "Screen Control", "", 0, 0, "1", 0},
        {'T', 38, 420, " Full screen mode", "f", 0, 'F', "1", 0},
        {'T', 38, 392, " Double buffer mode", "Alt", C, kVkMenu, "1", 1},
        {'B', 53, 364, " Push", "Pg Dn", 0, kVkNext, "1", 0},
        {'B', 210, 364, "Pop", "Pg Up", 0, kVkPrior, "1", 0},
        {'B', 53, 336, " Get previous frame", "NumLock", 0, kVkNumLock, "0", 0},
        {'H', -1, 284, "Deferred Mode", "", 0, 0, "1", 0},
        deferred,
        redraw,
        {'H', -1, 189, "Anti - Aliasing", "", 0, 0, "1", 0},
        {'T', 37, 174, " Line anti-aliasing", "", 0, 0, "1", 1},
        menusHeading(73),
        {'B', 53, 59, " Main", "~1", 0, '1', "1", 0},
        exitButton(32, 53),
        {'K', 0, 0, "", "", C, 'D', "1", 0},
        {'K', 0, 0, "", "", C, kVkMenu, "1", 0},
    };
}

// The buttons for other colour files are listed column by column: " Zone", " Z" and " Feature" at
// x 55, then " Time" and " Uniform data" at x 198. " Feature" and " Time" are greyed in each state
// without the sensitivity switch.
std::vector<Row> colorRows(const Facts&) {
    return {
        {'H', -1, 819, "Color Control", "", 0, 0, "1", 0},
        {'B', 55, 794, " Color editors", "z", 0, 'Z', "1", 0},
        {'B', 55, 765, " Reverse color table", "v", 0, 'V', "1", 0},
        {'H', -1, 715, "Property Colors", "", 0, 0, "1", 0},
        {'F', 22, 680, " Active P", "y", A, 'Y', "0", 0},
        {'F', 22, 649, " Color start", "", 0, 0, "0", 0},
        {'F', 22, 623, " Color step", "", 0, 0, "0", 0},
        {'B', 55, 613, " Property color file", "x", 0, 'X', "0", 0},
        {'H', -1, 561, "Other Color Files", "", 0, 0, "1", 0},
        {'B', 55, 544, " Zone", "c", C, 'C', "blocks", 0},
        {'B', 55, 516, " Z", "v", C, 'V', "color2", 0},
        {'B', 55, 488, " Feature", "", 0, 0, "kind", 0},
        {'B', 198, 544, " Time", "", 0, 0, "kind", 0},
        {'B', 198, 516, " Uniform data", "", 0, 0, "color5", 0},
        {'H', -1, 436, "Scattered Data Colors", "", 0, 0, "1", 0},
        {'B', 55, 419, " Scattered data colors", "p", 0, 'P', "active", 0},
        {'H', -1, 368, "Fault Face Color", "", 0, 0, "1", 0},
        {'R', 39, 353, " Use fault color", "", 0, 0, "blocks", 0},
        {'R', 39, 325, " Use property/zone color", "", 0, 0, "blocks", 1},
        {'H', -1, 274, "Fault Block Color", "", 0, 0, "1", 0},
        {'T', 39, 260, " Apply zone colors to fault blocks", "", 0, 0, "blocks", 0},
        {'H', -1, 210, "Background Color", "", 0, 0, "1", 0},
        {'T', 39, 196, " Reverse black/white", "", 0, 0, "1", 0},
        menusHeading(127), mainButton(113), manipulateButton(86), viewButton(59), exitButton(32),
    };
}

// The counterpart of SCREEN under the pad remap switch. Scroll Lock and Pause belong to " Sweep
// area" and " Clear box" until SCREEN takes them over; then both buttons lose label and code, so
// neither key is bound twice.
std::vector<Row> outputRows(const Facts& f) {
    // A code of 0 also changes the expected key kind from shown to none, so dropping the binding
    // is checked in three places of the dump: key label, code and kind.
    const Row sweep = f.padRemap ? Row{'B', 55, 338, " Sweep area", "", 0, 0, "=sens", 0}
                                 : Row{'B', 55, 338, " Sweep area", "Scroll Lock", 0, kVkScroll, "=sens", 0};
    const Row clear = f.padRemap ? Row{'B', 55, 306, " Clear box", "", 0, 0, "=sens", 0}
                                 : Row{'B', 55, 306, " Clear box", "Pause", 0, kVkPause, "=sens", 0};
    return {
        {'H', -1, 718, "Image Extent", "", 0, 0, "1", 0},
        {'R', 39, 700, " Entire image", "", 0, 0, "1", 1},
        {'R', 39, 668, " Partial image", "", 0, 0, "=sens", 0},
        {'H', -1, 617, "Image Size", "", 0, 0, "1", 0},
        {'B', 55, 599, " Specify image size", "Pause", C, kVkPause, "1", 0},
        {'H', -1, 548, "File Format", "", 0, 0, "1", 0},
        {'F', 22, 516, " File format", "", 0, 0, "1", 0},
        // JPEG is the format a run starts with.
        {'F', 22, 490, " JPEG quality", "", 0, 0, "1", 0},
        {'H', -1, 452, "Output Options", "", 0, 0, "1", 0},
        {'T', 39, 434, " Output file", "", 0, 0, "1", 1},
        {'T', 183, 434, " Printer", "", 0, 0, "1", 0},
        {'H', -1, 388, "Action", "", 0, 0, "1", 0},
        {'B', 55, 371, " Send output", "Print Screen", 0, kVkSnapshot, "1", 0},
        sweep,
        clear,
        menusHeading(127), mainButton(113), manipulateButton(86), viewButton(59), exitButton(32),
    };
}

// The radios are in the order the builder adds them, which is not the order on screen: " Insert"
// comes last although it stands at 535, above " Move" at 509. " End edit" is the selected one
// because no edit is under way.
std::vector<Row> editDataRows(const Facts&) {
    // The test's data file can be edited (one Z field at most, not from well design) but
    // has no lines, points, feature ids or defaultable fields, and no edit history.
    return {
        {'H', -1, 843, "Add / Save Data", "", 0, 0, "1", 0},
        {'B', 55, 828, " Add file", "b", C, 'B', "1", 0},
        {'B', 187, 828, " Create new file", "", 0, 0, "1", 0},
        {'B', 55, 801, " Save", "w", C, 'W', "active", 0},
        {'B', 187, 801, " Save as...", "s", C, 'S', "active", 0},
        {'H', -1, 751, "Display Data", "", 0, 0, "1", 0},
        {'F', 22, 719, " Active edit", "v", A, 'V', "active", 0},
        {'B', 55, 710, " Show / hide data file", "", 0, 0, "list", 0},
        {'B', 55, 683, " Toggle pts", "m", C, 'M', "list", 0},
        {'T', 208, 678, " Lines", "n", C, 'N', "0", 0},
        {'B', 55, 656, " Fields for picking / editing", "", 0, 0, "active", 0},
        {'B', 55, 629, " Resize axes for data", "", 0, 0, "dataPrimary", 0},
        {'H', -1, 579, "Add / Edit Data", "", 0, 0, "1", 0},
        {'R', 39, 561, " Build line", "", 0, 0, "0", 0},
        {'R', 191, 561, " Digitize", "", 0, 0, "active", 0},
        {'R', 191, 535, " Delete", "d", A, 'D', "0", 0},
        {'R', 39, 509, " Move", "o", A, 'O', "0", 0},
        {'R', 191, 483, " Pick feature", "", 0, 0, "0", 0},
        {'R', 39, 483, " End edit", "e", A, 'E', "active", 1},
        {'R', 191, 509, " Change", "", 0, 0, "0", 0},
        {'R', 39, 535, " Insert", "i", A, 'I', "0", 0},
        {'B', 55, 443, " Add point", "f", C, 'F', "active", 0},
        {'T', 39, 404, " Edit entire line", "", 0, 0, "0", 0},
        {'B', 55, 378, " Set default field values", "", 0, 0, "0", 0},
        {'B', 55, 339, " Undo", "u", A, 'U', "0", 0},
        {'B', 196, 339, " Redo", "r", A, 'R', "0", 0},
        {'B', 55, 312, " Undo / redo history", "", 0, 0, "0", 0},
        {'H', -1, 259, "Tielines", "", 0, 0, "1", 0},
        {'B', 55, 246, " Create tielines", "", 0, 0, "0", 0},
        {'H', -1, 194, "Data Line Tubes", "", 0, 0, "1", 0},
        {'B', 55, 179, " Select tubes", "", 0, 0, "0", 0},
        {'T', 181, 179, " Cap tubes", "", 0, 0, "0", 0},
        menusHeading(127), mainButton(113), {'B', 55, 86, " Well Positioning", "9", C, '9', "1", 0},
        {'B', 55, 59, " 3D Cursor", "2", A, '2', "1", 0}, exitButton(32),
    };
}

// ---- menus 11..23

Row zoneButton(int y) { return {'B', 55, y, " Zone", "4", 0, '4', "1", 0}; }
// The footer of EARTHQUAKE FOCI, FLOW VECTOR and STEREO: 30 apart from 148 down to 44.
void lowFooterRows(std::vector<Row>& rows) {
    // Appended as the last rows of its three menus, so the footer buttons come after the menu's
    // own buttons in the list. The other menus use a spacing of 27 between the footer buttons and
    // end at 32.
    rows.push_back(menusHeading(148));
    rows.push_back(mainButton(134));
    rows.push_back(manipulateButton(104));
    rows.push_back(viewButton(74));
    rows.push_back(exitButton(44));
}

// The one table whose element kinds change with a fact: switching the second light on replaces a
// one-handle slider by a two-handle one. The element counts of both lists change with it.
std::vector<Row> lightingRows(const Facts& f) {
    // The dials of the second light are present even when it is off, only greyed. That makes four
    // dials in every state, the number the capacity test below mentions.
    std::vector<Row> rows = {
        {'H', -1, 845, "Light Sources", "", 0, 0, "1", 0},
        {'D', 85, 760, "Light 1 azimuth", "", 0, 0, "1", 0},
        {'D', 233, 760, "Light 1 inclination", "", 0, 0, "1", 0},
        {'D', 85, 594, "Light 2 azimuth", "", 0, 0, "light2", 0},
        {'D', 233, 594, "Light 2 inclination", "", 0, 0, "light2", 0},
    };
    // The second light turns the single intensity slider into a two-handle one.
    if (f.light2)
        rows.push_back({'2', 40, 461, "Light intensities", "", 0, 0, "1", 0});
    else
        rows.push_back({'L', 40, 461, "Light intensities", "", 0, 0, "1", 0});
    // Kept apart because the intensity slider must come before " Scene ambience" in the list of
    // one-handle sliders. With one light that list holds three sliders, with two lights it holds
    // the last two.
    const std::vector<Row> rest = {
        {'T', 39, 407, " 2nd light source", "", 0, 0, "1", f.light2},
        {'H', -1, 356, "Scene and Material Properties", "", 0, 0, "1", 0},
        {'L', 40, 306, " Scene ambience", "", 0, 0, "1", 0},
        {'L', 40, 240, " Material specularity", "", 0, 0, "1", 0},
        {'T', 39, 203, " Smooth shading", "g", C, 'G', "notData", 1},
        {'H', -1, 154, "Reset Lighting", "", 0, 0, "1", 0},
        {'B', 55, 141, " Reset lighting", "", 0, 0, "1", 0},
        menusHeading(73), mainButton(59), exitButton(32),
    };
    rows.insert(rows.end(), rest.begin(), rest.end());
    return rows;
}

// The zone rows ask whether a faces model is loaded, not whether it is the primary model, and the
// colour button asks for property volumes. The two grid-free data states therefore expect all
// three greyed.
std::vector<Row> transparencyRows(const Facts&) {
    return {
        {'H', -1, 620, "Zone Transparency Display", "", 0, 0, "1", 0},
        {'B', 55, 602, " Zone transparency display", "", 0, 0, "facesLoaded", 0},
        {'H', -1, 542, "Zone Transparency Color", "", 0, 0, "1", 0},
        {'B', 55, 524, " Prop / zone transparency color", "", 0, 0, "propertyVolumes", 0},
        {'H', -1, 464, "Transparency Level", "", 0, 0, "1", 0},
        {'B', 55, 446, " Adjust transparency", "", 0, 0, "facesLoaded", 0},
        menusHeading(127), mainButton(113), manipulateButton(86), viewButton(59), exitButton(32),
    };
}

std::vector<Row> animationRows(const Facts& f) {
    // True for a running (0) and a paused (2) sweep, false for a stopped one. In the paused state
    // run and pause both show on; in the running state just run does, and the seven rows that hold
    // sweep settings are greyed.
    const int running = f.grid && f.sweep != 1;
    return {
        {'H', -1, 808, "Scripting", "", 0, 0, "1", 0},
        {'B', 55, 792, " Run script", "t", 0, 'T', "1", 0},
        {'B', 55, 764, " Resume previous script", "t", A, 'T', "0", 0},
        {'H', -1, 703, "Data Animation", "", 0, 0, "1", 0},
        {'B', 55, 687, " Run data animation", "t", C, 'T', "0", 0},
        {'T', 39, 659, " Auto sequencing", "", 0, 0, "0", 1},
        {'T', 39, 630, " Time information box", "", 0, 0, "0", 0},
        {'R', 39, 602, " Growing lines", "", 0, 0, "0", 1},
        {'F', 22, 556, " Time increment", "", 0, 0, "0", 0},
        {'F', 22, 529, " Frame time (seconds)", "", 0, 0, "0", 0},
        {'R', 196, 602, " Front points", "", 0, 0, "0", 0},
        {'H', -1, 486, "3D Grid Slice Animation", "", 0, 0, "1", 0},
        {'T', 39, 472, " Run 3D grid animation", "q", A, 'Q', "grid", running},
        {'T', 39, 443, " Pause animation", "space", 0, kVkSpace, "grid", f.grid && f.sweep == 2},
        {'R', 39, 415, " X", "", 0, 0, "sweepSettings", 1},
        {'R', 142, 415, " Y", "", 0, 0, "sweepSettings", 0},
        {'R', 239, 415, " Z", "", 0, 0, "sweepSettings", 0},
        {'R', 39, 386, " Loop", "", 0, 0, "sweepSettings", 1},
        {'R', 185, 386, " Swing", "", 0, 0, "sweepSettings", 0},
        {'T', 39, 358, " Front to back", "", 0, 0, "sweepSettings", 1},
        {'F', 22, 312, " Frame time (seconds)", "", 0, 0, "sweepSettings", 0},
        {'H', -1, 269, "Output Animation Images", "", 0, 0, "1", 0},
        {'T', 39, 255, " Output animation images", "", 0, 0, "grid", 0},
        {'F', 22, 209, " Images' base name", "", 0, 0, "grid", 0},
        {'F', 22, 182, " Images' start index", "", 0, 0, "grid", 0},
        menusHeading(127), mainButton(113), manipulateButton(86), {'B', 55, 59, " 3D Grid", "1", A, '1', "1", 0},
        exitButton(32),
    };
}

// Nothing here depends on a model. " Rotation axes" shows that state and enabling are separate: it
// is expected on and greyed at the same time.
std::vector<Row> axesRows(const Facts&) {
    return {
        {'H', -1, 791, "Axes and Labels Display", "", 0, 0, "1", 0},
        {'T', 39, 776, " Axes", "a", C, 'A', "1", 1},
        {'F', 161, 758, " Pixel width", "", 0, 0, "1", 0},
        {'T', 39, 750, " Rotation axes", "", 0, 0, "0", 1},
        {'T', 39, 724, " Labels", "", 0, 0, "1", 1},
        {'F', 161, 706, " Pixel width", "", 0, 0, "1", 0},
        {'F', 22, 679, " Labels' size", "", 0, 0, "1", 0},
        {'H', -1, 646, "Tickmark Lattice Display", "", 0, 0, "1", 0},
        {'T', 39, 630, " Lattice", "", 0, 0, "1", 0},
        {'F', 161, 612, " Pixel width", "", 0, 0, "1", 0},
        {'H', -1, 580, "Local Mode", "", 0, 0, "1", 0},
        {'T', 39, 565, " Local mode", "l", C, 'L', "1", 0},
        {'H', -1, 515, "Tickmark Interval / Reference", "", 0, 0, "1", 0},
        {'F', 22, 481, " X tickmark interval", "", 0, 0, "1", 0},
        {'F', 22, 457, " Y tickmark interval", "", 0, 0, "1", 0},
        {'F', 22, 433, " Z tickmark interval", "", 0, 0, "1", 0},
        {'F', 22, 402, " X tickmark reference", "", 0, 0, "1", 0},
        {'F', 22, 378, " Y tickmark reference", "", 0, 0, "1", 0},
        {'F', 22, 354, " Z tickmark reference", "", 0, 0, "1", 0},
        {'H', -1, 322, "Axes' Captions", "", 0, 0, "1", 0},
        {'T', 39, 308, " X", "", 0, 0, "1", 0},
        {'T', 139, 308, " Y", "", 0, 0, "1", 0},
        {'T', 239, 308, " Z", "", 0, 0, "1", 0},
        {'B', 55, 280, " Edit axes' caption", "", 0, 0, "1", 0},
        {'F', 22, 233, " Caption pixel width", "", 0, 0, "1", 0},
        {'F', 22, 207, " Caption size", "", 0, 0, "1", 0},
        {'H', -1, 174, "Reset Axes' Parameters", "", 0, 0, "1", 0},
        {'B', 55, 159, " Reset axes", "", 0, 0, "1", 0},
        menusHeading(73), mainButton(59), exitButton(32),
        {'K', 0, 0, "", "", C, 'Q', "1", 0},
    };
}

// The registration file can be chosen as soon as a faces model is loaded, but every row that needs
// an image stays greyed, because none of the states reads one.
std::vector<Row> imageRows(const Facts&) {
    return {
        {'H', -1, 684, "Image Selection", "", 0, 0, "1", 0},
        {'B', 55, 666, " Select registration file", "", 0, 0, "facesLoaded", 0},
        {'H', -1, 615, "Zone Image Draping", "", 0, 0, "1", 0},
        {'B', 55, 597, " Image drape display", "i", C, 'I', "0", 0},
        {'T', 39, 565, " Transparent image", "", 0, 0, "0", 0},
        {'H', -1, 515, "Planar Image Display", "", 0, 0, "1", 0},
        {'T', 39, 499, " Z planar image", "", 0, 0, "0", 0},
        {'T', 39, 467, " Z planar transparency", "", 0, 0, "0", 0},
        {'L', 40, 391, " Z planar image location", "", 0, 0, "0", 0},
        menusHeading(127), mainButton(113), manipulateButton(86), viewButton(59), exitButton(32),
    };
}

std::vector<Row> allanRows(const Facts&) {
    // The fixtures' faces models have no named fault surface: nothing to show.
    return {
        {'H', -1, 729, "Allan Fault Plane Display", "", 0, 0, "1", 0},
        {'B', 55, 711, " Allan fault plane display", "", 0, 0, "0", 0},
        {'H', -1, 661, "Allan Property / Zone Colors", "", 0, 0, "1", 0},
        {'B', 55, 643, " Allan property / zone colors", "", 0, 0, "0", 0},
        {'H', -1, 593, "Allan Zone Display", "", 0, 0, "1", 0},
        {'B', 55, 575, " Allan zone display", "", 0, 0, "0", 0},
        {'H', -1, 522, "Allan Property Display", "", 0, 0, "1", 0},
        {'2', 40, 464, " Allan property levels", "", 0, 0, "0", 0},
        {'R', 39, 409, " Inside", "~=", C, kVkOemPlus, "0", 1},
        {'R', 185, 409, " Outside", "~-", C, kVkOemMinus, "0", 0},
        {'H', -1, 354, "Reset Allan faults", "", 0, 0, "1", 0},
        {'B', 55, 340, " Reset Allan Faults", "", 0, 0, "0", 0},
        menusHeading(127), mainButton(113), manipulateButton(86), zoneButton(59), exitButton(32),
    };
}

std::vector<Row> wellRows(const Facts&) {
    // No fixture's active file has well ids: every well entry is greyed.
    return {
        {'H', -1, 745, "Well Extension", "", 0, 0, "1", 0},
        {'T', 39, 729, " Extend well to 3D cursor", "", 0, 0, "0", 0},
        {'T', 39, 701, " Extend well along vector", "", 0, 0, "0", 0},
        {'F', 22, 655, " Vector extend distance", "", 0, 0, "0", 0},
        {'B', 55, 645, " Select well ID", "", 0, 0, "0", 0},
        {'B', 55, 617, " Save extended data point", "", 0, 0, "0", 0},
        {'H', -1, 562, "Well Interpolation", "", 0, 0, "1", 0},
        {'T', 39, 544, " Interpolate existing well", "", 0, 0, "0", 0},
        {'R', 39, 516, " Interpolated", "", 0, 0, "0", 0},
        {'R', 191, 516, " Control", "", 0, 0, "0", 1},
        {'F', 22, 463, " Interval distance", "", 0, 0, "0", 0},
        {'T', 39, 453, " DLS highlighting ", "", 0, 0, "0", 0},
        {'F', 22, 407, " DLS minimum cutoff", "", 0, 0, "0", 0},
        {'H', -1, 372, "Distance Units", "", 0, 0, "1", 0},
        {'F', 22, 337, " Distance units", "", 0, 0, "0", 0},
        {'H', -1, 302, "Well Positioning Toolbox", "", 0, 0, "1", 0},
        {'B', 55, 283, " Well Positioning Toolbox", "w", A, 'W', "1", 0},
        menusHeading(127), mainButton(113), {'B', 55, 86, " Edit Data", "2", C, '2', "1", 0},
        {'B', 55, 59, " 3D Cursor", "2", A, '2', "1", 0}, exitButton(32),
    };
}

// Every row of the menu's own needs a loaded grid except the selection button, which is greyed
// when the grid is the primary model. With no model at all that button is expected enabled.
std::vector<Row> grid3dRows(const Facts&) {
    return {
        {'H', -1, 771, "3D Grid Selection", "", 0, 0, "1", 0},
        {'B', 55, 753, " Select 3D grid", "g", A, 'G', "notGridPrimary", 0},
        {'B', 55, 725, " Select indicator grid", "", 0, 0, "grid", 0},
        {'H', -1, 667, "3D Grid Display", "", 0, 0, "1", 0},
        {'B', 55, 651, " 3D grid rendering", "", 0, 0, "grid", 0},
        // The stand-in grid's property name differs from the faces model's.
        {'T', 39, 623, " Continuous colors", "", 0, 0, "grid", 0},
        {'L', 40, 552, "Volumetric Transparency", "", 0, 0, "grid", 0},
        {'H', -1, 491, "3D Grid Planar Slices", "", 0, 0, "1", 0},
        {'B', 55, 473, " 3D grid planar slices", "", 0, 0, "grid", 0},
        {'T', 39, 445, " Planar slice picking", "~[", C, kVkOem4, "grid", 0},
        {'L', 40, 372, " X grid slice location", "", 0, 0, "grid", 0},
        {'L', 40, 301, " Y grid slice location", "", 0, 0, "grid", 0},
        {'L', 40, 230, " Z grid slice location", "", 0, 0, "grid", 0},
        menusHeading(127), mainButton(113), manipulateButton(86), zoneButton(59), exitButton(32),
    };
}

// The position sliders and the cursor toggle can be used while the cursor is off; most of the
// other rows wait for it. " Picked point snap" depends on an active data file instead, so it stays
// greyed in the cursor state, which has none.
std::vector<Row> cursor3dRows(const Facts& f) {
    return {
        {'H', -1, 827, "3D Cursor", "", 0, 0, "1", 0},
        {'L', 40, 779, " X-axis cursor location", "", 0, 0, "=1", 0},
        {'L', 40, 715, " Y-axis cursor location", "", 0, 0, "=1", 0},
        {'L', 40, 651, " Z-axis cursor location", "", 0, 0, "=1", 0},
        {'T', 39, 617, " 3D cursor", "k", 0, 'K', "=1", f.cursor},
        {'T', 194, 617, " Planes", "k", A, 'K', "=1", 0},
        {'T', 39, 589, " Subdivide 3D cursor", "", 0, 0, "cursor", 0},
        {'B', 55, 561, " Set lookpoint to 3D cursor", "k", C, 'K', "cursor", 0},
        {'B', 55, 533, " Set front slice to 3D cursor", "", 0, 0, "cursor", 0},
        {'H', -1, 480, "3D Cursor Snapping", "", 0, 0, "1", 0},
        {'T', 39, 464, " Surface snap and query ", "j", C, 'J', "=1", 0},
        {'B', 55, 436, " Picked point snap", "j", 0, 'J', "active", 0},
        {'H', -1, 383, "3D Cursor Marks", "", 0, 0, "1", 0},
        {'T', 39, 367, " Mark1", "m", A, 'M', "cursor", 0},
        {'T', 194, 367, " Mark2", "n", A, 'N', "cursor", 0},
        {'F', 22, 322, " Distance units", "", 0, 0, "0", 0},
        {'H', -1, 289, "3D Cursor Scalebar Interval", "", 0, 0, "1", 0},
        {'F', 22, 258, " XY", "", 0, 0, "cursor", 0},
        {'F', 150, 258, " Z", "", 0, 0, "cursor", 0},
        {'T', 39, 247, " Automatic intervals", "", 0, 0, "cursor", 1},
        {'H', -1, 189, "Options Menu", "", 0, 0, "1", 0},
        {'B', 55, 175, " 3D Cursor Options", "", 0, 0, "1", 0},
        menusHeading(127), mainButton(113), {'B', 55, 86, " Edit Data", "2", C, '2', "1", 0},
        {'B', 55, 59, " Well Positioning", "9", C, '9', "1", 0}, exitButton(32),
        {'K', 0, 0, "", "", C, kVkF1, "1", 0},
        {'K', 0, 0, "", "", C, kVkF1 + 1, "1", 0},
        {'K', 0, 0, "", "", C, kVkF1 + 2, "1", 0},
    };
}

std::vector<Row> cursorOptionsRows(const Facts&) {
    std::vector<Row> rows = {
        {'H', -1, 700, "3D Cursor Object", "", 0, 0, "1", 0},
        {'T', 39, 684, " Shade 3D cursor", "", 0, 0, "cursor", 0},
        {'F', 22, 638, " 3D cursor pixel width", "", 0, 0, "cursor", 0},
        {'H', -1, 604, "3D Cursor Scalebars", "", 0, 0, "1", 0},
        {'T', 39, 588, " 3D cursor scalebar", "", 0, 0, "cursor", 1},
        {'F', 22, 542, " Scalebar marker size factor", "", 0, 0, "cursor", 0},
        {'T', 39, 532, " Scalebar markers white", "", 0, 0, "cursor", 0},
        {'H', -1, 471, "3D Cursor Scalebar Colors", "", 0, 0, "1", 0},
    };
    // The colour grid's labels are unframed headings ('h'), drawn at their own x.
    for (int i = 0; i < 3; ++i) rows.push_back({'h', 63 + 80 * i, 447, i == 0 ? "Red" : i == 1 ? "Green" : "Blue", "", 0, 0, "1", 0});
    // Labels and heights belong together by index, and the fields below use the same heights, so a
    // row of the colour grid is moved by changing one number.
    const char* const names[4] = {"X", "Y", "Z", "Gap"};
    const int ys[4] = {423, 398, 373, 348};
    for (int i = 0; i < 4; ++i) rows.push_back({'h', 21, ys[i], names[i], "", 0, 0, "1", 0});
    // Twelve unlabelled fields, row by row: the three colour parts for X, then Y, Z and the gap,
    // at x 63, 143 and 223. With no labels, position and order are what tells them apart in the
    // dump.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column) rows.push_back({'F', 63 + 80 * column, ys[row], "", "", 0, 0, "cursor", 0});
    const std::vector<Row> rest = {
        {'H', -1, 309, "Reset 3D Cursor Options", "", 0, 0, "1", 0},
        {'B', 55, 291, " Reset options", "", 0, 0, "cursor", 0},
        menusHeading(102), mainButton(88), {'B', 55, 60, " 3D Cursor", "2", A, '2', "1", 0}, exitButton(32),
    };
    rows.insert(rows.end(), rest.begin(), rest.end());
    return rows;
}

// Built and checked in every state, although MAIN offers a button for it only when there are focal
// mechanisms. Its two toggles are expected greyed even then, since the fixture sets the flag
// without reading any foci.
std::vector<Row> earthquakeRows(const Facts&) {
    std::vector<Row> rows = {
        {'H', -1, 594, "Earthquake Foci", "", 0, 0, "1", 0},
        {'T', 39, 577, " Earthquake fault planes", "", 0, 0, "0", 1},
        {'T', 39, 542, " TNP axes", "", 0, 0, "0", 0},
    };
    lowFooterRows(rows);
    return rows;
}

// As with the foci menu, the flag that adds MAIN's button is not enough here: no vector file is
// read, so apart from the file selection and the footer the rows are greyed.
std::vector<Row> flowVectorRows(const Facts&) {
    std::vector<Row> rows = {
        {'H', -1, 648, "Flow Vector Display", "", 0, 0, "1", 0},
        {'B', 55, 630, " Select flow vector file", "", 0, 0, "1", 0},
        {'T', 39, 598, " Flow vectors", "", 0, 0, "0", 0},
        {'H', -1, 548, "Vector Skip Factors", "", 0, 0, "1", 0},
        {'F', 22, 517, " X skip factor", "", 0, 0, "0", 0},
        {'F', 22, 490, " Y skip factor", "", 0, 0, "0", 0},
        {'F', 22, 463, " Z skip factor", "", 0, 0, "0", 0},
        {'H', -1, 429, "Vector Options", "", 0, 0, "1", 0},
        {'F', 22, 398, " Scale factor", "", 0, 0, "0", 0},
        {'B', 55, 385, " Flow vector colors", "", 0, 0, "0", 0},
        {'H', -1, 335, "Reset Flow Vectors", "", 0, 0, "1", 0},
        {'B', 55, 317, " Reset flow vectors", "", 0, 0, "0", 0},
    };
    lowFooterRows(rows);
    return rows;
}

// The information box toggle is the exception to the rule stated below: its condition has no '=',
// so under the switches state it is expected enabled while the other stereo entries stay greyed.
std::vector<Row> stereoRows(const Facts& f) {
    // The entries that need stereo are not enabled by SV_DISABLE_SENSITIVITY ('=').
    std::vector<Row> rows = {
        {'H', -1, 700, "Stereo3D Mode", "", 0, 0, "1", 0},
        {'T', 37, 685, " Stereo3D mode", "s", A, 'S', "1", f.stereo},
        {'H', -1, 630, "Stereo Eye Offset", "", 0, 0, "1", 0},
        {'B', 55, 614, "Inc", "Pad 6", 0, kVkNumpad0 + 6, "=stereo", 0},
        {'B', 196, 614, " Dec", "Pad 4", 0, kVkNumpad0 + 4, "=stereo", 0},
        {'F', 22, 567, " Eye offset step", "", 0, 0, "=stereo", 0},
        {'H', -1, 529, "Stereo Focus Point", "", 0, 0, "1", 0},
        {'B', 55, 513, "Inc", "Pad 8", 0, kVkNumpad0 + 8, "=stereo", 0},
        {'B', 196, 513, " Dec", "Pad 2", 0, kVkNumpad0 + 2, "=stereo", 0},
        {'F', 22, 466, " Focus point step", "", 0, 0, "=stereo", 0},
        {'H', -1, 428, "Stereo Reset", "", 0, 0, "1", 0},
        {'B', 55, 412, " Reset stereo viewing", "Pad 7", 0, kVkNumpad0 + 7, "=stereo", 0},
        {'H', -1, 357, "Stereo Information Box", "", 0, 0, "1", 0},
        {'T', 39, 341, " Stereo information box", "Pad 1", 0, kVkNumpad0 + 1, "stereo", 0},
    };
    lowFooterRows(rows);
    return rows;
}

// Ties a menu number to its title and to the function that gives its rows. The function is called
// once per case with the facts of the state, so a table can vary its layout as well as its flags.
struct MenuTable {
    int menu;
    // Compared character by character with the title the builder stores, spacing included; the
    // test names are derived from it as well.
    const char* title;
    std::vector<Row> (*rows)(const Facts&);
};

// A case refers to an entry by its position here, and the split between early and late menus goes
// by the menu number in the entry. New entries can be added anywhere without disturbing either.
const MenuTable kTables[] = {
    {0, "MAIN ( 1 )", mainRows},          {1, "MANIPULATE ( 2 )", manipulateRows},
    {2, "VIEW ( 3 )", viewRows},          {3, "ZONE ( 4 )", zoneRows},
    {4, "FILE ( 5 )", fileRows},          {5, "POST DATA ( 6 )", postDataRows},
    {6, "CAPTURE DATA ( 7 )", captureRows}, {7, "SCREEN ( 8 )", screenRows},
    {8, "COLOR ( 9 )", colorRows},        {9, "OUTPUT ( ^1 )", outputRows},
    {10, "EDIT DATA ( ^2 )", editDataRows},
    {11, "LIGHTING ( ^3 )", lightingRows}, {12, "TRANSPARENCY ( ^4 )", transparencyRows},
    {13, "ANIMATION ( ^5 )", animationRows}, {14, "AXES( ^6 )", axesRows},
    {15, "IMAGE ( ^7 )", imageRows},       {16, "ALLAN FAULT ( ^8 )", allanRows},
    {17, "WELL POSITIONING ( ^9 )", wellRows}, {18, "3D GRID ( Alt-1 )", grid3dRows},
    {19, "3D CURSOR ( Alt-2 )", cursor3dRows}, {20, "3D CURSOR OPTIONS", cursorOptionsRows},
    {21, "EARTHQUAKE FOCI", earthquakeRows}, {22, "FLOW VECTOR", flowVectorRows},
    {23, "STEREO", stereoRows},
};
// Tables 0..10 are checked under the first six states; the later menus under all.
constexpr int kFirstLateTable = 11;

// ---------------------------------------------------------------- dump

// One element as text: kind, stored x and y, label, key label, binding, key kind, enabled
// and state, so that a mismatch names the element and what differs.
std::string describe(char kind, int x, int y, const std::string& label, const std::string& key, int modifier,
                     int code, int keyKind, int enabled, int state) {
    // Both sides of the comparison go through this one function, so a difference in wording cannot
    // arise and each mismatch prints two readable lines. Any non-zero enabled value reads as
    // "enabled".
    return std::string(1, kind) + " (" + std::to_string(x) + ", " + std::to_string(y) + ") '" + label + "' key '" +
           key + "' " + std::to_string(modifier) + "+" + std::to_string(code) + " kind " + std::to_string(keyKind) +
           (enabled ? " enabled" : " greyed") + " state " + std::to_string(state);
}

// The panel's elements grouped by kind, each group in the order of adding.
std::vector<std::string> dumpPanel(int menu) {
    // Reads what the builder stored, using the counts to know how much of each list is in use;
    // places beyond the count may hold leftovers from an earlier build. The groups must come in
    // the same order as in expectedDump.
    const MenuPanel& p = gMenuPanels[menu];
    const MenuElementCounts& n = gMenuCounts[menu];
    std::vector<std::string> out;
    // A heading has no enabled flag, so its framed flag is put in that place. A framed heading
    // reads as enabled and a label of the colour grid as greyed.
    for (int i = 0; i < n.headings; ++i)
        out.push_back(describe('H', p.headings[i].x, p.headings[i].y, p.headings[i].text, "", 0, 0, 0,
                               p.headings[i].framed, 0));
    // A separator is stored as a height alone, so x is given as 0 and the line counts as enabled;
    // expectedDump fills in the same constants.
    for (int i = 0; i < n.separators; ++i) out.push_back(describe('S', 0, p.separators[i], "", "", 0, 0, 0, 1, 0));
    for (int i = 0; i < n.buttons; ++i) {
        const MenuButton& b = p.buttons[i];
        // Keyboard-only bindings are stored among the buttons and told apart by their key kind.
        // Giving them their own letter makes a binding that turned into a visible button, or the
        // reverse, stand out in a mismatch.
        const char kind = b.keyKind == kMenuKeyboardOnly ? 'K' : 'B';
        out.push_back(describe(kind, b.x, b.y, b.label, b.keyLabel, b.modifier, b.keyCode, b.keyKind, b.enabled, 0));
    }
    for (int i = 0; i < n.toggles; ++i) {
        const MenuToggle& t = p.toggles[i];
        out.push_back(describe('T', t.x, t.y, t.label, t.keyLabel, t.modifier, t.keyCode, t.keyKind, t.enabled, t.state));
    }
    for (int i = 0; i < n.radios; ++i) {
        // For radios the last value is the selection, printed in the same place as a toggle's
        // state.
        const MenuRadio& r = p.radios[i];
        out.push_back(
            describe('R', r.x, r.y, r.label, r.keyLabel, r.modifier, r.keyCode, r.keyKind, r.enabled, r.selected));
    }
    for (int i = 0; i < n.sliders; ++i) {
        const MenuSlider& s = p.sliders[i];
        out.push_back(describe('L', s.x, s.y, s.label, "", 0, 0, 0, s.enabled, 0));
    }
    for (int i = 0; i < n.rangeSliders; ++i) {
        const MenuRangeSlider& s = p.rangeSliders[i];
        out.push_back(describe('2', s.x, s.y, s.label, "", 0, 0, 0, s.enabled, 0));
    }
    for (int i = 0; i < n.tripleSliders; ++i) {
        const MenuTripleSlider& s = p.tripleSliders[i];
        out.push_back(describe('3', s.x, s.y, s.label, "", 0, 0, 0, s.enabled, 0));
    }
    for (int i = 0; i < n.dials; ++i) {
        const MenuDial& d = p.dials[i];
        out.push_back(describe('D', d.x, d.y, d.label, "", 0, 0, 0, d.enabled, 0));
    }
    for (int i = 0; i < n.fields; ++i) {
        const MenuValueField& f = p.fields[i];
        out.push_back(describe('F', f.x, f.y, f.label, f.keyLabel, f.modifier, f.keyCode, f.keyKind, f.enabled, 0));
    }
    return out;
}

// The expected dump of a table under a fixture, grouped as dumpPanel groups.
std::vector<std::string> expectedDump(const std::vector<Row>& rows, const Fixture& fixture) {
    // Walks the rows once per kind, so rows of one kind keep their order and the kinds come out in
    // dumpPanel's sequence. This is what lets the tables mix kinds freely.
    std::vector<std::string> out;
    // Must list the kinds in the order of dumpPanel's loops. 'K' and 'h' are missing because they
    // are picked up with 'B' and 'H'; a row with any other letter would be dropped and show up as
    // a wrong element count.
    for (char kind : {'H', 'S', 'B', 'T', 'R', 'L', '2', '3', 'D', 'F'}) {
        for (const Row& row : rows) {
            // Hidden bindings are taken in the same pass as the buttons, since both live in one
            // list. A pass of their own would move them behind the buttons and break the order
            // wherever they stand in between.
            const bool buttonGroup = kind == 'B' && (row.kind == 'B' || row.kind == 'K');
            const bool headingGroup = kind == 'H' && row.kind == 'h';
            if (row.kind != kind && !buttonGroup && !headingGroup) continue;
            // Builder positions are relative to the menu area and the stored ones are not: a
            // button given at 55 is stored at 1025. The cases that do not follow this sum are
            // corrected in the next two lines.
            int x = row.x + 970;
            if (row.kind == 'H' && row.x == -1) x = 969;  // centred framed headings are stored at 969
            // A separator is dumped with x 0. A hidden binding comes out at 970, the plain shift
            // of its 0, so both are set here whatever the row says.
            if (row.kind == 'S' || row.kind == 'K') x = row.kind == 'K' ? 970 : 0;
            // The key kind is derived, not written in the tables: a hidden binding has its own
            // kind, any other row with a code shows its key, and a row with code 0 has none.
            const int keyKind = row.kind == 'K' ? kMenuKeyboardOnly : (row.code != 0 ? kMenuKeyShown : kMenuKeyNone);
            // Headings show their framed flag in the enabled place; 'h' is an unframed one.
            int enabled = row.kind == 'H' || row.kind == 'S' ? 1 : fixture.condition(row.enabled);
            // Mirrors dumpPanel, where the enabled place of a heading holds its framed flag. The
            // condition looked up above is overridden, since the sensitivity switch has no effect
            // on frames.
            if (row.kind == 'h') enabled = 0;
            out.push_back(describe(row.kind == 'h' ? 'H' : row.kind, x, row.y, row.label, row.key, row.modifier,
                                   row.code, keyKind, enabled, row.state));
        }
    }
    return out;
}

// ---------------------------------------------------------------- the test

struct Case {
    // Position in kTables, not a menu number; the menu is read from the entry.
    int table;
    State state;
};

// googletest accepts letters, digits and underscores in parameter names, so the rest of the title
// is dropped: "MAIN ( 1 )" in the first state becomes MAIN1_NoModel. The names must stay unique,
// which the key in the title or the word OPTIONS takes care of for the two cursor menus.
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    std::string title = kTables[info.param.table].title;
    std::string name;
    for (char ch : title)
        if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
    return name + "_" + kStateNames[info.param.state];
}

// Pairs every table with the states it is written for: 11 early menus with 6 states and 13 later
// ones with 9, which makes 66 + 117 = 183 cases.
std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (int t = 0; t < static_cast<int>(sizeof kTables / sizeof kTables[0]); ++t) {
        // The early tables have not been written for the late states, so running them there would
        // compare against expectations nobody filled in. The capacity test below still builds
        // those menus under every state.
        const int states = kTables[t].menu >= kFirstLateTable ? kStateCount : kFirstLateState;
        for (int s = 0; s < states; ++s) cases.push_back({t, static_cast<State>(s)});
    }
    return cases;
}

class MenuCatalogue : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { fixture_.setUp(); }
    void TearDown() override { fixture_.tearDown(); }
    // Initialised from the parameter, which googletest makes available before the test object is
    // constructed. Each case gets its own fixture and with it its own scratch directory.
    Fixture fixture_{GetParam().state};
};

TEST_P(MenuCatalogue, MenuMatchesItsTable) {
    const MenuTable& table = kTables[GetParam().table];
    // The fixture must be set up before this point, because the builder reads the globals it
    // prepares. The second argument is the keep flag: 0 builds the menu afresh, with no user
    // settings carried over.
    initMenu(table.menu, 0);
    EXPECT_EQ(gMenuPanels[table.menu].title, table.title);
    const std::vector<std::string> actual = dumpPanel(table.menu);
    const std::vector<std::string> expected = expectedDump(table.rows(fixture_.facts()), fixture_);
    // Stops the test on a different count, since the loop below indexes the actual list by the
    // expected size and could run past its end. After that EXPECT is used, so one run reports
    // every element that differs.
    ASSERT_EQ(actual.size(), expected.size()) << "element count";
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(actual[i], expected[i]) << "row " << i;
}

INSTANTIATE_TEST_SUITE_P(AllMenusAndStates, MenuCatalogue, ::testing::ValuesIn(allCases()), caseName);

// Every builder under every state: no list is filled past its capacity (a full list would
// refuse an element silently).
TEST(MenuCatalogueCapacity, NoBuilderFillsAListUnderAnyState) {
    for (int s = 0; s < kStateCount; ++s) {
        // Made anew in each round, so that its models and scratch directory are gone before the
        // next state is set up.
        Fixture fixture(static_cast<State>(s));
        fixture.setUp();
        // A menu number of -1 builds all the menus in one call, which the check at the end of the
        // inner loop confirms for each of them.
        initMenu(-1, 0);
        for (int menu = 0; menu < kMenuCount; ++menu) {
            const MenuElementCounts& n = gMenuCounts[menu];
            SCOPED_TRACE(std::string(kStateNames[s]) + " menu " + std::to_string(menu));
            // Strictly less, because a full list drops further elements without a word: a count
            // equal to the capacity could mean an exact fit or a lost element. Lists that a menu
            // is meant to fill completely are checked with "at most" instead.
            EXPECT_LT(n.buttons, kMaxMenuButtons);
            EXPECT_LT(n.toggles, kMaxMenuToggles);
            EXPECT_LT(n.radios, kMaxMenuRadios);
            EXPECT_LE(n.rangeSliders, kMaxMenuRangeSliders);
            EXPECT_LE(n.tripleSliders, kMaxMenuTripleSliders);
            EXPECT_LE(n.dials, kMaxMenuDials);  // LIGHTING fills all four
            EXPECT_LT(n.fields, kMaxMenuFields);
            EXPECT_LT(n.headings, kMaxMenuHeadings);
            EXPECT_LT(n.separators, kMaxMenuSeparators);
            EXPECT_TRUE(isMenuBuilt(menu));
        }
        fixture.tearDown();
    }
}

// SV_DATAPOINT_CLIP is read once: setting it after the first build of POST DATA changes
// nothing for the rest of the run.
TEST(MenuCatalogueSwitches, DataPointClipIsReadAtTheFirstBuildOnly) {
    // Starts from a state without the clip switch, and setUp forgets any remembered value, so the
    // build below is the one that reads the variable.
    Fixture fixture(kNoModel);
    fixture.setUp();
    initMenu(5, 0);
    const int toggles = gMenuCounts[5].toggles;
    // Set after the first build on purpose. If the builder read it again, the second build would
    // add the two clip toggles and move the lower rows.
    setenv("SV_DATAPOINT_CLIP", "1", 1);
    initMenu(5, 0);
    EXPECT_EQ(gMenuCounts[5].toggles, toggles);
    // Heading 2 is the vertical fault heading, the first one below the clip row. It stands at 573
    // without that row and would be at 549 with it, so the check covers the layout as well as the
    // toggle count.
    EXPECT_EQ(gMenuPanels[5].headings[2].y, 573) << "the rows stay where the first build put them";
    fixture.tearDown();
}


// 3D GRID's slice sliders move the grid's planar slices through the grid commands: the stepped
// slider hands over the 0-based node index, and the grid's slices are made again.
TEST(MenuCatalogueGrid, TheGridSliceSlidersMoveThePlanarSlices) {
    Fixture fixture(kFacesBesideGrid);
    fixture.setUp();
    ModelGrid3d& grid = *gGrid3dModel;
    initMenu(18, 0);
    for (int axis = 0; axis < 3; ++axis) {
        // The builder records where it put each axis's slider, and the test goes through that
        // record instead of assuming positions in the slider list.
        const MenuSlider& slider = gMenuPanels[18].sliders[gMenuRoles.grid3dSlice[axis].index];
        ASSERT_NE(slider.callback, nullptr);
        // Cleared before each call, so that every axis has to mark the slices for rebuilding by
        // itself and cannot pass on the mark left by the one before.
        grid.slicesDirty = 0;
        slider.callback(2.0);
        // The slider counts nodes from 0 and the grid from 1, so handing over 2 must select node
        // 3.
        EXPECT_EQ(grid.planarPosition[axis], 3) << "axis " << axis;
        EXPECT_EQ(grid.slicesDirty, 1) << "axis " << axis;
    }
    fixture.tearDown();
}

// The transparency typed into 3D GRID's value box is kept as a float; the box built again
// shows it as typed (it showed 0.95 as 0.94999999).
TEST(MenuCatalogueGrid, TheTransparencyBoxShowsTheValueAsTyped) {
    Fixture fixture(kFacesBesideGrid);
    fixture.setUp();
    for (const char* typed : {"0.95", "0.1", "0.3", "0.05"}) {
        // Goes through a float just as typed input does. 0.95 has no exact float, so a text made
        // with too many digits would give 0.94999999; the other values test the same for different
        // magnitudes.
        gGrid3dModel->opacity = std::strtof(typed, nullptr);
        initMenu(18, 0);
        // The slider is found by its label, so the test does not depend on the order of the
        // sliders. If it is missing, the -1 stops the test before it is used as an index.
        int transparency = -1;
        for (int i = 0; i < gMenuCounts[18].sliders; ++i) {
            if (gMenuPanels[18].sliders[i].label == "Volumetric Transparency") transparency = i;
        }
        ASSERT_GE(transparency, 0);
        EXPECT_EQ(menuSliderValueText(18, kMenuKindSlider, transparency, 0), typed);
    }
    fixture.tearDown();
}

// Slicing acting on the 3D grid beside the faces model: MANIPULATE's sliders step over the
// grid's own nodes with the handles at its cuts, a planar slice shown alone takes every
// slider off, and an indicator grid brings ZONE's " Active model" and zone display.
TEST(MenuCatalogueGrid, SlicingTheGridStepsOverItsNodesAndItsZonesReachZone) {
    Fixture fixture(kFacesBesideGrid);
    fixture.setUp();
    ModelGrid3d& grid = *gGrid3dModel;
    // Both flags change together: the grid becomes the slicing target and the primary model stops
    // being it. The menu picks this up at the next build.
    gSliceTargetPrimary = 0;
    gSliceTargetGrid = 1;
    // The grid's cuts are given as node numbers counted from 1 on axis 0, so nodes 2 to 5 are
    // kept. The handle checks below expect the same cuts counted from 0.
    grid.setSliceMinIndex(0, 2);
    grid.setSliceMaxIndex(0, 5);
    initMenu(1, 0);
    // A reference into the global panel array, so it stays valid over the rebuilds and shows the
    // new contents after each one.
    const MenuPanel& panel = gMenuPanels[1];
    for (int axis = 0; axis < 3; ++axis) {
        const MenuRangeSlider& slider = panel.rangeSliders[gMenuRoles.manipulateSlice[axis]];
        // The primary model's axes would give 5, 5 and 2 positions from gGridCut; the grid's own
        // node counts must be used instead. That also enables the Z slider, which is greyed while
        // the primary model is sliced.
        EXPECT_EQ(slider.range.stepCount, grid.n[axis]) << "axis " << axis;
        EXPECT_EQ(slider.range.indexBase, 1);
        EXPECT_EQ(slider.enabled, 1) << "axis " << axis;
    }
    const MenuRangeSlider& x = panel.rangeSliders[gMenuRoles.manipulateSlice[0]];
    // Nodes 2 and 5 become handles 1 and 4, because the handles count from 0. The values next to
    // them are the coordinates of those nodes, 20 and 80, on an axis that ends at 100.
    EXPECT_EQ(x.indices[0], 1);
    EXPECT_EQ(x.indices[1], 4);
    EXPECT_DOUBLE_EQ(x.realValues[0], 20.0) << "the node's own coordinate";
    EXPECT_DOUBLE_EQ(x.realValues[1], 80.0);
    EXPECT_DOUBLE_EQ(x.range.realMaximum, 100.0);

    // The grid is asked to show planar slices alone, with a slice on Z and nothing built yet. The
    // requested mode has to be enough for the menu to grey all three sliders at the next build.
    grid.requestedMode = kGrid3dSlicesOnly;
    grid.builtMode = kGrid3dNoMode;
    grid.planar[2] = 1;
    initMenu(1, 0);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(panel.rangeSliders[gMenuRoles.manipulateSlice[axis]].enabled, 0) << "axis " << axis;
    }

    // A second directory for the indicator file, apart from the one the fixture keeps for the grid
    // itself.
    testsupport::ScratchDir dir;
    ASSERT_EQ(grid.loadIndicatorGrid(grid3d_test::writeZones(dir.path(), {"Upper", "Lower"}).c_str()), 0);
    initMenu(3, 0);
    bool activeModel = false;
    // The catalogue's ZONE table has no such field for this state, so finding it here shows that
    // the indicator grid brought it in.
    for (int i = 0; i < gMenuCounts[3].fields; ++i) activeModel |= gMenuPanels[3].fields[i].label == " Active model";
    EXPECT_TRUE(activeModel);
    // -1 separates a missing button from a greyed one, which would give 0.
    int zoneDisplay = -1;
    for (int i = 0; i < gMenuCounts[3].buttons; ++i) {
        if (gMenuPanels[3].buttons[i].label == " Zone display") zoneDisplay = gMenuPanels[3].buttons[i].enabled;
    }
    EXPECT_EQ(zoneDisplay, 1);
    fixture.tearDown();
}

// MANIPULATE's chair toggles show the settings of the slicing target: the scene's while the
// primary model is sliced, the loaded grid's own once the grid is the target, and the menu
// draws and hit-tests its slicing sliders by that same chair mode.
TEST(MenuCatalogueGrid, ChairTogglesShowTheSlicingTargetsOwnSettings) {
    Fixture fixture(kFacesBesideGrid);
    fixture.setUp();
    ModelGrid3d& grid = *gGrid3dModel;
    // The grid's three settings are the exact opposite of the scene's below, so every toggle tells
    // which of the two sources it was filled from.
    grid.chairMode = 1;
    grid.chairShells = 1;
    grid.chairFreeze = 0;
    gDisplaySettings.chairmode = 0;
    gDisplaySettings.chairshells = 0;
    gDisplaySettings.chairfreeze = 1;
    // Rebuilds MANIPULATE and returns two digits per toggle, state then enabled, in the order
    // mode, shells, freeze. A missing toggle would shorten the text and fail the comparison too.
    auto shown = [] {
        initMenu(1, 0);
        std::string states;
        for (const char* label : {" Chair mode", " Chair shells", " Chair freeze"}) {
            for (int i = 0; i < gMenuCounts[1].toggles; ++i) {
                const MenuToggle& toggle = gMenuPanels[1].toggles[i];
                if (toggle.label == label) states += std::to_string(toggle.state) + std::to_string(toggle.enabled);
            }
        }
        return states;
    };
    // The primary model sliced: the scene's settings (Z offers two positions only, yet X
    // and Y let the chair be switched).
    EXPECT_EQ(shown(), "010111");
    EXPECT_EQ(isSliceTargetChairMode(), 0);
    gSliceTargetPrimary = 0;
    gSliceTargetGrid = 1;
    EXPECT_EQ(shown(), "111101") << "the grid's chair mode, shells and freeze, always enabled";
    EXPECT_EQ(isSliceTargetChairMode(), 1);
    // The two chair modes now trade places while the grid stays the target. If the answer came
    // from the scene, it would be 1 here.
    grid.chairMode = 0;
    gDisplaySettings.chairmode = 1;
    EXPECT_EQ(isSliceTargetChairMode(), 0) << "the scene's chair mode does not decide for the grid";
    fixture.tearDown();
}

}  // namespace

namespace {

// 3D CURSOR rebuilt with the keep flag keeps the arrow steps the user set on its position
// sliders; rebuilt afresh they are a tenth of each axis's range again.
TEST(MenuCatalogueSwitches, CursorSlidersKeepTheirArrowStepsUnderTheKeepFlag) {
    Fixture fixture(kSecondLightCursorStereo);
    fixture.setUp();
    // The range is 300 - 100 = 200, so a fresh X slider must get an arrow step of 20. Setting the
    // bounds before the build matters because the step is worked out while building.
    gModelBounds.minimum[0] = 100.0;
    gModelBounds.maximum[0] = 300.0;
    initMenu(19, 0);
    ASSERT_EQ(gMenuCounts[19].sliders, 3);
    EXPECT_DOUBLE_EQ(gMenuPanels[19].sliders[0].range.realArrowStep, 20.0);
    // Stands for a step typed by the user. It differs from the computed 20, so the two builds that
    // follow show clearly which value survived.
    gMenuPanels[19].sliders[0].range.realArrowStep = 7.5;
    initMenu(19, 1);
    EXPECT_DOUBLE_EQ(gMenuPanels[19].sliders[0].range.realArrowStep, 7.5);
    initMenu(19, 0);
    EXPECT_DOUBLE_EQ(gMenuPanels[19].sliders[0].range.realArrowStep, 20.0);
    // The fixture does not reset the model bounds, so the test puts them back itself; later tests
    // would otherwise compute their sliders from this range.
    gModelBounds = ModelBounds();
    fixture.tearDown();
}

// A view written while local mode is on leaves the menus as the user set them: the arrow
// step typed on a 3D CURSOR slider stays, and the menus show local coordinates again.
TEST(MenuCatalogueSwitches, WritingAViewInLocalModeKeepsTheArrowSteps) {
    Fixture fixture(kSecondLightCursorStereo);
    fixture.setUp();
    testsupport::ScratchDir dir;
    // The three minimums come first, then the three maximums. The large X and Y values make the
    // switch to local coordinates visible, since the X minimum goes from 500100 to 0.
    setModelExtents(500100.0, 4100000.0, 0.0, 500300.0, 4100500.0, 50.0);
    enterLocalCoordinates();
    initMenu(19, 0);
    ASSERT_EQ(gMenuCounts[19].sliders, 3);
    // Changed after the build in local mode. The step would be lost if writing the view rebuilt
    // the menu without the keep flag.
    gMenuPanels[19].sliders[0].range.realArrowStep = 7.5;
    ASSERT_EQ(writeVueFile(dir.file("view.vue").c_str(), 0), 1);
    EXPECT_DOUBLE_EQ(gMenuPanels[19].sliders[0].range.realArrowStep, 7.5);
    EXPECT_EQ(gDisplaySettings.local, 1);
    // The file is written while local mode is on, so the check makes sure that the bounds are
    // local once the write has returned and not left at 500100.
    EXPECT_DOUBLE_EQ(gModelBounds.minimum[0], 0.0) << "local coordinates again after the write";
    // Local mode is left while the bounds it changed are still in place; then the bounds are put
    // back to their defaults, which the fixture does not do.
    leaveLocalCoordinates();
    gModelBounds = ModelBounds();
    fixture.tearDown();
}

// The two animation buttons a stopped sweep takes the highlight from are ANIMATION's run and
// pause toggles.
TEST(MenuCatalogueSwitches, TheAnimationButtonsAreTheRunAndPauseToggles) {
    Fixture fixture(kNoModel);
    fixture.setUp();
    initMenu(13, 0);
    // The function returns positions in ANIMATION's toggle list: 0 asks for run, 1 for pause, and
    // another number gives -1. The labels are compared below, so inserting a toggle above them in
    // the builder is noticed if the positions are not kept in step.
    const int run = getAnimationButton(0);
    const int pause = getAnimationButton(1);
    ASSERT_GE(run, 0);
    ASSERT_GE(pause, 0);
    EXPECT_EQ(gMenuPanels[13].toggles[run].label, " Run 3D grid animation");
    EXPECT_EQ(gMenuPanels[13].toggles[pause].label, " Pause animation");
    EXPECT_EQ(getAnimationButton(2), -1);
    fixture.tearDown();
}

// ALLAN FAULT comes back with " Inside" selected at every build, whatever the side.
TEST(MenuCatalogueSwitches, AllanRadiosAreRebuiltWithInsideSelected) {
    Fixture fixture(kFacesModel);
    fixture.setUp();
    // Chosen against the selection the menu must show: with the side set to 0 a builder that
    // followed the setting would not select " Inside", so the test can tell the two apart.
    gFacesDisplaySettings.allanSide = 0;
    initMenu(16, 0);
    ASSERT_EQ(gMenuCounts[16].radios, 2);
    EXPECT_EQ(gMenuPanels[16].radios[0].selected, 1);
    EXPECT_EQ(gMenuPanels[16].radios[1].selected, 0);
    // Set back to 1 by hand, since the fixture's tearDown does not touch the faces display
    // settings and later tests share them.
    gFacesDisplaySettings.allanSide = 1;
    fixture.tearDown();
}

}  // namespace
