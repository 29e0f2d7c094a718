// The slicing target, the cut sliders, front slices, chair mode and the active property's
// level range (the MANIPULATE menu and its keys).
#include "viewer/commands/slicing_commands.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "data/strings.h"
#include "model/faces.h"
#include "model/index_range.h"
#include "scatter/p_value_editor.h"
#include "viewer/commands/command_lists.h"
#include "viewer/commands/command_support.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/data_menu_commands.h"
#include "viewer/commands/faces_slicer.h"
#include "viewer/commands/slice_drag.h"
#include "viewer/menus/menu_builders.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_dispatch.h"
#include "viewer/menus/menu_records.h"
#include "viewer/menus/popup_menu.h"
#include "viewer/menus/scroll_menu.h"
#include "viewer/scene/faces_display.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/info_box.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/property_set.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/projection.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"
#include "viewer/state/vue_reader.h"
#include "viewer/state/vue_value_bounds.h"

// ---------------------------------------------------------------- shared helpers

namespace command_support {

// The helpers below that touch menu panels ask this first, so the commands also run with no menus
// built; menu 0 answers for the whole set.
bool menusExist() { return isMenuBuilt(0) != 0; }

// Runs initMenu on the listed menus, then shows the current menu again even when it is not in the
// list. Callers in this file pass keep 1 after a slider step or a move to the cursor, and 0 after
// a reset or a change of target, mode or property.
void rebuildMenus(std::initializer_list<int> menus, int keep) {
    if (!menusExist()) return;
    for (int menu : menus) initMenu(menu, keep);
    showMenu(gCurrentMenu, 0);
}

// The label must match exactly, leading blank included (" Chair mode"). The first match takes the
// state and ends the search; an unknown label changes nothing. The button is redrawn just when its
// menu is the one on show.
void setToggleByLabel(int menu, const char* label, int state) {
    if (!menusExist()) return;
    MenuPanel& panel = gMenuPanels[menu];
    for (int i = 0; i < gMenuCounts[menu].toggles; ++i) {
        if (panel.toggles[i].label != label) continue;
        panel.toggles[i].state = state ? 1 : 0;
        if (gCurrentMenu == menu) menuRedrawButton(i, 0, kMenuKindToggle);
        return;
    }
}

void refuse(const char* text, int slot) {
    beep();
    postMessage(1, text, slot);
}

// An empty rule means the value is accepted. True means it was refused and the user has been told,
// so a caller can return at once without storing the value.
bool refuseOutsideRange(const char* key, double value, const char* what) {
    const std::string rule = settingRangeRule(key, value);
    if (rule.empty()) return false;
    beep();
    showPrompt(1, std::string(what) + "~must be " + rule);
    return true;
}

}  // namespace command_support

using namespace command_support;

