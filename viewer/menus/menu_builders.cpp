// The menu builders: the shared adders and footers, MAIN, MANIPULATE, VIEW, ZONE and FILE.
#include "viewer/menus/menu_builders.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/faces.h"
#include "platform/keys.h"
#include "viewer/color_editor/color_commands.h"
#include "viewer/commands/capture_commands.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/faces_slicer.h"
#include "viewer/commands/slicing_commands.h"
#include "viewer/commands/view_commands.h"
#include "viewer/menus/menu_build_helpers.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_system.h"
#include "viewer/scene/bwd_file.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/property_set.h"
#include "viewer/scene/scene_units.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/faces_loading.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/vue_reader.h"
#include "viewer/state/sync.h"
#include "viewer/state/view_settings.h"

// ---------------------------------------------------------------- shared adders

int addMenuButton(int menu, int x, int y, int labelX, const char* label, MenuKey key, const char* busy,
                  const char* done, MenuButtonCallback callback, int help, int enabled) {
    // A key code of 0 means no binding, so the element is added with kMenuKeyNone and its key
    // label goes unused as a shortcut. The toggle, radio and field adders below make the same
    // choice from the same test.
    return menuAddButton(menu, x, y, labelX, label, key.label, key.code != 0 ? kMenuKeyShown : kMenuKeyNone,
                         key.modifier, key.code, busy, done, callback, help, enabled);
}

int addMenuToggle(int menu, int x, int y, int labelX, const char* label, MenuKey key, int state,
                  const char* busyOn, const char* doneOn, const char* busyOff, const char* doneOff,
                  MenuToggleCallback callback, int help, int enabled) {
    // The messages change order here: this adder takes them in pairs (busy and done for on, then
    // for off), while menuAddToggle takes both busy texts first and then both done texts. Passing
    // them straight through would show the wrong message after a switch.
    return menuAddToggle(menu, x, y, labelX, label, key.label, key.code != 0 ? kMenuKeyShown : kMenuKeyNone,
                         key.modifier, key.code, state, busyOn, busyOff, doneOn, doneOff, callback, help, enabled);
}

int addMenuRadio(int menu, int group, int x, int y, int labelX, const char* label, MenuKey key, int selected,
                 const char* busy, const char* done, MenuRadioCallback callback, int help, int enabled) {
    return menuAddRadio(menu, group, x, y, labelX, label, key.label, key.code != 0 ? kMenuKeyShown : kMenuKeyNone,
                        key.modifier, key.code, selected, busy, done, callback, help, enabled);
}

int addMenuField(int menu, int x, int y, int labelX, const char* label, MenuKey key, int valueKind, int intValue,
                 double realValue, const char* text, MenuFieldCallback callback, int help, int enabled,
                 int typed, int cutText) {
    return menuAddValueField(menu, x, y, labelX, label, key.label, key.code != 0 ? kMenuKeyShown : kMenuKeyNone,
                             key.modifier, key.code, valueKind, intValue, realValue, text, callback, help, 1, -1,
                             1, 1, enabled, typed, cutText);
}

// Tries 6, 7, 8 and 9 significant digits and returns the first decimal that turns back into the
// same float. 0.95f prints as 0.95 at 6 digits and is done; 16777216 gives 16777200 at 6 digits
// and 16777220 at 7, and comes back exact at 8.
double decimalOfFloat(float value) {
    for (int digits = 6; digits <= 9; ++digits) {
        char text[32];
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        const double decimal = std::strtod(text, nullptr);
        if (static_cast<float>(decimal) == value) return decimal;
    }
    // Nine digits are enough to bring back any finite float, so this is reached by a NaN, which
    // compares unequal even to itself.
    return value;
}

int addRealSlider(int menu, int x, int y, const char* label, double minimum, double maximum, double arrowStep,
                  double value, MenuSliderCallback callback, const char* busy, const char* done, int help,
                  int enabled) {
    return menuAddSlider(menu, x, y, label, 0, 0, 0, 0, 0, 1, minimum, maximum, arrowStep, value, {}, -1, -1, 1, -1,
                         1, callback, busy, done, help, enabled);
}

int addMenuKeyOnly(int menu, int modifier, int code, const char* busy, const char* done,
                   MenuButtonCallback callback) {
    // The position, labels and help number are fillers, as kMenuKeyboardOnly keeps the button off
    // the picture. The code may also be negative: buildViewMenu passes -1 to -3 to bind the mouse
    // buttons through this same adder.
    return menuAddButton(menu, 0, 0, 0, "", "", kMenuKeyboardOnly, modifier, code, busy, done, callback, -1, 1);
}

std::string menuProgramTitle() { return gIdentity.programTitle; }

int addMenuFooter(int menu, int headingX, int headingY, const FooterRow* rows, int rowCount, int exitY, int x,
                  int labelX) {
    struct Entry {
        const char* label;
        MenuKey key;
        MenuButtonCallback callback;
        int help;
    };
    // The table is indexed by FooterButton, so its order must stay that of the enumerators:
    // kFooterZone is 3 and has to find " Zone" in the fourth place. A new footer button needs its
    // enumerator and its entry at the same position.
    static const Entry entries[] = {
        {" Main", {"~1", kMenuModNone, '1'}, openMainMenu, 7},
        {" Manipulate", {"2", kMenuModNone, '2'}, openManipulateMenu, 0},
        {" View", {"3", kMenuModNone, '3'}, openViewMenu, 4},
        {" Zone", {"4", kMenuModNone, '4'}, openZoneMenu, 60},
        {" Edit Data", {"2", kMenuModCtrl, '2'}, openEditDataMenu, 80},
        {" Well Positioning", {"9", kMenuModCtrl, '9'}, openWellPositioningMenu, 124},
        {" 3D Grid", {"1", kMenuModAlt, '1'}, openGrid3dMenu, 281},
        {" 3D Cursor", {"2", kMenuModAlt, '2'}, openCursor3dMenu, 295},
    };
    menuAddHeading(menu, headingX, headingY, "Menus", 1, 1);
    for (int i = 0; i < rowCount; ++i) {
        // rows[i].button is used as an index without a range check, so rows may hold FooterButton
        // values alone. Rows are added in the order given, and that order also fixes their button
        // indices.
        const Entry& entry = entries[rows[i].button];
        addMenuButton(menu, x, rows[i].y, labelX, entry.label, entry.key, " ", " ", entry.callback, entry.help, 1);
    }
    // The title is spliced into both the label and the busy message, and the two strings are kept
    // in locals so that their characters stay valid for the whole call below.
    const std::string title = menuProgramTitle();
    const std::string label = " Exit " + title;
    const std::string busy = " Exiting " + title;
    return addMenuButton(menu, x, exitY, labelX, label.c_str(), {"Esc", kMenuModNone, kVkEscape}, busy.c_str(), "",
                         closeCurrentWindow, 6, 1);
}

MenuConditions readMenuConditions() {
    MenuConditions c;
    // Members not set here keep their zero defaults, so without a faces model the fault-block,
    // zone and volume conditions all read 0. The result is a snapshot: a builder that took it does
    // not see a model loaded later, and each build has to read it again.
    c.sensitivity = isSensitivityDisabled();
    c.primaryType = gFileCycle != nullptr ? gFileCycle->primaryType() : 0;
    c.faces = gFacesModel != nullptr ? 1 : 0;
    if (gFacesModel != nullptr) {
        c.faultBlocks = FaceSetVolTypeCount(gFacesModel, kVolSlotFaultBlocks) != 0 ? 1 : 0;
        c.zones = FaceSetVolTypeCount(gFacesModel, kVolSlotZones) != 0 ? 1 : 0;
        c.propertyVolumes = FaceSetVolTypeCount(gFacesModel, kVolSlotProperties) != 0 ? 1 : 0;
        // Property volumes are left out on purpose of the name: a model with property volumes
        // alone has plainVolumes 0, which keeps ZONE's Z contours display from being enabled by
        // them.
        c.plainVolumes = c.faultBlocks || c.zones ? 1 : 0;
    }
    c.grid3d = gGrid3dModel != nullptr ? 1 : 0;
    c.cursor3d = gModelSettings.cursor3d != 0 ? 1 : 0;
    c.dataList = gDataFileList != nullptr ? 1 : 0;
    c.dataFiles = gDataFileList != nullptr && gDataFileList->count() > 0 ? 1 : 0;
    c.activeEdit = gActiveEditFile != nullptr ? 1 : 0;
    c.properties = gPropertySet.count();
    return c;
}

