// What the layer asks of the X server directly, beside SDL: the pointer position, the
// windows that another client destroyed, and the handler of X protocol errors.
//
// Xlib's own error handler (to which SDL's chains) ends the process with status 1 on any
// protocol error, which turns a window destroyed by another client into a crash. The
// handler installed here never ends anything: it writes one line per error and marks a
// window that the error shows to be gone, and the queue then hands that window's procedure
// a close and a destroy, as if the user had closed it.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/program_lines.h"
#include "platform/window_internal.h"

namespace {

// SDL's connection to the X server, known once the first window exists.
std::atomic<Display*> gDisplay{nullptr};
// Two things hold the pointer. An open list window (platformGrabPointer) takes it, so that a
// press anywhere reaches it. A real button pressed on one of the program's windows holds it
// until the button is let go, so that the release reaches the program wherever it happens:
// the X server's own grab of the press does that, until SDL lets go of every grab of the
// program (whenever the pointer enters one of its windows or the focus moves); from then on
// the layer holds the pointer itself until the release (renewPointerGrab, after the pump).
PlatformWindowData* gListGrabWindow = nullptr;
// The window of each real button's press (index = button, 1 to 4) until its release.
PlatformWindowData* gPressWindow[5] = {};
// Whether SDL may have let go of the grab since it was taken.
bool gGrabMayBeLost = false;

bool isLive(PlatformWindowData* window) { return window != nullptr && window->alive && window->sdl != nullptr; }

// A held button keeps the grab; the side buttons (4) have no state the server reports.
bool anyButtonHeld() { return gPressWindow[1] != nullptr || gPressWindow[2] != nullptr || gPressWindow[3] != nullptr; }

bool wantsGrab() { return gListGrabWindow != nullptr || anyButtonHeld(); }

// The window of the first press still held (buttons 1 to 3) that lives, or null.
PlatformWindowData* heldPressWindow() {
    for (int button = 1; button <= 3; ++button) {
        if (isLive(gPressWindow[button])) return gPressWindow[button];
    }
    return nullptr;
}

// Takes the pointer: events over the program's own windows are reported to them (owner
// events), the rest on the root window, where noteSystemEvent gives them to the window of
// the press or the list's window. The root, not a window of the program, holds the grab:
// SDL lets go of every grab of the program when the pointer enters one of its windows, and
// a grab held by one of them would make the pointer enter it again at once.
bool grabPointer(Display* display) {
    const unsigned int mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    const int result = XGrabPointer(display, DefaultRootWindow(display), True, mask, GrabModeAsync, GrabModeAsync,
                                    None, None, CurrentTime);
    XFlush(display);
    return result == GrabSuccess;
}

// The grab as wanted now: taken while a list is open or a button held, let go otherwise.
void keepGrabAsWanted(Display* display) {
    if (display == nullptr) return;
    if (wantsGrab()) {
        grabPointer(display);
    } else {
        XUngrabPointer(display, CurrentTime);
        XFlush(display);
    }
}

// Ends the press of button (1..4): its release, at the root position, goes to the window of
// the press (or, when that is gone, to the list holding the pointer).
void endPress(int button, int rootX, int rootY) {
    PlatformWindowData* window = gPressWindow[button];
    gPressWindow[button] = nullptr;
    if (!isLive(window)) window = gListGrabWindow;
    if (isLive(window)) platform_internal::noteServerButton(window, false, button, rootX, rootY);
}

PlatformLogSink gLogSink = nullptr;

// The window of this layer (live or dead) whose X window is id, or null.
PlatformWindowData* windowOfXId(unsigned long id) {
    if (id == 0) return nullptr;
    for (PlatformWindowData* window : platform_internal::allWindows()) {
        if (window->xWindow == id) return window;
    }
    return nullptr;
}

void writeLog(const char* line, bool expected) {
    if (gLogSink != nullptr) {
        gLogSink(line, expected);
    } else if (!expected) {
        platformWriteProgramLine(line);
    }
}

// Called by Xlib for every protocol error of every connection in the process. It must not
// send requests or wait for events; it only reads local tables and marks windows.
int onXError(Display* display, XErrorEvent* error) {
    char text[160] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    char request[80] = "";
    if (error->request_code < 128) {
        char number[16];
        std::snprintf(number, sizeof number, "%d", error->request_code);
        XGetErrorDatabaseText(display, "XRequest", number, "", request, sizeof request);
    }
    bool expected = false;
    if (display == gDisplay.load()) {
        PlatformWindowData* window = windowOfXId(error->resourceid);
        if (window != nullptr) {
            // A window that no longer exists on the server was destroyed by someone else
            // unless this layer destroyed it itself.
            bool gone = error->error_code == BadWindow || error->error_code == BadDrawable;
            if (gone && window->alive && !window->destroying) window->lostToOutside.store(true);
            expected = gone || window->lostToOutside.load() || !window->alive;
        }
    }
    char line[400];
    std::snprintf(line, sizeof line, "X error: %s on request %d.%d%s%s%s, resource 0x%lx", text,
                  error->request_code, error->minor_code, request[0] != '\0' ? " (" : "", request,
                  request[0] != '\0' ? ")" : "", error->resourceid);
    writeLog(line, expected);
    return 0;
}

}  // namespace

