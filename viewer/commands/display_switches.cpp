// The plain display switches of the menus.
#include "viewer/commands/display_switches.h"

#include "scatter/glyph_roles.h"
#include "scatter/model_data.h"
#include "viewer/commands/command_lists.h"
#include "viewer/scene/overlay_boxes.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_records.h"
#include "viewer/scene/model_lists.h"
#include "viewer/shell/animation.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

namespace {

ModelData* activeData() { return dynamic_cast<ModelData*>(gActiveEditFile); }

void redrawAll() {
    gFrameDrawn = 0;
    redrawModelWindows(-1);
}

// A refused toggle of menu at y goes back to off and is shown so.
void resetToggle(int menu, int y) {
    if (!isMenuBuilt(menu)) return;
    MenuPanel& panel = gMenuPanels[menu];
    for (int i = 0; i < gMenuCounts[menu].toggles; ++i) {
        if (panel.toggles[i].y != y) continue;
        panel.toggles[i].state = 0;
        if (gCurrentMenu == menu) showMenu(menu, 0);
    }
}

// The earthquake switches share their check: 1 when the switch may take the value.
int checkFocalMechanisms(int toggleY) {
    const char* refusal = nullptr;
    if (gActiveEditFile == nullptr)
        refusal = "A data file is not~currently selected.";
    else if (!activeFileHasFocalAxes())
        refusal = "One or more necessary~azim / plunge fields~do not exist.";
    if (refusal == nullptr) return 1;
    beep();
    // Put back to off: the switch did not change.
    resetToggle(21, toggleY);
    postMessage(1, refusal, 1);
    return 0;
}

}  // namespace

int activeFileHasFocalAxes() {
    ModelData* data = activeData();
    return data != nullptr && data->focalMechanism && data->focalMechanism->hasAllAxes() ? 1 : 0;
}

int activeFileHasWellDeviation() {
    ModelData* data = activeData();
    return data != nullptr && data->wellDeviation && data->wellDeviation->hasAny() ? 1 : 0;
}

void onEarthquakeFaultPlanes(int state) {
    if (!checkFocalMechanisms(577)) return;
    gDisplaySettings.eqplanes = state != 0 ? 1 : 0;
    redrawAll();
}

void onTnpAxes(int state) {
    if (!checkFocalMechanisms(542)) return;
    gDisplaySettings.eqaxes = state != 0 ? 1 : 0;
    redrawAll();
}

void onShadeCursor3d(int state) {
    gDisplaySettings.curs3dshade = state != 0 ? 1 : 0;
    if (isMenuBuilt(20)) {
        initMenu(20, 1);
        if (gCurrentMenu == 20) showMenu(20, 0);
    }
    if (gModelSettings.cursor3d) redrawAll();
}

void onCursor3dScalebar(int state) {
    gDisplaySettings.curs3daxes = state != 0 ? 1 : 0;
    if (gModelSettings.cursor3d) redrawAll();
}

void onAxes(int state) {
    gDisplaySettings.axes = state != 0 ? 1 : 0;
    redrawAll();
}

void onRotationAxes(int state) {
    gDisplaySettings.axesrot = state == 1 ? 1 : 0;
    redrawAll();
}

void setTimeInfoBox(int state) {
    // Only a file animated by time has a time box; the toggle shows the setting again.
    if (!canAnimateTime()) {
        showMenuToggle(kMenuAnimation, setTimeInfoBox, timeBoxOnShow() ? 1 : 0);
        return;
    }
    gDisplaySettings.timeinfowin = state != 0 ? 1 : 0;
    if (gDisplaySettings.timeinfowin) {
        drawTimeBoxInFrame(1);
        return;
    }
    gFrameDrawn = 0;
    redrawModelWindows(gMainWindowId);
}
