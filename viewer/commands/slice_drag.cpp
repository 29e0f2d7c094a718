// Cut handles, the cut slider callbacks and the four cut drags.
#include "viewer/commands/slice_drag.h"

#include <GL/gl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/space.h"
#include "platform/events.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/command_lists.h"
#include "viewer/menus/menu_builders.h"
#include "viewer/menus/menu_records.h"
#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/model_lists.h"
#include "viewer/shell/events.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"
#include "viewer/state/vue_reader.h"

int gGridPlanePick = 0;

namespace {

int gSliceDragSelected = 0;
int gCutSliderHandle = 0;

}  // namespace

int isSliceDragSelected() { return gSliceDragSelected; }
void setSliceDragSelected(int on) { gSliceDragSelected = on ? 1 : 0; }
int isCutSliderHandleSelected() {
    if (gCutSliderHandle) return 1;
    // The last action in MANIPULATE took a handle of one of its cut sliders (two-handle
    // states 9 and 10, three-handle 18 to 23).
    const MenuAction& last = gLastMenuAction;
    if (last.menu != kMenuManipulate || last.element < 0) return 0;
    const bool twoHandle = last.partState == 9 || last.partState == 10;
    const bool threeHandle = last.partState >= 18 && last.partState <= 23;
    for (int axis = 0; axis < 3; ++axis) {
        if (twoHandle && last.element == gMenuRoles.manipulateSlice[axis]) return 1;
        if (threeHandle && last.element == gMenuRoles.manipulateChairSlice[axis]) return 1;
    }
    return 0;
}
void setCutSliderHandleSelected(int on) { gCutSliderHandle = on ? 1 : 0; }

// ---- handles ----------------------------------------------------------------------------------

void drawSliceHandles(int axis, double lower, double upper, const double fixed[2], double segment, int count,
                      SlicePickNames& names) {
    names.count[axis] = count;
    for (int k = 1; k <= count; ++k) {
        const double from = k == 1 ? lower : lower + (k - 1.5) * segment;
        const double to = k == count ? upper : lower + (k - 0.5) * segment;
        double a[3], b[3];
        const int other0 = axis == 0 ? 1 : 0, other1 = axis == 2 ? 1 : 2;
        a[axis] = from;
        b[axis] = to;
        a[other0] = b[other0] = fixed[0];
        a[other1] = b[other1] = fixed[1];
        glLoadName(names.first[axis] + static_cast<unsigned>(k - 1));
        glBegin(GL_LINES);
        glVertex3dv(a);
        glVertex3dv(b);
        glEnd();
    }
    if (axis < 2) names.first[axis + 1] = names.first[axis] + static_cast<unsigned>(count);
}

bool decodeSliceName(const SlicePickNames& names, unsigned name, int& axis, int& place) {
    for (int a = 0; a < 3; ++a) {
        if (name >= names.first[a] && name < names.first[a] + static_cast<unsigned>(names.count[a])) {
            axis = a;
            place = static_cast<int>(name - names.first[a]) + 1;
            return true;
        }
    }
    return false;
}

double pickedSlicePosition(double minimum, double extent, int place) {
    return minimum + (place - 0.5) * extent / (kSlicePickSegments - 1);
}

