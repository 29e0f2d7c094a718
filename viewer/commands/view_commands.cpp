// The VIEW commands that change the view, and the placeholders of the others.
#include "viewer/commands/view_commands.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "data/sv_alloc.h"
#include "data/paths.h"
#include "platform/dialogs.h"
#include "platform/keys.h"
#include "data/held_files.h"
#include "scatter/data_saving.h"
#include "viewer/commands/axes_commands.h"
#include "viewer/commands/allan_commands.h"
#include "viewer/commands/command_lists.h"
#include "viewer/commands/command_support.h"
#include "viewer/commands/slicing_commands.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_prompt.h"
#include "viewer/menus/menu_records.h"
#include "viewer/menus/popup_menu.h"
#include "viewer/scene/color_key.h"
#include "viewer/scene/vectors.h"
#include "viewer/shell/events.h"
#include "viewer/commands/commands.h"
#include "viewer/menus/menu_system.h"
#include "viewer/scene/axis_labels.h"
#include "viewer/scene/bwd_file.h"
#include "viewer/scene/property_set.h"
#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/scatter_link.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/state/vue_value_bounds.h"
#include "viewer/shell/animation.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/file_utils.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/state/vue_reader.h"
#include "viewer/state/vue_writer.h"
#include "viewer/scene/scene_units.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/mouse_view.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/stereo.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

namespace {

// The window the last input event came from, else the main model window.
WindowRecord* eventWindow() {
    WindowRecord* record = getEventWindowRecord();
    return record != nullptr ? record : getWindowRecord(kMainWindowId);
}

void postFormatted(const char* format, double value) {
    char text[128];
    std::snprintf(text, sizeof text, format, value);
    postMessage(0, text, 1);
}


double unitRatio() {
    const double ratio = getXyToZUnitRatio();
    return ratio > 0.0 ? ratio : 1.0;
}

void showZExaggeration() {
    if (gViewMenuHooks.setZExaggerationField != nullptr)
        gViewMenuHooks.setZExaggerationField(gModelBounds.zExaggeration * unitRatio());
}

// The info box formats its Z exaggeration line anew on the next frame.
void flagZExaggerationLine() { gChangeFlags[4] = 1; }

// The info box formats the angle's line (5 azimuth, 6 inclination) and the three front-cut
// lines, which follow the view direction, anew on the next frame.
void flagAngleLines(int angleFlag) {
    gChangeFlags[angleFlag] = 1;
    for (int cut = 7; cut <= 9; ++cut) gChangeFlags[cut] = 1;
}

void changeZExaggeration(float exaggeration, const char* format) {
    setZExaggeration(exaggeration);
    flagZExaggerationLine();
    showZExaggeration();
    redrawModelWindows(-1);
    postFormatted(format, gModelBounds.zExaggeration * unitRatio());
}

// The arrow step of a VIEW dial (10 degrees unless the user changed it).
float dialArrowStep(MenuDialCallback callback) {
    if (isMenuBuilt(kMenuView)) {
        for (int i = 0; i < gMenuCounts[kMenuView].dials; ++i) {
            const MenuDial& dial = gMenuPanels[kMenuView].dials[static_cast<size_t>(i)];
            if (dial.callback == callback && dial.arrowStep > 0.0f) return dial.arrowStep;
        }
    }
    return 10.0f;
}

// After an arrow key: the window drawn again and, for the main window, the VIEW dials moved.
void showRotatedView(WindowRecord* record) {
    if (record->id == kMainWindowId && gViewMenuHooks.setDialAngle != nullptr) {
        gViewMenuHooks.setDialAngle(0, 90.0f - record->azimuth, 1);
        gViewMenuHooks.setDialAngle(1, record->inclination, 1);
    }
    redrawModelWindows(record->id);
}

void stepAzimuth(int up) {
    WindowRecord* record = eventWindow();
    if (record == nullptr) return;
    const float step = dialArrowStep(onAzimuthDial);
    float azimuth = record->azimuth;
    if (up)
        azimuth = azimuth < 360.0f - step ? azimuth + step : azimuth - (360.0f - step);
    else
        azimuth = step < azimuth ? azimuth - step : azimuth + (360.0f - step);
    setAzimuth(azimuth, record->id);
    flagAngleLines(5);
    showRotatedView(record);
    postFormatted(up ? "Azimuth increased to %g." : "Azimuth decreased to %g.", record->azimuth);
}

// Up tilts towards -90 ("decreased"), Down towards 90; at the limit only a beep. The limit's
// message goes to the higher slot, so that it is the one shown.
void stepInclination(int down) {
    WindowRecord* record = eventWindow();
    if (record == nullptr) return;
    const float step = dialArrowStep(onInclinationDial);
    const float limit = down ? 90.0f : -90.0f;
    const char* limitMessage = down ? "Maximum inclination reached." : "Minimum inclination reached.";
    float inclination = record->inclination;
    bool atLimit = false;
    if (down ? inclination < 90.0f - step : inclination > step - 90.0f) {
        inclination += down ? step : -step;
    } else {
        atLimit = true;
        if (inclination == limit) {
            postMessage(0, limitMessage, 2);
            platformBeep();
            return;
        }
        inclination = limit;
    }
    setInclination(inclination, record->id);
    flagAngleLines(6);
    showRotatedView(record);
    postFormatted(down ? "Inclination increased to %g." : "Inclination decreased to %g.", record->inclination);
    if (atLimit) postMessage(0, limitMessage, 2);
}

void setLookAxis(int axis, double value) {
    WindowRecord* main = getWindowRecord(kMainWindowId);
    if (main == nullptr) return;
    double look[3] = {getLookCoordinate(*main, 0), getLookCoordinate(*main, 1), getLookCoordinate(*main, 2)};
    static const char* const keys[3] = {"xlookpoint", "ylookpoint", "zlookpoint"};
    static const char* const names[3] = {"X lookpoint", "Y lookpoint", "Z lookpoint"};
    if (!settingRangeRule(keys[axis], value).empty()) {
        if (gViewMenuHooks.setLookField != nullptr) gViewMenuHooks.setLookField(axis, look[axis]);
        command_support::refuseOutsideRange(keys[axis], value, names[axis]);
        return;
    }
    look[axis] = value;
    // X and Y are stored as given; Z is passed in the displayed sense.
    setLookPoint(look[0], look[1], look[2], 1, kMainWindowId);
    redrawModelWindows(kMainWindowId);
    static const char* const formats[3] = {"X lookpoint set to~%g.", "Y lookpoint set to~%g.",
                                           "Z lookpoint set to~%g."};
    postFormatted(formats[axis], value);
}

}  // namespace

