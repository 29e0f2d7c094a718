// The viewer's side of the data models' time animation: the ANIMATION menu's data
// animation reaches the active edit file's time role through gDataAnimationHooks, and the
// time role reaches the keys, the front buffer, the clock and the time box through
// gTimeAnimation.
#include <GL/gl.h>

#include <cmath>

#include "scatter/model_data.h"
#include "scatter/time_animation.h"
#include "viewer/scene/color_key.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/overlay_boxes.h"
#include "viewer/scene/scatter_link.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/scene/scene_units.h"
#include "viewer/shell/animation.h"
#include "viewer/shell/events.h"
#include "viewer/shell/projection.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/windows.h"
#include "viewer/state/sync.h"
#include "viewer/state/view_settings.h"

namespace {

ModelData* activeFile() { return dynamic_cast<ModelData*>(gActiveEditFile); }

TimeRole* activeTimeRole() {
    ModelData* model = activeFile();
    return model != nullptr && model->time && model->time->hasColumn() ? model->time.get() : nullptr;
}

int hasActiveFile() { return activeFile() != nullptr ? 1 : 0; }
int hasTimeField() { return activeTimeRole() != nullptr ? 1 : 0; }
int timeDecreases() {
    TimeRole* role = activeTimeRole();
    return role != nullptr && role->timeOrder == 3 ? 1 : 0;
}
int timeNotIncreasing() {
    TimeRole* role = activeTimeRole();
    return role != nullptr && role->timeOrder != 1 ? 1 : 0;
}
int hasLineOrWellIds() {
    ModelData* model = activeFile();
    if (model == nullptr) return 0;
    bool lineid = model->coordinates && model->coordinates->lineid != kNoColumn;
    bool wellid = model->symbol && model->symbol->columns[kSlotWellid] != kNoColumn;
    return lineid || wellid ? 1 : 0;
}
int canAnimateTime() {
    ModelData* model = activeFile();
    return activeTimeRole() != nullptr && model->valueCount > 0 && model->coordinates &&
                   model->coordinates->zCount <= 1
               ? 1
               : 0;
}
void setTimeStep(double step) {
    if (TimeRole* role = activeTimeRole()) role->timeStep = static_cast<float>(step);
}
double timeStep() {
    const TimeRole* role = activeTimeRole();
    return role != nullptr ? role->timeStep : 0.0;
}

// The settings of the ANIMATION menu, copied for the run.
void takeSettings() {
    gTimeAnimation.autoSequence = gDataAnimation.autoSequencing;
    gTimeAnimation.growingLines = gDataAnimation.growingLines;
    gTimeAnimation.frameTime = gDataAnimation.frameTime;
    gTimeAnimation.timeInfoBox = timeBoxOnShow() ? 1 : 0;
}

void start() {
    takeSettings();
    refreshDataDrawEnvironment();
    if (TimeRole* role = activeTimeRole()) role->startAnimation();
}
void beginSequence() {
    if (TimeRole* role = activeTimeRole()) role->beginPointSequence();
}
int step() {
    TimeRole* role = activeTimeRole();
    if (role == nullptr || !role->running) return kStepStopped;
    if (!gDataAnimation.growingLines) return kStepDrawn;
    if (!role->stepPointSequence()) return kStepStopped;
    return role->running ? kStepDrawn : kStepDrawnLast;
}
long long frameCount() {
    const TimeRole* role = activeTimeRole();
    if (role == nullptr || !(role->timeStep > 0.0f)) return 1;
    // The times from the start by the step, the last clamped to the end.
    const double steps = (static_cast<double>(role->timeMax) - role->timeMin) / role->timeStep;
    if (!(steps > 0.0)) return 1;
    if (steps > 1e15) return static_cast<long long>(1e15);
    return static_cast<long long>(std::ceil(steps - 1e-6)) + 1;
}
void finish() {
    TimeRole* role = activeTimeRole();
    if (role == nullptr) return;
    if (gDataAnimation.growingLines) role->endPointSequence();
    role->currentTime = role->timeMin;
}

// ---- the time role's services ----

int nextKeyEvent(int wait, int* code, int* pressed) {
    if (!wait && pollInputEvent() == 0) return 0;
    int x = 0, y = 0;
    getInputEvent(&x, &y, code, pressed);
    return 1;
}
// The growing lines draw into the main window's front buffer over the last frame shown;
// the front is brought up to that frame first (a renderer may show frames by the swap
// alone). The draw buffer the window had before, -1 while the lines do not draw there.
int gFrontBefore = -1;
void beginFrontBuffer() {
    makeWindowCurrent(kMainWindowId);
    const int previous = switchToFrontBuffer(kMainWindowId, 1);
    if (gFrontBefore < 0) gFrontBefore = previous;
    setupModelProjection(kMainWindowId, 0, 1);
}
void endFrontBuffer() {
    glFlush();
    if (gFrontBefore < 0) return;
    makeWindowCurrent(kMainWindowId);
    restoreDrawBuffer(kMainWindowId, gFrontBefore);
    gFrontBefore = -1;
}
void setupProjection() { setupModelProjection(kMainWindowId, 0, 1); }
// A whole frame (a step back) is drawn and shown as frames are; the lines then begin again.
void redrawAll() {
    endFrontBuffer();
    redrawModelWindows(-1);
}
// Growing lines draw over the picture in the front buffer, and the box with them; front
// points are drawn inside a whole frame, whose swap would hide a box drawn in front: the box
// goes into that frame.
void drawTimeBox() { drawTimeBoxInFrame(gTimeAnimation.growingLines ? 1 : 0); }
void startClock() { startTimer(); }
double secondsElapsed() { return elapsedSeconds(); }
void sleepHundredths(int n) { sleepCentiseconds(n); }
void escaped() { gDataAnimation.interrupted = 1; }

int timeAnimationMode(const Model* file) {
    const ModelData* model = dynamic_cast<const ModelData*>(file);
    return model != nullptr && model->time && model->time->hasColumn() ? model->time->timeOrder : -1;
}

}  // namespace