namespace {

// Where a drag's handles run, per axis: the lower and upper end, the segment length and the
// count of segments, in drawing coordinates, or (framed) in coordinates that matrix (column-
// major, for glMultMatrixd) takes into drawing coordinates.
struct HandleRun {
    double low[3] = {0, 0, 0}, high[3] = {0, 0, 0}, segment[3] = {0, 0, 0};
    int count[3] = {1, 1, 1};
    bool framed = false;
    double matrix[16] = {};
};

// The handles of a run on the edges the window's chair sides choose: the X run at the Y and
// Z ends of the sides, and so on.
void drawBoxHandles(const WindowRecord& record, const HandleRun& run, SlicePickNames& names) {
    double end[3];
    for (int axis = 0; axis < 3; ++axis) end[axis] = record.cutSide[axis] == 1 ? run.high[axis] : run.low[axis];
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glLineWidth(3.0f);
    if (run.framed) {
        glPushMatrix();
        glMultMatrixd(run.matrix);
    }
    const double fixedX[2] = {end[1], end[2]}, fixedY[2] = {end[0], end[2]}, fixedZ[2] = {end[0], end[1]};
    drawSliceHandles(0, run.low[0], run.high[0], fixedX, run.segment[0], run.count[0], names);
    drawSliceHandles(1, run.low[1], run.high[1], fixedY, run.segment[1], run.count[1], names);
    drawSliceHandles(2, run.low[2], run.high[2], fixedZ, run.segment[2], run.count[2], names);
    if (run.framed) glPopMatrix();
    glPopAttrib();
}

// The nearest handle under (x, y), 0 when none.
unsigned pickBoxHandle(const WindowRecord& record, const HandleRun& run, SlicePickNames& names, int x, int y,
                       int boxSize) {
    beginPick(x, y, boxSize, 1);
    drawBoxHandles(record, run, names);
    const std::vector<unsigned> hits = endPick();
    return hits.empty() ? 0 : hits.front();
}

WindowRecord& currentRecord() { return *getWindowRecord(getCurrentModelWindowId()); }

// Chair mode of what slicing acts on: the 3D grid's when it is the target, else the scene's.
bool targetInChairMode() {
    if (gSliceTargetGrid && gGrid3dModel != nullptr) return gGrid3dModel->chairMode != 0;
    return gDisplaySettings.chairmode != 0;
}

bool chairMarkersMoveChair() { return targetInChairMode() && gDisplaySettings.chairaxmarkers != 0; }

// Which cut a pick at place moves, by the window's chair side of the axis: 2 chair, 1 upper,
// 0 lower; -1 when the place lies across the chair or the opposite cut.
int cutToMove(int side, double place, double lower, double upper, double chair) {
    if (chairMarkersMoveChair()) return place > lower && place < upper ? 2 : -1;
    const bool chair3 = targetInChairMode();
    if (side == 1) return place > (chair3 ? chair : lower) ? 1 : -1;
    return place < (chair3 ? chair : upper) ? 0 : -1;
}

int cutToMoveByIndex(int side, int place, int lower, int upper) {
    if (chairMarkersMoveChair()) return 2;
    if (side == 1) return place >= lower ? 1 : -1;
    return place <= upper ? 0 : -1;
}

void (*const kCutCallbacks[3][3])(int) = {{setSliceMinX, setSliceMinY, setSliceMinZ},
                                          {setSliceMaxX, setSliceMaxY, setSliceMaxZ},
                                          {setChairSliceX, setChairSliceY, setChairSliceZ}};

// A slider callback with redraws held back meanwhile.
void callCutSlider(int which, int axis, int index) {
    const int suppressed = gRedrawSuppressed;
    gRedrawSuppressed = 1;
    kCutCallbacks[which][axis](index);
    gRedrawSuppressed = suppressed;
}

// The cut the window's chair side chooses moves to the 1-based node place through its slider
// callback (between the lower and upper index given); a place across them only beeps.
int moveCutToPlace(const WindowRecord& record, int axis, int place, int lower, int upper) {
    const int which = cutToMoveByIndex(record.cutSide[axis], place, lower, upper);
    if (which < 0) {
        beep();
        return 0;
    }
    callCutSlider(which, axis, place - 1);
    markSlicesChanged(gSliceTargetPrimary, gSliceTargetGrid);
    return 1;
}

// The scene's handles with count segments per axis. In an axis-aligned frame they run over
// the slicing range of each axis about the model centre (segment lengths given); in a rotated
// or 3-D frame over the frame's unit cube under the model transform, where the cuts are
// fractions of the frame's axes (Z over the model's Z values when the frame has no Z range
// of its own, as the model transform leaves Z then).
HandleRun sceneHandleRun(const int count[3], const double alignedSegment[3]) {
    HandleRun run;
    const bool framed = isRotatedFrame();
    const Space* space = gModelTransform.space();
    const bool ownZ = space != nullptr && SpaceHasZ(space);
    for (int axis = 0; axis < 3; ++axis) {
        run.count[axis] = count[axis];
        if (!framed) {
            run.low[axis] = gDataCutRanges.lower[axis] - gModelBounds.center[axis];
            run.high[axis] = gDataCutRanges.upper[axis] - gModelBounds.center[axis];
            run.segment[axis] = alignedSegment[axis];
            continue;
        }
        if (axis < 2 || ownZ) {
            run.low[axis] = 0.0;
            run.high[axis] = 1.0;
        } else {
            run.low[axis] = gModelBounds.minimum[2];
            run.high[axis] = gModelBounds.maximum[2];
        }
        run.segment[axis] = count[axis] > 1 ? (run.high[axis] - run.low[axis]) / (count[axis] - 1) : 0.0;
    }
    if (framed) {
        run.framed = true;
        const float* m = gModelTransform.pointMatrix();
        for (int i = 0; i < 16; ++i) run.matrix[i] = m[i];
    }
    return run;
}

}  // namespace

