// The ANIMATION menu: scripts started and resumed, the time animation of the active data
// file, and a sweep of one slice of the 3D grid from one cut to the other; each can write
// every frame as a numbered image.
//
// Every animation is a modal loop inside the callback that started it: it redraws, then
// takes the waiting input itself (Escape stops a sweep, space pauses it), then sleeps the
// rest of its frame time. The 3D grid and the data file's time role are reached through the
// interfaces below, which their owners install. Main thread only.
#pragma once

#include <string>

// ---- the 3D grid as a sweep target ------------------------------------------------------------

// What the sweep needs of the 3D grid model (installed by its owner through gSweepGridSource).
class GridSweepGrid {
public:
    virtual ~GridSweepGrid() = default;
    // Cut indices of an axis (1-based node indices).
    virtual int lowerCut(int axis) const = 0;
    virtual int upperCut(int axis) const = 0;
    // The front slice of the axis: its index and whether it is shown.
    virtual int sliceIndex(int axis) const = 0;
    virtual void setSliceIndex(int axis, int index) = 0;
    virtual void setFrontSlice(int axis, int on) = 0;
    // The slices drawn as slices (render mode 3) for the sweep.
    virtual void prepareSweepRendering() = 0;
    virtual void markSlicesChanged() = 0;
    // The 3D GRID menu's slider of the axis moved to the index.
    virtual void showSliceInMenu(int axis, int index) = 0;
};
// The loaded 3D grid as a sweep target, or null without one. Null source: no grid.
extern GridSweepGrid* (*gSweepGridSource)();

// ---- state ----------------------------------------------------------------------------------

struct GridAnimation {
    int state = 1;          // 0 running, 1 stopped, 2 paused
    int axis = 0;           // 0 X, 1 Y, 2 Z (grd3animslice)
    int sliceIndex = 0;     // kept while paused
    int cycle = 0;          // 0 loop, 1 swing (grd3animcycle)
    int frontToBack = 1;    // grd3animfront
    int forward = 1;        // 1 toward the upper cut
    float frameTime = 0.0f; // seconds (grd3animframetime)
    int frameNumber = 1;    // 1 at the start of every pass; 2 after a swing returns
    std::string hint = "Press Escape key any time~to exit animation.~Press space key to pause and~manually step thru.";
};
extern GridAnimation gAnimation;
// The copy kept while paused.
extern GridAnimation gGridAnimation;
// The sweep settings of animation back to their start (stopped, X axis, loop, front to
// back, no frame time); the hint text is kept.
void initInfoLineFlag(GridAnimation& animation);

struct AnimationImageOutput {
    int on = 0;                   // animouton
    std::string base = "animate"; // animoutbase
    int start = 1;                // animoutindex
};
extern AnimationImageOutput gAnimImageOutput;

struct DataAnimation {
    int running = 0;
    int autoSequencing = 1;  // autosequence
    int growingLines = 1;    // growanimate: 1 growing lines, 0 front points
    int interrupted = 0;
    float frameTime = 0.0f;  // frametime
};
extern DataAnimation gDataAnimation;

// What the data animation needs of the active data file's time role (installed by the data
// models' owner). Null entries answer "none".
enum : int { kStepStopped = 0, kStepDrawn = 1, kStepDrawnLast = 2 };
struct DataAnimationHooks {
    int (*hasActiveFile)() = nullptr;
    int (*hasTimeField)() = nullptr;
    // 1 when time decreases (or, strictly, does not increase) between consecutive points of
    // a line.
    int (*timeDecreasesAlongLine)() = nullptr;
    int (*timeNotIncreasingAlongLine)() = nullptr;
    int (*hasLineOrWellIds)() = nullptr;
    // The time role's animation: start, one step, back to the start. Growing lines draw
    // into the front buffer between beginSequence and finish; their step answers
    // kStepDrawn, kStepDrawnLast or kStepStopped (ended without drawing). Front points
    // draw in the frame; their step answers kStepDrawn while they run, else kStepStopped.
    void (*start)() = nullptr;
    void (*beginSequence)() = nullptr;
    int (*step)() = nullptr;
    // The frames one run draws stepping on its own (1 at least).
    long long (*frameCount)() = nullptr;
    void (*finish)() = nullptr;
    // 1 when the time column has values and each point has at most one Z column (the
    // settings below act only then).
    int (*canAnimateTime)() = nullptr;
    // The time step of the role's animation.
    void (*setTimeStep)(double step) = nullptr;
    // The time step as the ANIMATION menu shows it.
    double (*timeStep)() = nullptr;
};
extern DataAnimationHooks gDataAnimationHooks;

// ---- the sweep -------------------------------------------------------------------------------

// The front slice of the axis alone on; the direction and the start index from the front-to-
// back rule and the main window's cut side of the axis.
void beginGridSweep(GridAnimation& state, GridSweepGrid& grid);
// One step; 1 when a pass is complete.
int stepGridSweep(GridSweepGrid& grid, GridAnimation& state);
// A paused sweep resumes from its kept copy.
void endGridSweep(GridSweepGrid& grid, GridAnimation& state);
// A key or press during the sweep (Escape stops, space pauses, the hot key of a toggle
// presses it, a click on the run or pause toggle presses it); 1 when handled.
int handleGridAnimationKey(int x, int y, int key, GridAnimation& state, int windowId);
// The sweep's loop until it is stopped, paused or (with image output) one pass is written.
void animateGrid(GridAnimation& state);
// The sleep in units of 10 ms that completes a frame of frameTime seconds that took elapsed.
int frameSleepCentiseconds(double frameTime, double elapsed);

// ---- ANIMATION menu callbacks ------------------------------------------------------------------

void runGridAnimation(int on);
void pauseGridAnimation(int on);
int isGridAnimationPaused();
// The radios " X", " Y", " Z" (sweep axis) and " Loop", " Swing" (cycle).
void setGridAnimationAxisX();
void setGridAnimationAxisY();
void setGridAnimationAxisZ();
void setGridAnimationLoop();
void setGridAnimationSwing();
void setGridAnimationFrontToBack(int on);
// Refuses a negative value and one beyond the frame time's range; 1 when stored.
int setGridFrameTime(double seconds);
void setAnimationImageOutput(int on);
// Takes a base name for the animation images; one whose folder is not there, is no folder or
// takes no new file is refused and said (status box and standard error): 0, the old kept.
int setAnimationImageBase(const char* name);
void setAnimationImageIndex(int index);

// The settings of the data animation (and its time box) act only while the active data file
// can be animated by time: true then, else a beep and false.
bool canAnimateTime();
// 1 with *message when the active data file cannot be animated.
int checkDataAnimation(std::string* message);
void runDataAnimation();
// Refuses a negative value and one beyond the frame time's range (60 s); 1 when stored.
int setDataFrameTime(double seconds);
// " Growing lines" and " Front points": the kind, checked; a refused kind puts the previous
// one back. 1 when taken.
int setGrowingLines();
int setFrontPoints();
// " Auto sequencing": only for a file that can be animated by time; 1 when taken.
int setAutoSequencing(int on);
// " Time increment": above 0 and within the range of the setting, for a file that can be
// animated by time; 1 when taken.
int setTimeIncrement(double step);

// Installs the frame's queries of the running animations (start-up).
void installAnimation();
