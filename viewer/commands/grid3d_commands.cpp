// The 3D GRID menu's commands.
#include "viewer/commands/grid3d_commands.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "data/paths.h"
#include "data/strings.h"
#include "viewer/commands/command_support.h"
#include "viewer/commands/slice_drag.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_prompt.h"
#include "viewer/menus/menu_records.h"
#include "viewer/menus/menu_system.h"
#include "viewer/shell/view_params.h"
#include "viewer/menus/popup_menu.h"
#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/property_set.h"
#include "viewer/shell/events.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/redraw.h"

using namespace command_support;

namespace {

// Carries out the 3D GRID menu's commands on the one shared grid, gGrid3dModel: loading it and its
// indicator grid, choosing how it is rendered and coloured, and showing or moving its planar
// slices. Render mode and colouring depend on each other, so apply3dGridRendering first ends any
// sharing of levels with the faces model, then sets the mode, then goes through
// onContinuousColors, whose check looks at the mode already in effect. The property set has one
// active entry, which the helpers here switch away from and then select again. Commands that
// change the picture store the new state first, then redraw, and rebuild the menus that depend on
// it.
constexpr int kManipulateMenu = 1, kZoneMenu = 3, kColorMenu = 8, kAnimationMenu = 13, kGrid3dMenu = 18;
const char* const kOnlyWithGrids = "This function only available~with 3D grid models.";

// Without a file cycle the type is 0, which matches neither of the types tested in this code.
int primaryType() { return gFileCycle != nullptr ? gFileCycle->primaryType() : 0; }

// Whether the grid shares its colour levels with the loaded faces model (the same property
// name, without case).
bool sharesFacesLevels(const ModelGrid3d& grid) {
    if (gFacesModel == nullptr || primaryType() != 38) return false;
    return compareNoCase(grid.propertyName().c_str(), gFacesPropertyName.c_str()) == 0;
}

// The answer to a (y/n) question with yes as the default: an empty answer is yes.
bool confirmedWithDefaultYes(const char* question) {
    std::string answer;
    // A prompt that ends without an answer counts as yes, like an empty line. Otherwise only the
    // first character is looked at: "yes" agrees, while "no" or a leading blank declines.
    if (!askInstalledAnswerPrompt(question, promptLineY(question), &answer)) return true;
    return answer.empty() || answer[0] == 'y' || answer[0] == 'Y';
}

// The faces model keeps its own colours ("Face"); the grid's property gets its own list.
void stopSharingLevels(ModelGrid3d& grid) {
    // The active entry is copied before the properties are gathered again, because the change of
    // name can alter the list it was chosen from.
    const std::string activeName = gPropertySet.activeName();
    const int activeGroup = gPropertySet.activeGroup(), activeKind = gPropertySet.activeKind;
    // This rename is what ends the sharing: sharesFacesLevels compares the two names, so the
    // property list must be gathered after it, not before.
    gFacesPropertyName = "Face";
    gPropertySet.gatherProperties();
    grid.display().explicitLevels = 1;
    // The former entry may no longer be found under its old name; in that case the display of
    // whatever is active now is loaded instead.
    if (!gPropertySet.selectActive(activeName, activeGroup, activeKind)) gPropertySet.loadActiveDisplay();
}


// The refusals of the " Continuous colors" toggle; 0 when allowed.
const char* continuousRefusal(const ModelGrid3d& grid, int on) {
    if (sharesFacesLevels(grid)) return "Error: This 3D grid shares~the color table with the~faces file.";
    // The cast is needed only because display() is not a const method; the level count is just
    // read.
    if (on && const_cast<ModelGrid3d&>(grid).display().levelCount() == 1) {
        return "Error: continuous colors are only~available when more than one~P level exists.";
    }
    // The test uses the mode in effect, so a caller that changes mode and colouring together must
    // set the mode first. Leaving volumetric rendering for cubes with discrete colours would
    // otherwise be refused.
    const int mode = grid.modeInEffect();
    if (!on && (mode == kGrid3dVolumetric || mode == kGrid3dIsoSurfaces)) {
        return "Discrete colors are not available~with isosurface or volumetric~rendering modes.";
    }
    return nullptr;
}

void planeMoved(int axis, double value) {
    ModelGrid3d* grid = gGrid3dModel;
    if (grid == nullptr) {
        refuse(kOnlyWithGrids, 1);
        return;
    }
    // These names also have versions taking a double, at the end of the file, which call this
    // function. The array's int parameter type picks the other overloads, so there is no
    // recursion.
    void (*const setters[3])(int) = {setGridSliceX, setGridSliceY, setGridSliceZ};
    // The fraction is cut off towards zero, not rounded: 7.9 selects slice 7.
    setters[axis](static_cast<int>(std::trunc(value)));
    markSlicesChanged(0, 1);
    // The new position is stored even for a hidden plane, but only a shown one is worth a redraw.
    if (grid->planar[axis]) redrawModelWindows(-1);
}

}  // namespace

