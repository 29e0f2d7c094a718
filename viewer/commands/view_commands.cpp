// The VIEW commands that change the view, and the placeholders of the others.
#include "viewer/commands/view_commands.h"

#include <cstdio>
#include <string>

#include "platform/dialogs.h"
#include "viewer/commands/commands.h"
#include "viewer/scene/scene_units.h"
#include "viewer/shell/messages.h"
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
        gViewMenuHooks.setDialAngle(0, azimuth, 1);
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

void onLookPointToCursor() { postNotAvailableYet("Look point to 3D cursor"); }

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

void onResetAttributes() { postNotAvailableYet("Reset attributes"); }
void onResetAllAttributes() { postNotAvailableYet("Reset of all attributes"); }
void onReadVue() { postNotAvailableYet("Read vue"); }
void onSaveVue() { postNotAvailableYet("Save vue"); }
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
