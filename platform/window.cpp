#include "platform/window.h"

#include <dlfcn.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/memory.h"
#include "platform/window_internal.h"

// ---- registry and start-up ----------------------------------------------------------------

namespace platform_internal {

std::vector<PlatformWindowData*>& allWindows() {
    static std::vector<PlatformWindowData*> windows;
    return windows;
}

}  // namespace platform_internal

namespace {

void waitForBackgroundSwap(PlatformWindow window, PlatformGlContext context);
void waitForAnyBackgroundSwap();

std::string gLastError;
int gVideoState = 0;  // 0 not tried, 1 running, -1 failed
std::map<PlatformGlContext, PlatformWindow> gContextWindows;
// Contexts that share textures and lists carry the same group number; numbers are never
// reused, so an object remembered for a group that is gone can never be mistaken for one
// of a new context.
std::map<PlatformGlContext, unsigned long> gShareGroups;
unsigned long gLastShareGroup = 0;
SDL_Cursor* gCursors[3] = {nullptr, nullptr, nullptr};

void setGlAttributes() {
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Quad-buffered stereo is never asked for on this platform.
    SDL_GL_SetAttribute(SDL_GL_STEREO, 0);
}

// The connection that asked for the screen's depth, while the video subsystem has none.
struct DepthProbe {
    void* library = nullptr;
    void* connection = nullptr;
    int (*close)(void*) = nullptr;
};
DepthProbe gDepthProbe;

// Depth of the X screen through Xlib, loaded at run time so that the layer does not link
// against it: SDL reports no pixel format for an 8-bit visual.
int xScreenDepth() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') return 0;
    void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) return 0;
    typedef void* (*OpenDisplay)(const char*);
    typedef int (*DefaultScreen)(void*);
    typedef int (*DefaultDepth)(void*, int);
    typedef int (*CloseDisplay)(void*);
    auto openDisplay = reinterpret_cast<OpenDisplay>(dlsym(library, "XOpenDisplay"));
    auto defaultScreen = reinterpret_cast<DefaultScreen>(dlsym(library, "XDefaultScreen"));
    auto defaultDepth = reinterpret_cast<DefaultDepth>(dlsym(library, "XDefaultDepth"));
    auto closeDisplay = reinterpret_cast<CloseDisplay>(dlsym(library, "XCloseDisplay"));
    int depth = 0;
    if (openDisplay && defaultScreen && defaultDepth && closeDisplay) {
        if (void* connection = openDisplay(nullptr)) {
            depth = defaultDepth(connection, defaultScreen(connection));
            if (gVideoState == 0 && gDepthProbe.connection == nullptr) {
                // Held until the video subsystem has its own connection: an X server that
                // loses its last client resets itself (Xvfb does, taking about a tenth of
                // a second) and the program's connection would wait for that.
                gDepthProbe = {library, connection, closeDisplay};
                return depth;
            }
            closeDisplay(connection);
        }
    }
    dlclose(library);
    return depth;
}

void closeDepthProbe() {
    if (gDepthProbe.connection == nullptr) return;
    gDepthProbe.close(gDepthProbe.connection);
    dlclose(gDepthProbe.library);
    gDepthProbe = {};
}

// The window when the handle names a live window of this layer; a stale or foreign handle
// is never followed.
PlatformWindowData* live(PlatformWindow window) {
    if (window == nullptr) return nullptr;
    for (PlatformWindowData* known : platform_internal::allWindows()) {
        if (known == window) return known->alive ? known : nullptr;
    }
    return nullptr;
}

}  // namespace

namespace platform_internal {

PlatformWindowData* windowOfSdlId(Uint32 id) {
    for (PlatformWindowData* window : allWindows()) {
        if (window->alive && window->sdlId == id) return window;
    }
    return nullptr;
}

void deliver(PlatformWindowData* window, const PlatformMessage& message) {
    if (window == nullptr || !window->alive) return;
    int handled = window->procedure != nullptr ? window->procedure(window, message) : 0;
    if (!handled && message.type == kMsgClose) platformDestroyWindow(window);
}

void setLastError(const std::string& text) { gLastError = text; }

bool videoReady() { return gVideoState == 1; }

}  // namespace platform_internal

using namespace platform_internal;

