// The redraw frame of the model windows: which windows are drawn, how each window's context
// and buffers are prepared, the mono and stereo frames, the minimum frame time and what runs
// after every redraw.
//
// Every picture of a model window comes from one call, redrawModelWindows. Callers change
// settings, raise gChangeFlags or clear gFrameDrawn, and call it; it asks nothing back and
// does nothing while gRedrawSuppressed is set. Drag steps set gManipulationFrame and draw
// less of the scene (viewer/scene/scene_draw.h). Main thread only.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "viewer/shell/mouse_view.h"
#include "viewer/shell/stereo.h"

struct WindowRecord;

// ---- frame state ---------------------------------------------------------------------------------

constexpr int kChangeFlagCount = 17;
// Changed-since-last-frame flags: 1 primary and active-edit file, 4 Z exaggeration,
// 5 azimuth, 6 inclination, 7-9 X, Y, Z front cuts, 10-12 X, Y, Z chair cuts. All cleared
// after every redraw.
extern int gChangeFlags[kChangeFlagCount];
// Set to 1 after every redraw; cleared by callers that want display lists and overlay
// contents refreshed.
extern int gFrameDrawn;
// While set, redrawModelWindows does nothing.
extern int gRedrawSuppressed;
// Set during drag steps, which draw less of the scene; cleared after every redraw.
extern int gManipulationFrame;
// Deferred drawing (placement and full screen wait for it to end).
extern int gDeferredMode;
// The previous-frame display switch (back buffer shown); cleared after every redraw.
extern int gShowPreviousFrame;
// Minimum frame time in whole seconds (script keyword minframetime); 0 for none.
extern int gMinimumFrameTime;
// Time of the last frame, whole seconds.
extern long long gLastFrameTime;

// Calls into parts of the viewer that are built elsewhere (synchronisation, the vue writer,
// animations and scripts, overlay boxes, draped images, off-screen rendering). Each owner
// installs its functions; a null entry does nothing or answers "no".
struct FrameHooks {
    int (*isScriptRunning)() = nullptr;
    int (*isDataAnimationRunning)() = nullptr;
    int (*isGridAnimationRunning)() = nullptr;
    int (*isOffscreenActive)() = nullptr;
    // Directory synchronisation output: whether active, and the write of its vue file.
    int (*isSyncOutputActive)() = nullptr;
    void (*writeSyncOutput)() = nullptr;
    // Socket synchronisation output.
    void (*writeSocketSyncOutput)() = nullptr;
    // The vue file for the well toolbox.
    void (*writeToolboxVue)() = nullptr;
    // The full vue state (flag 0) into an open file, called name in the log; 1 when written,
    // 0 when not.
    int (*writeVueFile)(FILE* file, const char* name, int flag) = nullptr;
    // Draped images of a window reloaded.
    void (*reloadDrapedImages)(WindowRecord& record) = nullptr;
    // The full-screen toggle put into effect after deferred drawing.
    void (*applyFullScreen)() = nullptr;
    // The 3D CURSOR menu's automatic tick-interval fields refreshed.
    void (*refreshCursorTickFields)() = nullptr;
    // The IMAGE menu built again when the images a frame loaded or lost are not those it
    // shows.
    void (*refreshImageMenu)() = nullptr;
};
extern FrameHooks gFrameHooks;

// ---- the frame -----------------------------------------------------------------------------------

// Draws every model window (-1) or window id (8 and 9 mean the main model window). Nothing
// while gRedrawSuppressed is set. Returns 1 when a frame was drawn, 0 when suppressed.
int redrawModelWindows(int id);
// While held, frames leave the prompt line alone (no "Rendering..." and no clearing blank):
// a prompt that says what the keys do while the user types into the picture stays on show
// through the frames each key draws. Returns whether it was held before.
bool holdPromptThroughFrames(bool hold);
// While held (holds nest), frames are drawn for a picture (image output), not for the
// windows: nothing is written after them (the -vo view, the synchronisation peers' views,
// the well toolbox's view), which would carry the state the picture is drawn in.
void holdViewWritersForPicture(bool hold);
// Ends deferred drawing: the postponed full-screen toggle, the current menu redrawn.
void endDeferredMode();
// The records to draw: in side-by-side stereo the main window's and the partner's; else
// every model window (from the main window on) whose id is id, or all for -1. Windows
// that have no window on screen are left out.
std::vector<WindowRecord*> listWindowsToDraw(int id);
void prepareWindowFrame(WindowRecord& record);
void drawMonoFrame(WindowRecord& record);
void drawStereoFrame(WindowRecord& record);
void drawWindowOverlays(WindowRecord& record);

// ---- stereo buffers ------------------------------------------------------------------------------

// Records the frame's stereo mode; true when it differs from the previous frame's (never
// while buffer tracking is off).
bool beginStereoBuffers(int mode, int id);
void setStereoDrawBuffer(int eye, int width, int height);
void swapStereoBuffers();
// Viewport and scissor at fractions of the window (mode 4: 452-pixel eyes, left raised 532).
void setEyeViewport(float x0, float y0, float widthFraction, float heightFraction);
void clearEyeScissor(int width, int height);
// The frustum of the current eye (full angle tan, as stereo viewing expects), and an
// identity modelview shifted by the eye's half separation.
void setStereoPerspective(float fieldOfView, float aspect, double nearPlane, double farPlane, double eyeSeparation,
                          double focus);
// The same frustum only (picking), matrix modes untouched.
void setStereoFrustum(float fieldOfView, float aspect, double nearPlane, double farPlane, double eyeSeparation,
                      double focus);

// ---- timing and hooks ----------------------------------------------------------------------------

// Sleeps until the minimum frame time has passed since the last frame.
void waitMinimumFrameTime();
// The sleep in units of 10 ms that waitMinimumFrameTime takes at time now (seconds).
int minimumFrameSleepCentiseconds(long long now);
void runAfterRedrawHooks();
int isAfterRedrawVueActive();
// Option -vo: write the vue state to path after every redraw. The folder of path is opened
// now and held for the run: every view is written there through its descriptor, whatever is
// renamed over its path later. False, with *refusal (when given) saying why ("Error:
// Directory~"FOLDER"~does not exist.", "Error: "FOLDER"~is not a directory."), and nothing
// written, when the folder cannot be held. An empty path turns it off.
bool setAfterRedrawVue(const char* path, std::string* refusal = nullptr);
void writeAfterRedrawVue();
void refreshViewSliders();

// ---- start ---------------------------------------------------------------------------------------

