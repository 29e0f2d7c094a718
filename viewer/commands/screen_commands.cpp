// The SCREEN menu's commands: the colour key and the info lines, markers, info boxes in
// small windows, full screen, buffers, pushing and popping the windows, the logo, deferred
// drawing and " Redraw". (The screen annotation and the titles have their own file.)
#include <string>

#include "platform/dialogs.h"
#include "platform/window.h"
#include "viewer/commands/command_lists.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/view_commands.h"
#include "viewer/menus/popup_menu.h"
#include "viewer/scene/color_key.h"
#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/info_box.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/overlay_boxes.h"
#include "viewer/shell/banner.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

namespace {

WindowRecord* eventRecord() {
    WindowRecord* record = getEventWindowRecord();
    return record != nullptr ? record : getWindowRecord(kMainWindowId);
}

void raiseAllChangeFlags() {
    for (int& flag : gChangeFlags) flag = 1;
}

// A full-screen change waiting for the end of deferred mode.
int gFullScreenPending = 0;
// " Get previous frame": the back buffer's image is on show.
int gBackBufferShown = 0;

const char* const kKindRows[6] = {"    Property", "    Zone", "    Z", "    Feature", "    Time", "    Uniform Data"};
const char* const kKindMessages[6] = {"Property color key displayed", "Zone color key displayed",
                                      "Z color key displayed",        "Feature color key displayed",
                                      "Time color key displayed",     "Uniform (data) color key displayed"};
const char* const kInfoLineRows[kInfoLineCount] = {
    "   Color key label", "   Primary / active-edit filenames", "   Active property / P units", "   Color table",
    "   Z exaggeration",  "   Azimuth",                         "   Inclination",                 "   X front cut",
    "   Y front cut",     "   Z front cut",                     "   X chair cut",                 "   Y chair cut",
    "   Z chair cut",     "   Coordinate axes",                 "   Color key borders",           "   XY units",
    "   Z units"};

}  // namespace

// ---------------------------------------------------------------- colour key

void onColorKeyDisplay() {
    WindowRecord* record = eventRecord();
    if (record == nullptr) return;
    const int id = record->id;
    const bool shown = record->infoBox.visible && !(isSmallMainWindow(id) && gModelSettings.autoRemoveInfoBoxes);
    PopupMenu* list = popupCreate("Color Key display");
    // Check rows show their marks only in a list that takes checks: the kind on show must be
    // seen checked. The list still closes at the first choice.
    list->multiSelect = 1;
    if (shown) {
        popupAddItem(list, "    Turn off", -1, 1);
        popupAddItem(list, "---", -1, kListKeySeparator);
    }
    int available = 0;
    for (int kind = 0; kind < 6; ++kind) {
        if (!isColorKindAvailable(kind)) continue;
        ++available;
        popupAddItem(list, kKindRows[kind], shown && record->colorKeyType == kind ? 1 : 0, kind + 2);
    }
    popupAddItem(list, "---", -1, kListKeySeparator);
    popupAddItem(list, "No selection", -1, kListKeyDone);
    // With one kind (or none) the key just switches on or off.
    int choice = 1;
    if (available >= 2) {
        choice = runCommandListOnce(list);
    } else {
        popupFree(list);
    }
    std::string message;
    if (choice == 1) {
        setInfoLineFlag(shown ? 0 : 1, id);
        message = shown ? "Color key turned off" : "Color key turned on";
    } else if (choice >= 2 && choice <= 7) {
        const int kind = choice - 2;
        // The kind already shown: nothing changes and nothing is drawn.
        if (shown && record->colorKeyType == kind) return;
        setInfoBoxFlag(kind, id);
        setInfoLineFlag(1, id);
        message = kKindMessages[kind];
    } else {
        showPrompt(1, " ");
        return;
    }
    raiseAllChangeFlags();
    if (shown || choice == 1 || getGlContext(id) == nullptr) {
        redrawModelWindows(id);
    } else {
        // A key coming on over an unchanged picture: only the box is drawn, over it.
        setLightingEnabled(0, id);
        drawInfoBox(record->colorKeyType, 1, id);
        setLightingEnabled(1, id);
        runAfterRedrawHooks();
    }
    showPrompt(1, message);
}

