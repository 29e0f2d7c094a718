// Rotate, zoom and pan drags of the model windows.
#include "viewer/shell/mouse_view.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/events.h"
#include "platform/keys.h"
#include "viewer/scene/vectors.h"
#include "viewer/shell/events.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/sync.h"
#include "viewer/state/vue_reader.h"
#include "viewer/state/vue_value_bounds.h"

namespace {

enum class Drag { Rotate, Zoom, Pan };

void (*gDragStepHook)(int step) = nullptr;

// Codes a loop ends with: a button release -1..-3, a press 1..3, a modifier release
// kModifierEnd + key.
constexpr int kModifierEnd = 0x100;

int modifierKeyOfMode(int mode) {
    switch (mode) {
    case 0: return kVkControl;
    case 1: return kVkMenu;
    default: return kVkShift;
    }
}

bool isModifierRelease(const PlatformMessage& message) {
    if (message.type != kMsgKeyUp && message.type != kMsgSysKeyUp) return false;
    return message.key == modifierKeyOfMode(gMouseMode);
}

// The code with which a message ends the loop of a drag, 0 when it does not.
int endingCode(Drag drag, const PlatformMessage& message) {
    const int own = drag == Drag::Rotate ? 1 : drag == Drag::Zoom ? 2 : 3;
    if (message.type == kMsgButtonUp && message.button == own) return -own;
    if (gTwoButtonMouse) {
        switch (drag) {
        case Drag::Rotate:
            if (message.type == kMsgButtonDown && message.button == 3) return 3;
            break;
        case Drag::Zoom:
            if (message.type == kMsgButtonUp && (message.button == 1 || message.button == 3)) return -message.button;
            break;
        case Drag::Pan:
            if (message.type == kMsgButtonDown && message.button == 1) return 1;
            break;
        }
    }
    if (gMoveMode == 3 && isModifierRelease(message)) return kModifierEnd + message.key;
    return 0;
}

void raiseChangeFlags(std::initializer_list<int> flags) {
    for (int flag : flags) gChangeFlags[flag] = 1;
}

void applyRotate(int id, int dx, int dy) {
    WindowRecord& record = *getWindowRecord(id);
    float azimuth = record.azimuth, inclination = record.inclination;
    rotateViewStep(azimuth, inclination, dx, dy, record.width, record.height);
    setAzimuth(azimuth, id);
    setInclination(inclination, id);
    raiseChangeFlags({5, 6, 7, 8, 9});
    if (id == gMainWindowId && gViewMenuHooks.setDialAngle != nullptr) {
        gViewMenuHooks.setDialAngle(0, 90.0f - azimuth, 1);
        gViewMenuHooks.setDialAngle(1, inclination, 1);
    }
}

// Whether the zoom or pan drag under way met an end of the zoom's or the look point's range.
bool gZoomDragStopped = false;
bool gPanDragStopped = false;

// Said once the drag is over: a message posted during it would go with its next frame.
void sayDragStopped(Drag drag) {
    bool& stopped = drag == Drag::Zoom ? gZoomDragStopped : gPanDragStopped;
    if (drag == Drag::Rotate || !stopped) return;
    stopped = false;
    char text[96];
    if (drag == Drag::Zoom) {
        const double largest = largestSettingFactor();
        std::snprintf(text, sizeof text, "Zoom must be~between %g and %g", 1.0 / largest, largest);
    } else {
        std::snprintf(text, sizeof text, "Look point must be~between %g and %g", settingRangeMinimum("xlookpoint"),
                      settingRangeMaximum("xlookpoint"));
    }
    postMessage(1, text, 1);
}

void applyZoom(int id, int dxPrevious, int dyPrevious) {
    // The drag stops at the ends of the zoom's range; it says so when it ends.
    bool limited = false;
    float zoom = limitZoom(zoomViewStep(getWindowRecord(id)->zoom, dxPrevious, dyPrevious), &limited);
    if (limited) gZoomDragStopped = true;
    setZoom(zoom, id);
    if (id == gMainWindowId && gDisplaySettings.axeslabels && gViewMenuHooks.setAxisLabelEntryAvailable != nullptr) {
        gViewMenuHooks.setAxisLabelEntryAvailable(zoom >= 1.0f ? 1 : 0);
    }
}

void applyPan(int id, int dx, int dy) {
    const WindowRecord& record = *getWindowRecord(id);
    double look[3] = {record.lookX, record.lookY, record.lookZ};
    panViewStep(look, record.azimuth, record.inclination, record.zoom, dx, dy);
    // The drag stops at the ends of the look point's range; it says so when it ends.
    bool limited = false;
    limitLookPoint(look, &limited);
    if (limited) gPanDragStopped = true;
    setLookPoint(look[0], look[1], look[2], 0, id);
    raiseChangeFlags({7, 8, 9});
    if (id == gMainWindowId && gViewMenuHooks.setLookField != nullptr) {
        for (int axis = 0; axis < 3; ++axis) {
            gViewMenuHooks.setLookField(axis, getLookCoordinate(*getWindowRecord(id), axis));
        }
    }
}

// A window without a GL context (not made yet, or gone) has no view to drag.
bool isDraggable(int id) { return getWindowHandle(id) != nullptr && getGlContext(id) != nullptr; }

int dragWindowId() {
    int id = getEventWindow();
    return isModelWindow(id) && getWindowHandle(id) != nullptr ? id : gMainWindowId;
}

// The loop all three drags share: follow the pointer until an ending message.
int runDragLoop(Drag drag) {
    const int id = dragWindowId();
    const int ownRelease = drag == Drag::Rotate ? -1 : drag == Drag::Zoom ? -2 : -3;
    if (!isDraggable(id)) return ownRelease;
    int previousX = getCursorPosition(0), previousY = getCursorPosition(1);
    for (int step = 0;; ++step) {
        if (gDragStepHook != nullptr) gDragStepHook(step);
        gManipulationFrame = 1;
        int x = getCursorPosition(0), y = getCursorPosition(1);
        bool moved = x != previousX || y != previousY;
        if (moved) {
            switch (drag) {
            case Drag::Rotate: applyRotate(id, x - previousX, previousY - y); break;
            case Drag::Zoom: applyZoom(id, previousX - x, previousY - y); break;
            case Drag::Pan: applyPan(id, x - previousX, y - previousY); break;
            }
            previousX = x;
            previousY = y;
            redrawModelWindows(id);
        }
        PlatformMessage message;
        if (!platformPeekMessage(message, false)) {
            // Nothing waits: poll the pointer again soon without spinning the processor.
            if (!moved) platformSleepMilliseconds(2);
            continue;
        }
        int code = endingCode(drag, message);
        platformPeekMessage(message, true);
        if (code == 0) continue;

        gManipulationFrame = 0;
        sayDragStopped(drag);
        if (gMouseMode == 2) {
            // The synchronisation peers get the view once, now that the drag is over.
            if (gFrameHooks.isSyncOutputActive != nullptr && gFrameHooks.isSyncOutputActive()) {
                redrawModelWindows(id);
            } else if (isWellToolboxLinked() && gFrameHooks.writeToolboxVue != nullptr) {
                gFrameHooks.writeToolboxVue();
            }
        }
        return code;
    }
}

// Move mode 3 with the modifier still held: the next press starts the next drag. Returns the
// button code (-1..-3) of that drag, or 0 when the modifier was released. previousButton is
// the drag that began in this wait before (0 for none).
int waitForNextDrag(int previousButton) {
    for (;;) {
        PlatformMessage message;
        platformGetMessage(message);
        if (isModifierRelease(message)) return 0;
        if (message.type == kMsgButtonDown && message.button >= 1 && message.button <= 3) return -message.button;
        // An unrelated key released right after a drag began: that drag goes on.
        if ((message.type == kMsgKeyUp || message.type == kMsgSysKeyUp) && previousButton != 0) {
            return previousButton;
        }
    }
}

}  // namespace