// ---------------------------------------------------------------- VIEW

void onAzimuthDial(float azimuth) {
    setAzimuth(azimuth, kMainWindowId);
    flagAngleLines(5);
    redrawModelWindows(kMainWindowId);
    const WindowRecord* main = getWindowRecord(kMainWindowId);
    postFormatted("Azimuth set to %g.", main != nullptr ? main->azimuth : azimuth);
}

void onInclinationDial(float inclination) {
    setInclination(inclination, kMainWindowId);
    flagAngleLines(6);
    redrawModelWindows(kMainWindowId);
    const WindowRecord* main = getWindowRecord(kMainWindowId);
    postFormatted("Inclination set to %g.", main != nullptr ? main->inclination : inclination);
}

void onLookPointX(int, double value, const char*) { setLookAxis(0, value); }
void onLookPointY(int, double value, const char*) { setLookAxis(1, value); }
void onLookPointZ(int, double value, const char*) { setLookAxis(2, value); }

void onLookPointToCursor() {
    if (!gModelSettings.cursor3d) {
        platformBeep();
        postMessage(1, "Turn 3D cursor on~before moving slices!", 1);
        return;
    }
    WindowRecord* record = eventWindow();
    if (record == nullptr) return;
    setLookPoint(gModelBounds.center[0] + gCursor3dPosition[0], gModelBounds.center[1] + gCursor3dPosition[1],
                 gModelBounds.center[2] + gCursor3dPosition[2], 1, record->id);
    if (gViewMenuHooks.setLookField != nullptr)
        for (int axis = 0; axis < 3; ++axis) gViewMenuHooks.setLookField(axis, getLookCoordinate(*record, axis));
    redrawModelWindows(record->id);
}

void onResetLookPoint() {
    if (centerLookPoint(kMainWindowId) != 0) redrawModelWindows(kMainWindowId);
}