bool platformInitialize() {
    if (gVideoState != 0) return gVideoState == 1;
    // The hints and the video subsystem are SDL's own for the rest of the run.
    LibraryStartAllocations start;
    // Ctrl+C in the terminal ends the program the ordinary way.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // SDL's capture grabs the pointer for the window with the keyboard focus, not the one
    // pressed: a press in a model window while the menu window has the focus would send the
    // drag's motion and release to the menu. The X server's own grab on a press keeps every
    // pointer event for the pressed window until the last button is let go, and where SDL
    // lets go of it the layer holds the pointer itself until then (x_server.cpp).
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    const int initialised = SDL_Init(SDL_INIT_VIDEO);
    closeDepthProbe();

    if (initialised != 0) {
        gLastError = std::string("video initialisation failed: ") + SDL_GetError();
        gVideoState = -1;
        return false;
    }
    // Without a display SDL falls back to drivers that show nothing; the viewer would run
    // unseen. Only an explicit SDL_VIDEODRIVER asks for them.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        (asked == nullptr || asked[0] == '\0')) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        gLastError = "no display to open (DISPLAY is not set)";
        gVideoState = -1;
        return false;
    }
    gVideoState = 1;
    registerWakeEvent();
    // X events SDL does not translate (a window destroyed by another client) come through.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    installXErrorHandler();
    return true;
}

void platformShutdown() {
    waitForAnyBackgroundSwap();
    for (PlatformWindowData* window : allWindows()) {
        if (window->alive) {
            SDL_DestroyWindow(window->sdl);
            window->alive = false;
        }
    }
    for (SDL_Cursor*& cursor : gCursors) {
        if (cursor != nullptr) SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
    if (gVideoState == 1) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    gVideoState = 0;
}

const std::string& platformLastError() { return gLastError; }

bool platformGetWorkArea(int& x, int& y, int& width, int& height) {
    x = y = width = height = 0;
    if (!platformInitialize()) return false;
    SDL_Rect area;
    if (SDL_GetDisplayUsableBounds(0, &area) == 0 && area.w > 0 && area.h > 0) {
        x = area.x;
        y = area.y;
        width = area.w;
        height = area.h;
        return true;
    }
    if (SDL_GetDisplayBounds(0, &area) == 0) {
        x = area.x;
        y = area.y;
        width = area.w;
        height = area.h;
    }
    return false;
}

int platformScreenBitsPerPixel() {
    int depth = xScreenDepth();
    if (depth > 0) return depth;
    if (!platformInitialize()) return 0;
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) != 0) return 0;
    return static_cast<int>(SDL_BITSPERPIXEL(mode.format));
}

// ---- windows -------------------------------------------------------------------------------

PlatformWindow platformCreateWindow(const PlatformWindowSpec& request) {
    if (!platformInitialize()) return nullptr;
    setGlAttributes();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (request.borderless) {
        // On X a pop-up menu window is override-redirect: no frame, no placement by the
        // window manager, mapped above everything.
        flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
    } else if (request.resizable) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    int width = request.width > 0 ? request.width : 1;
    int height = request.height > 0 ? request.height : 1;
    SDL_Window* sdl = SDL_CreateWindow(request.title.c_str(), request.x, request.y, width, height, flags);
    if (sdl == nullptr) {
        gLastError = std::string("window creation failed: ") + SDL_GetError();
        return nullptr;
    }
    auto* window = new PlatformWindowData;
    window->sdl = sdl;
    window->sdlId = SDL_GetWindowID(sdl);
    window->xWindow = xWindowOf(sdl);
    window->procedure = request.procedure;
    window->userData = request.userData;
    window->alive = true;
    window->requestedX = request.x;
    window->requestedY = request.y;
    window->requestedWidth = width;
    window->requestedHeight = height;
    allWindows().push_back(window);
    PlatformMessage create;
    create.type = kMsgCreate;
    create.window = window;
    create.width = width;
    create.height = height;
    deliver(window, create);
    return window->alive ? window : nullptr;
}

void platformDestroyWindow(PlatformWindow window) {
    if (live(window) == nullptr || window->destroying) return;
    waitForBackgroundSwap(window, nullptr);
    window->destroying = true;
    PlatformMessage destroy;
    destroy.type = kMsgDestroy;
    destroy.window = window;
    if (window->procedure != nullptr) window->procedure(window, destroy);
    for (auto it = gContextWindows.begin(); it != gContextWindows.end(); ++it) {
        if (it->second == window) it->second = nullptr;
    }
    if (SDL_GL_GetCurrentWindow() == window->sdl) SDL_GL_MakeCurrent(window->sdl, nullptr);
    SDL_DestroyWindow(window->sdl);
    window->sdl = nullptr;
    window->alive = false;
    purgeQueue(window);
    forgetPointerInside(window);
}