unsigned pickGridSliceHandle(SlicePickNames& names, const ModelGrid3d& grid, const WindowRecord& record, int x, int y) {
    HandleRun run;
    for (int axis = 0; axis < 3; ++axis) run.count[axis] = std::max(grid.n[axis], 1);
    if (grid.hasRotatedFrame()) {
        // Along the frame's axes: in node indices, one unit a node, under the grid's own map.
        for (int axis = 0; axis < 3; ++axis) {
            run.low[axis] = 0.0;
            run.high[axis] = run.count[axis] - 1;
            run.segment[axis] = 1.0;
        }
        double centre[3];
        modelCentreInWorld(centre);
        grid.indexToScene(centre, run.matrix);
        run.framed = true;
    } else {
        for (int axis = 0; axis < 3; ++axis) {
            run.low[axis] = grid.box[2 * axis] - gModelBounds.center[axis];
            run.high[axis] = grid.box[2 * axis + 1] - gModelBounds.center[axis];
            run.segment[axis] = grid.spacing[axis];
        }
    }
    return pickBoxHandle(record, run, names, x, y, 10);
}

// ---- the cut slider callbacks -------------------------------------------------------------------

namespace {

// which: 0 lower, 1 upper, 2 chair.
void moveCutToIndex(int which, int axis, int index) {
    const int oneBased = index + 1;
    ModelGrid3d* grid = gGrid3dModel;
    if (gSliceTargetGrid && grid != nullptr) {
        const int clamped = std::clamp(oneBased, 1, std::max(grid->n[axis], 1));
        if (which == 0) grid->setSliceMinIndex(axis, clamped);
        else if (which == 1) grid->setSliceMaxIndex(axis, clamped);
        else grid->setChairSliceIndex(axis, clamped);
        if (!grid->primaryFlag) {
            markSlicesChanged(0, 1);
            return;
        }
    }
    const int n = std::max(gGridCut.nodeCount[axis], 1);
    const int clamped = std::clamp(oneBased, 1, n);
    const double position = gDataCutRanges.lower[axis] + (clamped - 1) * gGridCut.step[axis];
    if (which == 0) {
        gGridCut.lowerIndex[axis] = clamped;
        setSliceMin(axis, position);
    } else if (which == 1) {
        gGridCut.upperIndex[axis] = clamped;
        setSliceMax(axis, position);
    } else {
        gGridCut.chairIndex[axis] = clamped;
        setChairSlice(axis, position);
    }
    markSlicesChanged(gSliceTargetPrimary, gSliceTargetGrid);
}

void movePlaneToIndex(int axis, int index) {
    ModelGrid3d* grid = gGrid3dModel;
    if (grid == nullptr) return;
    grid->planarPosition[axis] = std::clamp(index + 1, 1, std::max(grid->n[axis], 1));
    grid->slicesDirty = 1;
}

}  // namespace