void setGridContinuous(ModelGrid3d& grid, int on) {
    const std::string activeName = gPropertySet.activeName();
    const int activeGroup = gPropertySet.activeGroup(), activeKind = gPropertySet.activeKind;
    // The grid's entry is made active for the change and the user's own choice is selected again
    // at the end. The levels are brought into line with the new state before the flag itself is
    // set.
    gPropertySet.selectActive(grid.propertyName(), grid.group(), 6);
    gPropertySet.syncContinuousLevels(grid.propertyName(), grid.group(), on);
    gPropertySet.setContinuous(grid.propertyName(), grid.group(), on);
    gPropertySet.selectActive(activeName, activeGroup, activeKind);
}

// ---------------------------------------------------------------- loading

void onSelect3dGrid() {
    // When the primary file is itself a 3D grid, this command, which loads a secondary one, does
    // not apply and the user is sent to the File menu.
    if (primaryType() == 6) {
        refuse("Error: select new primary~3D grid from File menu!", 1);
        return;
    }
    int answer = 0;
    const std::string current = gGrid3dModel != nullptr ? gGrid3dModel->path : std::string();
    const std::string path = chooseFileFromDirectory("Select 3D grid", 0, nullptr, &answer,
                                                     current.empty() ? nullptr : current.c_str(), 6);
    if (path.empty()) {
        postMessage(0, "3D grid selection cancelled.", 1);
        return;
    }
    if (menusExist()) showMenu(gCurrentMenu, 0);
    const int previousCursor = getCursorShape();
    setCursorShape(21);
    const std::string reading = "Reading 3D grid~\"" + getBaseName(path) + "\"...";
    postMessage(0, reading.c_str(), 1);
    postMessage(0, nullptr, 0);
    const int result = loadSecondaryFile(path.c_str(), 6, 1);
    // The cursor is put back before the result is looked at, so a refused file does not leave the
    // reading cursor on. The refusal returns without a message from here.
    setCursorShape(previousCursor);
    if (result == kSecondaryRefused) return;
    postMessage(0, "Select \"3D Grid\" toggle~on Manipulate Menu for~slicing 3D grid.", 1);
    redrawModelWindows(-1);
    rebuildMenus({kManipulateMenu, kZoneMenu, kColorMenu, kAnimationMenu, kGrid3dMenu}, 0);
}

int chooseIndicatorGrid() {
    ModelGrid3d* grid = gGrid3dModel;
    // Returns 0 when the indicator grid was loaded, 1 when the user cancelled and 2 when there is
    // no 3D grid or the load failed, so a caller should redraw only on 0.
    if (grid == nullptr) return 2;
    int answer = 0;
    const std::string path = chooseFileFromDirectory(
        "Select indicator grid", 0, nullptr, &answer, grid->indicatorPath.empty() ? nullptr : grid->indicatorPath.c_str(),
        9);
    if (path.empty()) {
        postMessage(0, "3D indicator grid~selection cancelled.", 1);
        return 1;
    }
    if (menusExist()) showMenu(gCurrentMenu, 0);
    const std::string reading = "Reading indicator grid~\"" + getBaseName(path) + "\"...";
    postMessage(0, reading.c_str(), 1);
    postMessage(0, nullptr, 0);
    const int previousCursor = getCursorShape();
    setCursorShape(21);
    const int failed = grid->loadIndicatorGrid(path.c_str());
    setCursorShape(previousCursor);
    if (failed) {
        // Said as every failed load is, whichever road named the file: with a beep, in the
        // box and on standard error, the reader's or the grid's reason after the name.
        beep();
        reportFailedLoad(withReadersReason("Error loading 3D~indicator grid~" + getBaseName(path)), 1);
        return 2;
    }
    // A warning said by the load stands in place of the done message.
    if (grid->indicatorProjectionDiffers()) return 0;
    const std::string text = "3D indicator grid~" + getBaseName(path) + " loaded.~Redrawing...";
    postMessage(0, text.c_str(), 1);
    return 0;
}