void onEditColorKey() {
    WindowRecord* record = eventRecord();
    if (record == nullptr) return;
    PopupMenu* list = popupCreate("Select color key info");
    list->sticky = 1;
    list->multiSelect = 1;
    for (int line = 0; line < kInfoLineCount; ++line) popupAddItem(list, kInfoLineRows[line], record->infoLines[line] ? 1 : 0, line + 1);
    popupAddItem(list, "---", -1, kListKeySeparator);
    popupAddItem(list, "Select all", -1, kListKeyAllOn);
    popupAddItem(list, "Deselect all", -1, kListKeyAllOff);
    popupAddItem(list, "Reset to defaults", -1, 1000);
    popupAddItem(list, "No more edits", -1, kListKeyDone);
    bool changed = false;
    for (;;) {
        const int choice = runCommandList(list);
        if (choice == 1000) {
            // At once, and kept even when the list is left without "No more edits".
            resetInfoLineFlags(*record);
            for (int line = 0; line < kInfoLineCount; ++line) popupSetItemState(list, line + 1, record->infoLines[line] ? 1 : 0);
            changed = true;
            continue;
        }
        if (choice == kListKeyDone) {
            for (int line = 0; line < kInfoLineCount; ++line) {
                int state = 0;
                popupFindItem(list, line + 1, &state, nullptr);
                if ((state == 1) != (record->infoLines[line] != 0)) changed = true;
                record->infoLines[line] = state == 1 ? 1 : 0;
            }
            break;
        }
        if (choice == kListKeySeparator) break;
    }
    popupFree(list);
    if (!changed) return;
    raiseAllChangeFlags();
    // The box takes the height of its new lines; one that now reaches past the window's
    // top or bottom comes back 20 pixels inside that edge.
    setInfoBoxSize(keyEntryCount(record->colorKeyType), *record);
    OverlayBox& box = record->infoBox;
    if (box.y + box.height > record->height)
        box.y = record->height - box.height - 20;
    else if (box.y < 0)
        box.y = 20;
    gFrameDrawn = 0;
    redrawModelWindows(record->id);
}

// ---------------------------------------------------------------- markers and info boxes

void onSliceMarkersDisplay(int state) {
    gDisplaySettings.slicemarkers = state;
    refreshAllWindows();
}

int isAnyChairModeOn() {
    return gDisplaySettings.chairmode != 0 || (gGrid3dModel != nullptr && gGrid3dModel->chairMode != 0) ? 1 : 0;
}

void onChairMarkersActive(int state) {
    if (state && !isAnyChairModeOn()) {
        platformBeep();
        gDisplaySettings.chairaxmarkers = 0;
        showMenuToggle(kMenuScreen, onChairMarkersActive, 0);
        postMessage(1, "Chair mode must be~turned on first!", 1);
        return;
    }
    gDisplaySettings.chairaxmarkers = state;
}

namespace {

// Whether the auto-remove switch decides something shown in the main window now: its info
// box while it counts as small, or a shown overlay box that small windows leave out.
bool autoRemoveShowsNow() {
    const WindowRecord* main = getWindowRecord(kMainWindowId);
    if (main == nullptr) return false;
    if (main->infoBox.visible && isSmallMainWindow(kMainWindowId)) return true;
    for (const OverlayBox& box : gOverlayBoxes)
        if (box.isShown() && box.isHiddenInSmallWindow(kMainWindowId)) return true;
    return false;
}

}  // namespace

void onAutoRemoveInfoBoxes(int state) {
    // Both tests need the switch on: switching on, it is set first; switching off, the
    // test is made while it is still on.
    bool visible = false;
    if (state) {
        gModelSettings.autoRemoveInfoBoxes = state;
        visible = autoRemoveShowsNow();
    } else {
        visible = autoRemoveShowsNow();
        gModelSettings.autoRemoveInfoBoxes = state;
    }
    if (visible) redrawModelWindows(kMainWindowId);
}

// ---------------------------------------------------------------- windows and buffers

void setFullScreen(int on) {
    if (isCloneWindow(getEventWindow())) {
        platformBeep();
        showMenuToggle(kMenuScreen, setFullScreen, gFullScreen);
        return;
    }
    switchFullScreen(on);
}

void switchFullScreen(int on) {
    gFullScreen = on ? 1 : 0;
    if (gRedrawSuppressed && gFullScreen) {
        gFullScreenPending = 1;
        return;
    }
    applyFullScreen();
}

void applyPendingFullScreen() {
    if (gFullScreenPending && !gRedrawSuppressed) applyFullScreen();
}