int addActivePropertyField(int menu, int y, const MenuConditions& c) {
    std::string name = c.properties > 0 ? gPropertySet.activeLabel() : std::string();
    // A property set without properties, or an active property with an empty label, shows three
    // blanks in the field.
    if (name.empty()) name = "   ";
    // Typing is off (typed 0), so a click or Alt+Y calls onActiveProperty instead of opening the
    // field for editing. With one property there is nothing to choose between, hence the test for
    // more than one.
    return addMenuField(menu, 22, y, 63, " Active P", {"y", kMenuModAlt, 'Y'}, kFieldText, 0, 0.0, name.c_str(),
                        onActiveProperty, 346, c.on(c.properties > 1), 0, 0);
}

// ---------------------------------------------------------------- MAIN

int buildMainMenu() {
    constexpr int kMain = 0;
    menuSetTitle(kMain, "MAIN ( 1 )");
    // The list of menus starts higher when the menus of focal mechanisms and flow vectors
    // are offered.
    const int a = (gHasFocalMechanisms ? 790 : 776) + (gFlowVectorsEnabled ? 14 : 0);
    menuAddHeading(kMain, -1, a, "Menus", 1, 1);
    struct Row {
        const char* label;
        MenuKey key;
        MenuButtonCallback callback;
        int help;
    };
    static const Row rows[] = {
        {" Manipulate", {"2", kMenuModNone, '2'}, openManipulateMenu, 0},
        {" View", {"3", kMenuModNone, '3'}, openViewMenu, 4},
        {" Zone", {"4", kMenuModNone, '4'}, openZoneMenu, 60},
        {" File", {"5", kMenuModNone, '5'}, openFileMenu, 5},
        {" Post Data", {"6", kMenuModNone, '6'}, openPostDataMenu, 3},
        {" Capture Data", {"7", kMenuModNone, '7'}, openCaptureMenu, 73},
        {" Screen", {"8", kMenuModNone, '8'}, openScreenMenu, 1},
        {" Color", {"9", kMenuModNone, '9'}, openColorMenu, 2},
        {" Output", {"~1", kMenuModCtrl, '1'}, openOutputMenu, 57},
        {" Edit Data", {"2", kMenuModCtrl, '2'}, openEditDataMenu, 80},
        {" Lighting", {"3", kMenuModCtrl, '3'}, openLightingMenu, 81},
        {" Transparency", {"4", kMenuModCtrl, '4'}, openTransparencyMenu, 154},
        {" Animation", {"5", kMenuModCtrl, '5'}, openAnimationMenu, 143},
        {" Axes", {"6", kMenuModCtrl, '6'}, openAxesMenu, 185},
        {" Image", {"7", kMenuModCtrl, '7'}, openImageMenu, 199},
        {" Allan Fault", {"8", kMenuModCtrl, '8'}, openAllanMenu, 212},
        {" Well Positioning", {"9", kMenuModCtrl, '9'}, openWellPositioningMenu, 124},
        {" 3D Grid", {"1", kMenuModAlt, '1'}, openGrid3dMenu, 281},
        {" 3D Cursor", {"2", kMenuModAlt, '2'}, openCursor3dMenu, 295},
        {" 3D Stereo", {"3", kMenuModAlt, '3'}, openStereoMenu, 137},
    };
    // Rows go down in steps of 30 from 16 below the heading. Without the optional menus the
    // heading is at 776, the twenty rows run from 760 to 190, and the space below stays free. With
    // both it is at 804, the rows end at 218, and the two extra buttons land at 188 and 158, well
    // above the separator at 65.
    int y = a - 16;
    for (const Row& row : rows) {
        addMenuButton(kMain, 55, y, 63, row.label, row.key, " ", " ", row.callback, row.help, 1);
        y -= 30;
    }
    if (gHasFocalMechanisms) {
        addMenuButton(kMain, 55, y, 63, " Earthquake Foci", kNoMenuKey, " ", " ", openEarthquakeMenu, 238, 1);
        // The step is taken only when the button was added, so the flow vector button moves up
        // into this place when focal mechanisms are absent.
        y -= 30;
    }
    if (gFlowVectorsEnabled) addMenuButton(kMain, 55, y, 63, " Flow Vector", kNoMenuKey, " ", " ", openFlowVectorMenu, 244, 1);
    menuAddSeparator(kMain, 65);
    const std::string exitLabel = " Exit " + menuProgramTitle();
    addMenuButton(kMain, 55, 47, 63, exitLabel.c_str(), {"Esc", kMenuModNone, kVkEscape}, "", "", closeCurrentWindow,
                  6, 1);
    // Ctrl+Q closes the window just as the Esc button does. As in the other builders here, the
    // value returned is the index of the button added last, so a button added after this line has
    // to take over the return value.
    return addMenuKeyOnly(kMain, kMenuModCtrl, 'Q', "", "", closeCurrentWindow);
}

// ---------------------------------------------------------------- MANIPULATE