// ---- steps ---------------------------------------------------------------------------------------

void rotateViewStep(float& azimuth, float& inclination, int dx, int dy, int width, int height) {
    if (width > 0) {
        azimuth -= static_cast<float>(dx) / static_cast<float>(width) * 360.0f;
        if (azimuth >= 360.0f) azimuth -= 360.0f;
        if (azimuth <= 0.0f) azimuth += 360.0f;
    }
    if (height > 0) {
        inclination -= static_cast<float>(dy) / static_cast<float>(height) * 180.0f;
        if (inclination > 90.0f) inclination = 90.0f;
        if (inclination < -90.0f) inclination = -90.0f;
    }
}

float zoomViewStep(float zoom, int dxPrevious, int dyPrevious) {
    int d = std::abs(dxPrevious) > std::abs(dyPrevious) ? dxPrevious : dyPrevious;
    float result = zoom * static_cast<float>(std::pow(0.85, d / 40.0));
    return result > 0.0f ? result : 1e-7f;
}

void panViewStep(double look[3], float azimuth, float inclination, float zoom, int dx, int dy) {
    double k = gDisplaySettings.perspective ? 2.5 : 2.5 * 0.85 * 0.1 / 40.0;
    double d = zoom * gModelBounds.viewRadius;
    double ze = gModelBounds.zExaggeration != 0.0f ? gModelBounds.zExaggeration : 1.0;
    double a[3], b[3], c[3], e[3];
    sphericalToCartesian(azimuth, 0.0, d, a[0], a[1], a[2]);
    sphericalToCartesian(azimuth + dx / 40.0 * k, 0.0, d, b[0], b[1], b[2]);
    sphericalToCartesian(azimuth, inclination, d, c[0], c[1], c[2]);
    sphericalToCartesian(azimuth, inclination + dy / 40.0 * k, d, e[0], e[1], e[2]);
    for (int axis = 0; axis < 3; ++axis) {
        double shift = (a[axis] - b[axis]) + (c[axis] - e[axis]);
        look[axis] += axis == 2 ? shift / ze : shift;
    }
}