void onZExaggeration(int, double value, const char*) {
    if (!(value > 0.0)) {
        // The field is put back first: that draws the menu again, which would wipe the
        // refusal from the status box.
        showZExaggeration();
        platformBeep();
        showPrompt(1, "Z exaggeration must be~greater than 0.0!");
        return;
    }
    if (!settingRangeRule("zexag", value).empty()) {
        showZExaggeration();
        command_support::refuseOutsideRange("zexag", value, "Z exaggeration");
        return;
    }
    setZExaggeration(static_cast<float>(value / unitRatio()));
    flagZExaggerationLine();
    redrawModelWindows(-1);
    postFormatted("Z exag set to %g.", value);
}

// Whether a step of the Z exaggeration from shown to next (as the VIEW menu shows them) leaves
// the range the view keeps: above the largest factor, or (flattened step by step) below its
// inverse. When it does, the control stops there and says so. A step toward the range is
// taken from wherever the exaggeration stands.
bool refuseZExaggerationBeyondRange(double shown, double next) {
    const double largest = largestSettingFactor();
    if (next >= 1.0 / largest && next <= largest) return false;
    if (next > largest ? next < shown : next > shown) return false;
    char text[96];
    std::snprintf(text, sizeof text, "Z exaggeration must be~between %g and %g", 1.0 / largest, largest);
    showZExaggeration();
    command_support::refuse(text, 1);
    return true;
}

void onStretch() {
    const float next = gModelBounds.zExaggeration * 1.25f;
    if (refuseZExaggerationBeyondRange(gModelBounds.zExaggeration * getXyToZUnitRatio(), next * getXyToZUnitRatio())) return;
    changeZExaggeration(next, "Z exag increased to %g.");
}
void onFlatten() {
    const float next = gModelBounds.zExaggeration / 1.25f;
    if (refuseZExaggerationBeyondRange(gModelBounds.zExaggeration * getXyToZUnitRatio(), next * getXyToZUnitRatio())) return;
    changeZExaggeration(next, "Z exag decreased to %g.");
}

// Whether a step of the zoom from zoom to next leaves what the view keeps; when it does, the
// key stops there and says so. A step toward the range is taken from wherever the zoom stands.
bool refuseZoomBeyondRange(float zoom, float next) {
    bool limited = false;
    const float end = limitZoom(next, &limited);
    if (!limited) return false;
    if (end > next ? next > zoom : next < zoom) return false;
    const double largest = largestSettingFactor();
    char text[96];
    std::snprintf(text, sizeof text, "Zoom must be~between %g and %g", 1.0 / largest, largest);
    // Posted, so that the key's own "Model zoom in" does not take its place.
    command_support::refuse(text, 1);
    return true;
}

void onZoomIn() {
    WindowRecord* record = eventWindow();
    if (record == nullptr) return;
    if (refuseZoomBeyondRange(record->zoom, record->zoom * 0.85f)) return;
    setZoom(record->zoom * 0.85f, record->id);
    redrawModelWindows(record->id);
    // Inside the model the axes labels are not drawn: " Labels" shows it, axeslabels stays.
    if (record->id == kMainWindowId && record->zoom < 1.0f && shownMenuToggle(kMenuAxes, onAxesLabels) == 1)
        showMenuToggle(kMenuAxes, onAxesLabels, 0);
}

void onZoomOut() {
    WindowRecord* record = eventWindow();
    if (record == nullptr) return;
    if (refuseZoomBeyondRange(record->zoom, record->zoom / 0.85f)) return;
    setZoom(record->zoom / 0.85f, record->id);
    redrawModelWindows(record->id);
    if (record->id == kMainWindowId && record->zoom >= 1.0f && gDisplaySettings.axeslabels)
        showMenuToggle(kMenuAxes, onAxesLabels, 1);
}

void onPerspective(int state) {
    if (const char* refused = projectionSwitchRefusal(state == 1 ? 1 : 0)) {
        showMenuToggle(kMenuView, onPerspective, 1);
        // Posted, so that the toggle's own "orthographic projection used" does not take its place.
        command_support::refuse(refused, 1);
        writeProgramLine(refused, true);
        return;
    }
    gDisplaySettings.perspective = state == 1 ? 1 : 0;
    setPerspectiveZoom(state);
    redrawModelWindows(-1);
}

