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

#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/window_internal.h"

namespace {

// SDL's connection to the X server, known once the first window exists.
std::atomic<Display*> gDisplay{nullptr};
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
        std::fprintf(stderr, "quarry: %s\n", line);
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
    if (event.type != DestroyNotify) return;
    PlatformWindowData* window = windowOfXId(event.xdestroywindow.window);
    if (window != nullptr && window->alive && !window->destroying) window->lostToOutside.store(true);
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
