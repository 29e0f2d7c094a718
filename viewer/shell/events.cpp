// Input events, the cursor and the model-window button dispatch.
#include "viewer/shell/events.h"

#include "viewer/shell/banner.h"

#include <GL/gl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/events.h"
#include "platform/keys.h"
#include "platform/process.h"
#include "viewer/color_editor/color_editor_draw.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/slice_drag.h"
#include "viewer/scene/color_key.h"
#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/info_box.h"
#include "viewer/scene/overlay_boxes.h"
#include "viewer/menus/menu_system.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/sync.h"

int gTwoButtonMouse = 0;
// A plain drag moves the full model, the same detail as the mouse mode's start value.
int gMoveMode = 2;
int gMouseMode = 2;
int gPopupOpen = 0;

namespace {

int gCursorShape = 0;

// The getter families differ in a few points (see the header).
enum class Getter { Main, ColorEditor, Popup };

// Mouse capture taken by a getter family on a press, released on the next release.
bool gCaptured[3] = {false, false, false};

bool& capturedBy(Getter getter) { return gCaptured[static_cast<int>(getter)]; }

// Sleep between idle polls of an active synchronisation input.
constexpr int kIdlePollCentiseconds = 20;

// With nothing waiting: polls the synchronisation inputs. True when the caller must look
// again (a poll ran); false when it may wait for the next message.
bool pollSynchronisation(Getter getter) {
    if (gPopupOpen || gManipulationFrame) return false;
    const bool directory = isSyncInputActive() != 0;
    const bool link = isSocketSyncInputActive() && (getter != Getter::Main || gSyncState == 1);
    // A link that only listens applies nothing yet, but what its receiver has to say (a
    // refused connection) is said now; its thread wakes the wait for it.
    if (isSocketSyncInputActive() && !link) takeSocketSyncNotices();
    if (!directory && !link) return false;
    // Both roads are polled on every pass, so that a directory in use never shuts out the
    // link, nor the other way.
    int waitingInDirectory = 0, waitingOnLink = 0;
    const bool fromDirectory = directory && pollSyncInputDir(&waitingInDirectory) != 0;
    const bool fromLink = link && pollSocketSyncInput(&waitingOnLink) != 0;
    if (fromDirectory || fromLink) return true;
    if (waitingInDirectory + waitingOnLink < 1) sleepCentiseconds(kIdlePollCentiseconds);
    return true;
}

// Makes the window current with its viewport at its size.
void prepareWindow(int id, int width, int height) {
    makeWindowCurrent(id);
    glViewport(0, 0, width, height);
}

// Paint handling of the getters. True when the wait ends with an empty event.
bool handlePaint(const PlatformMessage& message, int id, Getter getter) {
    if (getter == Getter::Main && id == kColorEditorWindowId) {
        // The colour editor draws itself anew (while a run has it open).
        repaintColorEditor();
        platformDispatchMessage(message);
        return gFileCycle != nullptr;
    }
    if (getter == Getter::Main && gFileCycle == nullptr) {
        drawBanner();
        paintMenuWindow(0);
        platformDispatchMessage(message);
        return false;
    }
    if (getter == Getter::Popup && (id == kMenuWindowId || id == kMenuTwinWindowId)) {
        // A list open over the menus: the menu uncovered by another window is drawn again.
        updateWindowSize(id);
        const WindowGeometry& geometry = id == kMenuWindowId ? gMenuWindowGeometry : gMenuTwinGeometry;
        prepareWindow(id, geometry.width, geometry.height);
        if (id == kMenuWindowId) paintMenuWindow(1);
        else paintMenuTwinWindow(1);
    } else if (getter != Getter::Main &&
               (id == kMenuWindowId || id == kMenuTwinWindowId || id == kColorEditorWindowId)) {
        // The colour editor's and the pop-ups' loops draw these windows themselves.
        updateWindowSize(id);
    } else if (id == kMenuWindowId || id == kMenuTwinWindowId) {
        updateWindowSize(id);
        const WindowGeometry& geometry = id == kMenuWindowId ? gMenuWindowGeometry : gMenuTwinGeometry;
        prepareWindow(id, geometry.width, geometry.height);
        if (id == kMenuWindowId) paintMenuWindow(1);
        else paintMenuTwinWindow(1);
    } else if (id >= 0 && isModelWindow(id) && gModelTransform.space() != nullptr) {
        updateWindowSize(id);
        WindowRecord* record = getWindowRecord(id);
        prepareWindow(id, record->width, record->height);
        // A repaint draws the same picture again: the message it wiped with its own
        // "Rendering..." comes back, so that no load error or answer is lost to it, unless the
        // frame said something of its own (a view it could not send), which is newer.
        const std::string shown = shownMessageText();
        const long long said = saidMessageMark();
        redrawModelWindows(id);
        if (!saidSince(said) && !isBlankMessage(shown) && shownMessageText() != shown) {
            showMessageBoxAgain(shown, 0);
        }
    }
    platformDispatchMessage(message);
    return getter == Getter::Main ? gFileCycle != nullptr : false;
}

// The window's client origin (top-down) for storeEventOrigin.
void storeOriginOf(PlatformWindow window, int id) {
    int x = 0, top = 0, width = 0, height = 0;
    if (platformGetClientRect(window, x, top, width, height)) storeEventOrigin(id, x, top);
}

// The common loop of the getters.
PlatformWindow getEvent(Getter getter, int* x, int* y, int* code, int* pressed) {
    for (;;) {
        PlatformMessage message;
        if (!platformPeekMessage(message, false)) {
            if (pollSynchronisation(getter)) continue;
            // A repaint's redraw while the main loop waits is an action of its own: what it
            // noted for the box is shown before the wait goes on.
            if (getter == Getter::Main && isMainLoopWaiting()) showNoticesAfterAction();
            platformWaitMessage(-1);
            continue;
        }
        platformPeekMessage(message, true);
        int id = getWindowIdOfHandle(message.window);
        if (getter == Getter::Main && id != -1) setEventWindow(id);
        *x = *y = *code = *pressed = 0;
        switch (message.type) {
        case kMsgPaint:
            if (handlePaint(message, id, getter)) return message.window;
            break;
        case kMsgKeyDown:
        case kMsgSysKeyDown:
            *code = message.key;
            *pressed = 1;
            if (getter == Getter::Main) platformRemoveCharMessage(message.window);
            if (getter == Getter::Popup) {
                *x = getCursorPosition(0);
                *y = getCursorPosition(1);
            }
            platformDispatchMessage(message);
            return message.window;
        case kMsgKeyUp:
        case kMsgSysKeyUp:
            *code = message.key;
            // Print Screen sends only its release: the main getter reports it as a press.
            *pressed = getter == Getter::Main && message.key == kVkSnapshot ? 1 : 0;
            if (getter == Getter::Popup) {
                *x = getCursorPosition(0);
                *y = getCursorPosition(1);
            }
            platformDispatchMessage(message);
            return message.window;
        case kMsgButtonDown:
            platformCaptureMouse(true);
            capturedBy(getter) = true;
            *x = message.screenX;
            *y = gWorkAreaHeight - message.screenY;
            *code = buttonCodeOfButton(message.button);
            *pressed = 1;
            storeOriginOf(message.window, id);
            platformDispatchMessage(message);
            return message.window;
        case kMsgButtonUp:
            if (capturedBy(getter)) {
                platformCaptureMouse(false);
                capturedBy(getter) = false;
            }
            *x = message.screenX;
            *y = gWorkAreaHeight - message.screenY;
            *code = buttonCodeOfButton(message.button);
            *pressed = 0;
            storeOriginOf(message.window, id);
            platformDispatchMessage(message);
            return message.window;
        case kMsgQuit:
            // A window went (the colour editor's, a clone, a pop-up): the wait ends with an
            // empty event, so that a loop waiting on that window sees it gone.
            return message.window;
        case kMsgWake:
            // A close request waits for the main loop: its wait ends with an event without
            // a code, from the main model window (an event without a window would tell a
            // waiting loop that its window went).
            if (getter == Getter::Main && isProgramExitRequested()) return getWindowHandle(gMainWindowId);
            break;
        case kMsgMouseMove:
            if (getter == Getter::Popup) {
                *x = static_cast<int>(static_cast<float>(message.x) / gScreenScaleX);
                *y = static_cast<int>(static_cast<float>(gWorkAreaHeight - message.y) / gScreenScaleY);
                return message.window;
            }
            platformDispatchMessage(message);
            break;
        default:
            platformDispatchMessage(message);
            break;
        }
    }
}

}  // namespace