// ---- reset attributes

namespace {

// The rows of "Reset attributes", ids 1..20 in order.
const char* const kResetRows[20] = {
    "   XYZ slices",         "   Chair mode",          "   Property min/max levels", "   Azimuth",
    "   Inclination",        "   Lookpoint",           "   Z exaggeration",          "   Zoom",
    "   Zone menu",          "   Color menu",          "   Lighting",                "   Transparency",
    "   Animation menu",     "   Axes menu",           "   Image menu",              "   Allan Fault menu",
    "   Well Positioning menu", "   3D Grid menu",     "   3D Cursor menu",          "   All program attributes"};

// Chair mode off for both targets when it is on for the slicing target (the 3D grid's own
// when the grid alone is the target); the targets are put back afterwards.
int resetChairMode() {
    const bool gridAlone = gSliceTargetGrid && !gSliceTargetPrimary && gGrid3dModel != nullptr;
    const int on = gridAlone ? gGrid3dModel->chairMode : gDisplaySettings.chairmode;
    if (!on) return 0;
    const int primary = gSliceTargetPrimary, grid = gSliceTargetGrid;
    gSliceTargetPrimary = 1;
    if (gGrid3dModel != nullptr) gSliceTargetGrid = 1;
    setChairMode(0);
    gSliceTargetPrimary = primary;
    gSliceTargetGrid = grid;
    if (isMenuBuilt(kMenuManipulate)) command_support::setToggleByLabel(kMenuManipulate, " Chair mode", 0);
    return 1;
}

// Performs the reset of row id; 1 when something was reset.
int performReset(int id) {
    switch (id) {
        case 1:
            if (gVueApplyHooks.resetSlicePlanes == nullptr) return 0;
            gVueApplyHooks.resetSlicePlanes(1, 1);
            return 1;
        case 2: return resetChairMode();
        case 3: gPropertySet.resetRange("", 0); return 1;
        case 4: applyAzimuth(); return 1;
        case 5: applyInclination(); return 1;
        case 6: centerLookPoint(eventWindow() != nullptr ? eventWindow()->id : kMainWindowId); return 1;
        case 7: applyZExaggeration(); return 1;
        case 8: resetZoom(); return 1;
        case 9: setDefaultColorKey(1); return 1;
        case 10: resetColors(1); return 1;
        case 11: resetLighting(); return 1;
        case 12: resetTransparency(); return 1;
        case 13:
            resetTimeRange();
            gAnimation = GridAnimation();
            gGridAnimation = GridAnimation();
            command_support::rebuildMenus({kMenuAnimation}, 0);
            return 1;
        case 14: resetAxes(); return 1;
        case 15: resetDrapedImages(1); return 1;
        case 16:
            for (int group = 1; group <= 4; ++group) resetAllanGroup(group);
            return 1;
        case 17: resetWellPositioning(1); return 1;
        case 18:
            if (gGrid3dModel == nullptr) return 0;
            gGrid3dModel->resetRenderMode(1);
            return 1;
        case 19: resetCursor3d(1); return 1;
        case 20: restoreLoadedState(); return 1;
        default: return 0;
    }
}

}  // namespace

std::vector<int> chooseResetRows() {
    std::vector<int> checked(21, 0);
    for (;;) {
        PopupMenu* list = popupCreate("Reset attributes");
        // The rows checked so far show their marks; the list answers one click per run.
        list->multiSelect = 1;
        for (int id = 1; id <= 19; ++id) popupAddItem(list, kResetRows[id - 1], checked[id], id);
        popupAddItem(list, "---", -1, -100);
        popupAddItem(list, kResetRows[19], checked[20], 20);
        popupAddItem(list, "No more resets", -1, -101);
        const int choice = runCommandListOnce(list);
        if (choice == -101) break;
        if (choice < 1 || choice > 20) return {};
        checked[choice] = 1 - checked[choice];
    }
    std::vector<int> rows;
    for (int id = 20; id >= 1; --id)
        if (checked[id]) rows.push_back(id);
    return rows;
}