void onSelectIndicatorGrid() {
    if (gGrid3dModel == nullptr) {
        // Checked here as well because chooseIndicatorGrid returns 2 without a word when no grid
        // is loaded.
        refuse("Please select a 3D~grid file first.", 1);
        return;
    }
    if (chooseIndicatorGrid() == 0) redrawModelWindows(-1);
}

// ---------------------------------------------------------------- rendering and colours

void on3dGridRendering() {
    ModelGrid3d* grid = gGrid3dModel;
    if (grid == nullptr) {
        refuse(kOnlyWithGrids, 1);
        return;
    }
    int mode = kGrid3dNoMode;
    // A false return leaves the present rendering untouched, and nothing is said here.
    if (!grid->chooseRenderMode(mode)) return;
    apply3dGridRendering(mode);
}

int apply3dGridRendering(int mode) {
    ModelGrid3d* grid = gGrid3dModel;
    if (grid == nullptr) {
        refuse(kOnlyWithGrids, 1);
        return 0;
    }
    // Returns 1 only when the mode was really changed. Choosing the mode already in effect gives 0
    // without a message or a redraw.
    if (mode == grid->modeInEffect()) return 0;
    if (mode == kGrid3dVolumetric && grid->conformal) {
        refuse("Volumetric rendering not~available with conformal~3D grids.", 1);
        return 0;
    }
    // Both modes need continuous colours, which continuousRefusal denies while the levels are
    // shared. The sharing therefore has to end before the mode and colours are changed; declining
    // keeps everything as it was.
    if ((mode == kGrid3dVolumetric || mode == kGrid3dIsoSurfaces) && sharesFacesLevels(*grid)) {
        if (!confirmedWithDefaultYes("Warning: this rendering mode~requires continuous colors.~Stop sharing property "
                                     "levels~with faces file? (y/n) [y] >")) {
            return 0;
        }
        stopSharingLevels(*grid);
    }
    if (!grid->setRenderMode(mode)) return 0;
    std::string tail;
    if (mode >= kGrid3dCubes && mode <= kGrid3dIsoSurfaces) {
        // Each mode remembers its own colouring, so a switch of mode may bring a switch of colours
        // with it. The toggle is set by hand because the callback is called from code and not from
        // the menu.
        const int preferred = grid->continuousPerMode[mode];
        if (preferred != grid->display().continuous) {
            setToggleByLabel(kGrid3dMenu, " Continuous colors", preferred);
            // Drawing is held back during the nested call so that the single redraw below serves
            // both changes. The earlier value is put back, not 0, because a caller may have
            // suppressed drawing itself.
            const int suppressed = gRedrawSuppressed;
            gRedrawSuppressed = 1;
            onContinuousColors(preferred);
            gRedrawSuppressed = suppressed;
            if (preferred) tail = "~Continuous mode enabled.";
        }
    }
    // With drawing suppressed the change is complete at this point; the messages, the redraw and
    // the menu rebuild are skipped, and 1 still tells the caller that the mode changed.
    if (gRedrawSuppressed) return 1;
    const int previousCursor = getCursorShape();
    setCursorShape(21);
    postMessage(0, mode == kGrid3dIsoSurfaces ? "Isosurfaces being generated..." : "Calculating...", 1);
    postMessage(0, nullptr, 0);
    redrawModelWindows(-1);
    rebuildMenus({kManipulateMenu, kGrid3dMenu}, 0);
    setCursorShape(previousCursor);
    static const char* const kDone[4] = {"3D grid rendered with~cube display.", "3D grid rendered with~volumetric display.",
                                         "3D grid rendered with~isosurfaces.", "3D grid rendering disabled."};
    const std::string text = std::string(kDone[std::clamp(mode, 0, 3)]) + tail;
    postMessage(0, text.c_str(), 1);
    return 1;
}

