// The time animation of a data model: the analysis of its times, the time-range prompts,
// growing lines drawn into the front buffer and front points drawn in the scene's frame.
#include "scatter/time_animation.h"

#include <GL/gl.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

#include "data/strings.h"
#include "scatter/data_drawing.h"
#include "scatter/line_walk.h"
#include "scatter/model_data.h"
#include "scatter/point_records.h"
#include "scatter/scatter_hooks.h"

// Finds the time range of a model's lines and plays it in steps, either growing the lines segment
// by segment or drawing one moving point per line. analyzeTimes settles the range, the step and
// the cursors, and startAnimation rewinds the counters. Then beginPointSequence, stepPointSequence
// and endPointSequence carry a growing run, and drawAnimationFrame a run of front points. Both use
// each line's snapshot as a cursor that remembers where the last step left off. The current time
// is derived from stepNumber, so a step back lowers that number and brings the cursors back to
// match.
TimeAnimationHooks gTimeAnimation;

namespace {

// The null value is tested with a margin because 1e20 is not exact in a float: it reads back about
// 2e12 higher, well within 1e15.
bool isNull(double value) { return std::fabs(value - 1e20) < 1e15; }

// Only points whose first Z value is there take part in the animation.
DataPoint* firstValid(DataLine& line) {
    DataPoint* first = line.firstPoint();
    return first != nullptr ? first->nextVisible(0) : nullptr;
}

// Moves to the following point before asking, where firstValid asks the first point itself. The
// chain can end in null or in a sentinel, so the loops test for both.
DataPoint* nextValid(DataPoint* point) { return point->next != nullptr ? point->next->nextVisible(0) : nullptr; }

float timeOf(const DataPoint* point) {
    // A missing, infinite or NaN time becomes the null value. A NaN would fail every ordered
    // comparison, so its point would seem neither reached nor still to come.
    return point->time != nullptr && std::isfinite(point->time->value) ? point->time->value : kNullFloat;
}

void position(const DataPoint* point, double out[3]) {
    out[0] = point->coordinates->x;
    out[1] = point->coordinates->y;
    out[2] = point->coordinates->zValues[0].value;
}

// A whole finite number (nothing after it but blanks).
bool parseNumber(const std::string& text, double& value) {
    const char* start = text.c_str();
    char* end = nullptr;
    value = std::strtod(start, &end);
    // strtod leaves end at start when it finds no number. "12 " passes, "12m" fails on the m, and
    // "nan" or "1e999" fails as not finite.
    if (end == start || !std::isfinite(value)) return false;
    while (*end == ' ' || *end == '\t') ++end;
    return *end == '\0';
}

const char* statusText() {
    return gTimeAnimation.autoSequence
               ? "Press Escape key any time~to exit animation.."
               : "Press left/right arrow key~to sequence through points.~Press the Escape key~to exit animation.";
}

// Waits for the next key of the three (Escape, Left, Right) and its release; 0 when no key
// source is installed.
int waitForStepKey() {
    // 27 is the Escape code, so without a key source the callers end the run instead of waiting
    // for ever.
    if (gTimeAnimation.nextKeyEvent == nullptr) return 27;
    int code = 0, pressed = 0;
    scatterSetCursorShape(0);
    for (;;) {
        if (!gTimeAnimation.nextKeyEvent(1, &code, &pressed)) return 27;
        if (code == 27 || code == 37 || code == 39) break;
    }
    // The release that follows a press is taken here. Left waiting, it would be read as another
    // key by the next call and cause a second step.
    if (pressed) {
        int releaseCode = 0, releasePressed = 0;
        gTimeAnimation.nextKeyEvent(1, &releaseCode, &releasePressed);
    }
    scatterSetCursorShape(20);
    return code;
}

void sleepRestOfFrame() {
    if (gTimeAnimation.elapsedSeconds == nullptr || gTimeAnimation.sleepCentiseconds == nullptr) return;
    // Time already spent since restartClock counts towards the frame: with a frameTime of 0.5 and
    // 0.25 seconds gone, the sleep is 25 hundredths. A frame that took longer gets no sleep.
    double rest = gTimeAnimation.frameTime - gTimeAnimation.elapsedSeconds();
    if (rest > 0.0) gTimeAnimation.sleepCentiseconds(static_cast<int>(rest * 100.0));
}

void restartClock() {
    if (gTimeAnimation.startClock != nullptr) gTimeAnimation.startClock();
}

void translateToScene(const ModelData& model) {
    glMatrixMode(GL_MODELVIEW);
    // Points are stored relative to the model's origin, so an origin of 500 and a scene centre of
    // 480 give a shift of 20. The shift is multiplied onto the current matrix and adds up if
    // applied twice.
    glTranslated(model.origin[0] - gDataDraw.sceneCentre[0], model.origin[1] - gDataDraw.sceneCentre[1],
                 model.origin[2] - gDataDraw.sceneCentre[2]);
}

bool linesDrawn(const ModelData& model) {
    bool wellid = model.symbol && model.symbol->columns[kSlotWellid] != kNoColumn;
    bool lineid = model.coordinates && model.coordinates->lineid != kNoColumn;
    // The display switch alone is not enough: without a lineid or wellid column the growing draws
    // points but no segments.
    return model.display && model.display->linesShown && (lineid || wellid);
}

void segment(const double a[3], const double b[3], const unsigned char colour[3]) {
    // With lighting on, the plain colour would not show as given. The state is read before
    // glBegin, because GL allows no such query between glBegin and glEnd.
    GLboolean lit = glIsEnabled(GL_LIGHTING);
    glDisable(GL_LIGHTING);
    glColor3ubv(colour);
    glBegin(GL_LINES);
    glVertex3dv(a);
    glVertex3dv(b);
    glEnd();
    if (lit) glEnable(GL_LIGHTING);
}

void interpolate(const double a[3], float ta, const double b[3], float tb, float t, double out[3]) {
    // With times 2 and 6, time 3 gives f = 0.25, so a coordinate going from 10 to 20 becomes 12.5.
    // Equal times would divide by zero and take the end point b instead.
    double f = tb != ta ? (static_cast<double>(t) - ta) / (static_cast<double>(tb) - ta) : 1.0;
    for (int i = 0; i < 3; ++i) out[i] = a[i] + f * (b[i] - a[i]);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Analysis and prompts
// ---------------------------------------------------------------------------------------

void TimeRole::resetCursors(int used) {
    forEachLine(owner->lines, [&](DataLine& line) {
        DataPoint* first = firstValid(line);
        if (first == nullptr) return;
        // Created on first use and reused by later resets. A line without a valid point gets none
        // here, and the drawing methods skip lines whose snapshot is null.
        if (line.snapshot == nullptr) line.snapshot = new PointSnapshot();
        line.snapshot->set(first, used);
    });
}

void TimeRole::analyzeTimes() {
    ModelData& model = *owner;
    // Here the range is typed in rather than read from the points; this path neither starts
    // timeOrder at 1 nor sets the cursors.
    if (model.editStatus == 2 && model.valueCount == 0) {
        promptTimeRange();
    } else {
        // The bounds start reversed, so when no point has a time, timeMax stays below timeMin and
        // the range test after the loop catches it.
        float low = 1e31f, high = -1e31f;
        timeOrder = 1;
        forEachLine(model.lines, [&](DataLine& line) {
            float previous = 0.0f;
            bool hasPrevious = false;
            for (DataPoint* p = firstValid(line); p != nullptr && !p->isSentinel(); p = nextValid(p)) {
                const float t = timeOf(p);
                if (!isNull(t)) {
                    low = std::fmin(low, t);
                    high = std::fmax(high, t);
                    if (hasPrevious) {
                        // timeOrder only climbs: to 2 once two neighbours are equal, to 3 once a
                        // time falls. Times 1, 2, 2 give 2, and 1, 3, 2 give 3. Lines are not
                        // compared with each other, as previous starts afresh for each.
                        if ((timeOrder == 1 || timeOrder == 2) && t < previous) {
                            timeOrder = 3;
                        } else if (timeOrder == 1 && isNearlyEqual(t, previous)) {
                            timeOrder = 2;
                        }
                    }
                }
                previous = t;
                hasPrevious = true;
            }
        });
        timeMin = low;
        timeMax = high;
        // A range without length cannot be stepped through, so it counts as order 3 even when the
        // times within each line were in order.
        if (timeMax < timeMin || isNearlyEqual(timeMax, timeMin)) {
            timeOrder = 3;
        } else {
            resetCursors(0);
        }
    }
    // Must follow both branches, since the start time and the step are derived from the range they
    // settle.
    currentTime = timeMin;
    timeStep = defaultTimeStep();
}

float TimeRole::defaultTimeStep() const {
    // In double: the range of two floats far apart is beyond a float, its tenth is not.
    const double range = static_cast<double>(timeMax) - static_cast<double>(timeMin);
    const float tenth = static_cast<float>(range / 10.0);
    // A range of 0 to 50 gives 5. If the range is so small that its tenth becomes zero as a float,
    // the whole range is the step; an empty or reversed range gives 1, so the step stays above
    // zero.
    if (tenth > 0.0f) return tenth;
    return range > 0.0 && range <= FLT_MAX ? static_cast<float>(range) : 1.0f;
}

void TimeRole::promptTimeRange() {
    std::string question = "Time range is needed for~time level calculations.~Please enter a Time min >";
    for (;;) {
        std::optional<std::string> answer = scatterPromptText(question, 0);
        if (!answer) break;
        double value = 0.0;
        if (parseNumber(*answer, value)) {
            timeMin = static_cast<float>(value);
            break;
        }
        scatterBeep();
        question = "Error: Please re-enter~a Time min >";
    }
    question = "Please enter a Time max >";
    for (;;) {
        std::optional<std::string> answer = scatterPromptText(question, 0);
        // No answer keeps the range as it is (the time order says when it is empty),
        // rather than asking for ever.
        if (!answer) break;
        double value = 0.0;
        if (!parseNumber(*answer, value)) {
            scatterBeep();
            question = "Error: Please re-enter~a Time max >";
            continue;
        }
        if (!(value > timeMin)) {
            scatterBeep();
            char text[160];
            std::snprintf(text, sizeof text, "Error: Time max must be >~%f. Please re-enter~a Time max >", timeMin);
            question = text;
            continue;
        }
        timeMax = static_cast<float>(value);
        break;
    }
    // The maximum was compared as a double but is kept as a float, and rounding can close the gap:
    // 16777217 over a minimum of 16777216 is stored as 16777216. This also catches an unanswered
    // maximum that leaves timeMax at or below timeMin.
    if (!(timeMax > timeMin)) timeOrder = 3;
}

// ---------------------------------------------------------------------------------------
// Growing lines
// ---------------------------------------------------------------------------------------

void TimeRole::startAnimation() {
    // The cursors are not touched here; they stand where analyzeTimes or the end of the last run
    // put them. firstFrame lets the first step draw without waiting for a key.
    currentTime = timeMin;
    running = 1;
    firstFrame = 1;
    stepNumber = 0;
    restartClock();
}

void TimeRole::beginPointSequence() {
    scatterShowPrompt(1, statusText());
    if (gTimeAnimation.beginFrontBuffer != nullptr) gTimeAnimation.beginFrontBuffer();
    // No matrix is pushed, because the shift must stay in force for the steps that follow.
    translateToScene(*owner);
    currentTime = timeMin;
    stepNumber = 0;
}

// Draws what the lines gain between the previous and the current time, then advances to the next
// step. It returns 0 when Escape ended the run; the last step returns 1 and clears running, so a
// caller must look at running to know the end.
int TimeRole::stepPointSequence() {
    ModelData& model = *owner;
    if (!firstFrame) {
        if (!gTimeAnimation.autoSequence) {
            int key = waitForStepKey();
            if (key == 27) {
                running = 0;
                return 0;
            }
            if (key == 37) {
                // stepNumber already names the step about to be drawn, so one step back takes off
                // two: with step 3 on screen it is 4 and becomes 2. With step 0 on screen it is 1
                // and falls below zero, so step 0 is repeated with a beep.
                stepNumber -= 2;
                if (stepNumber < 0) {
                    scatterBeep();
                    stepNumber = 0;
                }
                currentTime = timeMin + stepNumber * timeStep;
                // Segments already drawn cannot be taken back one by one, so the windows are
                // redrawn first and the lines then built up again to the earlier time.
                if (gTimeAnimation.redrawAll != nullptr) gTimeAnimation.redrawAll();
                redrawToCurrentTime();
            }
        } else if (gTimeAnimation.nextKeyEvent != nullptr) {
            int code = 0, pressed = 0;
            if (gTimeAnimation.nextKeyEvent(0, &code, &pressed) && code == 27 && !pressed) {
                running = 0;
                if (gTimeAnimation.escaped != nullptr) gTimeAnimation.escaped();
                return 0;
            }
        }
    }
    // On the first step this lies one step before timeMin, so that points exactly at timeMin count
    // as new: with timeMin 0 and a step of 5 it is -5.
    const float previousTime = currentTime - timeStep;
    const bool lines = linesDrawn(model);
    forEachLine(model.lines, [&](DataLine& line) {
        PointSnapshot* cursor = line.snapshot;
        if (!line.shown || cursor == nullptr || cursor->point == nullptr) return;
        // pen is the last drawn position, anchor the last point passed. They part at a point
        // without the lowest flag bit, which moves only the anchor: the next segment spans that
        // point, while the growing tip is still timed from it.
        double pen[3] = {cursor->x, cursor->y, cursor->z};
        double anchor[3] = {cursor->x, cursor->y, cursor->z};
        float anchorTime = cursor->time;
        unsigned char colour[3] = {cursor->point->lineColor[0], cursor->point->lineColor[1],
                                   cursor->point->lineColor[2]};
        DataPoint* p = const_cast<DataPoint*>(cursor->point);
        for (; p != nullptr && !p->isSentinel(); p = nextValid(p)) {
            const float t = timeOf(p);
            if (t <= previousTime) continue;
            double at[3];
            position(p, at);
            if (t <= currentTime) {
                if (p->coordinates->zValues[0].flags & 1) {
                    if (lines) segment(pen, at, colour);
                    p->draw(model, 0, 0, 1);
                    std::copy(at, at + 3, pen);
                }
                std::copy(at, at + 3, anchor);
                anchorTime = t;
                std::copy(p->lineColor, p->lineColor + 3, colour);
                continue;
            }
            double now[3];
            // The next point is still ahead, so the line is drawn part of the way. The cursor
            // keeps the tip, its time and the point ahead, and the next step interpolates on from
            // there along the same straight course.
            interpolate(anchor, anchorTime, at, t, currentTime, now);
            if (lines) segment(pen, now, colour);
            cursor->x = now[0];
            cursor->y = now[1];
            cursor->z = now[2];
            cursor->time = currentTime;
            cursor->point = p;
            return;
        }
        DataPoint* first = firstValid(line);
        if (first != nullptr) cursor->set(first, 1);
    });
    glFlush();
    if (gTimeAnimation.timeInfoBox && gTimeAnimation.drawTimeInfoBox != nullptr) {
        gTimeAnimation.drawTimeInfoBox();
        if (gTimeAnimation.setupProjection != nullptr) gTimeAnimation.setupProjection();
        // The steps rely on the shift staying in the matrix, so it is applied again after the
        // projection has been set up anew.
        translateToScene(model);
    }
    // Tested before advancing, so that timeMax itself gets a step.
    if (isNearlyEqual(currentTime, timeMax)) {
        running = 0;
        return 1;
    }
    ++stepNumber;
    // Computed from timeMin each time, so rounding does not pile up, and capped to land on
    // timeMax: a range of 0 to 10 with a step of 4 plays 0, 4, 8, 10.
    currentTime = std::fmin(timeMin + stepNumber * timeStep, timeMax);
    firstFrame = 0;
    sleepRestOfFrame();
    restartClock();
    return 1;
}

void TimeRole::redrawToCurrentTime() {
    ModelData& model = *owner;
    if (gTimeAnimation.beginFrontBuffer != nullptr) gTimeAnimation.beginFrontBuffer();
    glPushMatrix();
    translateToScene(model);
    forEachLine(model.lines, [&](DataLine& line) {
        if (!line.shown || line.snapshot == nullptr) return;
        DataPoint* p = firstValid(line);
        if (p == nullptr) return;
        // Every cursor comes back to where the growing stands at the current time, so that
        // the next step goes on from there: a line not begun yet waits at its first point
        // (a cursor left later in the line would be drawn back from there), a line grown
        // whole rests at its last point (a cursor left at its start would be joined to the
        // points of the next step).
        if (timeOf(p) > currentTime) {
            line.snapshot->set(p, 0);
            return;
        }
        p->draw(model, 0, 0, 1);
        double pen[3];
        position(p, pen);
        DataPoint* last = p;
        for (p = nextValid(p); p != nullptr && !p->isSentinel(); p = nextValid(p)) {
            double at[3];
            position(p, at);
            if (timeOf(p) <= currentTime) {
                p->draw(model, 0, 0, 1);
                segment(pen, at, last->lineColor);
                std::copy(at, at + 3, pen);
                last = p;
                continue;
            }
            double now[3];
            // last is the latest point reached and p the first beyond it, so the tip lies between
            // them and becomes the cursor's position.
            interpolate(pen, timeOf(last), at, timeOf(p), currentTime, now);
            segment(pen, now, last->lineColor);
            line.snapshot->x = now[0];
            line.snapshot->y = now[1];
            line.snapshot->z = now[2];
            line.snapshot->time = currentTime;
            line.snapshot->point = p;
            return;
        }
        line.snapshot->set(last, 1);
    });
    glPopMatrix();
    glFlush();
    if (gTimeAnimation.endFrontBuffer != nullptr) gTimeAnimation.endFrontBuffer();
    scatterShowPrompt(1, statusText());
    // The front buffer and the shift are set up once more because stepPointSequence goes straight
    // on drawing after this call.
    if (gTimeAnimation.beginFrontBuffer != nullptr) gTimeAnimation.beginFrontBuffer();
    translateToScene(model);
}

void TimeRole::endPointSequence() {
    // Brings the cursors back to the lines' starts, so that another run can begin without a new
    // analysis.
    resetCursors(0);
    if (gTimeAnimation.endFrontBuffer != nullptr) gTimeAnimation.endFrontBuffer();
    scatterSetCursorShape(0);
    if (gTimeAnimation.setupProjection != nullptr) gTimeAnimation.setupProjection();
}

// ---------------------------------------------------------------------------------------
// Front points
// ---------------------------------------------------------------------------------------

void TimeRole::drawAnimationFrame() {
    ModelData& model = *owner;
    if (firstFrame) scatterShowPrompt(1, statusText());
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    translateToScene(model);
    // It pops the matrix pushed above, so a path that calls it must return at once, or the matrix
    // would be popped twice.
    auto escape = [&] {
        running = 0;
        firstFrame = 0;
        if (gTimeAnimation.escaped != nullptr) gTimeAnimation.escaped();
        resetCursors(1);
        glPopMatrix();
    };
    if (gTimeAnimation.autoSequence) {
        int code = 0, pressed = 0;
        if (gTimeAnimation.nextKeyEvent != nullptr && gTimeAnimation.nextKeyEvent(0, &code, &pressed) && code == 27 &&
            !pressed) {
            escape();
            return;
        }
        drawFrontPoints();
        sleepRestOfFrame();
    } else if (firstFrame) {
        drawFrontPoints();
    } else {
        int key = waitForStepKey();
        if (key == 27) {
            escape();
            return;
        }
        if (key == 37) {
            stepNumber -= 2;
            if (stepNumber < 0) {
                scatterBeep();
                stepNumber = 0;
            }
            currentTime = timeMin + stepNumber * timeStep;
            // drawFrontPoints walks forward only, so after a step back each cursor must start
            // again from its line's first point.
            resetCursors(1);
        }
        drawFrontPoints();
    }
    firstFrame = 0;
    glPopMatrix();
    if (gTimeAnimation.timeInfoBox && gTimeAnimation.drawTimeInfoBox != nullptr) {
        gTimeAnimation.drawTimeInfoBox();
        if (gTimeAnimation.setupProjection != nullptr) gTimeAnimation.setupProjection();
    }
    if (isNearlyEqual(currentTime, timeMax)) {
        running = 0;
        resetCursors(0);
        return;
    }
    ++stepNumber;
    currentTime = std::fmin(timeMin + stepNumber * timeStep, timeMax);
    restartClock();
}

void TimeRole::drawFrontPoints() {
    ModelData& model = *owner;
    const bool symsize = model.symbol && model.symbol->columns[kSlotSymsize] != kNoColumn;
    forEachLine(model.lines, [&](DataLine& line) {
        PointSnapshot* cursor = line.snapshot;
        if (!line.shown || cursor == nullptr || cursor->point == nullptr) return;
        DataPoint* next = const_cast<DataPoint*>(cursor->point);
        if (currentTime < timeOf(next)) return;
        DataPoint* reached = next;
        DataPoint* later = nullptr;
        if (!isNearlyEqual(currentTime, timeOf(next))) {
            // Looks for the latest point at or before the current time. With points at 0, 10 and
            // 20, time 5 gives the point at 0 as reached and the one at 10 as later; time 10 gives
            // the point at 10 as reached and no later one.
            DataPoint* p = nextValid(next);
            for (; p != nullptr && !p->isSentinel(); p = nextValid(p)) {
                if (isNearlyEqual(timeOf(p), currentTime)) {
                    reached = p;
                    break;
                }
                if (timeOf(p) > currentTime) {
                    later = p;
                    break;
                }
                reached = p;
            }
            // A line whose last point lies before the current time shows no front point, and its
            // cursor stays where it was.
            if (p == nullptr || p->isSentinel()) return;
        }
        // Position, size and time are overwritten below, so this works on a copy and leaves the
        // model's point as it is. Between two points the copy is of the later one, which supplies
        // whatever is not interpolated. Each way out from here must destroy the copy.
        DataPoint* copy = DataPoint::copyOf(later != nullptr ? *later : *reached, kRecordAll);
        if (copy == nullptr || copy->coordinates == nullptr) {
            DataPoint::destroy(copy);
            return;
        }
        if (later != nullptr) {
            double a[3], b[3], now[3];
            position(reached, a);
            position(later, b);
            interpolate(a, timeOf(reached), b, timeOf(later), currentTime, now);
            copy->coordinates->x = now[0];
            copy->coordinates->y = now[1];
            copy->coordinates->zValues[0].value = now[2];
            if (symsize && reached->symbol != nullptr && later->symbol != nullptr) {
                float sa = reached->symbol->floatValue(kSlotSymsize), sb = later->symbol->floatValue(kSlotSymsize);
                // Sizes 4 and 8 give 6 halfway. If either is null, the copy keeps the size of the
                // later point.
                if (!isNull(sa) && !isNull(sb)) {
                    double f = (static_cast<double>(currentTime) - timeOf(reached)) / (timeOf(later) - timeOf(reached));
                    copy->symbol->setFloat(kSlotSymsize, static_cast<float>(sa + f * (sb - sa)));
                }
            }
        }
        if (copy->time != nullptr) copy->time->value = currentTime;
        copy->coordinates->current = 0;
        copy->setColor(model, 0);
        const double* o = model.origin;
        // The range box is tested in full coordinates, so the origin is added here; drawing uses
        // the relative ones under the shift set by drawAnimationFrame.
        if (dataPointInRangeBox(copy->coordinates->x + o[0], copy->coordinates->y + o[1],
                                copy->coordinates->zValues[0].value + o[2]))
            copy->draw(model, 0, 0, 1);
        DataPoint::destroy(copy);
        // Kept at the reached point, not the later one, because the next frame may still lie
        // between the two and then needs both ends.
        cursor->point = reached;
    });
}