namespace {

// Menu numbers count from 0 while the titles count from 1, so MANIPULATE is menu 1 and is titled
// "( 2 )".
constexpr int kManipulate = 1;

// The y positions of the two layouts, by slot: G with a 3D grid beside the primary model
// (the " Active slice" field is added), P otherwise.
constexpr int kManipulateLayoutG[17] = {846, 810, 761, 678, 595, 540, 511, 484, 435,
                                        418, 391, 364, 313, 277, 227, 177, 150};
// The slots, from 0: slices heading, active slice field, the X, Y and Z sliders, front slice to
// cursor, arbitrary slicing, reset slices, chair heading, the three chair toggles, levels heading,
// active property, levels slider, the inside and outside radios, and the reset and set-levels
// buttons. Slot 1 is -1 here because this layout has no active slice field. Both tables must keep
// the same slot order, since the builder picks one and then uses it blindly.
constexpr int kManipulateLayoutP[17] = {839, -1, 785, 698, 611, 554, 526, 498, 446,
                                        428, 401, 374, 321, 285, 235, 182, 155};

// The text of " Active slice" and ZONE's " Active model".
std::string activeSliceText() {
    // The two targets have different sources: the primary model is named by the file cycle, the 3D
    // grid by its own label. Three blanks stand in when the chosen source does not exist.
    if (gSliceTargetPrimary == 1) return gFileCycle != nullptr ? gFileCycle->modelFile() : std::string("   ");
    return gGrid3dModel != nullptr ? gGrid3dModel->fileLabel() : std::string("   ");
}

// What one axis's cut sliders show: the real range, the handles' values and indices
// (minimum, chair, maximum; indices from 0, -1 on continuous sliders), the steps and whether
// the axis can be cut.
struct CutSliderState {
    // The defaults describe a continuous slider that can be cut: no steps, no indices, enabled.
    // cutSliderState overwrites them for stepped sliders and leaves them alone for arbitrary
    // slicing.
    double lower = 0.0, upper = 0.0;
    double values[3] = {0.0, 0.0, 0.0};
    int indices[3] = {-1, -1, -1};
    int stepCount = -1;
    int indexBase = -1;
    double realStep = 0.0;
    int enabled = 1;
    bool arbitrary = false;
};

// Both of the grid's rendering-mode fields (built and asked for) say slices alone.
bool gridDrawsSlicesOnly(const ModelGrid3d& grid) {
    // A grid with no mode set counts as slices alone. Both fields are tested, so a grid that still
    // shows another mode, or has been asked for one not yet built, gives false.
    auto slicesOnly = [](int mode) { return mode == kGrid3dSlicesOnly || mode == kGrid3dNoMode; };
    return slicesOnly(grid.requestedMode) && slicesOnly(grid.builtMode);
}

bool gridPlanarSliceOn(const ModelGrid3d& grid) { return grid.planar[0] || grid.planar[1] || grid.planar[2]; }

// The cut sliders of an axis for the slicing target: the 3D grid's own nodes and cuts when
// slicing acts on a loaded grid, the plane coordinates under arbitrary slicing of a faces
// model, else the primary model's slice positions.
CutSliderState cutSliderState(int axis, int primaryType) {
    CutSliderState state;
    const ModelGrid3d* grid = gGrid3dModel;
    // A grid target without a loaded grid falls through to the primary model's positions below,
    // and the arbitrary branch is then skipped as well because it asks for a primary target.
    if (gSliceTargetGrid && grid != nullptr) {
        // The box holds a lower and an upper bound per axis in turn, so Y reads elements 1 * 2 = 2
        // and 3.
        state.lower = grid->box[2 * axis];
        state.upper = grid->box[2 * axis + 1];
        // The grid keeps its cuts in threes: minimum cuts in slots 0 to 2, maximum in 3 to 5,
        // chair in 6 to 8. The handles go minimum, chair, maximum, so Y reads slots 1, 7 and 4 in
        // that order.
        const int slots[3] = {axis, axis + 6, axis + 3};
        for (int h = 0; h < 3; ++h) {
            state.values[h] = grid->sliceLocation[slots[h]];
            // The grid counts its nodes from 1 and the slider's indices start at 0, so node 1
            // becomes index 0. indexBase 1 is passed along with them for the stepped sliders.
            state.indices[h] = grid->sliceIndex[slots[h]] - 1;
        }
        state.stepCount = grid->n[axis];
        state.indexBase = 1;
        // Two nodes are merely the two ends of the axis and leave no position between them to cut
        // at. The test on slices alone below replaces this answer rather than adding to it, so
        // there a two-node axis can still be enabled.
        state.enabled = grid->n[axis] > 2 ? 1 : 0;
        // Slices alone (nothing else built or asked for): every axis, unless a planar slice
        // is on, which the cuts do not move.
        if (gridDrawsSlicesOnly(*grid)) state.enabled = gridPlanarSliceOn(*grid) ? 0 : 1;
        return state;
    }
    state.lower = gDataCutRanges.lower[axis];
    state.upper = gDataCutRanges.upper[axis];
    const double centre = gModelBounds.center[axis];
    // The primary model's cuts are kept relative to the model's centre, while the sliders show
    // true coordinates. With a centre of 500 and a lower cut of -200 the handle stands at 300.
    state.values[0] = centre + gGridCut.lower[axis];
    state.values[1] = centre + gGridCut.chair[axis];
    state.values[2] = centre + gGridCut.upper[axis];
    if (!gSliceTargetGrid && primaryType == 38 && isArbitrarySlicingOn()) {
        state.arbitrary = true;
        // Arbitrary slicing moves planes freely, so there are no node indices and one arrow press
        // moves a twentieth of the range: 50 on an axis from 0 to 1000. The early return keeps
        // stepCount at -1, which marks the slider as continuous, and leaves the axis enabled.
        state.realStep = (state.upper - state.lower) / 20.0;
        return state;
    }
    state.stepCount = gGridCut.nodeCount[axis];
    state.indexBase = 1;
    state.indices[0] = gGridCut.lowerIndex[axis] - 1;
    state.indices[1] = gGridCut.chairIndex[axis] - 1;
    state.indices[2] = gGridCut.upperIndex[axis] - 1;
    state.enabled = state.stepCount > 2 ? 1 : 0;
    return state;
}

// The arrow steps of a slider of the previous build (none: 0). The build starts its counts
// afresh, but the records of the previous build stay until they are replaced.
struct KeptSliderSteps {
    int indexStep = 0;
    double realStep = 0.0;
};
const MenuSliderRange* rangeSliderRange(int element) {
    // The element comes from gMenuRoles and may name no slider; an index outside the array gives
    // null, which keptSteps turns into steps of 0, meaning that nothing was kept.
    if (element < 0 || element >= kMaxMenuRangeSliders) return nullptr;
    return &gMenuPanels[kManipulate].rangeSliders[element].range;
}
const MenuSliderRange* tripleSliderRange(int element) {
    if (element < 0 || element >= kMaxMenuTripleSliders) return nullptr;
    return &gMenuPanels[kManipulate].tripleSliders[element].range;
}
KeptSliderSteps keptSteps(const MenuSliderRange* range) {
    KeptSliderSteps steps;
    if (range != nullptr) {
        steps.indexStep = range->indexArrowStep;
        steps.realStep = range->realArrowStep;
    }
    return steps;
}

// The six slicing sliders (X, Y, Z two-handle and three-handle at one place each).
// Returns S: at least one axis offers more than two slice positions.
int addSlicingSliders(const int* layout, const MenuConditions& c) {
    static const char* const labels[3] = {" X-axis slicing", " Y-axis slicing", " Z-axis slicing"};
    static const char* const busyMin[3] = {"Slicing along min X-axis", "Slicing along min Y-axis",
                                           "Slicing along min Z-axis"};
    static const char* const busyMax[3] = {"Slicing along max X-axis", "Slicing along max Y-axis",
                                           "Slicing along max Z-axis"};
    static const char* const busyChair[3] = {"Slicing along chair X-axis", "Slicing along chair Y-axis",
                                             "Slicing along chair Z-axis"};
    static const MenuSliderCallback presetMin[3] = {setSliceMinX, setSliceMinY, setSliceMinZ};
    static const MenuSliderCallback presetMax[3] = {setSliceMaxX, setSliceMaxY, setSliceMaxZ};
    static const MenuSliderCallback presetChair[3] = {setChairSliceX, setChairSliceY, setChairSliceZ};
    static const MenuSliderCallback facesMin[3] = {setFacesSliceMinX, setFacesSliceMinY, setFacesSliceMinZ};
    static const MenuSliderCallback facesMax[3] = {setFacesSliceMaxX, setFacesSliceMaxY, setFacesSliceMaxZ};
    static const MenuSliderCallback facesChair[3] = {setFacesChairX, setFacesChairY, setFacesChairZ};
    static const char* const done[3] = {" ", " ", " "};

    // With the keep flag on a built menu the arrow steps the user set carry over, each
    // slider form its own: taken before any slider of this build takes the place of one.
    const bool keep = menuKeepFlag(kManipulate) != 0 && isMenuBuilt(kManipulate) != 0;
    // First index the axis, second the form: 0 for the two-handle slider, 1 for the three-handle
    // one. Without the keep flag all stay 0, which the tests below read as nothing kept, and the
    // default steps apply.
    KeptSliderSteps kept[3][2];
    if (keep) {
        for (int axis = 0; axis < 3; ++axis) {
            kept[axis][0] = keptSteps(rangeSliderRange(gMenuRoles.manipulateSlice[axis]));
            kept[axis][1] = keptSteps(tripleSliderRange(gMenuRoles.manipulateChairSlice[axis]));
        }
    }
    int anyAxis = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const CutSliderState state = cutSliderState(axis, c.primaryType);
        const int y = layout[2 + axis];
        int indexStep[2] = {1, 1};
        // The default real step is that of cutSliderState: a twentieth of the range under
        // arbitrary slicing, and 0 for a stepped slider, which moves by indexStep instead.
        double realStep[2] = {state.realStep, state.realStep};
        for (int form = 0; form < 2; ++form) {
            // The step that carries over is the one of the current kind. After a change from node
            // steps to arbitrary slicing a kept index step is ignored, and a kept real step counts
            // only when it is above 0.
            if (state.arbitrary && kept[axis][form].realStep > 0.0) realStep[form] = kept[axis][form].realStep;
            if (!state.arbitrary && kept[axis][form].indexStep > 0) indexStep[form] = kept[axis][form].indexStep;
        }
        // Arbitrary slicing needs the faces slicer's callbacks; the preset ones work on the node
        // positions. All three sets switch together, so that the handles of one slider never mix
        // the two ways of cutting.
        const MenuSliderCallback* minimum = state.arbitrary ? facesMin : presetMin;
        const MenuSliderCallback* maximum = state.arbitrary ? facesMax : presetMax;
        const MenuSliderCallback* chair = state.arbitrary ? facesChair : presetChair;
        // The plain condition is collected, without the sensitivity switch. Callers put the result
        // through MenuConditions::on themselves, and the chair test in buildManipulateMenu needs
        // the true answer.
        anyAxis |= state.enabled;
        // The two-handle form has no chair handle, so it takes values and indices 0 and 2 and
        // passes over the chair entry at 1.
        const int twoHandle = menuAddRangeSlider(
            kManipulate, -1, 40, y, labels[axis], 0, 0, 0, 0, 0, 0, 1, state.lower, state.upper, realStep[0],
            state.values[0], state.values[2], {}, state.stepCount, state.indexBase, indexStep[0], state.indices[0],
            state.indices[2], 1, minimum[axis], maximum[axis], busyMin[axis], busyMax[axis], " ", " ", 15 + axis,
            c.on(state.enabled));
        const int intValues[3] = {0, 0, 0};
        // Handle order is minimum, chair, maximum, the same as in state.values, state.indices and
        // the busy texts. A change of order in one of them would make a handle move another
        // handle's cut.
        const MenuSliderCallback callbacks[3] = {minimum[axis], chair[axis], maximum[axis]};
        const char* const busy[3] = {busyMin[axis], busyChair[axis], busyMax[axis]};
        const int threeHandle = menuAddTripleSlider(kManipulate, -1, 40, y, labels[axis], 0, 0, 0, 0, intValues, 1,
                                                    state.lower, state.upper, realStep[1], state.values, {},
                                                    state.stepCount, state.indexBase, indexStep[1], state.indices, 1,
                                                    callbacks, busy, done, 17, c.on(state.enabled));
        // The new indices are stored for setManipulateCutSliders, which moves the handles later
        // without a build, and for the next build, which reads the kept arrow steps through them.
        gMenuRoles.manipulateSlice[axis] = twoHandle;
        gMenuRoles.manipulateChairSlice[axis] = threeHandle;
    }
    return anyAxis;
}

