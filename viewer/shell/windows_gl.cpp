// Window creation, GL contexts, buffers and the window procedures.
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "color/color_tables.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/gl_buffers.h"
#include "platform/keys.h"
#include "platform/program_lines.h"
#include "viewer/color_editor/color_editor.h"
#include "viewer/menus/menu_system.h"
#include "viewer/scene/scatter_link.h"
#include "viewer/scene/window_titles.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/windows.h"

int gShowMode = 1;
int gMenuDoubleBuffered = 1;
CreationRectangle gMainWindowCreation;

namespace {

PlatformWindow gSavedWindow = nullptr;
PlatformGlContext gSavedContext = nullptr;
bool gHaveSavedContext = false;
PlatformWindow gPrintWindow = nullptr;
// Set while destroyAllWindows takes the windows down: their destruction ends nothing.
bool gTearingDown = false;
PlatformGlContext gPrintContext = nullptr;
int gMaxViewport[2] = {0, 0};

WindowSlot& slotAt(int slot) {
    if (slot >= static_cast<int>(gWindowSlots.size())) gWindowSlots.resize(slot + 1);
    return gWindowSlots[slot];
}

std::string modelWindowTitle() {
    // Built whole: a long label (-n) keeps the version and date after it, as the menu
    // window's title keeps its " menu".
    const char* label = getViewerLabel();
    std::string title = gIdentity.programTitle;
    if (label[0] != '\0') title += std::string(" (") + label + ")";
    return title + ":  " + gIdentity.version + ", " + gIdentity.buildDate;
}

std::string menuWindowTitle() {
    const char* label = getViewerLabel();
    if (label[0] == '\0') return "Viewer menu";
    return std::string("Viewer (") + label + ") menu";
}

// Top-down screen y of a window stored with y upward.
int topOf(int y, int height) { return gWorkAreaHeight - y - height; }

// The window and GL context of a new window's slot; the context shares display lists with
// the main model window's. A window whose context cannot be made is fatal, as a window
// without a pixel format would be.
void attachContext(PlatformWindow window, int id, bool share) {
    WindowSlot& slot = slotAt(id);
    slot.window = window;
    PlatformGlContext shareWith = share ? getGlContext(gMainWindowId) : nullptr;
    slot.context = platformCreateGlContext(window, shareWith);
    if (slot.context == nullptr) {
        platformWriteProgramLine(platformLastError());
        logLine(platformLastError().c_str());
        fatalError("bSetupPixelFormat() Failed");
    }
    // The new context is current now.
    gCurrentWindow = id;
}

void releaseSlot(int id, bool deleteContext) {
    if (id < 0 || id >= static_cast<int>(gWindowSlots.size())) return;
    WindowSlot& slot = gWindowSlots[id];
    if (deleteContext && slot.context != nullptr) {
        if (platformCurrentContext() == slot.context) platformReleaseCurrent();
        platformDeleteGlContext(slot.context);
    }
    slot.context = nullptr;
    slot.window = nullptr;
}

int idFromUserData(PlatformWindow window) { return platformWindowUserData(window); }

// WM_SIZE of a model window: refreshed size, viewports, repaint.
void sizeModelWindow(int id, bool allSlots) {
    updateWindowSize(id);
    WindowRecord* record = getWindowRecord(id);
    if (allSlots) setWindowViewports(*record);
    makeWindowCurrent(id);
    glViewport(0, 0, record->width, record->height);
    platformInvalidateWindow(getWindowHandle(id));
}

bool isF10(const PlatformMessage& message) {
    return message.type == kMsgSysKeyDown && message.key == kVkF10;
}

}  // namespace

const char* getViewerLabel() { return gCommandLine.viewerLabel.c_str(); }

// ---- GL contexts and buffers ---------------------------------------------------------------

void makeWindowCurrent(int id) {
    if (id == gMainWindowId && gPrintContext != nullptr) {
        if (!platformMakeCurrent(gPrintWindow, gPrintContext)) fatalError("Call to wglMakeCurrent failed");
        setCurrentWindow(id);
        return;
    }
    PlatformWindow window = getWindowHandle(id);
    PlatformGlContext context = getGlContext(id);
    if (window == nullptr || context == nullptr) {
        // An empty slot makes no context current, as the system call does for no context.
        platformReleaseCurrent();
    } else if (!platformMakeCurrent(window, context)) {
        fatalError("Call to wglMakeCurrent failed");
    }
    setCurrentWindow(id);
}

