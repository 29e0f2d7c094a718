// Windows, GL contexts, the screen and the cursor.
//
// The platform layer gives the viewer what it expects of a desktop: top-level windows, each
// with a per-window procedure that receives a small set of messages (create, size, end of a
// resize, paint, close, destroy, focus loss; see events.h), each with its own OpenGL context
// (RGBA, double buffer, depth 24, stencil 8, compatibility profile) that may share display
// lists with another context. Screen positions here are pixels with y counted DOWN from the
// top of the screen, as the windowing system counts them; the viewer converts to its own
// upward y.
//
// Main thread only. Built over SDL2; nothing of SDL shows through these headers.
#pragma once

#include <string>

struct PlatformMessage;
struct PlatformWindowData;

// A window handle. Handles of destroyed windows are never reused while the program runs.
typedef PlatformWindowData* PlatformWindow;
// A GL context handle.
typedef void* PlatformGlContext;

// ---- start-up and the screen ---------------------------------------------------------------

// Starts the video subsystem (once; later calls return the first result). False when there
// is no display; platformLastError says why.
bool platformInitialize();
// Destroys every window left and stops the video subsystem.
void platformShutdown();
// The text of the last failure of this layer ("" when none).
const std::string& platformLastError();

// Receives the layer's diagnostics, one line at a time without a line break: one line per
// X protocol error, and one for each window another program destroyed. expected is true
// when the line is a consequence of such a window (nothing the program did wrong). Without
// a sink, lines not expected go to standard error and the others nowhere. The layer keeps
// running after every X protocol error; a window that another program destroyed reaches
// its procedure once as a close and then a destroy, as if the user had closed it.
typedef void (*PlatformLogSink)(const char* line, bool expected);
void platformSetLogSink(PlatformLogSink sink);

// The work area of the first display (the screen less panels and task bars), top-down. False
// (and the whole screen or zeros) when it cannot be had.
bool platformGetWorkArea(int& x, int& y, int& width, int& height);
// Bits per pixel of the screen (8 for a 256-colour display, 24 or 32 for true colour); 0 when
// there is no display. Works before platformInitialize.
int platformScreenBitsPerPixel();

// ---- windows -------------------------------------------------------------------------------

// Answer of a window procedure: 1 handled, 0 leave it to the default handling (a close then
// destroys the window; everything else is ignored).
typedef int (*PlatformWindowProc)(PlatformWindow window, const PlatformMessage& message);

struct PlatformWindowSpec {
    std::string title;
    int x = 0, y = 0;             // client area's top-left corner on the screen, top-down
    int width = 100, height = 100; // client size in pixels
    PlatformWindowProc procedure = nullptr;
    int userData = 0;             // handed back by platformWindowUserData
    bool resizable = true;
    PlatformWindow owner = nullptr; // the window stays above its owner (clones)
    // A list window (pop-up selection lists): no frame, placed exactly where asked without
    // the window manager, kept above every other window, no task-bar entry, never resized
    // by the user.
    bool borderless = false;
};

// Creates a hidden window prepared for OpenGL, then sends it the create message (the
// procedure makes its GL context there). Null when the window cannot be created
// (platformLastError says why).
PlatformWindow platformCreateWindow(const PlatformWindowSpec& request);
// Sends the destroy message to the procedure, then destroys the window; messages still
// queued for it are dropped. A second call for the same window does nothing.
void platformDestroyWindow(PlatformWindow window);
// Sends the close message; when the procedure leaves it to the default, destroys the window.
void platformSendClose(PlatformWindow window);
// True while the handle names a window that has not been destroyed.
bool platformIsWindow(PlatformWindow window);
// The value given at creation, or set later; 0 for a dead handle.
int platformWindowUserData(PlatformWindow window);
void platformSetWindowUserData(PlatformWindow window, int value);

void platformShowWindow(PlatformWindow window);
void platformHideWindow(PlatformWindow window);
void platformMinimizeWindow(PlatformWindow window);
void platformMaximizeWindow(PlatformWindow window);
void platformRestoreWindow(PlatformWindow window);
// Raises the window and gives it the keyboard focus.
void platformFocusWindow(PlatformWindow window);
// The program's window that has the keyboard focus, or null.
PlatformWindow platformKeyboardFocusWindow();
// Gives the window the keyboard focus without raising it.
void platformSetKeyboardFocus(PlatformWindow window);
void platformSetWindowTitle(PlatformWindow window, const std::string& title);
std::string platformWindowTitle(PlatformWindow window);