// The property-levels slider, " Set P levels" and the two radios, by the kind of the
// active property.
void addPropertyLevelElements(const int* layout, const MenuConditions& c) {
    gMenuRoles.propertyLevels = -1;
    gMenuRoles.propertyLevelNames = -1;
    const PropertyDisplayState& state = gPropertySet.mirror;
    // The kind steers everything that follows: 0 for no property, 6 for a property of the 3D grid,
    // 38 for one of the faces file. A kind left over in the set is ignored when the set is empty.
    const int kind = c.properties > 0 ? gPropertySet.activeKind : 0;
    int sliderEnabled = 1;
    int setLevelsEnabled = 0;
    int inside = state.isoSurfaceSide == 1 ? 1 : 0;
    int radiosEnabled = 1;
    std::vector<std::string> labels;
    int stepCount;
    int lowerIndex = state.lowerIndex;
    int upperIndex = state.upperIndex;
    double lowerValue = state.lowerValue;
    double upperValue = state.upperValue;
    double minimum = state.belowValue;
    double maximum = state.aboveValue;
    double realStep = 0.0;
    if (kind == 0) {
        // Without a property a placeholder slider of two steps stands from "min" to "max". It and
        // the buttons beside it are enabled by the sensitivity switch alone, and " Inside" is
        // shown as selected whatever the stored side is.
        labels = {"min", "max"};
        stepCount = 2;
        lowerIndex = 0;
        upperIndex = 1;
        sliderEnabled = c.sensitivity;
        setLevelsEnabled = c.sensitivity;
        radiosEnabled = c.sensitivity;
        inside = 1;
    } else {
        if (kind == 6 && state.continuous) {
            stepCount = -1;
            // The grid's values are floats: its ends are shown as their decimals.
            minimum = decimalOfFloat(static_cast<float>(minimum));
            maximum = decimalOfFloat(static_cast<float>(maximum));
            // One arrow press moves a 63rd of the range, so on values from 0 to 126 it moves by 2.
            realStep = (maximum - minimum) / 63.0;
            // A bound kept as an infinity (a view's "min" or "max", for either bound) stands
            // at that end of the grid's values: its handle sits there and its box names the
            // end as the other handle's does, never "inf".
            auto atEnd = [&](double value) {
                return value == -HUGE_VAL ? state.belowValue : value == HUGE_VAL ? state.aboveValue : value;
            };
            lowerValue = atEnd(lowerValue);
            upperValue = atEnd(upperValue);
        } else {
            labels.push_back("min");
            for (const std::string& label : makeLevelLabels(state.levels)) labels.push_back(label);
            labels.push_back("max");
            // The two extra steps are the ends, so five levels give seven steps, with "min" at
            // index 0 and "max" at index 6. The count must agree with the labels pushed above,
            // because the slider's indices pick among them.
            stepCount = state.levelCount() + 2;
            // The ends stand for the values beyond the outer levels ("< v", "> v"): the
            // grid's own range bounds its levels; a faces or data-file property has no
            // range of its own in the set, so its outer levels bound the slider.
            if (kind != 6 && !state.levels.empty()) {
                minimum = state.levels.front();
                maximum = state.levels.back();
            }
        }
        // A grid that draws only its planar slices has no levels to show.
        if (kind == 6 && gGrid3dModel != nullptr && gridDrawsSlicesOnly(*gGrid3dModel) &&
            gridPlanarSliceOn(*gGrid3dModel)) {
            // This switches off the slider, not the inside and outside radios or the set-levels
            // button, and the sensitivity switch can still enable it in the call below.
            sliderEnabled = 0;
        }
        if (kind == 38) {
            // A faces property's levels are set by the faces file alone.
            setLevelsEnabled = 0;
        } else {
            std::string shared;
            // Null without a faces model; shared then stays empty and the levels can be set. The
            // comparison below is about a property that the faces file carries too.
            const PropertyDisplay* faces = c.faces ? facesPropertyDisplay() : nullptr;
            if (faces != nullptr) shared = faces->propertyName();
            std::string active = gPropertySet.activeName();
            // Names are compared without regard to case, so "Porosity" and "POROSITY" are the same
            // property. The cast to unsigned char is needed because std::tolower is undefined for
            // negative values, which plain char may hold for accented letters.
            for (char& ch : shared) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            for (char& ch : active) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            // A property of the same name in the faces model blocks the button, since its levels
            // come from the faces file. With no such property, or with a different name, the
            // levels may be set.
            setLevelsEnabled = c.on(shared.empty() || shared != active);
        }
    }
    // The slider gets both forms of position, real values and indices. With named levels the
    // indices count from base 0; on a continuous slider the base is -1, and the Alt callbacks
    // replace the stepped ones.
    const int index = menuAddRangeSlider(
        kManipulate, -1, 40, layout[14], " Property levels", 0, 0, 0, 0, 0, 0, 1, minimum, maximum, realStep,
        lowerValue, upperValue, labels, stepCount, stepCount == -1 ? -1 : 0, 1, lowerIndex, upperIndex, 1,
        stepCount == -1 ? setPropertyLevelMinAlt : setPropertyLevelMin,
        stepCount == -1 ? setPropertyLevelMaxAlt : setPropertyLevelMax, " ", " ", " ", " ", 20, kind == 0 ? sliderEnabled : c.on(sliderEnabled));
    gMenuRoles.propertyLevels = index;
    // The number of names includes "min" and "max"; -1 says that the slider is continuous and has
    // no names.
    gMenuRoles.propertyLevelNames = stepCount == -1 ? -1 : static_cast<int>(labels.size());
    addMenuButton(kManipulate, 196, layout[16], 204, " Set P levels", kNoMenuKey, "", "", onSetPropertyLevels, 335,
                  setLevelsEnabled);
    // Both radios are in group 0 and get inside and 1 - inside, so exactly one of them starts out
    // selected.
    addMenuRadio(kManipulate, 0, 39, layout[15], 63, " Inside", {"~=", kMenuModNone, kVkOemPlus}, inside,
                 "Please  wait...", "Inside property~levels displayed", onPropertyInside, 21,
                 kind == 0 ? radiosEnabled : 1);
    addMenuRadio(kManipulate, 0, 180, layout[15], 204, " Outside", {"~-", kMenuModNone, kVkOemMinus}, 1 - inside,
                 "Please  wait...", "Outside property~levels displayed", onPropertyOutside, 22,
                 kind == 0 ? radiosEnabled : 1);
}

}  // namespace