namespace {

// These numbers index gMenuPanels and gMenuCounts and are what initMenu and showMenu take.
constexpr int kManipulateMenu = 1, kZoneMenu = 3, kScreenMenu = 7, kColorMenu = 8;
const char* const kNoProperty = "Error: property does~not exist for this file.";

// Null covers two cases: slicing does not act on the 3D grid, or no grid is loaded. Callers
// therefore need one test before touching the grid's cuts or chair settings.
ModelGrid3d* gridTarget() { return gSliceTargetGrid ? gGrid3dModel : nullptr; }

// Gives 0 without a file cycle, which matches neither of the types tested below: 6, where the
// primary model is itself a 3D grid, and 38, where the faces model's clipping needs extra work.
int primaryType() { return gFileCycle != nullptr ? gFileCycle->primaryType() : 0; }

// Redraw, or with the 3D grid a target while it draws nothing, the warning in slot 2.
void redrawOrWarnSlicing() {
    ModelGrid3d* grid = gridTarget();
    if (grid != nullptr && grid->modeInEffect() == kGrid3dSlicesOnly) {
        // The callers have stored the new cut by now; what is skipped is the redraw, since the
        // grid would look the same.
        postMessage(0, "Warning: Slicing change~for 3D grid not visible until~a rendering mode is set.", 2);
        return;
    }
    redrawModelWindows(-1);
}

// The same for the property commands: the active property of a 3D grid that draws nothing.
void redrawOrWarnProperty() {
    // This test goes by the kind of the active property, not by the slicing target: a grid
    // property can be active while the primary model is the one being sliced.
    if (gPropertySet.activeKind == 6 && gGrid3dModel != nullptr &&
        gGrid3dModel->modeInEffect() == kGrid3dSlicesOnly) {
        postMessage(0, "Warning: Isosurface change~for 3D grid not visible until~a rendering mode is set.", 2);
        return;
    }
    redrawModelWindows(-1);
}

// Falls back to the main window when the event belongs to no model window, for example when a
// command comes from a menu. The result can still be null, so callers check it.
WindowRecord* eventRecord() {
    WindowRecord* record = getEventWindowRecord();
    return record != nullptr ? record : getWindowRecord(gMainWindowId);
}

// ---------------------------------------------------------------- plane sliders

// The cuts the shown model was sliced at, kept from the first live move of a handle (its drag
// or arrow steps, with the slicer held back) until the handle's own call slices.
std::optional<GridCutState> gCutsBeforeLiveMoves;

// A plane handle of an unsliced faces file: the plane moves to the world position and the
// file is sliced again. When that fails the model stays as it was, and so do its cuts and
// the slider that shows them: the cuts the model was sliced at come back, whatever live
// moves of the handle went before.
void movePlane(int which, int axis, double world) {
    // which is 0 for the lower cut, 1 for the upper and 2 for the chair cut, the same order as the
    // rows of kIndexSetters. The setters take world positions, while gGridCut keeps its cuts
    // relative to the model's centre.
    auto set = [&](double position) {
        if (which == 0) setSliceMin(axis, position);
        else if (which == 1) setSliceMax(axis, position);
        else setChairSlice(axis, position);
    };
    // While slicing is held back the cut moves but the model does not, so the first move saves the
    // cuts and later ones must not overwrite them. With a cut at 10 dragged through 12 and 15, the
    // saved value stays 10.
    if (gSlicingSuppressed) {
        if (!gCutsBeforeLiveMoves) gCutsBeforeLiveMoves = gGridCut;
        set(world);
        return;
    }
    // Taken before the new position is set. Without earlier live moves the present cuts are the
    // ones the model was sliced at. If the drag above ends at 16 and slicing fails, the cut
    // returns to 10, not to 15.
    const GridCutState shown = gCutsBeforeLiveMoves.value_or(gGridCut);
    // Cleared before slicing, whether that succeeds or fails, so that the next drag saves its own
    // starting cuts.
    gCutsBeforeLiveMoves.reset();
    set(world);
    if (sliceAndReloadFaces()) {
        redrawModelWindows(-1);
        return;
    }
    // The whole cut state is put back, then marked changed for the primary model alone, and last
    // the sliders are set from it. Setting the sliders earlier would show the refused position.
    gGridCut = shown;
    markSlicesChanged(1, 0);
    setManipulateCutSliders();
}

// ---------------------------------------------------------------- front slices

struct FrontLimits {
    // Indices are 1-based node numbers, so the defaults describe an axis with a single node, where
    // both cuts stand on node 1.
    int lowerIndex = 1, upperIndex = 1, chairIndex = 1, nodeCount = 1;
    double lower = 0.0, upper = 0.0, chair = 0.0;  // world positions
    double minimum = 0.0, maximum = 0.0;
};

// Real-valued planes apply to the primary faces model alone. Once the 3D grid is a target, cuts go
// by node index even with arbitrary slicing on.
bool arbitraryPlanes() { return !gSliceTargetGrid && isArbitrarySlicingOn(); }

// The index step k and the real step d of the axis's MANIPULATE slider (1 and a twentieth
// of the slicing range until the menu is built).
void sliderSteps(int axis, int& indexStep, double& realStep) {
    // The fallbacks are set first, so each early return below leaves usable steps. A slicing range
    // from 0 to 400 gives a real step of 20.
    indexStep = 1;
    realStep = (gDataCutRanges.upper[axis] - gDataCutRanges.lower[axis]) / 20.0;
    if (!menusExist()) return;
    const MenuPanel& panel = gMenuPanels[kManipulateMenu];
    // The chair setting of the grid counts when the grid is a target, otherwise the scene's. It
    // decides which slider the menu shows: a triple slider with a chair handle, or a range slider
    // with two handles.
    const bool chair = gridTarget() != nullptr ? gridTarget()->chairMode != 0 : gDisplaySettings.chairmode != 0;
    const int element = chair ? gMenuRoles.manipulateChairSlice[axis] : gMenuRoles.manipulateSlice[axis];
    // A negative role means that the menu has no such slider for this axis; indexing the panel
    // with it would read outside the slider list.
    if (element < 0) return;
    const MenuSliderRange& range =
        chair ? panel.tripleSliders[element].range : panel.rangeSliders[element].range;
    // Steps of zero or less are ignored, since a cut stepped by them would stand still or move the
    // wrong way.
    if (range.indexArrowStep > 0) indexStep = range.indexArrowStep;
    if (range.realArrowStep > 0.0) realStep = range.realArrowStep;
}

// The lower (0), upper (1) and chair (2) index callbacks of each axis, and the plane ones.
void (*const kIndexSetters[3][3])(int) = {{setSliceMinX, setSliceMinY, setSliceMinZ},
                                          {setSliceMaxX, setSliceMaxY, setSliceMaxZ},
                                          {setChairSliceX, setChairSliceY, setChairSliceZ}};

void moveIndex(int which, int axis, int oneBased) {
    // The setters count nodes from 0, hence the subtraction: node 8 is passed as 7. The table's
    // pointer type picks the int overloads declared in slice_drag.h; the double overloads further
    // down call moveIndex themselves, so reaching those from here would recurse.
    kIndexSetters[which][axis](oneBased - 1);
    redrawOrWarnSlicing();
}

// Removing a slice (in) moves the front cut towards the opposite one; adding a slice moves it back
// out. The front cut is the lower or the upper one, depending on which side of the axis the window
// shows.
void frontSlice(int axis, bool in) {
    static const char* const kRemoved[3] = {"X front slice removed", "Y front slice removed", "Z front slice removed"};
    static const char* const kAdded[3] = {"X front slice added", "Y front slice added", "Z front slice added"};
    FrontLimits l;
    frontSliceLimits(axis, l.lowerIndex, l.upperIndex, l.nodeCount);
    const double centre = gModelBounds.center[axis];
    // gGridCut holds the cuts relative to the model's centre, while movePlane and the slicing
    // range work in world positions.
    l.lower = gGridCut.lower[axis] + centre;
    l.upper = gGridCut.upper[axis] + centre;
    l.minimum = gDataCutRanges.lower[axis];
    l.maximum = gDataCutRanges.upper[axis];
    int k;
    double d;
    sliderSteps(axis, k, d);
    const WindowRecord* record = eventRecord();
    // Side 0 is the lower cut and 1 the upper. Without a window record the lower cut is taken as
    // the front one.
    const int side = record != nullptr ? record->cutSide[axis] : 0;
    if (side == 0 || side == 1) {
        const bool lowerSide = side == 0;
        if (arbitraryPlanes()) {
            double target;
            bool allowed;
            if (in) {
                // Going in, the plane must stop short of the opposite cut. With cuts at 0 and 100
                // and a step of 20, the lower plane goes to 20; from 80 it is refused, because the
                // target 100 is not below 100.
                target = lowerSide ? l.lower + d : l.upper - d;
                allowed = lowerSide ? target < l.upper : target > l.lower;
            } else {
                // Going out, the plane may land exactly on the end of the slicing range but not
                // beyond it. A refused step leaves the cut where it was; it is not shortened to
                // fit.
                target = lowerSide ? l.lower - d : l.upper + d;
                allowed = lowerSide ? target >= l.minimum : target <= l.maximum;
            }
            if (!allowed) {
                beep();
                return;
            }
            movePlane(lowerSide ? 0 : 1, axis, target);
        } else {
            int index;
            if (in) {
                // Cuts that already meet on one node leave nothing more to remove.
                if (l.lowerIndex >= l.upperIndex) {
                    beep();
                    return;
                }
                index = lowerSide ? l.lowerIndex + k : l.upperIndex - k;
            } else {
                // Nodes run from 1 to nodeCount, so a lower cut on node 1 or an upper cut on the
                // last node has no slice left to add. On 50 nodes, with step 1, an upper cut on 49
                // goes to 50 and the next press beeps.
                if (lowerSide ? l.lowerIndex < 2 : l.upperIndex == l.nodeCount) {
                    beep();
                    return;
                }
                index = lowerSide ? l.lowerIndex - k : l.upperIndex + k;
            }
            // The index goes on 1-based; moveIndex converts it for the setter and redraws or
            // warns.
            moveIndex(lowerSide ? 0 : 1, axis, index);
        }
    }
    // The slider's handles follow the new cuts.
    rebuildMenus({kManipulateMenu}, 1);
    postMessage(0, in ? kRemoved[axis] : kAdded[axis], 1);
}

// ---------------------------------------------------------------- front slice to the cursor

void moveFrontSliceToCursor(int axis) {
    // Moves the cut facing the viewer to the 3D cursor, as a real plane under arbitrary slicing
    // and otherwise to the nearest node. With no window record, or a side other than 1, the lower
    // cut moves.
    const WindowRecord* record = eventRecord();
    const bool upperSide = record != nullptr && record->cutSide[axis] == 1;
    // The cursor is kept relative to the model's centre, so without a transform c is a centred
    // coordinate, and the limits below must be centred too.
    double c = gCursor3dPosition[axis];
    // In a rotated or 3-D frame the cursor's place in the model's unit cube counts.
    const bool transformed = isRotatedFrame();
    if (transformed) {
        double point[3];
        // The transform takes world coordinates and needs the full point, since a rotation mixes
        // the axes; one coordinate alone could not be converted. Afterwards c is a fraction of the
        // model's extent.
        for (int a = 0; a < 3; ++a) point[a] = gCursor3dPosition[a] + gModelBounds.center[a];
        gModelTransform.transformPoints(&point[0], &point[1], &point[2], 1);
        c = point[axis];
    }
    if (arbitraryPlanes()) {
        // Both forms end in a world position. In a rotated frame a minimum of 100, a range of 400
        // and c = 0.25 give 200; otherwise adding the centre is enough.
        double world = transformed ? gModelBounds.minimum[axis] + c * gModelBounds.range[axis]
                                   : c + gModelBounds.center[axis];
        movePlane(upperSide ? 1 : 0, axis, world);
    } else {
        ModelGrid3d* grid = gridTarget();
        int n;
        double minimum, maximum;
        if (grid != nullptr) {
            n = grid->n[axis];
            // box holds a lower and an upper bound for one axis after the other, so axis 1 uses
            // elements 2 and 3. The centre is subtracted to match c.
            minimum = grid->box[2 * axis] - gModelBounds.center[axis];
            maximum = grid->box[2 * axis + 1] - gModelBounds.center[axis];
        } else {
            n = gGridCut.nodeCount[axis];
            minimum = gDataCutRanges.lower[axis] - gModelBounds.center[axis];
            maximum = gDataCutRanges.upper[axis] - gModelBounds.center[axis];
        }
        // c is already a fraction here, so the limits become those of the unit cube, for the grid
        // and the scene alike.
        if (transformed) {
            minimum = 0.0;
            maximum = 1.0;
        }
        // A flat axis keeps index 1.
        int index = 0;
        // Adding 0.5 before the cast rounds to the nearest node, counted from 0. With 11 nodes on
        // a unit range, c = 0.34 gives 3.9 and so index 3. The test on the limits also prevents a
        // division by zero.
        if (maximum > minimum && n > 1) index = static_cast<int>((c - minimum) / (maximum - minimum) * (n - 1) + 0.5);
        // This index is already 0-based, so it goes straight to the setter and not through
        // moveIndex, which would subtract one more.
        kIndexSetters[upperSide ? 1 : 0][axis](index);
        redrawModelWindows(-1);
    }
    rebuildMenus({kManipulateMenu}, 1);
}

// ---------------------------------------------------------------- property levels

bool refuseWithoutProperty() {
    // True means that the refusal has been shown and the calling command must stop.
    if (gPropertySet.count() > 0) return false;
    refuse(kNoProperty, 1);
    return true;
}

// The property-levels slider's range of the MANIPULATE menu (value form: continuous
// colouring of a 3D grid property).
bool levelsInValueForm() { return gPropertySet.activeKind == 6 && gPropertySet.mirror.continuous != 0; }

// direction is 1 or -1 and upperHandle picks the limit to move. The step comes from the menu's
// slider when there is one, so that a key moves the limit as far as the slider's arrow does.
void stepPropertyLevel(bool upperHandle, int direction) {
    if (refuseWithoutProperty()) return;
    const PropertyDisplayState& state = gPropertySet.mirror;
    if (levelsInValueForm()) {
        const double minimum = state.belowValue, maximum = state.aboveValue;
        // Without a usable menu step the range is split into 63 parts: values from 0 to 126 move
        // by 2.
        double step = (maximum - minimum) / 63.0;
        if (menusExist() && gMenuRoles.propertyLevels >= 0) {
            const double menuStep =
                gMenuPanels[kManipulateMenu].rangeSliders[gMenuRoles.propertyLevels].range.realArrowStep;
            if (menuStep > 0.0) step = menuStep;
        }
        double value = (upperHandle ? state.upperValue : state.lowerValue) + direction * step;
        // A step past the end stops on the end value instead of being refused, so repeated presses
        // there change nothing.
        value = std::clamp(value, minimum, maximum);
        if (upperHandle) gPropertySet.setActiveUpperValue(value);
        else gPropertySet.setActiveLowerValue(value);
    } else {
        int step = 1;
        if (menusExist() && gMenuRoles.propertyLevels >= 0) {
            const int menuStep =
                gMenuPanels[kManipulateMenu].rangeSliders[gMenuRoles.propertyLevels].range.indexArrowStep;
            if (menuStep > 0) step = menuStep;
        }
        // Index 0 and the index one past the last level are both allowed: with 10 levels the index
        // runs from 0 to 11.
        const int largest = state.levelCount() + 1;
        int index = (upperHandle ? state.upperIndex : state.lowerIndex) + direction * step;
        if (upperHandle) {
            index = std::clamp(index, 0, largest);
            gPropertySet.setActiveUpperLevelIndex(index);
        } else {
            index = std::clamp(index, 0, largest);
            gPropertySet.setActiveLowerLevelIndex(index);
        }
    }
    rebuildMenus({kManipulateMenu}, 1);
    redrawOrWarnProperty();
}

// The active property list: a pop-up up to ten entries, a scroll list beyond. Returns the
// chosen entry (0-based) or -1.
int chooseActivePropertyRow(const PropertyMenuRows& rows, int activeRow) {
    // List keys are the row numbers plus 1, which leaves the separator and "No selection" keys to
    // be told apart from a row at the end.
    const int count = static_cast<int>(rows.labels.size());
    int key;
    // The active entry's row shows its mark (marks are drawn in lists that take checks); the
    // list still closes at the first choice.
    if (count <= 10) {
        PopupMenu* menu = popupCreate("Select active property");
        menu->multiSelect = 1;
        for (int i = 0; i < count; ++i) popupAddItem(menu, rows.labels[i].c_str(), i == activeRow ? 1 : 0, i + 1);
        popupAddItem(menu, "---", -1, kListKeySeparator);
        popupAddItem(menu, "No selection", -1, kListKeyDone);
        key = runCommandListOnce(menu);
    } else {
        ScrollMenu* menu = scrollMenuCreate("Select active property");
        menu->multiSelect = 1;
        popupFitsPage(count + 2, &menu->visibleRows);
        for (int i = 0; i < count; ++i) scrollMenuAddItem(menu, rows.labels[i].c_str(), i == activeRow ? 1 : 0, i + 1);
        scrollMenuAddFixedItem(menu, "No selection", -1, kListKeyDone);
        key = runCommandScrollList(menu);
        scrollMenuFree(menu);
    }
    // Keys outside 1 to count, such as the one for "No selection", become -1; a valid key 3
    // becomes row 2.
    return key >= 1 && key <= count ? key - 1 : -1;
}

}  // namespace