// ---- getters ---------------------------------------------------------------------------------

PlatformWindow getInputEvent(int* x, int* y, int* code, int* pressed) {
    return getEvent(Getter::Main, x, y, code, pressed);
}

PlatformWindow getColorEditorEvent(int* x, int* y, int* code, int* pressed) {
    return getEvent(Getter::ColorEditor, x, y, code, pressed);
}

PlatformWindow getPopupInputEvent(int* x, int* y, int* code, int* pressed) {
    return getEvent(Getter::Popup, x, y, code, pressed);
}

int pollInputEvent() {
    PlatformMessage message;
    while (platformPeekMessage(message, false)) {
        switch (message.type) {
        case kMsgPaint:
            platformPeekMessage(message, true);
            platformDispatchMessage(message);
            break;
        case kMsgKeyDown:
        case kMsgKeyUp:
        case kMsgSysKeyDown:
        case kMsgSysKeyUp:
            return message.key;
        case kMsgButtonDown:
        case kMsgButtonUp:
            return buttonCodeOfButton(message.button);
        default:
            platformPeekMessage(message, true);
            break;
        }
    }
    return 0;
}

PlatformWindow getClickEvent(int* x, int* y, int* code, int* pressed) {
    PlatformWindow window = getInputEvent(x, y, code, pressed);
    if (*pressed && *code < 0) *code = resolveButtonChord(*code);
    return window;
}