void platformSendClose(PlatformWindow window) {
    if (live(window) == nullptr) return;
    PlatformMessage close;
    close.type = kMsgClose;
    close.window = window;
    deliver(window, close);
}

bool platformIsWindow(PlatformWindow window) { return live(window) != nullptr; }

int platformWindowUserData(PlatformWindow window) { return live(window) ? window->userData : 0; }

void platformSetWindowUserData(PlatformWindow window, int value) {
    if (live(window)) window->userData = value;
}

void platformShowWindow(PlatformWindow window) {
    if (!live(window)) return;
    SDL_ShowWindow(window->sdl);
    // Without a window manager the requested position may be lost at mapping; put it back.
    int x = 0, y = 0;
    SDL_GetWindowPosition(window->sdl, &x, &y);
    if (x != window->requestedX || y != window->requestedY) {
        SDL_SetWindowPosition(window->sdl, window->requestedX, window->requestedY);
    }
    window->invalid = true;
}

void platformHideWindow(PlatformWindow window) {
    if (live(window)) SDL_HideWindow(window->sdl);
}

void platformMinimizeWindow(PlatformWindow window) {
    if (live(window)) SDL_MinimizeWindow(window->sdl);
}

// A maximise request is answered by the window manager; on an X server without one nobody
// answers it, so the layer gives the window the screen's usable area itself (raised over
// the program's other windows) and keeps the place it had for the restore.
void platformMaximizeWindow(PlatformWindow window) {
    if (!live(window)) return;
    if (platform_internal::windowManagerRuns()) {
        SDL_MaximizeWindow(window->sdl);
        return;
    }
    SDL_Rect area;
    const int display = SDL_GetWindowDisplayIndex(window->sdl);
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &area) != 0) return;
    if (!window->filledScreen) {
        SDL_GetWindowPosition(window->sdl, &window->unfilledX, &window->unfilledY);
        SDL_GetWindowSize(window->sdl, &window->unfilledWidth, &window->unfilledHeight);
        window->filledScreen = true;
    }
    SDL_SetWindowPosition(window->sdl, area.x, area.y);
    SDL_SetWindowSize(window->sdl, area.w, area.h);
    SDL_RaiseWindow(window->sdl);
}

void platformRestoreWindow(PlatformWindow window) {
    if (!live(window)) return;
    if (window->filledScreen) {
        window->filledScreen = false;
        SDL_SetWindowSize(window->sdl, window->unfilledWidth, window->unfilledHeight);
        SDL_SetWindowPosition(window->sdl, window->unfilledX, window->unfilledY);
        return;
    }
    SDL_RestoreWindow(window->sdl);
}

void platformFocusWindow(PlatformWindow window) {
    if (!live(window)) return;
    SDL_RaiseWindow(window->sdl);
    SDL_SetWindowInputFocus(window->sdl);
}

PlatformWindow platformKeyboardFocusWindow() {
    SDL_Window* focused = SDL_GetKeyboardFocus();
    return focused != nullptr ? windowOfSdlId(SDL_GetWindowID(focused)) : nullptr;
}

void platformSetKeyboardFocus(PlatformWindow window) {
    if (live(window)) SDL_SetWindowInputFocus(window->sdl);
}

void platformSetWindowTitle(PlatformWindow window, const std::string& title) {
    if (live(window)) SDL_SetWindowTitle(window->sdl, title.c_str());
}

std::string platformWindowTitle(PlatformWindow window) {
    if (!live(window)) return std::string();
    const char* title = SDL_GetWindowTitle(window->sdl);
    return title != nullptr ? title : "";
}

bool platformGetClientRect(PlatformWindow window, int& x, int& y, int& width, int& height) {
    x = y = width = height = 0;
    if (!live(window)) return false;
    SDL_GetWindowPosition(window->sdl, &x, &y);
    SDL_GL_GetDrawableSize(window->sdl, &width, &height);
    if (width <= 0 || height <= 0) SDL_GetWindowSize(window->sdl, &width, &height);
    return true;
}

void platformSetClientRect(PlatformWindow window, int x, int y, int width, int height) {
    if (!live(window)) return;
    window->requestedX = x;
    window->requestedY = y;
    window->requestedWidth = width > 0 ? width : 1;
    window->requestedHeight = height > 0 ? height : 1;
    SDL_SetWindowSize(window->sdl, window->requestedWidth, window->requestedHeight);
    SDL_SetWindowPosition(window->sdl, x, y);
}