void onContinuousColors(int on) {
    ModelGrid3d* grid = gGrid3dModel;
    if (grid == nullptr) {
        refuse("Error: this function only~available with 3D grid~models.", 1);
        return;
    }
    on = on ? 1 : 0;
    if (const char* refusal = continuousRefusal(*grid, on)) {
        // A refused click must not leave the toggle showing a state that is not in effect, so it
        // is set back to the grid's actual colouring before the message.
        setToggleByLabel(kGrid3dMenu, " Continuous colors", grid->display().continuous);
        refuse(refusal, 1);
        return;
    }
    setGridContinuous(*grid, on);
    rebuildMenus({kManipulateMenu}, 0);
    redrawModelWindows(-1);
}

void setVolumetricTransparency(double value) {
    ModelGrid3d* grid = gGrid3dModel;
    if (grid == nullptr) {
        refuse("This function only available~with 3D grid models", 1);
        return;
    }
    // The value is kept in every mode, but only volumetric rendering is marked for an update and
    // redrawn; in the others the user gets a warning instead.
    grid->opacity = static_cast<float>(value);
    if (grid->modeInEffect() != kGrid3dVolumetric) {
        postMessage(0, "Warning: transparency only~affects 3D grids with~volumetric rendering.", 1);
        return;
    }
    grid->opacityDirty = 1;
    redrawModelWindows(-1);
}

// ---------------------------------------------------------------- planar slices

void on3dGridPlanarSlices() {
    ModelGrid3d* grid = gGrid3dModel;
    if (grid == nullptr) {
        refuse(kOnlyWithGrids, 1);
        return;
    }
    static const char* const kRows[3] = {"    X", "    Y", "    Z"};
    PopupMenu* menu = popupCreate("3D grid planar slices:");
    menu->multiSelect = 1;
    menu->sticky = 1;
    for (int axis = 0; axis < 3; ++axis) popupAddItem(menu, kRows[axis], grid->planar[axis] ? 1 : 0, axis + 1);
    popupAddItem(menu, "---", -1, kListKeySeparator);
    popupAddItem(menu, "Set all above", -1, kListKeyAllOn);
    popupAddItem(menu, "Unset all above", -1, kListKeyAllOff);
    popupAddItem(menu, "No more selections", -1, kListKeyDone);
    bool changed = false;
    // The pointer is read once, before the loop, so the popup comes back at the same place after
    // each choice instead of following the mouse.
    const int x = getCursorPositionNow(0), y = getCursorPositionNow(1);
    for (;;) {
        const int key = popupRun(menu, x, y);
        for (int axis = 0; axis < 3; ++axis) {
            int state = 0;
            // The rows' states are read back after each run instead of acting on the key, so
            // single rows and the two "all above" rows take the same path. With only X on, "Set
            // all above" leaves X alone and switches Y and Z on.
            popupFindItem(menu, axis + 1, &state, nullptr);
            if ((state > 0) != (grid->planar[axis] != 0)) {
                grid->planar[axis] = state > 0 ? 1 : 0;
                grid->slicesDirty = 1;
                changed = true;
            }
        }
        if (key == kListKeyDone || key == kListKeySeparator) break;
    }
    popupFree(menu);
    // The redraw waits until the popup is closed, so several switches cost one redraw, and opening
    // the list without a change costs none.
    if (changed) {
        markSlicesChanged(0, 1);
        redrawModelWindows(-1);
    }
    rebuildMenus({kManipulateMenu}, 0);
}

void onPlanarSlicePicking(int on) {
    if (gGrid3dModel == nullptr) {
        // No grid means no change: the toggle goes back to the stored state.
        setToggleByLabel(kGrid3dMenu, " Planar slice picking", gGridPlanePick);
        refuse(kOnlyWithGrids, 1);
        return;
    }
    gGridPlanePick = on ? 1 : 0;
    if (!on) {
        postMessage(0, "Return to normal model~slice picking.", 1);
        return;
    }
    const ModelGrid3d& grid = *gGrid3dModel;
    // Picking may be switched on while no slice is shown; the user is then warned but the mode
    // stays on.
    const bool anyShown = grid.planar[0] || grid.planar[1] || grid.planar[2];
    postMessage(0,
                anyShown ? "Pick on an XYZ axis~to change the 3D grid~slice location."
                         : "Warning: no slices enabled!~Pick on an XYZ axis~to change the 3D grid~slice location.",
                1);
}

// The menu hands over a double; planeMoved turns it into a slice number and passes it to the int
// overload of the same name.
void setGridSliceX(double value) { planeMoved(0, value); }
void setGridSliceY(double value) { planeMoved(1, value); }
void setGridSliceZ(double value) { planeMoved(2, value); }