int buildManipulateMenu() {
    const MenuConditions c = readMenuConditions();
    menuSetTitle(kManipulate, "MANIPULATE ( 2 )");
    // The extra field is needed when a grid lies beside another primary model and the two compete
    // as slicing target. When the grid is itself the primary model (type 6) there is no choice to
    // offer, and layout P applies.
    const bool layoutG = c.grid3d && c.primaryType != 6;
    const int* layout = layoutG ? kManipulateLayoutG : kManipulateLayoutP;
    if (layoutG) {
        const std::string text = activeSliceText();
        addMenuField(kManipulate, 22, layout[1], 63, " Active slice", {"o", kMenuModCtrl, 'O'}, kFieldText, 0, 0.0,
                     text.c_str(), onActiveSlice, 291, 1, 0, 0);
    }
    // Comes before the buttons below because s, whether an axis can be sliced at all, decides
    // whether they and the chair toggles are enabled.
    const int s = addSlicingSliders(layout, c);
    addMenuButton(kManipulate, 55, layout[5], 63, " Set front slice to 3D cursor", kNoMenuKey, " ", "",
                  onSetFrontSliceToCursor, 338, c.on(s));
    addMenuButton(kManipulate, 55, layout[7], 63, " Reset slices", {"End", kMenuModNone, kVkEnd}, "Please  wait...",
                  "Slices reset", onResetSlices, 12, c.on(s));
    // Arbitrary slicing works on a faces file (type 38), and both the unsliced source and the
    // model path have to be known.
    const int arbitraryAvailable = c.primaryType == 38 && !gSliceState.unslicedSource.empty() &&
                                           !gSliceState.modelPath.empty()
                                       ? 1
                                       : 0;
    // This toggle must be added first and " Chair mode" second: buildZoneMenu finds the chair
    // toggle of this menu as toggles[1]. The order of adding is independent of the place on the
    // screen, which comes from the layout slots.
    addMenuToggle(kManipulate, 39, layout[6], 63, " Arbitrary slicing", kNoMenuKey, isArbitrarySlicingOn(),
                  "Please  wait...", "Arbitrary slicing enabled", "Please  wait...", "Preset slicing enabled",
                  onArbitrarySlicing, 142, c.on(arbitraryAvailable));
    menuAddHeading(kManipulate, -1, layout[0], "XYZ Slices", 1, 1);
    addActivePropertyField(kManipulate, layout[13], c);
    menuAddHeading(kManipulate, -1, layout[12], "Property Levels", 1, 1);
    addPropertyLevelElements(layout, c);
    addMenuButton(kManipulate, 55, layout[16], 63, " Reset", {"~0", kMenuModNone, '0'}, "Please  wait...",
                  "Property levels reset", onResetPropertyLevels, 14, c.on(c.properties >= 1));
    menuAddHeading(kManipulate, -1, layout[8], "Chair Mode", 1, 1);
    // The chair toggles show the primary model's chair settings, or with a 3D grid as the
    // target the grid's own, which its drawing and the chair commands use.
    const ModelGrid3d* chairGrid = gSliceTargetGrid && gGrid3dModel != nullptr ? gGrid3dModel : nullptr;
    const int chairState[3] = {chairGrid != nullptr ? chairGrid->chairMode : gDisplaySettings.chairmode,
                               chairGrid != nullptr ? chairGrid->chairShells : gDisplaySettings.chairshells,
                               chairGrid != nullptr ? chairGrid->chairFreeze : gDisplaySettings.chairfreeze};
    // With the primary model as target the chair needs an axis that can be sliced and a faces file
    // or 3D grid as primary model. With the grid as target it is enabled without further test.
    const int chairEnabled = gSliceTargetPrimary == 1 ? (s && (c.primaryType == 38 || c.primaryType == 6)) : 1;
    addMenuToggle(kManipulate, 39, layout[9], 63, " Chair mode", {"Insert", kMenuModNone, kVkInsert},
                  chairState[0], "Please  wait...", "Chair mode ON", "Please  wait...", "Chair mode OFF",
                  setChairMode, 58, c.on(chairEnabled));
    addMenuToggle(kManipulate, 39, layout[10], 63, " Chair shells", {"Delete", kMenuModNone, kVkDelete},
                  chairState[1], "Please  wait...", "Chair shells displayed", "Please  wait...",
                  "Chair shells removed", onChairShells, 59, c.on(chairEnabled));
    addMenuToggle(kManipulate, 39, layout[11], 63, " Chair freeze", {"Pad ~/", kMenuModNone, kVkDivide},
                  chairState[2], "Please  wait...", "Chair structure~frozen", "Please  wait...",
                  "Chair structure~unfrozen", onChairFreeze, 61, c.on(chairEnabled));
    // Rows, exit button and heading are placed by hand, 27 apart from 86 down to 32, and must stay
    // below layout slot 16, which is 150 or 155.
    static const FooterRow footer[] = {{kFooterMain, 86}, {kFooterView, 59}};
    int last = addMenuFooter(kManipulate, -1, 100, footer, 2, 32);
    struct KeyOnly {
        int code;
        MenuButtonCallback callback;
        const char* done;
    };
    // Virtual key codes of the function keys are consecutive, so kVkF1 + 5 is F6 and kVkF1 + 11 is
    // F12. F1 to F6 take away or add front slices, two keys per axis, and F9 to F12 move the two
    // property levels; F7 and F8 get no button here.
    static const KeyOnly keys[] = {
        {kVkF1, removeFrontSliceX, " "},
        {kVkF1 + 1, addFrontSliceX, " "},
        {kVkF1 + 2, removeFrontSliceY, " "},
        {kVkF1 + 3, addFrontSliceY, " "},
        {kVkF1 + 4, removeFrontSliceZ, " "},
        {kVkF1 + 5, addFrontSliceZ, " "},
        {kVkF1 + 8, decreaseMinPropertyLevel, "Minimum property~level decreased"},
        {kVkF1 + 9, increaseMinPropertyLevel, "Minimum property~level increased"},
        {kVkF1 + 10, decreaseMaxPropertyLevel, "Maximum property~level decreased"},
        {kVkF1 + 11, increaseMaxPropertyLevel, "Maximum property~level increased"},
    };
    // The keys follow the footer, so the index returned is that of the last key button and not of
    // the exit button.
    for (const KeyOnly& key : keys)
        last = addMenuKeyOnly(kManipulate, kMenuModNone, key.code, "Please  wait...", key.done, key.callback);
    return last;
}

// ---------------------------------------------------------------- VIEW

namespace {

constexpr int kView = 2;

// The VIEW elements the view commands rewrite: the two dials, the look-point fields, the
// Z exaggeration field.
int gViewDials[2] = {-1, -1};
// Kept from buildViewMenu so that the hooks can reach the fields without a new build. -1 means not
// built yet, and every hook that uses one of these indices tests for it first.
int gViewLookFields[3] = {-1, -1, -1};
int gViewZExaggerationField = -1;

}  // namespace

