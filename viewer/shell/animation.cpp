// The ANIMATION menu: the 3D-grid slice sweep, the data file's time animation and the
// numbered image output of both.
#include "viewer/shell/animation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "data/paths.h"
#include "platform/keys.h"
#include "viewer/commands/command_lists.h"
#include "viewer/menus/menu_builders.h"
#include "viewer/menus/menu_system.h"
#include "viewer/scene/image_output.h"
#include "viewer/shell/events.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/windows.h"
#include "viewer/state/sync.h"
#include "viewer/state/vue_value_bounds.h"

GridSweepGrid* (*gSweepGridSource)() = nullptr;
GridAnimation gAnimation;
GridAnimation gGridAnimation;

void initInfoLineFlag(GridAnimation& animation) {
    animation.state = 1;
    animation.axis = 0;
    animation.cycle = 0;
    animation.frontToBack = 1;
    animation.frameTime = 0.0f;
}
AnimationImageOutput gAnimImageOutput;
DataAnimation gDataAnimation;
DataAnimationHooks gDataAnimationHooks;

namespace {

GridSweepGrid* sweepGrid() { return gSweepGridSource != nullptr ? gSweepGridSource() : nullptr; }

bool answers(int (*query)()) { return query != nullptr && query() != 0; }

void postSlot1(const char* text, int kind = 1) {
    postMessage(kind, text, 1);
    postMessage(0, nullptr, -1);
}

void refreshAnimationMenu() {
    if (isMenuBuilt(kMenuAnimation)) initMenu(kMenuAnimation, 0);
    if (gCurrentMenu == kMenuAnimation) showMenu(kMenuAnimation, 0);
}

// ANIMATION's " Run 3D grid animation" (0) and " Pause animation" (1) toggles.
constexpr int kRunToggle = 0, kPauseToggle = 1;

// The sweep toggle becomes the element last hit, as if the user had pressed it: what the
// menu shows and does after the action follows it.
void hitSweepToggle(int which) {
    if (!isMenuBuilt(kMenuAnimation) || gAnimationToggles[which] < 0) return;
    gMenuHit.element = gAnimationToggles[which];
    gMenuHit.partState = 2;
    gMenuHit.menu = kMenuAnimation;
}

// A refused press of a sweep toggle: the beep, and the toggle shown off again.
void refuseSweepToggle(void (*toggle)(int)) {
    beep();
    showMenuToggle(kMenuAnimation, toggle, 0);
}

// The starting direction: toward the upper cut when front to back is on and the eye is on
// the lower side of the axis, or when it is off and the eye is on the upper side.
int startingDirection(const GridAnimation& state) {
    const WindowRecord& main = *getWindowRecord(gMainWindowId);
    const int side = main.cutSide[state.axis];
    return (state.frontToBack && side == 0) || (!state.frontToBack && side == 1) ? 1 : 0;
}

double nowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int gLastGridFrame = 0;
int gridAnimationRunning() { return gAnimation.state == 0 ? 1 : 0; }
int dataAnimationRunning() { return gDataAnimation.running; }

ImageSequence sequenceOfOutput() {
    ImageSequence sequence;
    sequence.base = gAnimImageOutput.base;
    sequence.start = gAnimImageOutput.start;
    return sequence;
}

// With image output on, an animation whose frames would be numbered beyond the largest
// integer is refused before it starts, with the message: true when refused.
bool refuseUnnumberedImages(long long frames) {
    if (!gAnimImageOutput.on) return false;
    const std::string refused = animationIndexRefusal(gAnimImageOutput.start, frames);
    if (refused.empty()) return false;
    beep();
    writeFailedLoadLine(refused);
    postSlot1(refused.c_str());
    return true;
}

// The direction and the slice a sweep starts from: the cut on the side it starts on.
void placeSweepStart(GridAnimation& state, const GridSweepGrid& grid) {
    state.forward = startingDirection(state);
    state.sliceIndex = state.forward ? grid.lowerCut(state.axis) : grid.upperCut(state.axis);
}

// The frames the sweep draws (and writes) from the state's slice on, in its direction, until
// its pass is complete: the slices up to the cut ahead; when it swings in its starting
// direction, also those back to the cut it started from, the cut turned at drawn once (a
// single slice is drawn once each way).
long long sweepFrameCount(const GridSweepGrid& grid, const GridAnimation& state) {
    const long long lower = grid.lowerCut(state.axis), upper = grid.upperCut(state.axis);
    if (upper < lower) return 1;
    const long long index = std::min(std::max(static_cast<long long>(state.sliceIndex), lower), upper);
    const long long ahead = (state.forward ? upper - index : index - lower) + 1;
    if (state.cycle == 0 || state.forward != startingDirection(state)) return ahead;
    return ahead + std::max(upper - lower, 1LL);
}

}  // namespace