void onResetAttributes() {
    // Neither the model windows nor the menus are drawn until every reset is done.
    const int redrawSuppressed = gRedrawSuppressed, menuDrawSuspended = gMenuDrawSuspended;
    gRedrawSuppressed = 1;
    gMenuDrawSuspended = 1;
    const std::vector<int> rows = chooseResetRows();
    int reset = 0;
    for (int id : rows) {
        reset |= performReset(id);
        // "All program attributes" is performed alone.
        if (id == 20) break;
    }
    gRedrawSuppressed = redrawSuppressed;
    gMenuDrawSuspended = menuDrawSuspended;
    if (!reset) return;
    redrawModelWindows(-1);
    if (gSceneHooks.initMenu != nullptr) gSceneHooks.initMenu(-1, 1);
    showPrompt(1, "Attributes reset.");
}

void onResetAllAttributes() {
    restoreLoadedState();
    resetFonts(-1);
    redrawModelWindows(-1);
    if (gSceneHooks.initMenu != nullptr) gSceneHooks.initMenu(-1, 1);
}

// ---- vue files

namespace {

const char* vueExtensionOfPrimary() {
    const int type = gFileCycle != nullptr ? gFileCycle->primaryType() : 0;
    return type == 1 ? ".2gvue" : type == 6 ? ".3gvue" : type == 25 ? ".dvue" : ".vue";
}

std::string quotedBaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return "\"" + (slash == std::string::npos ? path : path.substr(slash + 1)) + "\"";
}

}  // namespace

void onReadVue() {
    static const int kinds[][2] = {{1, 3}, {6, 8}, {25, 32}, {38, 106}};
    const int type = gFileCycle != nullptr ? gFileCycle->primaryType() : 0;
    int kind = -1;
    for (const auto& pair : kinds)
        if (pair[0] == type) kind = pair[1];
    int answer = 0;
    const std::string path = kind < 0 ? std::string() : chooseFileFromDirectory(nullptr, 0, nullptr, &answer, 0, kind);
    if (path.empty()) {
        postMessage(0, "Read vue file cancelled.", 1);
        return;
    }
    int status = 1;
    readVueFile(path.c_str(), 0, 1, &status);
    if (status == 1) {
        postMessage(1, ("Error opening " + quotedBaseName(path) + "!").c_str(), 1);
        return;
    }
    showPrompt(1, "Please  wait...");
    redrawModelWindows(-1);
    if (gSceneHooks.initMenu != nullptr) gSceneHooks.initMenu(-1, 1);
    const size_t slash = path.find_last_of('/');
    postMessage(0, ((slash == std::string::npos ? path : path.substr(slash + 1)) + " read.").c_str(), 1);
}

void onSaveVue() {
    // A data set never saved would be named in the view by a file that does not exist.
    askSaveBeforeVueSave();
    if (!generatedWellDisplayPath().empty()) {
        platformBeep();
        std::string answer;
        const char* question = "Save currently displayed~binary well display file?~(y/n) >";
        if (promptText(question, 0, promptLineY(question), kMenuWindowId, nullptr, 0, &answer) != 0 &&
            !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y')) {
            onSaveWellDisplayFile();
            // Its outcome is shown now, before the vue file's own question.
            postMessage(0, nullptr, -1);
        }
    }
    const char* extension = vueExtensionOfPrimary();
    char question[160];
    std::snprintf(question, sizeof question, "Please enter %s file name to~save, then press <return>:", extension);
    std::string answer;
    if (promptFileName(question, extension, &answer) == 0 || answer.empty()) {
        postMessage(0, "Save vue file cancelled.", 1);
        return;
    }
    // An unset or over-long $NAME gives no path: the name is refused rather than used as typed.
    const std::string name = withExtension(answer, extension);
    const std::optional<std::string> expanded = expandEnvPath(name.c_str());
    if (!expanded) {
        platformBeep();
        postMessage(1, ("Cannot expand~\"" + name + "\"").c_str(), 1);
        return;
    }
    const std::string& path = *expanded;
    // A file held (a link to it among them), the capture file or the log is never written
    // over with a view, whatever the answer to the overwrite question; a vue file read is
    // the view writer's own.
    if (const std::string refused = heldFileRefusal(path.c_str(), vueFilesOwner()); !refused.empty()) {
        platformBeep();
        postMessage(1, refused.c_str(), 1);
        gMenuActionState = -999;
        return;
    }
    if (!(checkFileAccess(path.c_str(), "w") & kAccessWrite)) {
        reportAccessError(path.c_str(), "w", 1);
        gMenuActionState = -999;
        return;
    }
    if (!confirmOverwrite(path, kMainWindowId)) {
        postMessage(0, "Save vue file cancelled.", 1);
        return;
    }
    const HeldFileMark before = markHeldFile(path);
    if (writeVueFile(path.c_str(), 0) != 0) {
        // A vue file read and saved over is still held from other writers.
        followSavedFile(before, path);
        postMessage(0, ("Current view saved to~" + quotedBaseName(path)).c_str(), 1);
    } else {
        platformBeep();
        // Why, after the system's words: in the box and on standard error.
        const std::string text = "Error opening " + quotedBaseName(path) + "!~" + reasonAfterName(lastWriteFailure(), path);
        sayWriteFailure(text);
        postMessage(1, text.c_str(), 1);
    }
}