// ---------------------------------------------------------------- public helpers

void frontSliceLimits(int axis, int& lowerIndex, int& upperIndex, int& nodeCount) {
    // The grid answers just when the primary model is not a target. When the primary model is
    // itself the grid, both targets are on and the scene's cuts are reported.
    if (!gSliceTargetPrimary && gGrid3dModel != nullptr) {
        lowerIndex = gGrid3dModel->sliceIndex[axis];
        // sliceIndex holds the three lower cuts first and the three upper cuts after them, so the
        // upper cut of axis 1 is element 4.
        upperIndex = gGrid3dModel->sliceIndex[3 + axis];
        // At least 1, so that an axis without nodes still gives a usable range from 1 to 1.
        nodeCount = std::max(gGrid3dModel->n[axis], 1);
        return;
    }
    lowerIndex = gGridCut.lowerIndex[axis];
    upperIndex = gGridCut.upperIndex[axis];
    nodeCount = std::max(gGridCut.nodeCount[axis], 1);
}

// Opens the cuts of the chosen targets to their full range and returns nonzero when the caller
// should redraw. The parameter gridTarget hides the helper function of that name, which is why the
// grid is tested through its global below.
int resetSlicePlanes(int primaryTarget, int gridTarget) {
    int changed = 0;
    if (primaryTarget) {
        // Copied before the setters run, because a failed slicing must bring back the cuts that
        // the displayed model still has.
        GridCutState saved = gGridCut;
        for (int axis = 0; axis < 3; ++axis) {
            setSliceMin(axis, gDataCutRanges.lower[axis]);
            setSliceMax(axis, gDataCutRanges.upper[axis]);
        }
        if (isArbitrarySlicingOn()) {
            if (gDisplaySettings.chairmode) {
                for (int axis = 0; axis < 3; ++axis) {
                    // An open model puts the chair corner in the middle of the slicing range: a
                    // range from 100 to 300 gives 200.
                    setChairSlice(axis, gDataCutRanges.lower[axis] +
                                            (gDataCutRanges.upper[axis] - gDataCutRanges.lower[axis]) / 2.0);
                }
            }
            if (sliceAndReloadFaces()) {
                changed = 1;
            } else {
                gGridCut = saved;
            }
        } else {
            for (int axis = 0; axis < 3; ++axis) {
                const int n = std::max(gGridCut.nodeCount[axis], 1);
                // Compared before the indices are overwritten, so a reset of cuts that are already
                // open reports no change.
                if (gGridCut.lowerIndex[axis] != 1 || gGridCut.upperIndex[axis] != n) changed = 1;
                gGridCut.lowerIndex[axis] = 1;
                gGridCut.upperIndex[axis] = n;
                if (gDisplaySettings.chairmode) {
                    // The middle node, the lower of the two when n is even: 11 nodes give 6 and 10
                    // give 5. The matching position is (chair - 1) steps above the lower end, five
                    // steps for node 6.
                    const int chair = (n + 1) / 2;
                    if (gGridCut.chairIndex[axis] != chair) changed = 1;
                    gGridCut.chairIndex[axis] = chair;
                    setChairSlice(axis, gDataCutRanges.lower[axis] + (chair - 1) * gGridCut.step[axis]);
                }
            }
        }
    }
    if (gridTarget && gGrid3dModel != nullptr) {
        // A grid reset reports a change without comparing the old indices.
        gGrid3dModel->resetSliceIndices();
        rebuildMenus({kManipulateMenu}, 0);
        return 1;
    }
    rebuildMenus({kManipulateMenu}, 0);
    if (changed) markSlicesChanged(1, 0);
    return changed;
}