// ---------------------------------------------------------------- the sweep

void beginGridSweep(GridAnimation& state, GridSweepGrid& grid) {
    for (int axis = 0; axis < 3; ++axis) grid.setFrontSlice(axis, axis == state.axis ? 1 : 0);
    placeSweepStart(state, grid);
    grid.setSliceIndex(state.axis, state.sliceIndex);
}

int stepGridSweep(GridSweepGrid& grid, GridAnimation& state) {
    const int lower = grid.lowerCut(state.axis), upper = grid.upperCut(state.axis);
    ++state.frameNumber;
    int index = grid.sliceIndex(state.axis) + (state.forward ? 1 : -1);
    int complete = 0;
    if (index > upper || index < lower) {
        if (state.cycle == 0) {
            index = state.forward ? lower : upper;
            state.frameNumber = 1;
            complete = 1;
        } else {
            state.forward = state.forward ? 0 : 1;
            index = state.forward ? lower + 1 : upper - 1;
            if (index > upper) index = upper;
            if (index < lower) index = lower;
            if (state.forward == startingDirection(state)) {
                state.frameNumber = 2;
                complete = 1;
            }
        }
    }
    state.sliceIndex = index;
    grid.setSliceIndex(state.axis, index);
    return complete;
}

void endGridSweep(GridSweepGrid& grid, GridAnimation& state) {
    state = gGridAnimation;
    for (int axis = 0; axis < 3; ++axis) grid.setFrontSlice(axis, axis == state.axis ? 1 : 0);
    grid.setSliceIndex(state.axis, state.sliceIndex);
}

int frameSleepCentiseconds(double frameTime, double elapsed) {
    const double rest = frameTime - elapsed;
    return rest > 0.0 ? static_cast<int>(std::lround(rest * 100.0)) : 0;
}

int handleGridAnimationKey(int x, int y, int key, GridAnimation& state, int windowId) {
    int handled = 0;
    if (key == kVkEscape) {
        state.state = 1;
        hitSweepToggle(kRunToggle);
        handled = 1;
    } else if (key == kVkSpace) {
        hitSweepToggle(kPauseToggle);
        pauseGridAnimation(1);
        handled = 1;
    } else if (key == -1 && (windowId == kMenuWindowId || windowId == kMenuTwinWindowId) &&
               gCurrentMenu == kMenuAnimation) {
        // Only the run and pause toggles answer a click while the sweep runs.
        int vx = x, vy = y;
        locateMenuElement(&vx, &vy);
        const bool sweepToggle = gMenuHit.partState == 2 && (gMenuHit.element == gAnimationToggles[kRunToggle] ||
                                                             gMenuHit.element == gAnimationToggles[kPauseToggle]);
        if (sweepToggle) {
            handleMenuLeftClick(vx, vy);
            handled = state.state != 0 ? 1 : 0;
        }
    } else if (key > 0) {
        // Only the toggles' hot keys work while the sweep runs.
        int element = -1, kind = 0, menu = -1;
        if (findMenuElementByKey(key, 1, &element, &kind, &menu) && kind == kMenuKindToggle)
            handled = handleMenuKey(key, element, kind, menu);
    }
    if (handled) refreshAnimationMenu();
    return handled;
}

namespace {
// A sweep that ended or paused asks for Escape and space no longer: its hint, when nothing
// was said after it, is not kept on show in place of the toggle's own message.
void forgetSweepHint(const GridAnimation& state) {
    if (shownMessageText() == state.hint) forgetSaidMessage();
}
}  // namespace

