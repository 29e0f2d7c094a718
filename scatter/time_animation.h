// What the time animation of a data model needs of the viewer.
//
// A data file with a "time" column is animated by its TimeRole (scatter/column_roles.h):
// growing lines draw each line point by point into the main window's front buffer; front
// points redraw the scene every frame with one point per line at the current time. Either
// runs by itself (one step per frame time) or steps by the Left and Right keys; Escape
// ends it. The viewer installs the functions below and fills the settings before a run;
// a missing function does nothing (a missing key source ends the animation at once).
#pragma once

struct TimeAnimationHooks {
    // The ANIMATION settings: "autosequence", "growanimate", "frametime", "timeinfowin".
    int autoSequence = 1;
    int growingLines = 1;
    float frameTime = 0.0f;
    int timeInfoBox = 0;
    // The next key event: with wait set, waits for one; else only takes one that is
    // waiting. 1 with the key code (27 Escape, 37 Left, 39 Right, ...) and whether it was a
    // press; 0 when there is none.
    int (*nextKeyEvent)(int wait, int* code, int* pressed) = nullptr;
    // Makes the main model window current and draws into its front buffer with its
    // projection set up; the end restores the buffer.
    void (*beginFrontBuffer)() = nullptr;
    void (*endFrontBuffer)() = nullptr;
    // Sets the main window's projection up again (after the time box drew over it).
    void (*setupProjection)() = nullptr;
    // Redraws every model window.
    void (*redrawAll)() = nullptr;
    // Draws the time information box into the main window.
    void (*drawTimeInfoBox)() = nullptr;
    // The frame clock: restart, seconds since, and a sleep in hundredths of a second.
    void (*startClock)() = nullptr;
    double (*elapsedSeconds)() = nullptr;
    void (*sleepCentiseconds)(int n) = nullptr;
    // Escape ended the animation.
    void (*escaped)() = nullptr;
};

extern TimeAnimationHooks gTimeAnimation;