int buildViewMenu() {
    const MenuConditions c = readMenuConditions();
    menuSetTitle(kView, "VIEW ( 3 )");
    const WindowRecord* main = getWindowRecord(kMainWindowId);
    // The main window's own view angles are preferred; the global view stands in when there is no
    // record of that window, and the look point then shows as 0, 0, 0.
    const float azimuth = main != nullptr ? main->azimuth : gView.azimuth;
    const float inclination = main != nullptr ? main->inclination : gView.inclination;
    double look[3] = {0.0, 0.0, 0.0};
    if (main != nullptr)
        for (int axis = 0; axis < 3; ++axis) look[axis] = getLookCoordinate(*main, axis);
    double ratio = getXyToZUnitRatio();
    // Written as a negated test so that a NaN is caught together with zero and negative ratios;
    // the exaggeration is then shown unscaled.
    if (!(ratio > 0.0)) ratio = 1.0;

    menuAddHeading(kView, -1, 846, "View Angle and Look Point", 1, 1);
    static const char* const azimuthLabels[4] = {"90", "0", "270", "180"};
    static const char* const inclinationLabels[4] = {"0", "+90", "", "-90"};
    // A compass azimuth runs clockwise from the top while the dial's angle runs counter-clockwise
    // from the right. Azimuth 0 therefore becomes 90, the top, and azimuth 90 becomes 0, the
    // right. The labels are listed in the order of the dial angles, from 0 in steps of 90.
    gViewDials[0] = menuAddDial(kView, 85, 762, 36, "Azimuth", azimuthLabels, 0, 360, 10.0f, 90.0f - azimuth, onAzimuthDial,
                "Changing azimuth", "", 18, 1);
    // Inclination is already a dial angle and goes in unchanged. The dial covers the right half,
    // from 270 (-90) through 0 to 90, which is why the label for the left is empty.
    gViewDials[1] = menuAddDial(kView, 233, 762, 36, "Inclination", inclinationLabels, 270, 90, 10.0f, inclination,
                onInclinationDial, "Changing inclination", "", 19, 1);
    gViewLookFields[0] = addMenuField(kView, 22, 646, 100, " X look point", kNoMenuKey, kFieldDouble, 0, look[0], nullptr, onLookPointX, 77,
                 1, 1, 0);
    gViewLookFields[1] = addMenuField(kView, 22, 623, 100, " Y look point", kNoMenuKey, kFieldDouble, 0, look[1], nullptr, onLookPointY, 78,
                 1, 1, 0);
    gViewLookFields[2] = addMenuField(kView, 22, 600, 100, " Z look point", kNoMenuKey, kFieldDouble, 0, look[2], nullptr, onLookPointZ, 79,
                 1, 1, 0);
    addMenuToggle(kView, 39, 589, 63, " 3D cursor", {"k", kMenuModNone, 'K'}, c.cursor3d, " ", "3D cursor displayed",
                  " ", "3D cursor removed", onCursor3d, 96, 1);
    addMenuButton(kView, 55, 561, 63, " Set lookpoint to 3D cursor", {"k", kMenuModCtrl, 'K'}, "Please  wait...",
                  "Look point set to~current cursor position", onLookPointToCursor, 82, c.on(c.cursor3d));
    addMenuButton(kView, 55, 533, 63, " Reset look point", kNoMenuKey, "Please  wait...", "Look point reset",
                  onResetLookPoint, 83, 1);
    menuAddHeading(kView, -1, 486, "Z Exaggeration", 1, 1);
    // The model keeps the exaggeration without units; the field shows it times the XY to Z unit
    // ratio. A stored 2 with a ratio of 3 is shown as 6.
    gViewZExaggerationField = addMenuField(kView, 22, 454, 63, " Z exaggeration", kNoMenuKey, kFieldFloat, 0,
                 gModelBounds.zExaggeration * ratio, nullptr, onZExaggeration, 203, 1, 1, 0);
    addMenuButton(kView, 55, 444, 63, " Stretch", {"s", kMenuModNone, 'S'}, "Please  wait...", "", onStretch, 8, 1);
    addMenuButton(kView, 196, 444, 204, " Flatten", {"d", kMenuModNone, 'D'}, "Please  wait...", "", onFlatten, 9, 1);
    menuAddHeading(kView, -1, 396, "Zoom Distance", 1, 1);
    addMenuButton(kView, 55, 380, 63, " Zoom in", {"i", kMenuModNone, 'I'}, "Please  wait...", "Model zoom in",
                  onZoomIn, 10, 1);
    addMenuButton(kView, 196, 380, 204, " Zoom out", {"o", kMenuModNone, 'O'}, "Please  wait...", "Model zoom out",
                  onZoomOut, 11, 1);
    menuAddHeading(kView, -1, 330, "Projection", 1, 1);
    addMenuToggle(kView, 39, 316, 63, " Perspective", {"p", kMenuModCtrl, 'P'}, gDisplaySettings.perspective,
                  "Please  wait...", "Perspective projection used", "Please  wait...", "orthographic projection used",
                  onPerspective, 167, 1);
    menuAddHeading(kView, -1, 266, "Reset Attributes", 1, 1);
    addMenuButton(kView, 55, 252, 63, " Reset attributes", {"Home", kMenuModNone, kVkHome}, " ", "",
                  onResetAttributes, 13, 1);
    menuAddHeading(kView, -1, 202, "Vue Files", 1, 1);
    addMenuButton(kView, 55, 188, 63, " Read vue", {"e", kMenuModNone, 'E'}, "", "", onReadVue, 25, 1);
    addMenuButton(kView, 196, 188, 204, " Save vue", {"w", kMenuModNone, 'W'}, "", "", onSaveVue, 24, 1);
    menuAddHeading(kView, -1, 138, "Clone View", 1, 1);
    addMenuButton(kView, 55, 124, 63, " Clone view", kNoMenuKey, "", "", onCloneView, 130, 1);

    struct KeyOnly {
        int modifier;
        int code;
        MenuButtonCallback callback;
        const char* busy;
        const char* done;
    };
    // With Ctrl the look point moves against the arrow: Left calls shiftLookPointRight and Up
    // calls shiftLookPointDown, and the done messages name the direction of the look point, not of
    // the key. Ctrl, Shift and Alt on the same kVkOem3 key toggle three different ways of drawing
    // while the model moves.
    static const KeyOnly keys[] = {
        {kMenuModCtrl, kVkHome, onResetAllAttributes, "Please  wait...", "All program~attributes reset"},
        {kMenuModNone, kVkLeft, rotateViewLeftKey, "Please  wait...", ""},
        {kMenuModNone, kVkRight, rotateViewRightKey, "Please  wait...", ""},
        {kMenuModNone, kVkUp, tiltViewUpKey, "Please  wait...", ""},
        {kMenuModNone, kVkDown, tiltViewDownKey, "Please  wait...", ""},
        {kMenuModCtrl, kVkLeft, shiftLookPointRight, "Please  wait...", "Look point shifted right"},
        {kMenuModCtrl, kVkRight, shiftLookPointLeft, "Please  wait...", "Look point shifted left"},
        {kMenuModCtrl, kVkUp, shiftLookPointDown, "Please  wait...", "Look point shifted down"},
        {kMenuModCtrl, kVkDown, shiftLookPointUp, "Please  wait...", "Look point shifted up"},
        {kMenuModCtrl, kVkOem3, toggleWireframeMove, " ", " "},
        {kMenuModShift, kVkOem3, toggleFullModelMove, " ", " "},
        {kMenuModAlt, kVkOem3, toggleScatteredDataMove, " ", " "},
    };
    for (const KeyOnly& key : keys) addMenuKeyOnly(kView, key.modifier, key.code, key.busy, key.done, key.callback);
    static const FooterRow footer[] = {{kFooterMain, 59}};
    int last = addMenuFooter(kView, -1, 73, footer, 1, 32);
    // The modifier drags of the model windows, after the exit button: three buttons per
    // modifier (left, middle, right).
    static const MenuButtonCallback drags[3] = {dragViewCtrl, dragViewShift, dragViewAlt};
    // Paired with drags by index, so Ctrl goes with dragViewCtrl and so on. One callback serves
    // all three buttons of its modifier, and the key codes are -1, -2 and -3, within the range
    // that isButtonEvent takes as mouse buttons.
    static const int modifiers[3] = {kMenuModCtrl, kMenuModShift, kMenuModAlt};
    for (int m = 0; m < 3; ++m)
        for (int button = 1; button <= 3; ++button)
            last = addMenuKeyOnly(kView, modifiers[m], -button, " ", " ", drags[m]);
    return last;
}