void onCloneView() {
    if (gWindowLayout.sideBySideStereo) {
        platformBeep();
        postMessage(1, "Clone windows disabled while~in side-by-side stereo mode.", 1);
        return;
    }
    PopupMenu* list = popupCreate("Select clone view");
    popupAddItem(list, "Default view", -1, 0);
    popupAddItem(list, "Top planar view", -1, 1);
    popupAddItem(list, "---", -1, kListKeySeparator);
    popupAddItem(list, "No selection", -1, kListKeyDone);
    const int choice = runCommandListOnce(list);
    if (choice != 0 && choice != 1) return;
    WindowRecord* clone = createCloneWindow();
    if (clone == nullptr) return;
    const int id = clone->id;
    const WindowRecord* main = getWindowRecord(kMainWindowId);
    // The clone starts with the main window's view.
    if (main != nullptr) {
        setAzimuth(main->azimuth, id);
        setInclination(main->inclination, id);
        setZoom(main->zoom, id);
        setLookPoint(main->lookX, main->lookY, main->lookZ, 0, id);
    }
    if (choice == 1) {
        setAzimuth(0.0f, id);
        setInclination(90.0f, id);
    }
    setupLighting(id);
    setImageReloadFlag(id, 1);
    if (WindowRecord* record = getWindowRecord(id)) resetInfoLineFlags(*record);
    postMessage(1, "Exit cloned window by~pressing \"Esc\" inside~cloned window", 1);
    redrawModelWindows(id);
}

void rotateViewLeftKey() { stepAzimuth(1); }
void rotateViewRightKey() { stepAzimuth(0); }
void tiltViewUpKey() { stepInclination(0); }
void tiltViewDownKey() { stepInclination(1); }

// ---- look-point shift

namespace {

// Whether a look-point shift met an end of the look point's range: said once Ctrl is let go
// (a message posted meanwhile would go with the next shift's frame).
bool gLookShiftStopped = false;

void sayLookShiftStopped() {
    if (!gLookShiftStopped) return;
    gLookShiftStopped = false;
    char text[96];
    std::snprintf(text, sizeof text, "Look point must be~between %g and %g", settingRangeMinimum("xlookpoint"),
                  settingRangeMaximum("xlookpoint"));
    // Posted, so that the key's own "Look point shifted ..." does not take its place.
    command_support::refuse(text, 1);
}

}  // namespace