// ---------------------------------------------------------------- the slicing target

void onActiveSlice(int, double, const char*) {
    // A switch between two states: each successful call hands slicing to the other target.
    if (refuseWithoutProperty()) return;
    std::string name;
    if (gSliceTargetPrimary) {
        // Checked before the flags change, so a refusal leaves the primary model as the target.
        if (gGrid3dModel == nullptr) {
            refuse("Error: no 3D grid is loaded;~the primary model stays~active for slicing.", 1);
            return;
        }
        gSliceTargetPrimary = 0;
        gSliceTargetGrid = 1;
        name = gGrid3dModel->fileLabel();
    } else {
        gSliceTargetPrimary = 1;
        // When the primary model is itself a 3D grid (type 6), both flags are on and a cut applies
        // to the scene and the grid together.
        gSliceTargetGrid = primaryType() == 6 ? 1 : 0;
        name = gFileCycle != nullptr ? gFileCycle->modelFile() : std::string();
    }
    // The view data and info labels are brought up to date before the menus are rebuilt and the
    // window redrawn, since both depend on which target is active.
    if (!gWindowRecords.empty()) computeEyePoint(gMainWindowId);
    clearInfoLabelCache();
    rebuildMenus({kManipulateMenu, kZoneMenu}, 0);
    const WindowRecord* main = getWindowRecord(gMainWindowId);
    // Changing the target moves no cut, so a redraw is needed just for an info box on show.
    if (main != nullptr && main->infoBox.visible) redrawModelWindows(gMainWindowId);
    const std::string text = name + "~now active for slicing.";
    postMessage(0, text.c_str(), 1);
}