void setDragStepHook(void (*hook)(int step)) { gDragStepHook = hook; }

// ---- drags ---------------------------------------------------------------------------------------

int rotateViewWithMouse() { return runDragLoop(Drag::Rotate); }
int zoomViewWithMouse() { return runDragLoop(Drag::Zoom); }
int panViewWithMouse() { return runDragLoop(Drag::Pan); }

void manipulateViewWithMouse(int button) {
    const int id = dragWindowId();
    if (!isDraggable(id)) return;
    const int savedSuppressed = gRedrawSuppressed;
    gRedrawSuppressed = 0;
    const int savedAntialias = gDisplaySettings.lineantialias;
    const int mode = gMouseMode;
    if (mode != 2) gDisplaySettings.lineantialias = 0;

    int current = button;
    int startedInWait = 0;
    while (current == -1 || current == -2 || current == -3) {
        int code = current == -1 ? rotateViewWithMouse() : current == -2 ? zoomViewWithMouse() : panViewWithMouse();
        if (gTwoButtonMouse) {
            // Both buttons together stand for the middle one.
            if (current == -1 && code == 3) { current = -2; continue; }
            if (current == -2 && code == -1) { current = -3; continue; }
            if (current == -2 && code == -3) { current = -1; continue; }
            if (current == -3 && code == 1) { current = -2; continue; }
        }
        if (gMoveMode != 3 || code >= kModifierEnd) break;
        current = waitForNextDrag(startedInWait);
        startedInWait = current;
    }

    gRedrawSuppressed = savedSuppressed;
    if (mode == 0 || mode == 1) {
        gDisplaySettings.lineantialias = savedAntialias;
        gMouseMode = 2;
        setViewChanged(1, id);
        redrawModelWindows(id);
    } else if (isSocketSyncOutputActive() && gFrameHooks.writeSocketSyncOutput != nullptr) {
        gFrameHooks.writeSocketSyncOutput();
    }
}