void makeContextCurrent(PlatformWindow window, PlatformGlContext context) {
    if (window == nullptr && context == nullptr) {
        platformReleaseCurrent();
        return;
    }
    if (!platformMakeCurrent(window, context)) fatalError("Call to glXMakeCurrent failed");
}

void saveGlContext() {
    gSavedWindow = platformCurrentWindow();
    gSavedContext = platformCurrentContext();
    gHaveSavedContext = true;
}

int restoreGlContext() {
    if (!gHaveSavedContext) return 0;
    gHaveSavedContext = false;
    if (gSavedContext == nullptr) {
        platformReleaseCurrent();
        return 1;
    }
    return platformMakeCurrent(gSavedWindow, gSavedContext) ? 1 : 0;
}

void setPrintContextOverride(PlatformWindow window, PlatformGlContext context) {
    gPrintWindow = window;
    gPrintContext = context;
}

void clearColorBuffer() { glClear(GL_COLOR_BUFFER_BIT); }

void clearDepthBuffer() {
    if (glIsEnabled(GL_DEPTH_TEST)) glClear(GL_DEPTH_BUFFER_BIT);
}

void clearColorAndDepth() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }

void setDrawBuffer(int front) {
    if (front) {
        glDrawBuffer(GL_FRONT);
    } else {
        glFlush();
        glDrawBuffer(GL_BACK);
    }
}

int isDrawingToFront() {
    GLint buffer = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER, &buffer);
    return buffer != GL_BACK ? 1 : 0;
}

int switchToFrontBuffer(int id, int on) {
    if (id == -1) return 0;
    WindowRecord* record = getWindowRecord(id);
    int previous = record->drawingToFront;
    if (on && record->doubleBuffered && !record->drawingToFront) {
        // The back buffer still holds the frame last shown: bring the front up to it before
        // anything is drawn over it there (a renderer may show frames without updating it).
        if (record->frontBehind && id == gCurrentWindow) {
            platformCopyBackToFront(getWindowHandle(id));
            record->frontBehind = 0;
        }
        setDrawBuffer(1);
        record->drawingToFront = 1;
    }
    return previous;
}

void restoreDrawBuffer(int id, int previous) {
    if (id == -1) return;
    WindowRecord* record = getWindowRecord(id);
    if (!record->doubleBuffered) return;
    if (previous) {
        if (!record->drawingToFront) {
            setDrawBuffer(1);
            record->drawingToFront = 1;
        }
    } else if (record->drawingToFront) {
        setDrawBuffer(0);
        record->drawingToFront = 0;
    }
}

int isDoubleBuffered() {
    GLboolean doubleBuffered = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    return doubleBuffered ? 1 : 0;
}

void swapBuffers() { platformSwapWindow(getWindowHandle(gCurrentWindow)); }

void clearWindow(int id) {
    if (getWindowHandle(id) == nullptr) return;
    int previous = gCurrentWindow;
    makeWindowCurrent(id);
    swapBuffers();
    clearColorBuffer();
    if (previous >= 0) makeWindowCurrent(previous);
}

unsigned char* saveScreenRect(int id, int x0, int y0, int x1, int y1) {
    if (x1 < x0 || y1 < y0) return nullptr;
    makeWindowCurrent(id);
    size_t width = static_cast<size_t>(x1 - x0 + 1);
    size_t height = static_cast<size_t>(y1 - y0 + 1);
    auto* pixels = static_cast<unsigned char*>(std::calloc((width + 1) * (height + 1), 4));
    if (pixels == nullptr) return nullptr;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_FRONT);
    glReadPixels(x0, y0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glReadBuffer(GL_BACK);
    return pixels;
}