// The active edit file animates its front points in this frame.
ModelData* frontPointsFile() {
    if (!gDataAnimation.running || gDataAnimation.growingLines) return nullptr;
    TimeRole* role = activeTimeRole();
    return role != nullptr && role->running ? activeFile() : nullptr;
}

ModelData* growingLinesFile() {
    if (!gDataAnimation.running || !gDataAnimation.growingLines) return nullptr;
    TimeRole* role = activeTimeRole();
    return role != nullptr && role->running ? activeFile() : nullptr;
}

void resetTimeLevels() {
    gDataAnimation.autoSequencing = 1;
    gDataAnimation.growingLines = 1;
    gDataAnimation.frameTime = 0.0f;
    gTimeLevelValues.clear();
    if (TimeRole* role = activeTimeRole()) {
        role->currentTime = role->timeMin;
        std::vector<double> levels;
        if (role->timeOrder != 3) computeNiceLevels(role->timeMin, role->timeMax, 63, levels);
        for (double level : levels) gTimeLevelValues.push_back(static_cast<float>(level));
    }
    // The time key's entries are the bands between its levels, as the points are coloured.
    gColorKey[kKeyTime] = gTimeLevelValues.empty() ? 0 : static_cast<int>(gTimeLevelValues.size()) + 1;
    buildColorKeyLabels(4);
    // The time box is shown or hidden by the new time field; every other box keeps its place.
    gOverlayBoxes[kBoxAnimation].rescale();
}

void resetTimeRange() {
    resetTimeLevels();
    if (TimeRole* role = activeTimeRole()) role->timeStep = role->defaultTimeStep();
}

void installDataAnimation() {
    DataAnimationHooks& h = gDataAnimationHooks;
    h.hasActiveFile = hasActiveFile;
    h.hasTimeField = hasTimeField;
    h.timeDecreasesAlongLine = timeDecreases;
    h.timeNotIncreasingAlongLine = timeNotIncreasing;
    h.hasLineOrWellIds = hasLineOrWellIds;
    h.start = start;
    h.beginSequence = beginSequence;
    h.step = step;
    h.frameCount = frameCount;
    h.finish = finish;
    h.canAnimateTime = canAnimateTime;
    h.setTimeStep = setTimeStep;
    h.timeStep = timeStep;
    TimeAnimationHooks& t = gTimeAnimation;
    t.nextKeyEvent = nextKeyEvent;
    t.beginFrontBuffer = beginFrontBuffer;
    t.endFrontBuffer = endFrontBuffer;
    t.setupProjection = setupProjection;
    t.redrawAll = redrawAll;
    t.drawTimeInfoBox = drawTimeBox;
    t.startClock = startClock;
    t.elapsedSeconds = secondsElapsed;
    t.sleepCentiseconds = sleepHundredths;
    t.escaped = escaped;
    gSceneHooks.startTimeAnimation = resetTimeLevels;
    gSceneHooks.dataFileTimeAnimationMode = timeAnimationMode;
}
