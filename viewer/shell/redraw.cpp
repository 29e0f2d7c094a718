// The least redraw frame: model windows cleared to the background and shown.
#include "viewer/shell/redraw.h"

#include <GL/gl.h>

#include "viewer/shell/windows.h"

int gChangeFlags[kChangeFlagCount] = {};
int gFrameDrawn = 1;
int gRedrawSuppressed = 0;
int gManipulationFrame = 0;
int gDeferredMode = 0;
int gShowPreviousFrame = 0;

namespace {

void clearModelWindow(int id) {
    if (getWindowHandle(id) == nullptr) return;
    makeWindowCurrent(id);
    WindowRecord* record = getWindowRecord(id);
    glViewport(0, 0, record->width, record->height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    swapBuffers();
}

}  // namespace

void redrawModelWindows(int id) {
    if (gRedrawSuppressed) return;
    int previous = gCurrentWindow;
    if (id != -1) {
        clearModelWindow(id);
    } else {
        for (int window = gMainWindowId; window != -1; window = getNextModelWindow(window)) clearModelWindow(window);
    }
    if (previous >= 0 && getWindowHandle(previous) != nullptr) makeWindowCurrent(previous);
}

void startStereo(int) { redrawModelWindows(-1); }

void drawBanner() { redrawModelWindows(gMainWindowId); }

void manipulateViewWithMouse(int) {}