void animateGrid(GridAnimation& state) {
    GridSweepGrid* grid = sweepGrid();
    if (grid == nullptr) return;
    grid->prepareSweepRendering();
    state.frameNumber = 1;
    showPrompt(1, state.hint);
    int completed = 0;
    bool frameRefused = false;
    for (;;) {
        const double frameStart = nowSeconds();
        grid->markSlicesChanged();
        gFrameDrawn = 0;
        redrawModelWindows(gMainWindowId);
        gLastGridFrame = state.frameNumber;
        // A frame that cannot be written (its name refused, the disk full) ends the sweep
        // with its message on show: the frames after it would go the same way unseen.
        if (gAnimImageOutput.on && !dumpAnimationFrame(sequenceOfOutput(), state.frameNumber, "3D grid animation")) {
            frameRefused = true;
            break;
        }
        while (pollInputEvent() != 0) {
            int x = 0, y = 0, code = 0, pressed = 0;
            getInputEvent(&x, &y, &code, &pressed);
            if (pressed && handleGridAnimationKey(x, y, code, state, getEventWindow())) break;
        }
        if (state.state != 0) {
            forgetSweepHint(state);
            return;
        }
        completed = stepGridSweep(*grid, state);
        grid->showSliceInMenu(state.axis, state.sliceIndex);
        if (gAnimImageOutput.on && completed) {
            // The pass put the grid back on its first slice: the window shows it, as a
            // screen dump then writes it.
            grid->markSlicesChanged();
            redrawModelWindows(gMainWindowId);
            break;
        }
        const int sleep = frameSleepCentiseconds(state.frameTime, nowSeconds() - frameStart);
        if (sleep > 0) sleepCentiseconds(sleep);
    }
    // One pass of images written: the sweep stops.
    forgetSweepHint(state);
    state.state = 1;
    hitSweepToggle(kRunToggle);
    refreshAnimationMenu();
    if (frameRefused) postMessage(0, nullptr, -1);
}

// ---------------------------------------------------------------- ANIMATION menu

void runGridAnimation(int on) {
    GridSweepGrid* grid = sweepGrid();
    if (grid == nullptr) {
        refuseSweepToggle(runGridAnimation);
        postSlot1("Please select a 3D~grid file first.");
        return;
    }
    if (on) {
        GridAnimation start = gAnimation;
        placeSweepStart(start, *grid);
        if (refuseUnnumberedImages(sweepFrameCount(*grid, start))) {
            refuseSweepToggle(runGridAnimation);
            return;
        }
        gAnimation.state = 0;
        beginGridSweep(gAnimation, *grid);
        refreshAnimationMenu();
        animateGrid(gAnimation);
    } else {
        gAnimation.state = 1;
        refreshAnimationMenu();
        postSlot1("3D grid animation~disabled.");
    }
}

void pauseGridAnimation(int on) {
    GridSweepGrid* grid = sweepGrid();
    if (grid == nullptr || gAnimation.state == 1) {
        refuseSweepToggle(pauseGridAnimation);
        if (gAnimation.state == 1) postSlot1("3D grid animation~not active.");
        return;
    }
    if (on) {
        gAnimation.state = 2;
        gAnimation.sliceIndex = grid->sliceIndex(gAnimation.axis);
        gGridAnimation = gAnimation;
    } else {
        // The pass goes on from the slice it was paused at, numbered from the start again.
        if (refuseUnnumberedImages(sweepFrameCount(*grid, gGridAnimation))) {
            refuseSweepToggle(pauseGridAnimation);
            return;
        }
        endGridSweep(*grid, gAnimation);
        gAnimation.state = 0;
        refreshAnimationMenu();
        animateGrid(gAnimation);
    }
}

int isGridAnimationPaused() { return gAnimation.state == 2 ? 1 : 0; }

namespace {
// While paused, the kept copy follows a changed setting.
void keepPausedCopy() {
    if (gAnimation.state != 2) return;
    if (GridSweepGrid* grid = sweepGrid()) gAnimation.sliceIndex = grid->sliceIndex(gAnimation.axis);
    gGridAnimation = gAnimation;
}
}  // namespace