// ---------------------------------------------------------------- index and plane sliders

void setSliceMinX(double v) { moveIndex(0, 0, static_cast<int>(std::trunc(v)) + 1); }
// The slider passes a 0-based node index as a real number. It is cut to an integer and raised by 1
// because moveIndex expects 1-based nodes: 7.0 becomes 8, and the setter receives 7 again.
void setSliceMinY(double v) { moveIndex(0, 1, static_cast<int>(std::trunc(v)) + 1); }
void setSliceMinZ(double v) { moveIndex(0, 2, static_cast<int>(std::trunc(v)) + 1); }
void setSliceMaxX(double v) { moveIndex(1, 0, static_cast<int>(std::trunc(v)) + 1); }
void setSliceMaxY(double v) { moveIndex(1, 1, static_cast<int>(std::trunc(v)) + 1); }
void setSliceMaxZ(double v) { moveIndex(1, 2, static_cast<int>(std::trunc(v)) + 1); }
void setChairSliceX(double v) { moveIndex(2, 0, static_cast<int>(std::trunc(v)) + 1); }
void setChairSliceY(double v) { moveIndex(2, 1, static_cast<int>(std::trunc(v)) + 1); }
void setChairSliceZ(double v) { moveIndex(2, 2, static_cast<int>(std::trunc(v)) + 1); }
// These take world positions, not indices, and pass through movePlane, so live moves and the final
// call of one drag share its saved cuts.
void setFacesSliceMinX(double p) { movePlane(0, 0, p); }
void setFacesSliceMinY(double p) { movePlane(0, 1, p); }
void setFacesSliceMinZ(double p) { movePlane(0, 2, p); }
void setFacesSliceMaxX(double p) { movePlane(1, 0, p); }
void setFacesSliceMaxY(double p) { movePlane(1, 1, p); }
void setFacesSliceMaxZ(double p) { movePlane(1, 2, p); }
void setFacesChairX(double p) { movePlane(2, 0, p); }
void setFacesChairY(double p) { movePlane(2, 1, p); }
void setFacesChairZ(double p) { movePlane(2, 2, p); }