void platformInvalidateWindow(PlatformWindow window) {
    if (live(window)) window->invalid = true;
}

// ---- GL contexts ---------------------------------------------------------------------------

namespace {

// The swap a thread of its own is doing (platformSwapWindowInBackground): its window and
// context are that thread's until it is done.
struct BackgroundSwap {
    std::mutex mutex;
    std::condition_variable doneChanged;
    PlatformWindow window = nullptr;
    PlatformGlContext context = nullptr;
    bool busy = false;
};

BackgroundSwap& backgroundSwap() {
    static BackgroundSwap* swap = new BackgroundSwap;  // the thread may outlive static objects
    return *swap;
}

// Waits until no thread of its own is swapping the window or with the context (either may
// be null: not asked about).
void waitForBackgroundSwap(PlatformWindow window, PlatformGlContext context) {
    BackgroundSwap& swap = backgroundSwap();
    std::unique_lock<std::mutex> lock(swap.mutex);
    swap.doneChanged.wait(lock, [&] {
        return !swap.busy || ((window == nullptr || window != swap.window) &&
                              (context == nullptr || context != swap.context));
    });
}

// Any background swap at all.
void waitForAnyBackgroundSwap() {
    BackgroundSwap& swap = backgroundSwap();
    std::unique_lock<std::mutex> lock(swap.mutex);
    swap.doneChanged.wait(lock, [&] { return !swap.busy; });
}

// The swap is over (or was never started): its window and context are free again.
void endBackgroundSwap() {
    BackgroundSwap& swap = backgroundSwap();
    std::lock_guard<std::mutex> lock(swap.mutex);
    swap.busy = false;
    swap.window = nullptr;
    swap.context = nullptr;
    swap.doneChanged.notify_all();
}

}  // namespace

namespace platform_internal {

void refreshDrawableSize(PlatformWindowData* window) {
    if (!live(window) || isLost(window)) return;
    PlatformGlContext context = nullptr;
    for (const auto& [made, owner] : gContextWindows) {
        if (owner == window) context = made;
    }
    if (context == nullptr) return;
    // A software renderer (Mesa's) takes a window's new size only at a buffer swap: the
    // first frame after a resize would otherwise be drawn at the old size and show as a
    // stale corner in a black window. The swap shows the last frame again, nothing new.
    waitForBackgroundSwap(window, context);
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    if (SDL_GL_MakeCurrent(window->sdl, context) == 0) SDL_GL_SwapWindow(window->sdl);
    if (previousContext != nullptr) SDL_GL_MakeCurrent(previousWindow, previousContext);
    else SDL_GL_MakeCurrent(window->sdl, nullptr);
}

}  // namespace platform_internal

void platformSwapWindowInBackground(PlatformWindow window, PlatformGlContext context) {
    if (!live(window) || isLost(window) || context == nullptr) return;
    // One at a time: a second waits for the first.
    waitForAnyBackgroundSwap();
    BackgroundSwap& swap = backgroundSwap();
    SDL_Window* sdl = window->sdl;
    {
        std::lock_guard<std::mutex> lock(swap.mutex);
        swap.window = window;
        swap.context = context;
        swap.busy = true;
    }
    try {
        std::thread([sdl, context] {
            if (SDL_GL_MakeCurrent(sdl, context) == 0) {
                SDL_GL_SwapWindow(sdl);
                SDL_GL_MakeCurrent(sdl, nullptr);
            }
            // SDL keeps per-thread data (the current context) for a thread it did not make
            // until told: each swap's thread would leave its data behind.
            SDL_TLSCleanup();
            endBackgroundSwap();
        }).detach();
        return;
    } catch (const std::system_error&) {
        endBackgroundSwap();
    }
    // No thread: swapped here, and what was current is current again.
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    if (SDL_GL_MakeCurrent(sdl, context) == 0) SDL_GL_SwapWindow(sdl);
    if (previousContext != nullptr) SDL_GL_MakeCurrent(previousWindow, previousContext);
    else SDL_GL_MakeCurrent(sdl, nullptr);
}