namespace {
void setSweepAxis(int axis) {
    gAnimation.axis = axis;
    keepPausedCopy();
}
void setSweepCycle(int swing) {
    gAnimation.cycle = swing;
    keepPausedCopy();
}
}  // namespace

void setGridAnimationAxisX() { setSweepAxis(0); }
void setGridAnimationAxisY() { setSweepAxis(1); }
void setGridAnimationAxisZ() { setSweepAxis(2); }
void setGridAnimationLoop() { setSweepCycle(0); }
void setGridAnimationSwing() { setSweepCycle(1); }

void setGridAnimationFrontToBack(int on) {
    gAnimation.frontToBack = on ? 1 : 0;
    if (gAnimation.state == 2) gAnimation.forward = startingDirection(gAnimation);
    keepPausedCopy();
}

// A negative frame time (of the sweep or of the data animation) refused: one text for both
// fields, its two lines broken where the box breaks them.
bool refuseNegativeFrameTime(double seconds) {
    if (seconds >= 0.0 && std::isfinite(seconds)) return false;
    showPrompt(1, "Error: frame time cannot~be less than 0.0.");
    beep();
    return true;
}

// A frame time beyond the range of the setting of key refused with its rule.
bool refuseFrameTimeBeyondRange(const char* key, double seconds) {
    const std::string rule = settingRangeRule(key, seconds);
    if (rule.empty()) return false;
    showPrompt(1, "Error: frame time~must be " + rule);
    beep();
    return true;
}

int setGridFrameTime(double seconds) {
    if (refuseNegativeFrameTime(seconds)) return 0;
    if (refuseFrameTimeBeyondRange("grd3animframetime", seconds)) return 0;
    gAnimation.frameTime = static_cast<float>(seconds);
    keepPausedCopy();
    return 1;
}

void setAnimationImageOutput(int on) {
    gAnimImageOutput.on = on ? 1 : 0;
    char text[600];
    if (on) {
        std::snprintf(text, sizeof text, "Enabling image output during~animation. Initial file name is~%s",
                      sequenceFileName(sequenceOfOutput(), 1).c_str());
    } else {
        std::snprintf(text, sizeof text, "Disabling animation image~output.");
    }
    postSlot1(text, 0);
}

int setAnimationImageBase(const char* name) {
    if (name == nullptr || *name == '\0') return 1;
    // A folder that is not there, or is no folder, or takes no new file, is said now, not at
    // the sweep's first image.
    if (const std::string refused = outputFolderRefusal(name, true); !refused.empty()) {
        beep();
        writeProgramLine(refused, true);
        showPrompt(1, refused);
        return 0;
    }
    gAnimImageOutput.base = name;
    return 1;
}

void setAnimationImageIndex(int index) { gAnimImageOutput.start = index; }

// ---------------------------------------------------------------- data animation

bool canAnimateTime() {
    if (answers(gDataAnimationHooks.canAnimateTime)) return true;
    beep();
    return false;
}

int checkDataAnimation(std::string* message) {
    const char* text = nullptr;
    const DataAnimationHooks& h = gDataAnimationHooks;
    if (!answers(h.hasActiveFile)) {
        text = "Error: No data file~loaded.";
    } else if (!answers(h.hasTimeField)) {
        text = "Error: No \"time\" field~in data file.";
    } else if (answers(h.timeDecreasesAlongLine)) {
        text = "Error: Decreasing time~value found for consecutive~points in line.";
    } else if (!gDataAnimation.growingLines && answers(h.timeNotIncreasingAlongLine)) {
        text = "Error: Non-increasing Time~value found for consecutive~points in line. Front-points~animation not allowed.";
    } else if (!gDataAnimation.growingLines && !answers(h.hasLineOrWellIds)) {
        text = "Error: Front points animation~requires data file containing~\"lineid\" or \"wellid\" fields.";
    }
    if (text == nullptr) return 0;
    if (message) *message = text;
    return 1;
}