// ---------------------------------------------------------------- front slices

void removeFrontSliceX() { frontSlice(0, true); }
// The second argument false moves the front cut outwards, true inwards.
void addFrontSliceX() { frontSlice(0, false); }
void removeFrontSliceY() { frontSlice(1, true); }
void addFrontSliceY() { frontSlice(1, false); }
void removeFrontSliceZ() { frontSlice(2, true); }
void addFrontSliceZ() { frontSlice(2, false); }

void moveFrontSliceXToCursor() { moveFrontSliceToCursor(0); }
void moveFrontSliceYToCursor() { moveFrontSliceToCursor(1); }
void moveFrontSliceZToCursor() { moveFrontSliceToCursor(2); }

void onSetFrontSliceToCursor() {
    // The target position is read from the 3D cursor, so the command is refused while the cursor
    // is off.
    if (!gModelSettings.cursor3d) {
        refuse("Error: turn 3D cursor on~before moving slices.", 1);
        return;
    }
    PopupMenu* menu = popupCreate("Move XYZ front slice");
    popupAddItem(menu, "X           (Ctrl-F1)", -1, 1);
    popupAddItem(menu, "Y           (Ctrl-F2)", -1, 2);
    popupAddItem(menu, "Z           (Ctrl-F3)", -1, 3);
    popupAddItem(menu, "---", -1, kListKeySeparator);
    popupAddItem(menu, "No selection", -1, kListKeyDone);
    const int key = popupRunAtPointer(menu);
    // Keys 1 to 3 stand for axes 0 to 2; the separator and "No selection" fall outside and move
    // nothing.
    if (key >= 1 && key <= 3) moveFrontSliceToCursor(key - 1);
}

void onResetSlices() {
    if (resetSlicePlanes(gSliceTargetPrimary, gSliceTargetGrid)) {
        redrawModelWindows(-1);
        if (menusExist() && gCurrentMenu == kManipulateMenu) showMenu(kManipulateMenu, 0);
    }
    // Unlike a single cut step, a reset redraws first, since the primary model may have changed
    // too, and then adds the warning about the grid.
    ModelGrid3d* grid = gridTarget();
    if (grid != nullptr && grid->modeInEffect() == kGrid3dSlicesOnly) {
        postMessage(0, "Warning: Slicing change~for 3D grid not visible until~a rendering mode is set.", 2);
    }
}

// ---------------------------------------------------------------- chair mode

namespace {

// The flag lives on the faces model itself, so it must be set again through here whenever the
// chair freeze changes. Without a faces model there is nothing to do.
void setFacesFrozen(int frozen) {
    if (gFacesModel == nullptr) return;
    if (frozen) gFacesModel->flags |= kFaceClipReset;
    else gFacesModel->flags &= ~static_cast<unsigned>(kFaceClipReset);
}

// The chair corners of the targets from the current model window's view.
void storeChairCorners() {
    // The current model window decides the corner, with the main window as a fallback; without
    // either record the stored corners stay as they are.
    const WindowRecord* record = getWindowRecord(getCurrentModelWindowId());
    if (record == nullptr) record = getWindowRecord(gMainWindowId);
    if (record == nullptr) return;
    // From the window's view as it stands: at start-up a vue file switches the chair on
    // before the window has drawn a frame that would have set its chair sides.
    computeEyePoint(record->id);
    const int mask = getChairOctantMask(*record);
    // Each target keeps its own corner, and both receive the same mask when both are targets.
    if (gSliceTargetPrimary) gFacesDisplaySettings.chairCorner = mask;
    if (gridTarget() != nullptr) gridTarget()->chairCorner = mask;
}

}  // namespace