namespace {

// Shows menu on show again after a command changed one of its records.
void redrawIfShown(int menu) {
    // The record is already changed by then, so a menu that is not on show needs no drawing.
    if (gCurrentMenu == menu && isMenuBuilt(menu)) showMenu(menu, 0);
}

// The hooks run in the middle of model frames: the window that was current is made current
// again once the menu's records and picture are updated.
class KeepCurrentWindow {
public:
    KeepCurrentWindow() : id_(getCurrentWindow()) {}
    ~KeepCurrentWindow() {
        // Runs at the end of the scope, after the drawing that follows the declaration. For this
        // reason the object has to be declared before the first call that may make the menu window
        // current.
        if (getCurrentWindow() != id_) setCurrentWindow(id_);
    }
    KeepCurrentWindow(const KeepCurrentWindow&) = delete;
    KeepCurrentWindow& operator=(const KeepCurrentWindow&) = delete;

private:
    int id_;
};

}  // namespace

void installMenuCommandHooks() {
    // The dial angle is the pointer's (90 - azimuth for the azimuth dial).
    gViewMenuHooks.setDialAngle = [](int dial, float angle, int redraw) {
        // Dial 0 is the azimuth and 1 the inclination, in the order in which buildViewMenu stores
        // them. Calls that come before VIEW has been built are dropped; the build reads the
        // current view by itself.
        if (dial < 0 || dial > 1 || gViewDials[dial] < 0) return;
        KeepCurrentWindow keep;
        menuSetDialAngle(kView, gViewDials[dial], angle);
        // With redraw 0 the record alone changes, which lets a caller set both dials and have the
        // menu drawn once.
        if (redraw) redrawIfShown(kView);
    };
    gViewMenuHooks.setLookField = [](int axis, double value) {
        if (axis < 0 || axis > 2 || gViewLookFields[axis] < 0) return;
        KeepCurrentWindow keep;
        setMenuFieldValue(kView, gViewLookFields[axis], 0, value, nullptr);
        redrawIfShown(kView);
    };
    gViewMenuHooks.setZExaggerationField = [](double value) {
        if (gViewZExaggerationField < 0) return;
        KeepCurrentWindow keep;
        // The value goes into the field as passed, whereas buildViewMenu multiplies the stored
        // exaggeration by the unit ratio. The hook therefore expects the number that is to be
        // shown.
        setMenuFieldValue(kView, gViewZExaggerationField, 0, value, nullptr);
        redrawIfShown(kView);
    };
    gWellDisplayMenuHooks.setWellDisplayToggle = [](int on) {
        // The setting is stored before the test, so it takes effect even when menu 5 has not been
        // built, and it is in place when initMenu builds that menu again.
        gDisplaySettings.bwdon = on;
        if (!isMenuBuilt(5)) return;
        initMenu(5, 1);
        redrawIfShown(5);
    };
    // The "F" marks follow the main window's eye side whenever its view changed.
    gViewMenuHooks.refreshSliceSliders = [] {
        // Nothing is drawn while menu drawing is suspended or after the menu window has closed.
        if (gMenuDrawSuspended || getWindowHandle(kMenuWindowId) == nullptr) return;
        KeepCurrentWindow keep;
        menuRedrawFrontMarks(kMenuWindowId, 1);
    };
    // A vue file changes what almost every menu shows: all of them are built again, once
    // they exist at all.
    gVueApplyHooks.menusExist = [] { return isMenuBuilt(0); };
    gVueApplyHooks.rebuildMenus = [] { initMenu(-1, 0); };
}

void setManipulateCutSliders() {
    // Moves the handles in the existing records instead of building the menu again. Just the
    // values and indices are written; ranges, steps and enabling stay as the last build left them,
    // so a change of target or of node count needs a build.
    if (!isMenuBuilt(kManipulate)) return;
    const MenuConditions c = readMenuConditions();
    const int noIntegers[3] = {0, 0, 0};
    for (int axis = 0; axis < 3; ++axis) {
        const CutSliderState state = cutSliderState(axis, c.primaryType);
        // Stepped sliders are set by index and arbitrary ones by value, since the indices of the
        // latter are all -1.
        const bool byIndex = !state.arbitrary;
        // Both sliders of the axis: the one not shown is right when chair mode changes.
        const double pair[2] = {state.values[0], state.values[2]};
        const int pairIndices[2] = {state.indices[0], state.indices[2]};
        menuSetRangeSlider(kManipulate, gMenuRoles.manipulateSlice[axis], 0, 1, noIntegers, pair, byIndex ? 1 : 0,
                           pairIndices);
        menuSetTripleSlider(kManipulate, gMenuRoles.manipulateChairSlice[axis], 0, 1, noIntegers, state.values,
                            byIndex ? 1 : 0, state.indices);
    }
    KeepCurrentWindow keep;
    redrawIfShown(kManipulate);
}

void setGrid3dPlaneSlider(int axis) {
    constexpr int kGrid3d = 18;
    const ModelGrid3d* grid = gGrid3dModel;
    if (grid == nullptr || axis < 0 || axis > 2 || !isMenuBuilt(kGrid3d)) return;
    const int element = gMenuRoles.grid3dSlice[axis].index;
    if (element < 0) return;
    // At least two positions, so that the upper limit of the clamp below is never less than its
    // lower one, which std::clamp does not allow.
    const int count = std::max(grid->n[axis], 2);
    // Planar positions count from 1 and the slider from 0: position 5 of 10 becomes index 4, and a
    // position of 0 is held at index 0.
    const int index = std::clamp(grid->planarPosition[axis] - 1, 0, count - 1);
    menuSetSlider(kGrid3d, element, 0, 0, 0, 0.0, index, 1);
    // The record is up to date even when another menu is on show, so 3D GRID shows the right
    // position when it is opened next.
    if (gCurrentMenu != kGrid3d) return;
    // Only the slider and its value box: this runs at every step of a drag or a sweep.
    KeepCurrentWindow keep;
    menuRedrawSliderWithValues(element, kMenuKindSlider, 1);
}

// ---------------------------------------------------------------- ZONE

namespace {

constexpr int kZone = 3;

// Whether the loaded 3D grid carries an indicator grid.
int gridHasIndicatorGrid() { return gGrid3dModel != nullptr && gGrid3dModel->hasIndicatorGrid() ? 1 : 0; }

}  // namespace

