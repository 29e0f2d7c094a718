// The VIEW commands that change the view, and the placeholders of the others.
#include "viewer/commands/view_commands.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "viewer/commands/commands.h"
#include "viewer/menus/menu_system.h"
#include "viewer/scene/axis_labels.h"
#include "viewer/scene/property_set.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/state/vue_reader.h"
#include "viewer/state/vue_writer.h"
#include "viewer/scene/scene_units.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/redraw.h"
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

void changeZExaggeration(float exaggeration, const char* format) {
    setZExaggeration(exaggeration);
    showZExaggeration();
    redrawModelWindows(-1);
    postFormatted(format, gModelBounds.zExaggeration * unitRatio());
}

void rotateBy(float azimuthStep, float inclinationStep) {
    WindowRecord* record = eventWindow();
    if (record == nullptr) return;
    float azimuth = record->azimuth + azimuthStep;
    while (azimuth >= 360.0f) azimuth -= 360.0f;
    while (azimuth < 0.0f) azimuth += 360.0f;
    float inclination = record->inclination + inclinationStep;
    if (inclination > 90.0f) inclination = 90.0f;
    if (inclination < -90.0f) inclination = -90.0f;
    setAzimuth(azimuth, record->id);
    setInclination(inclination, record->id);
    if (record->id == kMainWindowId && gViewMenuHooks.setDialAngle != nullptr) {
        gViewMenuHooks.setDialAngle(0, 90.0f - azimuth, 1);
        gViewMenuHooks.setDialAngle(1, inclination, 1);
    }
    redrawModelWindows(record->id);
    if (azimuthStep > 0.0f) postFormatted("Azimuth increased to %g.", azimuth);
    if (azimuthStep < 0.0f) postFormatted("Azimuth decreased to %g.", azimuth);
    if (inclinationStep > 0.0f) postFormatted("Inclination increased to %g.", inclination);
    if (inclinationStep < 0.0f) postFormatted("Inclination decreased to %g.", inclination);
}

constexpr float kArrowStep = 10.0f;

void setLookAxis(int axis, double value) {
    WindowRecord* main = getWindowRecord(kMainWindowId);
    if (main == nullptr) return;
    double look[3] = {getLookCoordinate(*main, 0), getLookCoordinate(*main, 1), getLookCoordinate(*main, 2)};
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
    redrawModelWindows(kMainWindowId);
    const WindowRecord* main = getWindowRecord(kMainWindowId);
    postFormatted("Azimuth set to %g.", main != nullptr ? main->azimuth : azimuth);
}

void onInclinationDial(float inclination) {
    setInclination(inclination, kMainWindowId);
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
        platformBeep();
        showPrompt(1, "Z exaggeration must be~greater than 0.0!");
        showZExaggeration();
        return;
    }
    setZExaggeration(static_cast<float>(value / unitRatio()));
    redrawModelWindows(-1);
    postFormatted("Z exag set to %g.", value);
}

void onStretch() { changeZExaggeration(gModelBounds.zExaggeration * 1.25f, "Z exag increased to %g."); }
void onFlatten() { changeZExaggeration(gModelBounds.zExaggeration / 1.25f, "Z exag decreased to %g."); }

void onZoomIn() {
    WindowRecord* record = eventWindow();
    if (record == nullptr) return;
    setZoom(record->zoom * 0.85f, record->id);
    redrawModelWindows(record->id);
}

void onZoomOut() {
    WindowRecord* record = eventWindow();
    if (record == nullptr) return;
    setZoom(record->zoom / 0.85f, record->id);
    redrawModelWindows(record->id);
}

void onPerspective(int state) {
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

// Performs the reset of row id; 1 when something was reset.
int performReset(int id) {
    switch (id) {
        case 1:
            if (gVueApplyHooks.resetSlicePlanes == nullptr) return 0;
            gVueApplyHooks.resetSlicePlanes(1, 1);
            return 1;
        case 2:
            if (!gDisplaySettings.chairmode) return 0;
            gDisplaySettings.chairmode = 0;
            return 1;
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
        case 14: resetAxes(); return 1;
        case 15: resetDrapedImages(1); return 1;
        case 17: resetWellPositioning(1); return 1;
        case 19: resetCursor3d(1); return 1;
        default: return 0;  // the animation, Allan fault, 3D grid and whole-program resets are not built yet
    }
}

}  // namespace

std::vector<int> chooseResetRows() {
    std::vector<int> checked(21, 0);
    for (;;) {
        PopupMenu* list = popupCreate("Reset attributes");
        for (int id = 1; id <= 19; ++id) popupAddItem(list, kResetRows[id - 1], checked[id], id);
        popupAddItem(list, "---", -1, -100);
        popupAddItem(list, kResetRows[19], checked[20], 20);
        popupAddItem(list, "No more resets", -1, -101);
        const int choice = popupRunAtPointer(list);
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
    const int redrawSuppressed = gRedrawSuppressed;
    gRedrawSuppressed = 1;
    const std::vector<int> rows = chooseResetRows();
    int reset = 0;
    for (int id : rows) {
        // "All program attributes" is performed alone.
        if (id == 20) {
            postNotAvailableYet("All program attributes");
            break;
        }
        reset |= performReset(id);
    }
    gRedrawSuppressed = redrawSuppressed;
    if (!reset) return;
    redrawModelWindows(-1);
    if (gSceneHooks.initMenu != nullptr) gSceneHooks.initMenu(-1, 1);
    showPrompt(1, "Attributes reset.");
}

void onResetAllAttributes() { postNotAvailableYet("Reset of all attributes"); }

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
    redrawModelWindows(-1);
    if (gSceneHooks.initMenu != nullptr) gSceneHooks.initMenu(-1, 1);
    const size_t slash = path.find_last_of('/');
    postMessage(0, ((slash == std::string::npos ? path : path.substr(slash + 1)) + " read.").c_str(), 1);
}