void shiftLookPointOnce(int keyCode) {
    WindowRecord* record = eventWindow();
    if (record == nullptr) return;
    // Orthographic zooms are 40 / (0.85 x 0.1) times larger: the angle shrinks alike.
    const double shift = gDisplaySettings.perspective ? 2.5 : 2.5 * 0.85 * 0.1 / 40.0;
    const double distance = record->zoom * gModelBounds.viewRadius;
    double az1 = record->azimuth, inc1 = record->inclination;
    double az2 = az1, inc2 = inc1;
    switch (keyCode) {
        case kVkLeft: az2 = az1 - shift; inc1 = inc2 = 0.0; break;
        case kVkRight: az2 = az1 + shift; inc1 = inc2 = 0.0; break;
        case kVkUp: inc2 = inc1 + shift; break;
        case kVkDown: inc2 = inc1 - shift; break;
        default: return;
    }
    double e1[3], e2[3];
    sphericalToCartesian(az1, inc1, distance, e1[0], e1[1], e1[2]);
    sphericalToCartesian(az2, inc2, distance, e2[0], e2[1], e2[2]);
    const double exaggeration = gModelBounds.zExaggeration != 0.0f ? gModelBounds.zExaggeration : 1.0;
    e1[2] /= exaggeration;
    e2[2] /= exaggeration;
    // The eye stays where it is; the line of sight turns, as far as the look point's range
    // reaches: a view written with it must read back.
    double look[3] = {record->lookX + e1[0] - e2[0], record->lookY + e1[1] - e2[1], record->lookZ + e1[2] - e2[2]};
    bool limited = false;
    limitLookPoint(look, &limited);
    setLookPoint(look[0], look[1], look[2], 0, record->id);
    if (limited) gLookShiftStopped = true;
    if (record->id == kMainWindowId && gViewMenuHooks.setLookField != nullptr)
        for (int axis = 0; axis < 3; ++axis) gViewMenuHooks.setLookField(axis, getLookCoordinate(*record, axis));
    redrawModelWindows(record->id);
    redrawMenuIfShown(1);
    redrawMenuIfShown(kMenuView);
}

void shiftLookPoint(int keyCode) {
    gLookShiftStopped = false;
    shiftLookPointOnce(keyCode);
    // Modal until Ctrl is let go: every further arrow press shifts again.
    for (;;) {
        int x = 0, y = 0, code = 0, pressed = 0;
        if (getInputEvent(&x, &y, &code, &pressed) == nullptr && code == 0 && gWindowSlots.empty()) break;
        if (code == kVkControl && !pressed) break;
        if (pressed && code >= kVkLeft && code <= kVkDown) shiftLookPointOnce(code);
    }
    sayLookShiftStopped();
}

void shiftLookPointRight() { shiftLookPoint(kVkLeft); }
void shiftLookPointLeft() { shiftLookPoint(kVkRight); }
void shiftLookPointDown() { shiftLookPoint(kVkUp); }
void shiftLookPointUp() { shiftLookPoint(kVkDown); }

// ---- mouse modes

namespace {

// A view drag started by a modifier held with a mouse button over a model window: the
// button is the one of the binding that was pressed (-1 left rotates, -2 middle zooms, -3
// right pans), and the drag shows the detail of mouseMode (0 wireframe, 1 without the
// faces model and 3D grid, 2 everything). In move mode 3 the drags go on while the
// modifier is held.
void dragViewWithModifier(int mouseMode) {
    const int menu = gMenuHit.menu, element = gMenuHit.element;
    if (menu < 0 || menu >= kMenuCount || element < 0 || element >= gMenuCounts[menu].buttons) return;
    const int button = gMenuPanels[menu].buttons[static_cast<size_t>(element)].keyCode;
    if (button < -3 || button > -1) return;
    // A press over the menu window moves no view.
    if (!isModelWindow(getEventWindow())) return;
    gMouseMode = mouseMode;
    manipulateViewWithMouse(button);
}

}  // namespace

void dragViewCtrl() { dragViewWithModifier(0); }
void dragViewAlt() { dragViewWithModifier(1); }
void dragViewShift() { dragViewWithModifier(2); }

void toggleWireframeMove() {
    if (gMoveMode != 0) {
        gMoveMode = 0;
        postMessage(1, "Wireframe moved directly~with mouse.", 1);
    } else {
        gMoveMode = 3;
        postMessage(1, "Wireframe moved with~key press and mouse.", 1);
    }
}

void toggleScatteredDataMove() {
    if (gMoveMode == 1) {
        gMoveMode = 3;
        postMessage(1, "Scattered data moved with~key press and mouse.", 1);
    } else {
        gMoveMode = 1;
        postMessage(1, "Scattered data moved~directly with mouse.", 1);
    }
}

void toggleFullModelMove() {
    if (gMoveMode == 2) {
        gMoveMode = 3;
        postMessage(1, "Full model moved with~key press and mouse.", 1);
    } else {
        gMoveMode = 2;
        postMessage(1, "Full model moved directly~with mouse.", 1);
    }
}

// ---------------------------------------------------------------- SCREEN

// The other SCREEN commands are in screen_commands.cpp, the POST DATA overlays in
// overlay_commands.cpp, titles and screen annotation in screen_annotation_commands.cpp.
