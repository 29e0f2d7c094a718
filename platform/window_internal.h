// Shared by window.cpp and events.cpp: the window registry behind the opaque handles.
// Not for use outside platform/.
#pragma once

#include <SDL.h>

#include <atomic>
#include <vector>

#include "platform/events.h"
#include "platform/window.h"

struct PlatformWindowData {
    SDL_Window* sdl = nullptr;
    Uint32 sdlId = 0;
    PlatformWindowProc procedure = nullptr;
    int userData = 0;
    bool alive = false;
    bool destroying = false;
    bool invalid = false;           // a paint message is due
    bool sizeMovePending = false;   // a resize or move waits for its end message
    unsigned long long lastChange = 0;
    // Geometry last set by the program: changes to it are not the user's resize or move.
    int requestedX = 0, requestedY = 0, requestedWidth = 0, requestedHeight = 0;
    // The X window behind the SDL window (0 when not on X).
    unsigned long xWindow = 0;
    // Another client destroyed the X window (set from the X error handler too); the queue
    // then reports it to the procedure once as a close and a destroy.
    std::atomic<bool> lostToOutside{false};
    bool lossReported = false;
    // Given the whole screen by the layer itself (no window manager to maximise it), with
    // the place and size to go back to.
    bool filledScreen = false;
    int unfilledX = 0, unfilledY = 0, unfilledWidth = 0, unfilledHeight = 0;
};

struct SDL_SysWMmsg;

namespace platform_internal {

// Every window made in this run, live or dead (handles stay valid pointers until shutdown).
std::vector<PlatformWindowData*>& allWindows();
// The live window of an SDL window id, or null.
PlatformWindowData* windowOfSdlId(Uint32 id);
// Hands a message to the window's procedure; a close left to the default destroys it.
void deliver(PlatformWindowData* window, const PlatformMessage& message);
// Drops every queued message of the window.
void purgeQueue(PlatformWindowData* window);
// A window going away: the pointer is no longer taken to be in it (no leave comes for a
// window destroyed under the pointer).
void forgetPointerInside(PlatformWindowData* window);
// Makes the GL drawable of the window take the window's new size before anything is drawn
// in it again (called when the windowing system reports a size change).
void refreshDrawableSize(PlatformWindowData* window);
// Sets the failure text of the layer.
void setLastError(const std::string& text);
// Registers the event type of platformWakeMainQueue (main thread, at start).
void registerWakeEvent();
// True once SDL's video subsystem runs.
bool videoReady();
// A real button's press or release as the X server reported it, made a message of the
// window: button 1..4 at its root position on the screen (the client position is taken from
// it, also outside the window).
void noteServerButton(PlatformWindowData* window, bool down, int button, int rootX, int rootY);
// The pointer at its root position, reported outside every window of the program while one
// of its buttons is held: a motion message of the window of the press.
void noteServerMotion(PlatformWindowData* window, int rootX, int rootY);

// ---- the X server (x_server.cpp) ----

// Installs the layer's X protocol error handler (after SDL's video start).
void installXErrorHandler();
// The X window of an SDL window (0 when not on X); remembers SDL's X connection.
unsigned long xWindowOf(SDL_Window* window);
// The pointer on the screen asked of the X server; false when there is no X connection.
bool queryXPointer(int& x, int& y);
// Looks at one X event SDL passed on: a DestroyNotify of a live window marks it lost; a real
// button's press and release become messages (noteServerButton), and so does the pointer's
// motion outside the program's windows while a button is held.
void noteSystemEvent(const SDL_SysWMmsg* message);
// Hands every window lost to another client its close and destroy (once).
void reportLostWindows();
// Asks the X server whether the window still exists: one destroyed by another client whose
// DestroyNotify has not come in yet is marked lost now. True when it is lost.
bool confirmWindowLost(PlatformWindowData* window);
// Takes the pointer grab again when SDL may have let go of it (it does so whenever the
// pointer enters one of its windows or the focus moves), and ends every press whose button
// the X server has up meanwhile: its release went to no window. Called after every pump of
// SDL's events.
void renewPointerGrab();
// Whether real buttons come from the X server's own reports (noteSystemEvent) rather than
// from SDL's translation: true once the layer has SDL's X connection.
bool serverReportsButtons();
// Waits until the X server has handled every request sent so far and its events are in.
void syncXServer();
// Whether a window manager that answers maximise requests runs on the X server (one that
// announces itself by the standard root window property); true when not on X, where SDL
// is left to do it.
bool windowManagerRuns();
// The height in pixels of one line of a message box's text as SDL's X11 box lays it out: the
// font the box asks the X server for (a 12-point medium roman face), its line height and the
// two pixels the box adds; 0 when there is no X server or no such font.
int xMessageBoxLineHeight();
// True when the window's X window is gone although the window still counts as live.
inline bool isLost(const PlatformWindowData* window) { return window->lostToOutside.load(); }

}  // namespace platform_internal