void applyFullScreen() {
    gFullScreenPending = 0;
    PlatformWindow main = getWindowHandle(kMainWindowId);
    if (main == nullptr) return;
    if (gFullScreen) {
        platformMaximizeWindow(main);
        // The boxes a view placed with full screen are fitted to the window the view asks
        // for, not to the one it replaces: the window's record takes its new size now,
        // before anything is drawn, not when the size message comes.
        updateWindowSize(kMainWindowId);
        if (const WindowRecord* record = getWindowRecord(kMainWindowId)) setWindowViewports(*record);
    } else {
        platformRestoreWindow(main);
    }
}

void onDoubleBufferMode(int) {
    WindowRecord* record = eventRecord();
    if (record == nullptr) return;
    const int wasDouble = record->doubleBuffered;
    record->doubleBuffered = wasDouble ? 0 : 1;
    record->needsSetup = 1;
    if (const WindowRecord* main = getWindowRecord(kMainWindowId))
        showMenuToggle(kMenuScreen, onDoubleBufferMode, main->doubleBuffered);
    redrawModelWindows(record->id);
    postMessage(0, wasDouble ? "Single buffer mode enabled." : "Double buffer mode enabled.", 1);
}

void onSingleBufferKey() { onDoubleBufferMode(0); }

void onPushWindows() {
    minimizeWindow(kMainWindowId);
    if (getWindowHandle(kMenuWindowId) != nullptr) minimizeWindow(kMenuWindowId);
}

void onPopWindows() {
    if (getWindowHandle(kMenuWindowId) != nullptr) restoreWindow(kMenuWindowId);
    restoreWindow(kMainWindowId);
}

void onGetPreviousFrame() {
    gBackBufferShown = gBackBufferShown ? 0 : 1;
    if (getWindowHandle(kMainWindowId) != nullptr) {
        saveGlContext();
        makeWindowCurrent(kMainWindowId);
        swapBuffers();
        restoreGlContext();
    }
    postMessage(0, gBackBufferShown ? "Back buffer image displayed." : "Front buffer image displayed.", 1);
}

// ---------------------------------------------------------------- deferred drawing

// While deferred, redraws are refused (gRedrawSuppressed) and placement and full screen wait
// (gDeferredMode) until " Redraw" or the end of the mode.
void onDeferredMode(int state) {
    gDeferredMode = state ? 1 : 0;
    gRedrawSuppressed = gDeferredMode;
    if (state) return;
    endDeferredMode();
    redrawModelWindows(-1);
}

void onRedraw() {
    const int suppressed = gRedrawSuppressed;
    const int deferred = gDeferredMode;
    gRedrawSuppressed = 0;
    gDeferredMode = 0;
    if (suppressed && gFullScreenPending) {
        gFullScreenPending = 0;
        const int shown = shownMenuToggle(kMenuScreen, setFullScreen);
        setFullScreen(shown >= 0 ? shown : gFullScreen);
    } else {
        WindowRecord* record = eventRecord();
        redrawModelWindows(record != nullptr ? record->id : -1);
    }
    gRedrawSuppressed = suppressed;
    gDeferredMode = deferred;
}

void onLineAntialiasing(int state) {
    gDisplaySettings.lineantialias = state;
    refreshAllWindows();
}

// ---------------------------------------------------------------- logo

void showLogo(int kind) {
    OverlayBox& box = gOverlayBoxes[kBoxLogo];
    gDisplaySettings.logo = kind;
    // Only the logo's own box is sized again: boxes the user dragged stay where they are.
    box.rescale();
    box.visible = box.baseVisible = kind != 0 ? 1 : 0;
}

void onChooseLogo() {
    PopupMenu* list = popupCreate("Select logo type");
    popupAddItem(list, "Offices label", -1, 2);
    popupAddItem(list, "Software label", -1, 3);
    popupAddItem(list, "---", -1, kListKeySeparator);
    popupAddItem(list, "Logo off", -1, 1);
    const int choice = runCommandListOnce(list);
    if (choice < 1 || choice > 3) return;
    showLogo(choice - 1);
    if (choice == 1) {
        redrawModelWindows(kMainWindowId);
        return;
    }
    if (getGlContext(kMainWindowId) != nullptr)
        drawLogo(1, kMainWindowId);
    else
        redrawModelWindows(kMainWindowId);
}