// Switches the chair on or off for the active targets. Switching on places the chair cuts between
// the present cuts; switching off also returns the chair's side settings to their starting state.
void setChairMode(int on) {
    ModelGrid3d* grid = gridTarget();
    if (grid != nullptr && grid->modeInEffect() == kGrid3dVolumetric) {
        // The refusal comes before a setting is changed, and the menu's toggle is put back to off
        // so that it agrees with the grid.
        setToggleByLabel(kManipulateMenu, " Chair mode", 0);
        refuse("Error: Chair mode not~available for 3D grid when~using volumetric rendering.", 1);
        return;
    }
    on = on ? 1 : 0;
    if (gSliceTargetPrimary) gDisplaySettings.chairmode = on;
    if (grid != nullptr) grid->chairMode = on;
    int changed = 0;
    if (on) {
        if (gSliceTargetPrimary && isArbitrarySlicingOn()) {
            const GridCutState saved = gGridCut;
            for (int axis = 0; axis < 3; ++axis) {
                const double centre = gModelBounds.center[axis];
                // Midway between the present cuts, not the middle of the full range. The cuts are
                // centred values, so the centre is added: cuts at -50 and 30 around a centre of
                // 100 give 90.
                setChairSlice(axis, centre + (gGridCut.lower[axis] + gGridCut.upper[axis]) / 2.0);
            }
            // When slicing fails the old cuts return and changed stays 0, so the view is neither
            // marked nor redrawn.
            if (sliceAndReloadFaces()) changed = 1;
            else gGridCut = saved;
        } else {
            for (int axis = 0; axis < 3; ++axis) {
                int lower, upper, n;
                frontSliceLimits(axis, lower, upper, n);
                // Integer division rounds down: cuts on nodes 3 and 10 put the chair on node 6,
                // five steps above the lower end of the range.
                const int chair = (lower + upper) / 2;
                // Clamped to the grid's own node count, because the limits may come from the
                // scene's cuts when both targets are on.
                if (grid != nullptr) grid->setChairSliceIndex(axis, std::clamp(chair, 1, std::max(grid->n[axis], 1)));
                if (gSliceTargetPrimary) {
                    gGridCut.chairIndex[axis] = chair;
                    setChairSlice(axis, gDataCutRanges.lower[axis] + (chair - 1) * gGridCut.step[axis]);
                }
            }
            changed = 1;
        }
        if (gSliceTargetPrimary && gFacesModel != nullptr && primaryType() == 38) FaceResetClip(gFacesModel);
        // The primary model's setting wins when it is a target; the grid's counts just when the
        // grid is sliced alone.
        const int freeze = gSliceTargetPrimary ? gDisplaySettings.chairfreeze : (grid != nullptr ? grid->chairFreeze : 0);
        // A frozen chair needs a stored corner to hold on to, so it is taken from the view at the
        // moment the chair goes on.
        if (freeze) storeChairCorners();
        setFacesFrozen(freeze);
    } else {
        // Under arbitrary slicing the chair is cut into the faces themselves, so removing it means
        // slicing the file again; elsewhere marking the cuts changed is enough.
        if (gSliceTargetPrimary && isArbitrarySlicingOn()) changed = sliceAndReloadFaces();
        else changed = 1;
        gDisplaySettings.chairaxmarkers = 0;
        if (gSliceTargetPrimary) {
            // Freeze goes back on and shells go off, so the next chair starts frozen, without
            // shells and with the chair applied to the zones.
            gDisplaySettings.chairfreeze = 1;
            gDisplaySettings.chairshells = 0;
            // The loop includes kMaxZoneSwitches itself, so zoneChair must hold one element more
            // than that number.
            for (int zone = 0; zone <= kMaxZoneSwitches; ++zone) gZoneSwitches.zoneChair[zone] = 1;
        }
        if (grid != nullptr) {
            grid->chairShells = 0;
            grid->chairFreeze = 1;
        }
    }
    if (changed) {
        // The cuts are marked before the redraw, which would otherwise reuse what was drawn for
        // the old ones.
        markSlicesChanged(gSliceTargetPrimary, gSliceTargetGrid);
        redrawModelWindows(-1);
    }
    rebuildMenus({kManipulateMenu, kZoneMenu, kScreenMenu}, 0);
}

// The setting is stored even while the chair is off and then applies when the chair is switched
// on; a redraw is needed just when a target shows a chair now.
void onChairShells(int on) {
    on = on ? 1 : 0;
    ModelGrid3d* grid = gridTarget();
    if (gSliceTargetPrimary) gDisplaySettings.chairshells = on;
    if (grid != nullptr) grid->chairShells = on;
    const bool chair = (gSliceTargetPrimary && gDisplaySettings.chairmode) || (grid != nullptr && grid->chairMode);
    if (chair) {
        markSlicesChanged(gSliceTargetPrimary, gSliceTargetGrid);
        redrawModelWindows(-1);
    }
}

void onChairFreeze(int on) {
    on = on ? 1 : 0;
    ModelGrid3d* grid = gridTarget();
    if (gSliceTargetPrimary) gDisplaySettings.chairfreeze = on;
    if (grid != nullptr) grid->chairFreeze = on;
    if (gSliceTargetPrimary && primaryType() == 38 && gFacesModel != nullptr) {
        // The faces model carries its own copy of the freeze state, and the main window's display
        // list must be rebuilt to follow it.
        setFacesFrozen(on);
        setDisplayListRebuild(gMainWindowId, 1);
    }
    if (on) {
        // Freezing takes the corner of the view as it stands and asks for no redraw. Releasing
        // redraws if a target shows a chair.
        storeChairCorners();
        return;
    }
    const bool chair = (gSliceTargetPrimary && gDisplaySettings.chairmode) || (grid != nullptr && grid->chairMode);
    if (chair) redrawModelWindows(-1);
}

// ---------------------------------------------------------------- the active property