namespace platform_internal {

void installXErrorHandler() { XSetErrorHandler(onXError); }

unsigned long xWindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    gDisplay.store(info.info.x11.display);
    return info.info.x11.window;
}

bool windowManagerRuns() {
    Display* display = gDisplay.load();
    if (display == nullptr) return true;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data);
    if (data != nullptr) XFree(data);
    return status == Success && type == XA_WINDOW && count == 1;
}

bool queryXPointer(int& x, int& y) {
    Display* display = gDisplay.load();
    if (display == nullptr) return false;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &windowX, &windowY,
                       &mask)) {
        return false;
    }
    x = rootX;
    y = rootY;
    return true;
}

void noteSystemEvent(const SDL_SysWMmsg* message) {
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return;
    const XEvent& event = message->msg.x11.event;
    if (event.type == ButtonPress || event.type == ButtonRelease) {
        const XButtonEvent& report = event.xbutton;
        // Buttons 4 to 7 are the wheel (SDL's to translate); 8 and above the side buttons.
        if (report.button >= 4 && report.button <= 7) return;
        const int button = report.button <= 3 ? static_cast<int>(report.button) : 4;
        PlatformWindowData* window = windowOfXId(report.window);
        Display* display = gDisplay.load();
        if (event.type == ButtonRelease) {
            // A release whose press the program never took (it went to another program, or
            // the release was found already) is nobody's.
            if (gPressWindow[button] == nullptr) return;
            // The release ends the press in its window, as the X server's own grab of a press
            // reports it there; with a list open a release over another window of the
            // program stays that window's.
            if (gListGrabWindow != nullptr && isLive(window)) gPressWindow[button] = window;
            endPress(button, report.x_root, report.y_root);
            if (!wantsGrab()) keepGrabAsWanted(display);
            return;
        }
        // Outside every window of the program the press reaches the list that holds the
        // pointer, or else the window of a press still held (a second button of its drag).
        if (window == nullptr && report.window == report.root)
            window = gListGrabWindow != nullptr ? gListGrabWindow : heldPressWindow();
        if (!isLive(window)) return;
        gPressWindow[button] = window;
        noteServerButton(window, true, button, report.x_root, report.y_root);
        return;
    }
    if (event.type == MotionNotify) {
        // With a button held the pointer outside the program's windows is the pointer of the
        // press's drag: the server reports it to the window of the press while its own grab
        // lasts, over the root while the layer's does. SDL passes over both.
        const XMotionEvent& report = event.xmotion;
        PlatformWindowData* held = heldPressWindow();
        if (held == nullptr) return;
        if (report.window == report.root) {
            noteServerMotion(held, report.x_root, report.y_root);
            return;
        }
        PlatformWindowData* window = windowOfXId(report.window);
        if (window != held) return;
        int width = 0, height = 0;
        SDL_GetWindowSize(window->sdl, &width, &height);
        if (report.x < 0 || report.y < 0 || report.x >= width || report.y >= height)
            noteServerMotion(window, report.x_root, report.y_root);
        return;
    }
    if (event.type == EnterNotify || event.type == FocusIn || event.type == FocusOut) {
        // SDL lets go of the pointer whenever it enters a window or the focus moves.
        gGrabMayBeLost = true;
        return;
    }
    if (event.type != DestroyNotify) return;
    PlatformWindowData* window = windowOfXId(event.xdestroywindow.window);
    if (window != nullptr && window->alive && !window->destroying) window->lostToOutside.store(true);
}

void syncXServer() {
    if (Display* display = gDisplay.load()) XSync(display, False);
}

bool confirmWindowLost(PlatformWindowData* window) {
    Display* display = gDisplay.load();
    if (window == nullptr || window->lostToOutside.load()) return window != nullptr;
    if (display == nullptr || window->xWindow == 0 || !window->alive || window->destroying) return false;
    // A round trip: the attributes of a window that is gone are not there (whichever error
    // handler the GL library has left in place meanwhile).
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window->xWindow, &attributes) == 0) window->lostToOutside.store(true);
    return window->lostToOutside.load();
}

void reportLostWindows() {
    for (size_t i = 0; i < allWindows().size(); ++i) {
        PlatformWindowData* window = allWindows()[i];
        if (!window->alive || !window->lostToOutside.load() || window->lossReported) continue;
        window->lossReported = true;
        char line[120];
        std::snprintf(line, sizeof line, "window 0x%lx was destroyed by another program", window->xWindow);
        writeLog(line, true);
        PlatformMessage close;
        close.type = kMsgClose;
        close.window = window;
        deliver(window, close);
        // The window is gone whatever its procedure answered: it is destroyed here too.
        platformDestroyWindow(window);
    }
}

}  // namespace platform_internal

void platformSetLogSink(PlatformLogSink sink) { gLogSink = sink; }

using platform_internal::isLost;

// ---- pointer grab --------------------------------------------------------------------------