void restoreScreenRect(int id, int x0, int y0, int x1, int y1, int width, int height, unsigned char* pixels) {
    makeWindowCurrent(id);
    if (pixels != nullptr && x1 >= x0 && y1 >= y0) {
        bool modelWindow = isModelWindow(id);
        bool switched = false;
        if (modelWindow && getWindowRecord(id)->doubleBuffered && !isDrawingToFront()) switched = true;
        if (id == kMenuWindowId && gMenuDoubleBuffered) switched = true;
        if (switched) setDrawBuffer(1);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        // The pixels go back as they were: no depth test, lighting, texturing or blending.
        glPushAttrib(GL_ENABLE_BIT | GL_PIXEL_MODE_BIT);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glDisable(GL_FOG);
        glPixelZoom(1.0f, 1.0f);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glRasterPos2i(x0, y0);
        glDrawPixels(x1 - x0 + 1, y1 - y0 + 1, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        glPopAttrib();
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        if (switched) setDrawBuffer(0);
    }
    glFlush();
    std::free(pixels);
}

void getMaxImageSize(int size[2], float aspect, int fit) {
    int previous = gCurrentWindow;
    if (gMaxViewport[0] == 0) {
        makeWindowCurrent(gMainWindowId);
        GLint dims[2] = {0, 0};
        glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
        gMaxViewport[0] = dims[0];
        gMaxViewport[1] = dims[1];
    }
    size[0] = gMaxViewport[0];
    size[1] = gMaxViewport[1];
    if (fit && aspect > 0.0f) {
        if (aspect > 1.0f) {
            int height = static_cast<int>(static_cast<float>(size[0]) / aspect);
            if (height > gMaxViewport[1]) size[0] = static_cast<int>(aspect * static_cast<float>(gMaxViewport[1]));
            else size[1] = height;
        } else {
            int width = static_cast<int>(aspect * static_cast<float>(size[1]));
            if (width > gMaxViewport[0]) size[1] = static_cast<int>(static_cast<float>(gMaxViewport[0]) / aspect);
            else size[0] = width;
        }
    }
    if (previous >= 0) makeWindowCurrent(previous);
}

void setWindowViewports(const WindowRecord& record) {
    int keep = gCurrentWindow;
    const int slots[3] = {record.baseSlot + 1, record.baseSlot + 2, record.overlaySlot};
    for (int slot : slots) {
        if (getWindowHandle(slot) == nullptr || getGlContext(slot) == nullptr) continue;
        makeWindowCurrent(slot);
        glViewport(0, 0, record.width, record.height);
    }
    gCurrentWindow = keep;
}

// ---- window procedures -----------------------------------------------------------------------

namespace {

// The destruction of a main, stereo or menu window ends the program, once: 1 (nothing done)
// while the windows are being torn down or the program is already ending.
int endProgramWithWindow() {
    if (gTearingDown || isExitingProgram()) return 1;
    exitProgram(0);
}

// A close request (the window manager's close box) on a main, stereo or menu window ends
// the program as the Exit element does. With unsaved edits the window stays and the main
// loop offers to save first; without, the window goes and its destruction ends the program.
// The program's own closes while it ends (or tears its windows down) go through.
int answerCloseRequest() {
    if (gTearingDown || isExitingProgram() || countEditedDataFiles() == 0) return 0;
    requestProgramExit();
    return 1;
}

int modelProcedure(PlatformWindow window, const PlatformMessage& message, int id) {
    switch (message.type) {
    case kMsgCreate:
        attachContext(window, id, id != gMainWindowId);
        return 1;
    case kMsgSize:
        if (getWindowHandle(id) != window) return 1;
        sizeModelWindow(id, true);
        // The titles stand by the main window's size: placed again for the new one.
        if (id == gMainWindowId) placeTitlesInWindow();
        keepStereoEyesOneSize(id);
        return 1;
    case kMsgExitSizeMove:
        updateWindowSize(id);
        setWindowViewports(*getWindowRecord(id));
        redrawModelWindows(id);
        return 0;
    case kMsgClose:
        return answerCloseRequest();
    case kMsgDestroy:
        return endProgramWithWindow();
    default:
        return isF10(message) ? 1 : 0;
    }
}

}  // namespace

void keepStereoEyesOneSize(int id) {
    if (!gWindowLayout.sideBySideStereo || (id != gMainWindowId && id != gStereoWindowId)) return;
    const int otherId = id == gMainWindowId ? gStereoWindowId : gMainWindowId;
    PlatformWindow other = getWindowHandle(otherId);
    const WindowRecord* sized = getWindowRecord(id);
    WindowRecord* follower = getWindowRecord(otherId);
    if (other == nullptr || sized == nullptr || follower == nullptr || follower == sized) return;
    if (follower->width == sized->width && follower->height == sized->height) return;
    // Its size message follows (and finds the two alike).
    platformSetClientRect(other, follower->x, topOf(follower->y, follower->height), sized->width, sized->height);
}

int modelWindowProc(PlatformWindow window, const PlatformMessage& message) {
    return modelProcedure(window, message, gMainWindowId);
}

int stereoWindowProc(PlatformWindow window, const PlatformMessage& message) {
    return modelProcedure(window, message, gStereoWindowId);
}

int cloneWindowProc(PlatformWindow window, const PlatformMessage& message) {
    // A clone's id changes when an earlier clone goes: it is found from the handle.
    int id = message.type == kMsgCreate ? idFromUserData(window) : getWindowIdOfHandle(window);
    switch (message.type) {
    case kMsgCreate:
        platformFocusWindow(window);
        attachContext(window, id, true);
        slotAt(id - 1).context = nullptr;
        return 1;
    case kMsgSize:
        if (id < 0) return 1;
        sizeModelWindow(id, false);
        return 1;
    case kMsgExitSizeMove:
        if (id >= 0) redrawModelWindows(id);
        return 0;
    case kMsgDestroy: {
        if (id < 0) return 1;
        int base = getWindowRecord(id)->baseSlot;
        releaseSlot(id, true);
        removeWindowRecord(base);
        platformPostQuitMessage();
        return 1;
    }
    default:
        return isF10(message) ? 1 : 0;
    }
}

namespace {

int menuProcedure(PlatformWindow window, const PlatformMessage& message, int id) {
    switch (message.type) {
    case kMsgCreate:
        attachContext(window, id, true);
        return 1;
    case kMsgSize: {
        if (getWindowHandle(id) != window) return 1;
        updateWindowSize(id);
        int x = 0, y = 0, width = 0, height = 0;
        getClientRectOnScreen(id, &x, &y, &width, &height);
        makeWindowCurrent(id);
        glViewport(0, 0, width, height);
        platformInvalidateWindow(window);
        return 1;
    }
    case kMsgExitSizeMove:
        showMenu(gCurrentMenu, 0);
        return 0;
    case kMsgClose:
        return answerCloseRequest();
    case kMsgDestroy:
        return endProgramWithWindow();
    default:
        // The focus stays where the user puts it: keys reach the main loop from any of the
        // viewer's windows alike.
        return isF10(message) ? 1 : 0;
    }
}

}  // namespace

int menuWindowProc(PlatformWindow window, const PlatformMessage& message) {
    return menuProcedure(window, message, kMenuWindowId);
}

int menuTwinWindowProc(PlatformWindow window, const PlatformMessage& message) {
    return menuProcedure(window, message, kMenuTwinWindowId);
}

int colorEditorWindowProc(PlatformWindow window, const PlatformMessage& message) {
    switch (message.type) {
    case kMsgCreate:
        platformFocusWindow(window);
        attachContext(window, kColorEditorWindowId, true);
        return 1;
    case kMsgSize:
        if (getWindowHandle(kColorEditorWindowId) != window) return 1;
        updateWindowSize(kColorEditorWindowId);
        makeWindowCurrent(kColorEditorWindowId);
        glViewport(0, 0, gColorEditorGeometry.width, gColorEditorGeometry.height);
        platformInvalidateWindow(window);
        return 1;
    case kMsgDestroy:
        // Closing the window ends a run as its exit does (nothing when the run has exited).
        backupColorTable();
        releaseSlot(kColorEditorWindowId, true);
        platformPostQuitMessage();
        platformInvalidateWindow(getWindowHandle(gMainWindowId));
        // The editor took the keyboard when it opened; without a window manager nothing
        // else gives it back, and the model window's keys (Esc among them) would be lost.
        platformSetKeyboardFocus(getWindowHandle(gMainWindowId));
        return 1;
    default:
        return 0;
    }
}

namespace {

// Every open list window with its GL context: the two lists of a pair share slot 12, which
// holds only the one opened last.
struct ListWindow {
    PlatformWindow window;
    PlatformGlContext context;
    // The program's window that had the keyboard before the lists opened: it gets it back
    // when the list closes (without a window manager nothing else would give it back).
    PlatformWindow focusBefore = nullptr;
};
std::vector<ListWindow> gListWindows;
// The window the last closed list gave the keyboard back to. The windowing system reports
// that focus only a moment later, and until then the program sees no window with the
// keyboard: a list opened straight after another (a list shown again after each click) would
// find nothing to give the keyboard back to, and without a window manager it would be lost.
PlatformWindow gFocusGivenBack = nullptr;

ListWindow* listWindowOf(PlatformWindow window) {
    for (ListWindow& list : gListWindows) {
        if (list.window == window) return &list;
    }
    return nullptr;
}

}  // namespace

int popupWindowProc(PlatformWindow window, const PlatformMessage& message) {
    int id = idFromUserData(window);
    switch (message.type) {
    case kMsgCreate:
        attachContext(window, id, true);
        gListWindows.push_back(ListWindow{window, getGlContext(id), nullptr});
        return 1;
    case kMsgDestroy:
        for (auto it = gListWindows.begin(); it != gListWindows.end(); ++it) {
            if (it->window != window) continue;
            if (getWindowHandle(id) == window) gWindowSlots[id] = WindowSlot();
            if (platformCurrentContext() == it->context) platformReleaseCurrent();
            platformDeleteGlContext(it->context);
            gListWindows.erase(it);
            break;
        }
        return 1;
    default:
        return 0;
    }
}

// ---- list windows ----------------------------------------------------------------------------

PlatformWindow openListWindow(int id, const char* title, int x, int top, int width, int height,
                              const char* failureText, PlatformGlContext* context) {
    PlatformWindowSpec request;
    request.title = title;
    request.x = x;
    request.y = top;
    request.width = width;
    request.height = height;
    request.procedure = popupWindowProc;
    request.userData = id;
    request.borderless = true;
    request.resizable = false;
    request.owner = getWindowHandle(gMainWindowId);
    // A list opened beside another list (a pair) hands on the first one's window.
    PlatformWindow focused = platformKeyboardFocusWindow();
    if (const ListWindow* list = listWindowOf(focused)) focused = list->focusBefore;
    if (focused == nullptr && gFocusGivenBack != nullptr && platformIsWindow(gFocusGivenBack)) focused = gFocusGivenBack;
    // A list asked before the program has heard of any focus (a question at start-up) gives
    // the keyboard to the model window: keys reach the program from any of its windows.
    if (focused == nullptr) focused = request.owner;
    PlatformWindow window = platformCreateWindow(request);
    if (window == nullptr) {
        platformWriteProgramLine(platformLastError());
        fatalError(failureText);
    }
    if (ListWindow* list = listWindowOf(window)) list->focusBefore = focused;
    platformShowWindow(window);
    makeContextCurrent(window, getGlContext(id));
    gCurrentWindow = id;
    if (context != nullptr) *context = getGlContext(id);
    platformGrabPointer(window);
    return window;
}

void closeListWindow(PlatformWindow window) {
    if (!platformIsWindow(window)) return;
    const ListWindow* list = listWindowOf(window);
    PlatformWindow focusBefore = list != nullptr ? list->focusBefore : nullptr;
    platformReleasePointer();
    platformDestroyWindow(window);
    if (focusBefore != nullptr && platformIsWindow(focusBefore)) {
        platformSetKeyboardFocus(focusBefore);
        gFocusGivenBack = focusBefore;
    }
    if (gCurrentWindow == kPopupWindowId || gCurrentWindow == kScrollWindowId) gCurrentWindow = -1;
}

PlatformSavedPixels* saveScreenArea(int id, int x0, int y0, int x1, int y1) {
    PlatformWindow window = getWindowHandle(id);
    int left = 0, top = 0, width = 0, height = 0;
    if (window == nullptr || !platformGetClientRect(window, left, top, width, height)) return nullptr;
    if (x1 < x0 || y1 < y0) return nullptr;
    // GL drawing still waiting must be on the screen first.
    if (platformCurrentContext() != nullptr) glFinish();
    return platformSaveWindowPixels(window, x0, height - 1 - y1, x1 - x0 + 1, y1 - y0 + 1);
}

void restoreScreenArea(PlatformSavedPixels* pixels) { platformRestoreWindowPixels(pixels); }

// ---- window creation -------------------------------------------------------------------------

namespace {

// The main model window's first picture (its clear) when it is still to be shown.
bool gMainFirstPictureDue = false;

// The common part of the model windows; returns the new id. Its first picture, the window
// cleared, is shown now, or with showNow false left for showMainWindowFirstPicture.
int createModelWindow(int base, PlatformWindowProc procedure, bool showNow = true) {
    WindowRecord& record = *getWindowRecord(base + 2);
    slotAt(base + 1) = WindowSlot();
    PlatformWindowSpec request;
    request.title = modelWindowTitle();
    request.x = record.x;
    request.y = topOf(record.y, record.height);
    request.width = record.width;
    request.height = record.height;
    request.procedure = procedure;
    request.userData = base + 2;
    PlatformWindow window = platformCreateWindow(request);
    if (window == nullptr) {
        platformWriteProgramLine(platformLastError());
        fatalError("Unable to create 3D model parent window");
    }
    record.baseSlot = base;
    record.id = base + 2;
    record.overlaySlot = base + 3;
    record.reserved[0] = 0;
    for (int word = 2; word < 6; ++word) record.reserved[word] = 0;
    record.doubleBuffered = 1;
    record.drawingToFront = 0;
    record.firstFrameClear = 0;
    setEventWindow(record.id);
    platformShowWindow(window);
    makeWindowCurrent(record.id);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_NORMALIZE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Image data is big-endian.
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_TRUE);
    makeWindowCurrent(record.id);
    if (showNow) swapBuffers();
    return record.id;
}

// Client rectangle of a window into a record.
void storeMeasuredRect(int id, WindowRecord& record) {
    int x = 0, y = 0, width = 0, height = 0;
    getClientRectOnScreen(id, &x, &y, &width, &height);
    record.x = x;
    record.y = y;
    record.width = width;
    record.height = height;
    record.verticalScale = static_cast<float>(height) / 1024.0f;
}

}  // namespace