PlatformGlContext platformCreateGlContext(PlatformWindow window, PlatformGlContext shareWith) {
    if (!live(window)) return nullptr;
    // Sharing makes the shared context current here for a moment.
    waitForBackgroundSwap(nullptr, shareWith);
    setGlAttributes();
    if (shareWith != nullptr) {
        auto owner = gContextWindows.find(shareWith);
        SDL_Window* shareWindow = owner != gContextWindows.end() && live(owner->second) ? owner->second->sdl
                                                                                        : window->sdl;
        // Sharing is with the context current at creation.
        if (SDL_GL_MakeCurrent(shareWindow, shareWith) != 0) {
            gLastError = std::string("cannot make the shared context current: ") + SDL_GetError();
            return nullptr;
        }
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    } else {
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    }
    SDL_GLContext context = SDL_GL_CreateContext(window->sdl);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    if (context == nullptr) {
        gLastError = std::string("GL context creation failed: ") + SDL_GetError();
        return nullptr;
    }
    gContextWindows[context] = window;
    auto group = shareWith != nullptr ? gShareGroups.find(shareWith) : gShareGroups.end();
    gShareGroups[context] = group != gShareGroups.end() ? group->second : ++gLastShareGroup;
    return context;
}

void platformDeleteGlContext(PlatformGlContext context) {
    if (context == nullptr) return;
    waitForBackgroundSwap(nullptr, context);
    if (SDL_GL_GetCurrentContext() == context) SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
    gContextWindows.erase(context);
    gShareGroups.erase(context);
    SDL_GL_DeleteContext(context);
}

bool platformMakeCurrent(PlatformWindow window, PlatformGlContext context) {
    waitForBackgroundSwap(window, context);
    if (!live(window) || context == nullptr) {
        gLastError = "no window or no GL context to make current";
        return false;
    }
    if (isLost(window)) {
        // Its drawable is gone: draw nowhere until the queue reports the loss.
        platformReleaseCurrent();
        return true;
    }
    if (SDL_GL_MakeCurrent(window->sdl, context) != 0) {
        // Another client may have destroyed the window before its DestroyNotify came in:
        // then it is lost like any other, and the queue reports it.
        if (confirmWindowLost(window)) {
            platformReleaseCurrent();
            return true;
        }
        gLastError = std::string("making the GL context current failed: ") + SDL_GetError();
        return false;
    }
    return true;
}

void platformReleaseCurrent() {
    if (SDL_GL_GetCurrentContext() != nullptr) SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
}

PlatformGlContext platformCurrentContext() { return videoReady() ? SDL_GL_GetCurrentContext() : nullptr; }

unsigned long platformCurrentShareGroup() {
    PlatformGlContext current = platformCurrentContext();
    auto found = current != nullptr ? gShareGroups.find(current) : gShareGroups.end();
    return found != gShareGroups.end() ? found->second : 0;
}

PlatformWindow platformCurrentWindow() {
    if (!videoReady()) return nullptr;
    SDL_Window* current = SDL_GL_GetCurrentWindow();
    if (current == nullptr) return nullptr;
    return windowOfSdlId(SDL_GetWindowID(current));
}

void platformSwapWindow(PlatformWindow window) {
    waitForBackgroundSwap(window, nullptr);
    if (live(window) && !isLost(window)) SDL_GL_SwapWindow(window->sdl);
}

PlatformWindow platformWindowOfContext(PlatformGlContext context) {
    auto found = gContextWindows.find(context);
    return found != gContextWindows.end() ? live(found->second) : nullptr;
}

// ---- cursor --------------------------------------------------------------------------------

void platformSetCursorShape(PlatformCursorShape shape) {
    if (!videoReady()) return;
    int index = shape == kCursorWait ? 1 : shape == kCursorCross ? 2 : 0;
    if (gCursors[index] == nullptr) {
        SDL_SystemCursor system = index == 1 ? SDL_SYSTEM_CURSOR_WAIT
                                  : index == 2 ? SDL_SYSTEM_CURSOR_CROSSHAIR
                                               : SDL_SYSTEM_CURSOR_ARROW;
        gCursors[index] = SDL_CreateSystemCursor(system);
    }
    if (gCursors[index] != nullptr) SDL_SetCursor(gCursors[index]);
}

void platformCaptureMouse(bool) {
    // Nothing to ask: the X server holds the pointer from every press until the button is let
    // go (and the layer where SDL lets go of it), wherever it is let go, even when the release
    // is taken by a loop that never calls back here. A grab asked for here would outlive such
    // a release and steal the next press from the window under the pointer.
}