int buildZoneMenu() {
    const MenuConditions c = readMenuConditions();
    menuSetTitle(kZone, "ZONE ( 4 )");
    const int indicator = c.grid3d && gridHasIndicatorGrid();
    // Set when the indicator grid is what the menu acts on: either the grid is the primary model,
    // or it lies beside one and is chosen as the slicing target. The zone and fault block displays
    // are then available without a faces model.
    const int t = indicator && (c.primaryType == 6 || gSliceTargetPrimary == 0) ? 1 : 0;
    // The choice of the active model is offered when there are two to choose from, and shares its
    // text and callback with MANIPULATE's " Active slice".
    if (indicator && c.primaryType != 6) {
        menuAddHeading(kZone, -1, 792, "Model Selection", 1, 1);
        const std::string text = activeSliceText();
        addMenuField(kZone, 22, 759, 60, " Active model", {"o", kMenuModCtrl, 'O'}, kFieldText, 0, 0.0, text.c_str(),
                     onActiveSlice, 291, 1, 0, 0);
    }
    menuAddHeading(kZone, -1, 722, "Property / Zone Colors", 1, 1);
    // Needs both property volumes and zones, as the editor deals with the colours of the two
    // together.
    addMenuButton(kZone, 55, 706, 63, " Property / zone colors", {"p", kMenuModAlt, 'P'}, "Editing prop/zone colors",
                  " ", onPropertyZoneColors, 68, c.on(c.propertyVolumes && c.zones));
    menuAddHeading(kZone, -1, 651, "Volume Display", 1, 1);
    addMenuButton(kZone, 55, 635, 63, " Zone display", {"z", kMenuModAlt, 'Z'}, "Editing zone display", " ",
                  onZoneDisplay, 69, c.on(c.primaryType == 38 || c.primaryType == 1 || t));
    addMenuButton(kZone, 55, 604, 63, " Fault block display", {"b", kMenuModAlt, 'B'}, " Editing fault block display",
                  " ", onFaultBlockDisplay, 127, c.on(c.faultBlocks || t));
    menuAddHeading(kZone, -1, 549, "Z Color-filled Contours", 1, 1);
    // Z contours belong to the fault blocks and zones of the faces model, so they are off while a
    // loaded grid is the slicing target.
    const int z = c.plainVolumes && !(c.grid3d && gSliceTargetPrimary == 0) ? 1 : 0;
    addMenuButton(kZone, 55, 533, 63, " Z contours display", {"~l", kMenuModAlt, 'L'}, "Editing Z contours", " ",
                  onZContoursDisplay, 70, c.on(z));
    // Wider than the button above: an active edit file also makes use of the contour values, so
    // the fields open for it without any volumes.
    const int fieldsEnabled = c.on(z || c.activeEdit);
    // The bounds are kept about the model's Z centre but shown, and typed, as Z values; the
    // starting colour is kept from 1 and shown from 9.
    const double zOrigin = gModelBounds.center[2];
    // With a Z centre of 1000 a stored minimum of -250 is shown as 750. The interval further down
    // is a difference between two Z values and therefore takes no origin.
    addMenuField(kZone, 22, 484, 86, " Minimum Z-value", kNoMenuKey, kFieldDouble, 0, gZContours.minimum + zOrigin,
                 nullptr, onMinimumZValue, 84, fieldsEnabled, 1, 0);
    addMenuField(kZone, 22, 458, 86, " Maximum Z-value", kNoMenuKey, kFieldDouble, 0, gZContours.maximum + zOrigin,
                 nullptr, onMaximumZValue, 85, fieldsEnabled, 1, 0);
    addMenuField(kZone, 22, 432, 86, " Z contour interval", kNoMenuKey, kFieldDouble, 0, gZContours.interval,
                 nullptr, onZContourInterval, 86, fieldsEnabled, 1, 0);
    addMenuField(kZone, 22, 406, 86, " Z starting color", kNoMenuKey, kFieldInteger,
                 gFacesDisplaySettings.contourColorStart + 8, 0.0, nullptr, onZStartingColor, 191, fieldsEnabled, 1, 0);
    addMenuField(kZone, 22, 380, 86, " Z color step", kNoMenuKey, kFieldInteger, gFacesDisplaySettings.contourColorStep,
                 0.0, nullptr, onZColorStep, 192, fieldsEnabled, 1, 0);
    menuAddHeading(kZone, -1, 343, "Zone Chair Mode", 1, 1);
    // MANIPULATE's " Chair mode" toggle is enabled (read from its last build).
    const int chairToggleEnabled =
        isMenuBuilt(1) && gMenuCounts[1].toggles > 1 ? gMenuPanels[1].toggles[1].enabled : c.sensitivity;
    addMenuButton(kZone, 55, 327, 63, " Zone chair mode", {"c", kMenuModAlt, 'C'}, "Editing zone chair mode", " ",
                  onZoneChairMode, 71, c.on(chairToggleEnabled && c.zones));
    menuAddHeading(kZone, -1, 272, "Volume Outline Display", 1, 1);
    // The three outline buttons share one condition: the primary model is a faces file.
    addMenuButton(kZone, 55, 256, 63, " Outline display", kNoMenuKey, " ", "", onOutlineDisplay, 231,
                  c.on(c.primaryType == 38));
    addMenuButton(kZone, 55, 225, 63, " Outline colors", kNoMenuKey, " ", "", onOutlineColors, 232,
                  c.on(c.primaryType == 38));
    addMenuButton(kZone, 55, 194, 63, " Outline pixel width", kNoMenuKey, " ", "", onOutlinePixelWidth, 233,
                  c.on(c.primaryType == 38));
    static const FooterRow footer[] = {{kFooterMain, 59}};
    return addMenuFooter(kZone, -1, 73, footer, 1, 32);
}

// ---------------------------------------------------------------- FILE

int buildFileMenu() {
    constexpr int kFile = 4;
    const MenuConditions c = readMenuConditions();
    menuSetTitle(kFile, "FILE ( 5 )");
    // Stepping forward or back needs a second file to go to. The result already includes the
    // sensitivity switch, so the four cycling buttons take it as it is, while the selected-file
    // buttons stay enabled with a single file.
    const int m = c.on(gFileCycleList != nullptr && gFileCycleList->count() > 1);
    menuAddHeading(kFile, -1, 768, "Change Directory", 1, 1);
    addMenuButton(kFile, 55, 752, 63, " Change directory", kNoMenuKey, "", " ", changeWorkingDirectory, 323, 1);
    menuAddHeading(kFile, -1, 697, "Forward File Cycling", 1, 1);
    addMenuButton(kFile, 55, 681, 63, " Get next file, reset", {"y", kMenuModNone, 'Y'}, "Please  wait...",
                  "Next file read,~with reset", showNextFileReset, 42, m);
    addMenuButton(kFile, 55, 651, 63, " Get next file, no reset", {"u", kMenuModNone, 'U'}, "Please  wait...",
                  "Next file read,~without reset", showNextFileNoReset, 43, m);
    menuAddHeading(kFile, -1, 596, "Backward File Cycling", 1, 1);
    addMenuButton(kFile, 55, 580, 63, " Get previous file, reset", {"y", kMenuModCtrl, 'Y'}, "Please  wait...",
                  "Previous file read,~with reset", showPreviousFileReset, 44, m);
    addMenuButton(kFile, 55, 550, 63, " Get previous file, no reset", {"u", kMenuModCtrl, 'U'}, "Please  wait...",
                  "Previous file read,~without reset", showPreviousFileNoReset, 45, m);
    menuAddHeading(kFile, -1, 495, "Random File Access", 1, 1);
    addMenuButton(kFile, 55, 479, 63, " Get selected file, reset", {"g", kMenuModNone, 'G'}, "Please  wait...",
                  "Selected file read, ~with reset", showSelectedFileReset, 46, 1);
    addMenuButton(kFile, 55, 449, 63, " Get selected file, no reset", {"h", kMenuModNone, 'H'}, "Please  wait...",
                  "Selected file read,~without reset", readSelectedFileNoReset, 47, 1);
    menuAddHeading(kFile, -1, 394, "File Cycle Edit", 1, 1);
    addMenuButton(kFile, 55, 378, 63, " Edit selected files", {"b", kMenuModNone, 'B'}, "Editing file selection", " ",
                  editFileSelection, 48, 1);
    menuAddHeading(kFile, -1, 323, "Synchronize Viewers", 1, 1);
    addMenuButton(kFile, 55, 307, 63, " Initialize socket", kNoMenuKey, "", " ", initSyncSocket, 255, 1);
    // State 0 enables connecting and state 1 disconnecting, so the two are never enabled together
    // unless the sensitivity switch is set. Any other state disables both.
    addMenuButton(kFile, 55, 277, 63, " Connect", kNoMenuKey, "", "", connectSync, 256, c.on(gSyncState == 0));
    addMenuButton(kFile, 196, 277, 204, " Disconnect", kNoMenuKey, "", "", disconnectSync, 269, c.on(gSyncState == 1));
    static const FooterRow footer[] = {{kFooterMain, 113}, {kFooterManipulate, 86}, {kFooterView, 59}};
    return addMenuFooter(kFile, -1, 127, footer, 3, 32);
}