int resolveButtonChord(int code) {
    int x = 0, y = 0, eventCode = 0, pressed = 0;
    if (gTwoButtonMouse && (code == -1 || code == -3)) {
        int other = code == -1 ? -3 : -1;
        bool firstDown = true, otherDown = false, chord = false;
        while (firstDown || otherDown) {
            getColorEditorEvent(&x, &y, &eventCode, &pressed);
            if (eventCode == other) {
                if (pressed) chord = true;
                otherDown = pressed != 0;
            } else if (eventCode == code && !pressed) {
                firstDown = false;
            }
        }
        return chord ? -2 : code;
    }
    do {
        getColorEditorEvent(&x, &y, &eventCode, &pressed);
    } while (!(eventCode == code && !pressed));
    return code;
}

void waitForChar(int* character, int* got) {
    // A window that asks to be painted meanwhile is painted once the typing is over: its
    // request is made again with the character, so the next reader of the queue sees it.
    std::vector<PlatformWindow> unpainted;
    PlatformMessage message;
    for (;;) {
        platformGetMessage(message);
        if (message.type == kMsgPaint) {
            if (std::find(unpainted.begin(), unpainted.end(), message.window) == unpainted.end()) {
                unpainted.push_back(message.window);
            }
            continue;
        }
        if (message.type == kMsgChar) {
            *character = message.character;
            *got = 1;
            for (PlatformWindow window : unpainted) {
                if (platformIsWindow(window)) platformInvalidateWindow(window);
            }
            return;
        }
    }
}

int buttonCodeOfButton(int button) {
    switch (button) {
    case 1: return -1;
    case 2: return -2;
    case 3: return -3;
    default: return -4;
    }
}

void storeEventOrigin(int id, int originX, int originYFromTop) {
    if (id == kMenuWindowId || id == kMenuTwinWindowId || id == kColorEditorWindowId) {
        WindowGeometry& geometry = id == kMenuWindowId        ? gMenuWindowGeometry
                                   : id == kMenuTwinWindowId ? gMenuTwinGeometry
                                                             : gColorEditorGeometry;
        geometry.x = originX;
        geometry.y = gWorkAreaHeight - geometry.height - originYFromTop;
    } else if (id >= 0 && isModelWindow(id)) {
        WindowRecord* record = getWindowRecord(id);
        record->x = originX;
        record->y = gWorkAreaHeight - record->height - originYFromTop;
    }
}

