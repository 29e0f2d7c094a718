// The redraw frame, stereo, the banner and the mouse view drags of the model windows.
//
// Only the least of it exists so far: a redraw clears each model window to the background
// and shows it (no scene is drawn), the banner is an empty main model window, stereo does
// not start and mouse drags do not move the view.
#pragma once

constexpr int kChangeFlagCount = 17;
// Numbered change flags: what must be rebuilt before the next frame.
extern int gChangeFlags[kChangeFlagCount];
// Cleared when the next frame must be drawn completely.
extern int gFrameDrawn;
// While set, redrawModelWindows does nothing.
extern int gRedrawSuppressed;
// Set during drag steps, which draw less of the scene.
extern int gManipulationFrame;
// Deferred drawing (placement and full screen wait for it to end).
extern int gDeferredMode;
// The previous-frame display switch.
extern int gShowPreviousFrame;

// Redraws model window id, or every model window for -1.
void redrawModelWindows(int id);
// Starts stereo viewing (flag 1 at start).
void startStereo(int flag);
// The start banner in the main model window.
void drawBanner();
// The view drag of a model-window button (left rotates, middle zooms, right pans).
void manipulateViewWithMouse(int code);