void setSliceMinX(int index) { moveCutToIndex(0, 0, index); }
void setSliceMinY(int index) { moveCutToIndex(0, 1, index); }
void setSliceMinZ(int index) { moveCutToIndex(0, 2, index); }
void setSliceMaxX(int index) { moveCutToIndex(1, 0, index); }
void setSliceMaxY(int index) { moveCutToIndex(1, 1, index); }
void setSliceMaxZ(int index) { moveCutToIndex(1, 2, index); }
void setChairSliceX(int index) { moveCutToIndex(2, 0, index); }
void setChairSliceY(int index) { moveCutToIndex(2, 1, index); }
void setChairSliceZ(int index) { moveCutToIndex(2, 2, index); }
void setGridSliceX(int index) { movePlaneToIndex(0, index); }
void setGridSliceY(int index) { movePlaneToIndex(1, index); }
void setGridSliceZ(int index) { movePlaneToIndex(2, index); }

// ---- the drags ---------------------------------------------------------------------------------

int dragPickedSlice(int x, int y) {
    WindowRecord& record = currentRecord();
    double segment[3];
    const int count[3] = {kSlicePickSegments, kSlicePickSegments, kSlicePickSegments};
    for (int axis = 0; axis < 3; ++axis) segment[axis] = gModelBounds.range[axis] / (kSlicePickSegments - 1);
    SlicePickNames names;
    const unsigned name = pickBoxHandle(record, sceneHandleRun(count, segment), names, x, y, 5);
    int axis = 0, place = 0;
    if (name == 0 || !decodeSliceName(names, name, axis, place)) return 0;
    const double centre = gModelBounds.center[axis];
    // In a rotated or 3-D frame the slicing range runs along the frame's axis.
    const double extent = isRotatedFrame() ? gDataCutRanges.range[axis] : gModelBounds.range[axis];
    const double position = pickedSlicePosition(gDataCutRanges.lower[axis], extent, place);
    double lower = gGridCut.lower[axis] + centre, upper = gGridCut.upper[axis] + centre;
    double chair = gGridCut.chair[axis] + centre;
    ModelGrid3d* grid = gGrid3dModel;
    if (gSliceTargetGrid && grid != nullptr) {
        // Slicing acts on the 3D grid: its own cuts bound the move.
        lower = grid->sliceLocation[axis];
        upper = grid->sliceLocation[axis + 3];
        chair = grid->sliceLocation[axis + 6];
    }
    const int which = cutToMove(record.cutSide[axis], position, lower, upper, chair);
    if (which < 0) {
        beep();
        return 0;
    }
    if (which == 0) setSliceMin(axis, position);
    else if (which == 1) setSliceMax(axis, position);
    else setChairSlice(axis, position);
    // A 3D grid that slicing acts on cuts at its node nearest the new position.
    if (gSliceTargetGrid && grid != nullptr) {
        const int index = std::clamp(snapToSliceIndex(position, grid->box[2 * axis],
                                                      grid->box[2 * axis + 1] - grid->box[2 * axis], grid->n[axis]),
                                     1, std::max(grid->n[axis], 1));
        if (which == 0) grid->setSliceMinIndex(axis, index);
        else if (which == 1) grid->setSliceMaxIndex(axis, index);
        else grid->setChairSliceIndex(axis, index);
    }
    markSlicesChanged(gSliceTargetPrimary, gSliceTargetGrid);
    // A faces file sliced on demand is sliced again at the new cuts; its failure is reported
    // by the slicer.
    if (gSliceTargetPrimary && gFacesModel != nullptr && gVueApplyHooks.sliceAndReloadFaces != nullptr &&
        gVueApplyHooks.sliceAndReloadFaces() != 0) {
        return 0;
    }
    return 1;
}