void runDataAnimation() {
    std::string message;
    if (checkDataAnimation(&message)) {
        beep();
        postSlot1(message.c_str());
        return;
    }
    const DataAnimationHooks& hooks = gDataAnimationHooks;
    if (refuseUnnumberedImages(hooks.frameCount != nullptr ? hooks.frameCount() : 1)) return;
    if (gDataAnimation.autoSequencing) {
        showPrompt(1, "Press the Escape key to exit~animation before completed.");
    } else if (gDataAnimation.growingLines) {
        showPrompt(1, "Press left/right arrow key~to sequence through points.~Press the Escape key~to exit animation.");
    }
    gDataAnimation.running = 1;
    gDataAnimation.interrupted = 0;
    const DataAnimationHooks& h = gDataAnimationHooks;
    if (h.start != nullptr) h.start();
    int frame = 0;
    // A frame that cannot be written (its name refused, the disk full) ends the animation
    // with its message on show.
    bool frameRefused = false;
    if (gDataAnimation.growingLines) {
        // The lines grow in the front buffer over one full picture.
        redrawModelWindows(-1);
        if (h.beginSequence != nullptr) h.beginSequence();
        // Every frame drawn is written, the last one too.
        for (int stepped = h.step != nullptr ? h.step() : kStepStopped; stepped != kStepStopped;
             stepped = h.step()) {
            ++frame;
            if (gAnimImageOutput.on && !dumpAnimationFrame(sequenceOfOutput(), frame, "Data animation")) {
                frameRefused = true;
                break;
            }
            if (stepped == kStepDrawnLast) break;
        }
    } else {
        // Front points: every frame is a full picture whose scene draws the front points.
        do {
            setCursorShape(20);
            redrawModelWindows(-1);
            // A frame left by Escape holds no front points: it is not one of the animation's.
            if (gDataAnimation.interrupted) break;
            ++frame;
            if (gAnimImageOutput.on && !dumpAnimationFrame(sequenceOfOutput(), frame, "Data animation"))
                frameRefused = true;
            setCursorShape(0);
        } while (!frameRefused && h.step != nullptr && h.step() != 0);
    }
    gDataAnimation.running = 0;
    if (h.finish != nullptr) h.finish();
    if (gDataAnimation.interrupted) {
        gDataAnimation.interrupted = 0;
        gMenuActionState = -1;
        redrawModelWindows(-1);
    }
    showPrompt(1, " ");
    if (frameRefused) postMessage(0, nullptr, -1);
}

int setDataFrameTime(double seconds) {
    if (!canAnimateTime()) return 0;
    if (refuseNegativeFrameTime(seconds)) return 0;
    if (refuseFrameTimeBeyondRange("frametime", seconds)) return 0;
    gDataAnimation.frameTime = static_cast<float>(seconds);
    return 1;
}

namespace {
// The kind (growing lines or front points) after its check; the previous kind on refusal.
int setAnimationKind(int growing) {
    const int previous = gDataAnimation.growingLines;
    gDataAnimation.growingLines = growing;
    std::string message;
    if (checkDataAnimation(&message)) {
        beep();
        postSlot1(message.c_str());
        gDataAnimation.growingLines = growing ? previous : 1;
        return 0;
    }
    return 1;
}

}  // namespace

int setGrowingLines() { return setAnimationKind(1); }
int setFrontPoints() { return setAnimationKind(0); }

int setAutoSequencing(int on) {
    if (!canAnimateTime()) return 0;
    gDataAnimation.autoSequencing = on ? 1 : 0;
    return 1;
}

int setTimeIncrement(double step) {
    if (!canAnimateTime()) return 0;
    if (!(step > 0.0) || !std::isfinite(step)) {
        showPrompt(1, "Error: Time increment must~be larger than 0.0.");
        beep();
        return 0;
    }
    if (const std::string rule = settingRangeRule("timeincr", step); !rule.empty()) {
        showPrompt(1, "Error: Time increment~must be " + rule);
        beep();
        return 0;
    }
    if (gDataAnimationHooks.setTimeStep != nullptr) gDataAnimationHooks.setTimeStep(step);
    return 1;
}

void installAnimation() {
    gFrameHooks.isGridAnimationRunning = gridAnimationRunning;
    gFrameHooks.isDataAnimationRunning = dataAnimationRunning;
}