bool platformGrabPointer(PlatformWindow window) {
    Display* display = gDisplay.load();
    if (display == nullptr || !platformIsWindow(window) || window->xWindow == 0) return false;
    gListGrabWindow = window;
    gGrabMayBeLost = false;
    return grabPointer(display);
}

void platformReleasePointer() {
    gListGrabWindow = nullptr;
    // A button still held keeps the pointer until its release.
    keepGrabAsWanted(gDisplay.load());
}

namespace platform_internal {

bool serverReportsButtons() { return gDisplay.load() != nullptr; }

void renewPointerGrab() {
    if (!gGrabMayBeLost) return;
    gGrabMayBeLost = false;
    Display* display = gDisplay.load();
    if (display == nullptr) return;
    if (gListGrabWindow != nullptr && !platformIsWindow(gListGrabWindow)) gListGrabWindow = nullptr;
    if (!wantsGrab()) return;
    // Taken first, then the buttons asked: a button let go before the grab was back went to
    // no window, one let go after it comes as its release.
    grabPointer(display);
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int state = 0;
    if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &windowX, &windowY, &state))
        return;
    const unsigned int masks[4] = {0, Button1Mask, Button2Mask, Button3Mask};
    bool ended = false;
    for (int button = 1; button <= 3; ++button) {
        if (gPressWindow[button] != nullptr && (state & masks[button]) == 0) {
            endPress(button, rootX, rootY);
            ended = true;
        }
    }
    if (ended && !wantsGrab()) keepGrabAsWanted(display);
}

}  // namespace platform_internal

// ---- pixels on the screen ------------------------------------------------------------------

struct PlatformSavedPixels {
    PlatformWindow window = nullptr;
    int x = 0, y = 0;
    XImage* image = nullptr;
};

PlatformSavedPixels* platformSaveWindowPixels(PlatformWindow window, int x, int y, int width, int height) {
    Display* display = gDisplay.load();
    if (display == nullptr || !platformIsWindow(window) || window->xWindow == 0 || isLost(window)) return nullptr;
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(window->sdl, &windowWidth, &windowHeight);
    // Cut to the client area: the server refuses any part outside it.
    if (x < 0) {
        width += x;
        x = 0;
    }
    if (y < 0) {
        height += y;
        y = 0;
    }
    if (x + width > windowWidth) width = windowWidth - x;
    if (y + height > windowHeight) height = windowHeight - y;
    if (width <= 0 || height <= 0) return nullptr;
    // The server reads only what lies on the screen (else it answers with an error).
    int windowX = 0, windowY = 0;
    SDL_GetWindowPosition(window->sdl, &windowX, &windowY);
    const int screen = DefaultScreen(display);
    if (windowX + x < 0 || windowY + y < 0 || windowX + x + width > DisplayWidth(display, screen) ||
        windowY + y + height > DisplayHeight(display, screen)) {
        return nullptr;
    }
    // Everything drawn so far must be on the screen before it is read.
    XSync(display, False);
    XImage* image = XGetImage(display, window->xWindow, x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return nullptr;
    auto* saved = new PlatformSavedPixels;
    saved->window = window;
    saved->x = x;
    saved->y = y;
    saved->image = image;
    return saved;
}

void platformRestoreWindowPixels(PlatformSavedPixels* saved) {
    if (saved == nullptr) return;
    Display* display = gDisplay.load();
    if (display != nullptr && platformIsWindow(saved->window) && !isLost(saved->window)) {
        GC context = XCreateGC(display, saved->window->xWindow, 0, nullptr);
        XPutImage(display, saved->window->xWindow, context, saved->image, 0, 0, saved->x, saved->y,
                  static_cast<unsigned>(saved->image->width), static_cast<unsigned>(saved->image->height));
        XFreeGC(display, context);
        XFlush(display);
    }
    platformFreeWindowPixels(saved);
}

void platformFreeWindowPixels(PlatformSavedPixels* saved) {
    if (saved == nullptr) return;
    if (saved->image != nullptr) XDestroyImage(saved->image);
    delete saved;
}

int platform_internal::xMessageBoxLineHeight() {
    // The fonts SDL's X11 message box asks for: a font set of any charset, else Latin-1.
    static const char kBoxFontSet[] = "-*-*-medium-r-normal--*-120-*-*-*-*-*-*";
    static const char kBoxFontLatin1[] = "-*-*-medium-r-normal--0-120-*-*-p-0-iso8859-1";
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 0;
    int height = 0;
    char** missing = nullptr;
    int missingCount = 0;
    char* fallback = nullptr;
    XFontSet fontSet = XCreateFontSet(display, kBoxFontSet, &missing, &missingCount, &fallback);
    if (missing != nullptr) XFreeStringList(missing);
    if (fontSet != nullptr) {
        XRectangle ink, logical;
        XmbTextExtents(fontSet, "Mg", 2, &ink, &logical);
        height = logical.height;
        XFreeFontSet(display, fontSet);
    } else if (XFontStruct* font = XLoadQueryFont(display, kBoxFontLatin1)) {
        height = font->ascent + font->descent;
        XFreeFont(display, font);
    }
    XCloseDisplay(display);
    return height > 0 ? height + 2 : 0;
}