void onSaveVue() {
    const char* extension = vueExtensionOfPrimary();
    char question[160];
    std::snprintf(question, sizeof question, "Please enter %s file name to~save, then press <return>:", extension);
    std::string answer;
    if (gSceneHooks.promptText == nullptr || gSceneHooks.promptText(question, answer) == 0 || answer.empty()) {
        postMessage(0, "Save vue file cancelled.", 1);
        return;
    }
    const std::string path = answer + extension;
    if (!confirmOverwrite(path, kMainWindowId)) {
        postMessage(0, "Save vue file cancelled.", 1);
        return;
    }
    if (writeVueFile(path.c_str(), 0) != 0) {
        postMessage(0, ("Current view saved to~" + quotedBaseName(path)).c_str(), 1);
    } else {
        platformBeep();
        postMessage(1, ("Error opening " + quotedBaseName(path) + "!").c_str(), 1);
    }
}
void onCloneView() { postNotAvailableYet("Clone view"); }

void rotateViewLeftKey() { rotateBy(kArrowStep, 0.0f); }
void rotateViewRightKey() { rotateBy(-kArrowStep, 0.0f); }
void tiltViewUpKey() { rotateBy(0.0f, kArrowStep); }
void tiltViewDownKey() { rotateBy(0.0f, -kArrowStep); }
void shiftLookPointRight() { postNotAvailableYet("Look point shift"); }
void shiftLookPointLeft() { postNotAvailableYet("Look point shift"); }
void shiftLookPointDown() { postNotAvailableYet("Look point shift"); }
void shiftLookPointUp() { postNotAvailableYet("Look point shift"); }
// The modifier drags are done by the model windows' own mouse handling; the menu's bindings
// only keep the keys from reaching other elements.
void dragViewCtrl() {}
void dragViewShift() {}
void dragViewAlt() {}
void toggleWireframeMove() { postNotAvailableYet("Wireframe move"); }
void toggleFullModelMove() { postNotAvailableYet("Full model move"); }
void toggleScatteredDataMove() { postNotAvailableYet("Scattered data move"); }

// ---------------------------------------------------------------- SCREEN

void onColorKeyDisplay() { postNotAvailableYet("Color key display"); }
void onEditColorKey() { postNotAvailableYet("Edit color key"); }
void onSliceMarkersDisplay(int state) {
    gDisplaySettings.slicemarkers = state;
    redrawModelWindows(-1);
}
void onChairMarkersActive(int state) {
    gDisplaySettings.chairaxmarkers = state;
    redrawModelWindows(-1);
}
void onEditTitles() { postNotAvailableYet("Edit titles"); }
void onAutoRemoveInfoBoxes(int) { postNotAvailableYet("Auto remove info boxes"); }
void onSelectScreenAnnotation() { postNotAvailableYet("Screen annotation"); }
void onScreenAnnotationDisplay(int) { postNotAvailableYet("Screen annotation"); }
void onSaveScreenAnnotation() { postNotAvailableYet("Screen annotation"); }
void onDoubleBufferMode(int) { postNotAvailableYet("Single buffer mode"); }
void onPushWindows() { postNotAvailableYet("Push"); }
void onPopWindows() { postNotAvailableYet("Pop"); }
void onGetPreviousFrame() { postNotAvailableYet("Get previous frame"); }
void onDeferredMode(int state) {
    if (state != 0) {
        gDeferredMode = 1;
    } else {
        gDeferredMode = 0;
        endDeferredMode();
        redrawModelWindows(-1);
    }
}
void onRedraw() { redrawModelWindows(-1); }
void onLineAntialiasing(int state) {
    gDisplaySettings.lineantialias = state;
    redrawModelWindows(-1);
}
void onChooseLogo() { postNotAvailableYet("Logo"); }
void onSingleBufferKey() { postNotAvailableYet("Single buffer mode"); }
int isScreenAnnotationFileNamed() { return 0; }

// ---------------------------------------------------------------- POST DATA overlays

void onSelectVerticalFaultFile() { postNotAvailableYet("Vertical fault files"); }
void onFaults(int) { postNotAvailableYet("Vertical fault files"); }
void onFaultCurtain(int) { postNotAvailableYet("Vertical fault files"); }
void onSelectPolygonFile() { postNotAvailableYet("Polygon files"); }
void onPolygons(int) { postNotAvailableYet("Polygon files"); }
void onPolygonCurtain(int) { postNotAvailableYet("Polygon files"); }
void onSelectWellDisplayFile() { postNotAvailableYet("Well display file choice"); }
void onSaveWellDisplayFile() { postNotAvailableYet("Well display saving"); }
void onWellDisplay(int state) {
    gDisplaySettings.bwdon = state;
    redrawModelWindows(-1);
}
void onSelectQueryProgram() { postNotAvailableYet("Data query programs"); }
int isVerticalFaultFileChosen() { return 0; }
int isPolygonFileChosen() { return 0; }