void setupMenuProjection(int id, const WindowGeometry& geometry) {
    makeWindowCurrent(id);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glViewport(0, 0, geometry.width, geometry.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(969.5, 1280.5, -0.5, 1024.5, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void createMainModelWindow(bool firstPictureLater) {
    WindowRecord& before = *getWindowRecord(kMainWindowId);
    CreationRectangle created;
    created.x = before.x;
    created.y = before.y;
    created.width = before.width;
    created.height = before.height;
    gMainWindowId = createModelWindow(0, modelWindowProc, !firstPictureLater);
    gMainFirstPictureDue = firstPictureLater;
    WindowRecord& record = *getWindowRecord(gMainWindowId);
    storeMeasuredRect(gMainWindowId, record);
    created.dx = record.x - created.x;
    created.dy = record.y - created.y;
    created.dwidth = record.width - created.width;
    created.dheight = record.height - created.height;
    gMainWindowCreation = created;
}

void showMainWindowFirstPicture() {
    if (!gMainFirstPictureDue) return;
    gMainFirstPictureDue = false;
    PlatformWindow window = getWindowHandle(gMainWindowId);
    PlatformGlContext context = getGlContext(gMainWindowId);
    if (window == nullptr || context == nullptr) return;
    if (platformCurrentContext() == context) {
        swapBuffers();
        return;
    }
    // Another window's context is current here: the X server takes in the window's first
    // image while this thread goes on (the menu panel's first drawing).
    platformSwapWindowInBackground(window, context);
}

void createStereoModelWindow() {
    setStereoWindowGeometry(gWindowRecords[1]);
    gStereoWindowId = createModelWindow(4, stereoWindowProc);
    storeMeasuredRect(gStereoWindowId, gWindowRecords[1]);
}

void createMenuWindow() {
    setMenuWindowGeometry();
    gMenuDoubleBuffered = getWindowRecord(gMainWindowId)->doubleBuffered;
    PlatformWindowSpec request;
    request.title = menuWindowTitle();
    request.x = gMenuWindowGeometry.x;
    request.y = topOf(gMenuWindowGeometry.y, gMenuWindowGeometry.height);
    request.width = gMenuWindowGeometry.width;
    request.height = gMenuWindowGeometry.height;
    request.procedure = menuWindowProc;
    request.userData = kMenuWindowId;
    PlatformWindow window = platformCreateWindow(request);
    if (window == nullptr) {
        platformWriteProgramLine(platformLastError());
        fatalError("Unable to create menu window");
    }
    platformShowWindow(window);
    updateWindowSize(kMenuWindowId);
    setupMenuProjection(kMenuWindowId, gMenuWindowGeometry);
}

int createMenuTwinWindow() {
    setMenuTwinGeometry();
    PlatformWindowSpec request;
    request.title = menuWindowTitle();
    request.x = gMenuTwinGeometry.x;
    request.y = topOf(gMenuTwinGeometry.y, gMenuTwinGeometry.height);
    request.width = gMenuTwinGeometry.width;
    request.height = gMenuTwinGeometry.height;
    request.procedure = menuTwinWindowProc;
    request.userData = kMenuTwinWindowId;
    PlatformWindow window = platformCreateWindow(request);
    if (window == nullptr) {
        platformMessageBox("Quarry", "Unable to create clone window!", kBoxOk, kIconWarning);
        return 0;
    }
    platformShowWindow(window);
    updateWindowSize(kMenuTwinWindowId);
    setupMenuProjection(kMenuTwinWindowId, gMenuTwinGeometry);
    return 1;
}

WindowRecord* createCloneWindow() {
    WindowRecord* created = addCloneRecord();
    setDefaultWindowGeometry(*created);
    int base = created->baseSlot;
    int id = created->id;
    gWindowSlots.resize(static_cast<size_t>(kFixedSlotCount + 4 * gCloneWindowCount));
    gWindowSlots[base + 1] = WindowSlot();
    gWindowSlots[base + 3] = WindowSlot();
    PlatformWindowSpec request;
    request.title = "Quarry:Cloned Viewer";
    request.x = created->x;
    request.y = topOf(created->y, created->height);
    request.width = created->width;
    request.height = created->height;
    request.procedure = cloneWindowProc;
    request.userData = id;
    request.owner = getWindowHandle(gMainWindowId);
    PlatformWindow window = platformCreateWindow(request);
    if (window == nullptr) {
        platformWriteProgramLine(platformLastError());
        fatalError("Unable to create 3D model parent window");
    }
    WindowRecord& record = *getWindowRecord(id);
    record.baseSlot = base;
    record.id = id;
    record.overlaySlot = base + 3;
    record.doubleBuffered = 1;
    record.drawingToFront = 0;
    updateWindowSize(id);
    platformShowWindow(window);
    makeWindowCurrent(id);
    glEnable(GL_DEPTH_TEST);
    const RgbColor& background = gBackgroundColors.background;
    setBackgroundColor(id, background.red, background.green, background.blue);
    makeWindowCurrent(id);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_NORMALIZE);
    setDisplayListRebuild(id, 1);
    makeWindowCurrent(id);
    swapBuffers();
    return getWindowRecord(id);
}

void createColorEditorWindow() {
    setColorEditorGeometry();
    PlatformWindowSpec request;
    request.title = "Quarry:Color Editor";
    request.x = gColorEditorGeometry.x;
    request.y = topOf(gColorEditorGeometry.y, gColorEditorGeometry.height);
    request.width = gColorEditorGeometry.width;
    request.height = gColorEditorGeometry.height;
    request.procedure = colorEditorWindowProc;
    request.userData = kColorEditorWindowId;
    PlatformWindow window = platformCreateWindow(request);
    if (window == nullptr) {
        platformWriteProgramLine(platformLastError());
        fatalError("Unable to create ced window");
    }
    updateWindowSize(kColorEditorWindowId);
    platformShowWindow(window);
    makeWindowCurrent(kColorEditorWindowId);
    if (isDoubleBuffered()) setDrawBuffer(1);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(0, 0, gColorEditorGeometry.width, gColorEditorGeometry.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.5, 1280.5, -0.5, 1024.5, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void destroyAllWindows() {
    gTearingDown = true;
    while (!gListWindows.empty()) closeListWindow(gListWindows.back().window);
    gFocusGivenBack = nullptr;
    // The fonts' glyph textures die with the contexts: windows made later make them anew.
    deleteFonts();
    // Clones first (each one's destruction moves the later slots down).
    while (gCloneWindowCount > 0) {
        PlatformWindow clone = getWindowHandle(15);
        if (clone == nullptr) removeWindowRecord(13);
        else platformDestroyWindow(clone);
    }
    for (int slot = 0; slot < static_cast<int>(gWindowSlots.size()); ++slot) {
        WindowSlot entry = gWindowSlots[slot];
        gWindowSlots[slot] = WindowSlot();
        if (entry.context != nullptr) {
            if (platformCurrentContext() == entry.context) platformReleaseCurrent();
            platformDeleteGlContext(entry.context);
        }
        if (entry.window != nullptr) platformDestroyWindow(entry.window);
    }
    gCurrentWindow = -1;
    gTearingDown = false;
}