// Client area on the screen: top-left corner (top-down) and size in pixels. False for a dead
// handle (all zeros).
bool platformGetClientRect(PlatformWindow window, int& x, int& y, int& width, int& height);
// Moves the client area's top-left corner to x, y (top-down) and sets the client size.
void platformSetClientRect(PlatformWindow window, int x, int y, int width, int height);
// Marks the window for a paint message once the queue has nothing else.
void platformInvalidateWindow(PlatformWindow window);
// Drops the window's due paint, including the one for what the windowing system has
// uncovered so far (a list window closed over it whose pixels were put back).
void platformValidateWindow(PlatformWindow window);

// ---- pixels on the screen ------------------------------------------------------------------

// What the screen shows of a window's client area, kept to be put back later (save-under of
// the list windows). The pixels come from the windowing system, not from a GL buffer, so
// they are right whatever the renderer keeps in its front buffer.
struct PlatformSavedPixels;
// Saves the rectangle x, y (top-down client pixels), width x height of the window, cut to
// the client area. Null when nothing could be saved (a dead window, an empty rectangle, a
// window not wholly on the screen).
PlatformSavedPixels* platformSaveWindowPixels(PlatformWindow window, int x, int y, int width, int height);
// Puts the saved pixels back where they were taken (when the window still lives) and frees
// them. A null save does nothing.
void platformRestoreWindowPixels(PlatformSavedPixels* saved);
// Frees saved pixels without putting them back.
void platformFreeWindowPixels(PlatformSavedPixels* saved);

// ---- pointer grab --------------------------------------------------------------------------

// While a list window is open every press must reach it: presses and motion over the
// program's other windows still go to those windows, and a press anywhere else on the
// screen reaches this window with its true screen position. False when the windowing
// system refused (another program holds a grab). platformReleasePointer ends the grab (a
// button still held keeps the pointer until its release, as every press does: its release
// reaches the window of the press wherever it happens); the window's destruction ends it
// too.
bool platformGrabPointer(PlatformWindow window);
void platformReleasePointer();

// ---- GL contexts ---------------------------------------------------------------------------

// Creates a GL context for the window; with shareWith (current or not) the two share display
// lists and textures. The new context is current afterwards. Null on failure.
PlatformGlContext platformCreateGlContext(PlatformWindow window, PlatformGlContext shareWith);
void platformDeleteGlContext(PlatformGlContext context);
// Makes the context current, drawing into the window. False on failure.
bool platformMakeCurrent(PlatformWindow window, PlatformGlContext context);
// Leaves no context current.
void platformReleaseCurrent();
PlatformGlContext platformCurrentContext();
// The share group of the current context: contexts created sharing with one another have the
// same number, and a number is never given again. 0 when no context made here is current.
unsigned long platformCurrentShareGroup();
PlatformWindow platformCurrentWindow();
// Shows the back buffer of the window (whose context must be current).
void platformSwapWindow(PlatformWindow window);
// Shows the back buffer of the window with its context from a thread of its own, so that the
// caller goes on meanwhile: the X server's first use of a window's image takes tens of
// milliseconds that the caller need not wait for. The context must not be current in any
// thread (the caller has made another current, or none). Until the swap is done, every call
// here that uses the window or the context (making either current, sharing the context,
// swapping, deleting or destroying) waits for it. Where no thread can be started the swap
// is done before returning, and the caller's current context is current again after it.
void platformSwapWindowInBackground(PlatformWindow window, PlatformGlContext context);
// The window that holds a GL context (the one it was created for), null when unknown.
PlatformWindow platformWindowOfContext(PlatformGlContext context);

// ---- cursor --------------------------------------------------------------------------------

enum PlatformCursorShape : int { kCursorArrow = 0, kCursorWait = 1, kCursorCross = 2 };

void platformSetCursorShape(PlatformCursorShape shape);
// Pointer position on the screen, top-down. The layer keeps it itself: it is where the
// last pointer message taken from the queue (motion or button of one of the layer's
// windows) put it, or where platformWarpCursor put it, whichever came last; so a loop that
// reads the pointer after each message sees the moves in the order the user made them,
// whatever the windowing system has queued since. The windowing system is asked only
// before the first such message or warp, and while no button is held and the pointer is
// outside the layer's windows. Injected buttons (platformInjectButton) leave it alone.
void platformGetCursorPosition(int& x, int& y);
// Asks the windowing system where the pointer is now, whatever the kept position says, and
// keeps that answer (as platformWarpCursor keeps its place): a list or offer opened here
// opens at the pointer as it is, not where the last message left it.
void platformQueryCursorPosition(int& x, int& y);
// Moves the pointer to a screen position (top-down); platformGetCursorPosition gives that
// position exactly from now on, until the next pointer message.
void platformWarpCursor(int x, int y);
// Keeps mouse events coming to the window under the press while a button is down (on) or
// lets them go (off). On X the server and the layer do this by themselves for every press
// (and end it with the last release), so the call changes nothing there.
void platformCaptureMouse(bool on);