void onActiveProperty(int, double, const char*) {
    PropertyMenuRows rows;
    const int count = gPropertySet.buildMenuEntries(rows);
    if (count <= 0) {
        refuse(kNoProperty, 1);
        return;
    }
    const std::string activeName = gPropertySet.activeName();
    // Name, kind and group must agree, because the same name can occur in more than one of them.
    // Letter case is ignored in the name.
    auto isActive = [&](int i) {
        return compareNoCase(gPropertySet.names[rows.setIndices[i]].c_str(), activeName.c_str()) == 0 &&
               rows.kinds[i] == gPropertySet.activeKind && rows.groups[i] == gPropertySet.activeGroup();
    };
    int activeRow = -1;
    for (int i = 0; i < count; ++i) {
        if (isActive(i)) {
            activeRow = i;
            break;
        }
    }
    int chosen = -1;
    // With two properties there is no list: the command switches to the one that is not active, or
    // to the first if neither is.
    if (count == 2) {
        for (int i = 0; i < count && chosen < 0; ++i) {
            if (!isActive(i)) chosen = i;
        }
    } else {
        chosen = chooseActivePropertyRow(rows, activeRow);
    }
    if (chosen < 0) return;
    // A row number is a place in the menu, so setIndices translates it to the property's place in
    // the set; group and kind come from the row itself.
    gPropertySet.selectActive(gPropertySet.names[rows.setIndices[chosen]], rows.groups[chosen], rows.kinds[chosen]);
    rebuildMenus({kManipulateMenu, kColorMenu}, 0);
    const WindowRecord* main = getWindowRecord(gMainWindowId);
    if (main != nullptr && main->infoBox.visible) redrawModelWindows(-1);
    const std::string text = "\"" + gPropertySet.activeLabel() + "\"~now active for property~settings.";
    postMessage(0, text.c_str(), 1);
}

// ---------------------------------------------------------------- property levels

void setPropertyLevelMin(double v) {
    // The level index is used as it comes, without the added 1 of the cut sliders, since index 0
    // is a valid limit here.
    gPropertySet.setActiveLowerLevelIndex(static_cast<int>(std::trunc(v)));
    redrawOrWarnProperty();
}
void setPropertyLevelMax(double v) {
    gPropertySet.setActiveUpperLevelIndex(static_cast<int>(std::trunc(v)));
    redrawOrWarnProperty();
}
void setPropertyLevelMinAlt(double v) {
    // The value form of the same slider, used for continuous colouring: the number is the property
    // value itself, so it is not truncated.
    gPropertySet.setActiveLowerValue(v);
    redrawOrWarnProperty();
}
void setPropertyLevelMaxAlt(double v) {
    gPropertySet.setActiveUpperValue(v);
    redrawOrWarnProperty();
}

void onResetPropertyLevels() {
    if (refuseWithoutProperty()) return;
    // The range is reset by name and kind, so the active display has to be loaded again before the
    // redraw and the menu rebuild read it.
    gPropertySet.resetRange(gPropertySet.activeName(), gPropertySet.activeKind);
    gPropertySet.loadActiveDisplay();
    redrawOrWarnProperty();
    rebuildMenus({kManipulateMenu}, 0);
}

void onSetPropertyLevels() {
    if (refuseWithoutProperty()) return;
    // The editor works on a copy, so leaving it without accepting keeps the property's levels
    // untouched.
    std::vector<double> values = gPropertySet.mirror.levels;
    // "Reset P values" goes back to the levels the property's own model made for it (the
    // 3D grid's or the data file's first levels), not to those it had when the editor
    // opened; the levels it leaves are then no explicit list of the user's.
    const std::vector<double> defaults = gPropertySet.mirror.ownLevels.empty() ? values : gPropertySet.mirror.ownLevels;
    int reset = 0;
    if (!editPValueList(values, defaults, &reset)) return;
    // The last argument records whether the list is the user's own: 0 after a reset to the
    // defaults, 1 after an edit.
    gPropertySet.setLevels(gPropertySet.activeName(), values, 1, reset ? 0 : 1);
    gPropertySet.loadActiveDisplay();
    rebuildMenus({kManipulateMenu, kColorMenu}, 0);
    redrawModelWindows(-1);
}

void onPropertyInside() {
    if (refuseWithoutProperty()) return;
    // The last argument is the side: 1 for inside, 0 for outside in the command below.
    gPropertySet.setIsoSurfaceSide(gPropertySet.activeName(), gPropertySet.activeKind, 1);
    gPropertySet.loadActiveDisplay();
    redrawOrWarnProperty();
}

void onPropertyOutside() {
    if (refuseWithoutProperty()) return;
    gPropertySet.setIsoSurfaceSide(gPropertySet.activeName(), gPropertySet.activeKind, 0);
    gPropertySet.loadActiveDisplay();
    redrawOrWarnProperty();
}

// The first argument picks the limit (false lower, true upper), the second the direction of the
// step.
void decreaseMinPropertyLevel() { stepPropertyLevel(false, -1); }
void increaseMinPropertyLevel() { stepPropertyLevel(false, 1); }
void decreaseMaxPropertyLevel() { stepPropertyLevel(true, -1); }
void increaseMaxPropertyLevel() { stepPropertyLevel(true, 1); }

// ---------------------------------------------------------------- start-up

void installSlicingCommands() {
    // Hooks let the vue reader act on the cuts through these functions. This one drops the changed
    // result, so the reader gets no word on whether a redraw is due.
    gVueApplyHooks.resetSlicePlanes = [](int primary, int grid) { resetSlicePlanes(primary, grid); };
    // The result is turned round: sliceAndReloadFaces gives true on success, while the hook
    // returns 0 for success and 1 for failure.
    gVueApplyHooks.sliceAndReloadFaces = []() { return sliceAndReloadFaces() ? 0 : 1; };
    gVueApplyHooks.fitZContourInterval = fitZContourInterval;
}