// ---- cursor --------------------------------------------------------------------------------

int getCursorPosition(int axis) {
    int x = 0, y = 0;
    platformGetCursorPosition(x, y);
    return axis == 0 ? x : gWorkAreaHeight - y;
}

int getCursorPositionNow(int axis) {
    int x = 0, y = 0;
    platformQueryCursorPosition(x, y);
    return axis == 0 ? x : gWorkAreaHeight - y;
}

int getCursorVirtualPosition(int axis) {
    const WindowGeometry& menu = gMenuWindowGeometry;
    const WindowRecord& main = *getWindowRecord(gMainWindowId);
    if (axis != 0) {
        int y = getCursorPosition(1);
        if (menu.height > 0 && y >= menu.y && y <= menu.y + menu.height) {
            return static_cast<int>(static_cast<float>(y - menu.y) / static_cast<float>(menu.height) * 1024.0f);
        }
        if (main.height > 0 && y >= main.y && y <= main.y + main.height) {
            return static_cast<int>(static_cast<float>(y - main.y) / static_cast<float>(main.height) * 1024.0f);
        }
        return y;
    }
    int x = getCursorPosition(0);
    if (menu.width > 0 && x >= menu.x && x <= menu.x + menu.width) {
        return static_cast<int>(970.0f + static_cast<float>(x - menu.x) / static_cast<float>(menu.width) * 310.0f);
    }
    if (main.width > 0 && x >= main.x && x <= main.x + main.width) {
        return static_cast<int>(static_cast<float>(x - main.x) / static_cast<float>(main.width) * 970.0f);
    }
    return x;
}

void warpCursor(int axis, int, int value) {
    int x = 0, y = 0;
    platformGetCursorPosition(x, y);
    if (axis == 0) platformWarpCursor(value, y);
    else platformWarpCursor(x, gWorkAreaHeight - value);
}

int isPrintableKey(int code) {
    if (code >= 32 && code < 127) return 1;
    // Letters beyond ASCII come as the Unicode code points of the text the window system gives.
    return code >= 0xA0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF) ? 1 : 0;
}

void setCursorShape(int shape) {
    gCursorShape = shape;
    switch (shape) {
    case 0:
    case 24: platformSetCursorShape(kCursorArrow); break;
    case 20:
    case 21: platformSetCursorShape(kCursorWait); break;
    case 22: platformSetCursorShape(kCursorCross); break;
    default: break;
    }
}

int getCursorShape() { return gCursorShape; }

void setCursorShapeCallback(int shape, int) { setCursorShape(shape); }

// ---- model-window buttons --------------------------------------------------------------------

void dispatchModelWindowButton(int x, int y, int code) {
    menuClearHighlight();
    showPrompt(0, " ");
    int id = getEventWindow();
    makeWindowCurrent(id);
    WindowRecord& record = *getWindowRecord(id);
    if (gMoveMode >= 0 && gMoveMode <= 2) {
        gMouseMode = gMoveMode;
        manipulateViewWithMouse(code);
        return;
    }
    if (gMoveMode != 3) return;
    if (code == -3) {
        if (pickCursorPoint(record, x, y, code) == 0 && gTwoButtonMouse) pickDataPoint(record, x, y, -3);
    } else if (code == -2) {
        pickDataPoint(record, x, y, -2);
    } else if (code == -1) {
        doModelWindowAction(record, x, y);
    }
}