int dragModelSlice(int x, int y) {
    WindowRecord& record = currentRecord();
    int count[3];
    for (int axis = 0; axis < 3; ++axis) count[axis] = std::max(gGridCut.nodeCount[axis], 1);
    SlicePickNames names;
    const unsigned name = pickBoxHandle(record, sceneHandleRun(count, gGridCut.step), names, x, y, 10);
    int axis = 0, place = 0;
    if (name == 0 || !decodeSliceName(names, name, axis, place)) return 0;
    return moveCutToPlace(record, axis, place, gGridCut.lowerIndex[axis], gGridCut.upperIndex[axis]);
}

int dragGridSlice(int x, int y) {
    ModelGrid3d* grid = gGrid3dModel;
    if (grid == nullptr) return 0;
    WindowRecord& record = currentRecord();
    SlicePickNames names;
    const unsigned name = pickGridSliceHandle(names, *grid, record, x, y);
    int axis = 0, place = 0;
    if (name == 0 || !decodeSliceName(names, name, axis, place)) return 0;
    if (grid->chairMode && gDisplaySettings.chairaxmarkers) {
        grid->setChairSliceIndex(axis, place);
        markSlicesChanged(gSliceTargetPrimary, gSliceTargetGrid);
        return 1;
    }
    return moveCutToPlace(record, axis, place, grid->sliceIndex[axis], grid->sliceIndex[axis + 3]);
}

int dragGridPlane(int x, int y) {
    ModelGrid3d* grid = gGrid3dModel;
    if (grid == nullptr) return 0;
    SlicePickNames names;
    const unsigned name = pickGridSliceHandle(names, *grid, currentRecord(), x, y);
    int axis = 0, place = 0;
    if (name == 0 || !decodeSliceName(names, name, axis, place)) return 0;
    void (*const planes[3])(int) = {setGridSliceX, setGridSliceY, setGridSliceZ};
    const int suppressed = gRedrawSuppressed;
    gRedrawSuppressed = 1;
    planes[axis](place - 1);
    gRedrawSuppressed = suppressed;
    // The 3D GRID menu's slider follows, so that its arrows step on from the new place.
    setGrid3dPlaneSlider(axis);
    if (grid->planar[axis]) return 1;
    static const char* const kAxes[3] = {"X", "Y", "Z"};
    clearMessages();
    showPrompt(1, std::string("Warning: ") + kAxes[axis] + " plane location~change not visible until the~" + kAxes[axis] +
                      " planar slice is enabled.");
    return 0;
}

int (*chooseSliceDrag())(int, int) {
    if (gGridPlanePick && gGrid3dModel != nullptr) return dragGridPlane;
    if (!isCutSliderHandleSelected()) return dragPickedSlice;
    if (gGrid3dModel != nullptr && !gSliceTargetPrimary) return dragGridSlice;
    return dragModelSlice;
}

int followSliceDrag(int x, int y) {
    const int id = getCurrentModelWindowId();
    const WindowRecord& record = *getWindowRecord(id);
    int (*drag)(int, int) = chooseSliceDrag();
    int moved = drag(x, y);
    if (moved) {
        redrawModelWindows(-1);
        setManipulateCutSliders();
    }
    int previousX = getCursorPosition(0), previousY = getCursorPosition(1);
    for (bool released = false; !released;) {
        // The release ends the drag, after the place where the pointer was let go.
        PlatformMessage message;
        if (platformPeekMessage(message, true)) {
            released = message.type == kMsgButtonUp && message.button == 1;
            if (!released) continue;
        }
        const int cx = getCursorPosition(0), cy = getCursorPosition(1);
        if (cx == previousX && cy == previousY) {
            if (!released) platformSleepMilliseconds(2);
            continue;
        }
        previousX = cx;
        previousY = cy;
        makeWindowCurrent(id);
        if (drag(cx - record.x, cy - record.y)) {
            moved = 1;
            redrawModelWindows(-1);
            // MANIPULATE's cut sliders follow the drag.
            setManipulateCutSliders();
        }
    }
    return moved;
}