int pickCursorPoint(WindowRecord& record, int x, int y, int code) {
    if (!hasActiveEditFile()) return 0;
    int windowX = x - record.x;
    int windowY = y - record.y;
    const int mode = activeEditMode();
    if (mode == 2) {
        int hit = pickSurfacePoint(windowX, windowY, code, 0);
        if (hit) digitizeAtCursor();
        return hit;
    }
    // Every other edit works on a picked point.
    if (mode != 0) return handleDataEditPick(windowX, windowY) > 0 ? 1 : 0;
    if (gDataFileList != nullptr && gDataFileList->count() > 0 && handleOverlayPress(windowX, windowY) > 0) {
        return 1;
    }
    if (areCursorMarksShown()) return pickCursorMark(windowX, windowY) > 0 ? 1 : 0;
    return 0;
}

namespace {

// The info box of a model window under a window point, among the windows whose border
// switch is borders; a main window too small for info boxes is passed over.
WindowRecord* findInfoBoxAt(int x, int y, int borders) {
    for (int id = gMainWindowId; id != -1; id = getNextModelWindow(id)) {
        WindowRecord* candidate = getWindowRecord(id);
        if ((candidate->infoLines[kInfoBorders] != 0) != (borders != 0)) continue;
        if (isSmallMainWindow(id)) continue;
        if (candidate->infoBox.contains(x, y)) return candidate;
    }
    return nullptr;
}

}  // namespace

int pickDataPoint(WindowRecord& record, int x, int y, int code) {
    const int windowX = x - record.x;
    const int windowY = y - record.y;
    const int button = -code;
    if (record.id == gMainWindowId) {
        int kind = -1, index = 0;
        if (pickScreenAnnotationItem(windowX, windowY, &kind, &index)) {
            dragScreenAnnotationItem(windowX, windowY, button, kind, index);
            return 1;
        }
    }
    for (OverlayBox& box : gOverlayBoxes) {
        if (box.isHiddenInSmallWindow(record.id) || !box.contains(windowX, windowY)) continue;
        box.drag(windowX, windowY, button);
        redrawModelWindows(record.id);
        return 1;
    }
    WindowRecord* owner = findInfoBoxAt(windowX, windowY, 1);
    if (owner == nullptr) {
        if (isSurfaceSnapOn() && pickSurfacePoint(windowX, windowY, code, 1)) return 1;
        if (isCursorAxisPickOn() && pickCursorAxis(windowX, windowY)) return 1;
        owner = findInfoBoxAt(windowX, windowY, 0);
    }
    if (owner == nullptr) return 0;
    owner->infoBox.drag(windowX, windowY, button);
    // The other eye's key in side-by-side stereo goes with it.
    placeInfoBox(*owner, owner->infoBox.x, owner->infoBox.y);
    gFrameDrawn = 0;
    redrawModelWindows(record.id);
    return 1;
}

int doModelWindowAction(WindowRecord& record, int x, int y) {
    // The cut drags need the MANIPULATE menu's slice selection; plane picking of a 3D grid
    // moves its planar slices whatever menu is on show (the 3D GRID menu, where it is
    // switched on, as a rule).
    const bool planePicking = gGridPlanePick && gGrid3dModel != nullptr;
    if (!planePicking && !isSliceSelectionActive() && !isSliceDragSelected()) {
        beep();
        return 0;
    }
    // A drag that moved nothing draws nothing, so that what it said stays (a planar slice
    // moved while it is not shown).
    if (!followSliceDrag(x - record.x, y - record.y)) return 0;
    redrawModelWindows(-1);
    if (!planePicking && gSliceTargetGrid && gGrid3dModel != nullptr &&
        gGrid3dModel->modeInEffect() == kGrid3dSlicesOnly) {
        clearMessages();
        showPrompt(1, "Warning: Slicing change~for 3D grid not visible until~a rendering mode is set.");
    }
    return 1;
}

// ---- companion programs ------------------------------------------------------------------------

int waitForChildOrEscape(int processId) {
    if (getWindowHandle(gMainWindowId) == nullptr) return platformWaitProcess(processId);
    for (;;) {
        const int status = platformPollProcess(processId);
        if (status != -2) return status;
        if (pollInputEvent() != 0) {
            int x = 0, y = 0, key = 0, pressed = 0;
            getInputEvent(&x, &y, &key, &pressed);
            if (key == kVkEscape && pressed) {
                platformTerminateProcess(processId);
                return kChildStoppedByUser;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
