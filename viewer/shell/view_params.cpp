// View parameters, the model box, slice ranges and cuts, and local coordinates.
#include "viewer/shell/view_params.h"

#include "viewer/scene/color_key.h"
#include "viewer/scene/grid3d_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "data/strings.h"
#include "data/space.h"
#include "viewer/menus/menu_system.h"
#include "model/model.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/range_box.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/scene/scene_units.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/projection.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/windows.h"
#include "viewer/state/vue_reader.h"
#include "viewer/state/vue_value_bounds.h"

ViewGlobals gView;
ModelBounds gModelBounds;
// Cut positions (lower, upper, chair) are held relative to the model centre, their indices count
// from 1, and their fractions are measured from the slicing minimum. Use the setters below to keep
// position and fraction in step.
GridCutState gGridCut;
// The limits for cuts: the model box, or the frame's own lengths once setSliceRangesToExtents has
// found a space whose frame is not a plain box.
DataCutRanges gDataCutRanges;
// Filled by updateCutBounds with positions that do not depend on the centre, and read back by
// clampCutPositions after the box has changed.
SavedCutBounds gSavedCutBounds;
// The x and y last taken off the model box. Going back to world adds the same numbers, so they
// must not change while the local shift is in force.
double gLocalOrigin[2] = {0.0, 0.0};

namespace {

// Whether the model box, the slice ranges, a loaded 3D grid's box and the main window's look
// point are held relative to the local origin right now. Local mode (the switch) may be on
// while they are not: a vue file is read and written, a 3D grid drawn and a new model
// loaded in world coordinates.
bool gLocalShifted = false;

}  // namespace

void modelCentreInWorld(double out[3]) {
    for (int axis = 0; axis < 3; ++axis) out[axis] = gModelBounds.center[axis];
    // The test is on the shift actually in force, not on the local switch, since the two can
    // differ. Z is not shifted and needs no correction.
    if (gLocalShifted) {
        out[0] += gLocalOrigin[0];
        out[1] += gLocalOrigin[1];
    }
}
ZContourSettings gZContours;
int gTickIntervalTyped[3] = {0, 0, 0};
// The primary and grid targets are separate flags, and both can be 1 at once; setSliceTarget keeps
// them consistent.
int gSliceTargetPrimary = 1;
int gSliceTargetGrid = 0;
TickSettings gTickSettings;
ViewMenuHooks gViewMenuHooks;

namespace {

// Half the diagonal of the box with z stretched. Ranges 3, 4 and 6 with an exaggeration of 2 give
// 0.5 * sqrt(9 + 16 + 144) = 6.5. Call it after a change to the ranges or the exaggeration.
void updateViewRadius() {
    const double* r = gModelBounds.range;
    double z = gModelBounds.zExaggeration * r[2];
    gModelBounds.viewRadius = 0.5 * std::sqrt(r[0] * r[0] + r[1] * r[1] + z * z);
}

void markAllViewsChanged() {
    for (int id = gMainWindowId; id != -1; id = getNextModelWindow(id)) {
        if (WindowRecord* record = getWindowRecord(id)) record->viewChanged = 1;
    }
}

// The record of a model window id, or null when no such window record exists.
WindowRecord* existingRecord(int id) {
    if (gWindowRecords.empty() || !isModelWindow(id)) return nullptr;
    // Clones take four ids each from 13 on. With one clone, ids 13 to 16 give 0 and pass, while 17
    // gives 1 and is refused.
    if (id > 12 && (id - 13) / 4 >= gCloneWindowCount) return nullptr;
    return getWindowRecord(id);
}

// The view globals follow every window of the rule for -1, and the main window and its
// partner (ids up to 7) otherwise; a clone never feeds them.
bool feedsGlobals(int requestedId) { return requestedId == -1 || (requestedId >= 0 && requestedId <= 7); }

// The windows of the window rule: every model window for -1; else the window and, in
// side-by-side stereo, its partner (the stereo window for the main window's ids, else the
// main window).
template <typename Apply>
void forWindows(int id, Apply apply) {
    if (gWindowRecords.empty()) return;
    if (id == -1) {
        for (int w = gMainWindowId; w != -1; w = getNextModelWindow(w)) apply(*getWindowRecord(w));
        return;
    }
    WindowRecord* record = existingRecord(id);
    if (record == nullptr) return;
    apply(*record);
    if (gWindowLayout.sideBySideStereo && gWindowRecords.size() > 1) {
        int partner = (id == 1 || id == 2) ? gStereoWindowId : gMainWindowId;
        WindowRecord* other = getWindowRecord(partner);
        // When the window is its own partner it has been handled already, so it is not given the
        // change twice.
        if (other != nullptr && other != record) apply(*other);
    }
}

void raiseChangeFlags(std::initializer_list<int> flags) {
    for (int flag : flags) gChangeFlags[flag] = 1;
}

// If the limits are crossed, low wins, because it is applied last.
double clampValue(double value, double low, double high) { return std::max(low, std::min(high, value)); }

}  // namespace

// Replaces a zero extent by 1, so that a flat model can be divided by its range.
double definedRange(double range) { return range != 0.0 ? range : 1.0; }

// N nodes enclose N - 1 steps: a range of 100 with 11 nodes has a step of 10. A single node has no
// step, which also avoids dividing by zero.
double sliceStepOf(double range, int nodeCount) { return nodeCount > 1 ? range / (nodeCount - 1) : 0.0; }

bool isDepthZUnit() {
    const Space* space = gModelTransform.space();
    // The sign is tested first because a negative number has high bits set too and could pass the
    // flag test by accident.
    return space != nullptr && space->zUnits > 0 && (space->zUnits & kDepthUnitFlag) != 0;
}

// ---- model box ---------------------------------------------------------------------------------

void setModelExtents(double minX, double minY, double minZ, double maxX, double maxY, double maxZ) {
    // The box given is in world coordinates: what was held relative to the old origin goes
    // back to world first.
    leaveLocalFrame();
    double minimum[3] = {minX, minY, minZ};
    double maximum[3] = {maxX, maxY, maxZ};
    static const char* const kMinimumKeys[3] = {"xminbound", "yminbound", "zminbound"};
    static const char* const kMaximumKeys[3] = {"xmaxbound", "ymaxbound", "zmaxbound"};
    bool limited = false;
    for (int axis = 0; axis < 3; ++axis) {
        const double lowest = settingRangeMinimum(kMinimumKeys[axis]);
        const double highest = settingRangeMaximum(kMaximumKeys[axis]);
        double& low = minimum[axis];
        double& high = maximum[axis];
        // An axis with a limit that is not finite, or with its limits reversed, is taken over as
        // given, without being held to the settings range.
        if (!std::isfinite(low) || !std::isfinite(high) || high < low) continue;
        if (low >= lowest && high <= highest) continue;
        limited = true;
        // A box wholly beyond one end keeps its width there (none would leave no range to
        // cut or slice); a box across an end is cut at it.
        const double width = std::min(high - low, highest - lowest);
        // With a range of -100 to 100, a box from 150 to 170 moves to 80 to 100, while one from 90
        // to 170 is cut to 90 to 100. The width was first held to the whole range, so the moved
        // box cannot stick out at the other end.
        if (low > highest) {
            high = highest;
            low = highest - width;
        } else if (high < lowest) {
            low = lowest;
            high = lowest + width;
        } else {
            low = std::max(low, lowest);
            high = std::min(high, highest);
        }
    }
    if (limited) {
        char text[160];
        std::snprintf(text, sizeof text, "Model extents held~between %g and %g", settingRangeMinimum("xminbound"),
                      settingRangeMaximum("xmaxbound"));
        logLinef("%s", text);
        postMessage(1, text, 1);
    }
    // Derived values are renewed together with the limits, since cuts, radius and local shift read
    // them directly. minusHalfRange is the negative one: limits 10 and 30 give -10, 10 and the
    // centre 20.
    for (int axis = 0; axis < 3; ++axis) {
        gModelBounds.minimum[axis] = minimum[axis];
        gModelBounds.maximum[axis] = maximum[axis];
        gModelBounds.range[axis] = maximum[axis] - minimum[axis];
        gModelBounds.center[axis] = minimum[axis] + gModelBounds.range[axis] * 0.5;
        gModelBounds.minusHalfRange[axis] = (minimum[axis] - maximum[axis]) * 0.5;
        gModelBounds.plusHalfRange[axis] = -gModelBounds.minusHalfRange[axis];
    }
    // Reads the ranges set just above, so it has to come after the loop.
    updateViewRadius();
    markAllViewsChanged();
}

float limitZExaggeration(float x, bool* limited) {
    if (limited != nullptr) *limited = false;
    // Zero, negative and NaN values, or a unit ratio that is not finite, come back unchanged and
    // are not reported as limited. Infinity goes on and is brought to the upper end.
    if (!(x > 0.0f) || !std::isfinite(getXyToZUnitRatio())) return x;
    double ratio = getXyToZUnitRatio();
    if (!(ratio > 0.0)) ratio = 1.0;
    const double largest = largestSettingFactor();
    const double smallest = 1.0 / largest;
    // Measured as the writer states it: the held float times the unit ratio.
    auto shown = [ratio](float value) { return static_cast<double>(value) * ratio; };
    if (std::isfinite(x) && shown(x) >= smallest && shown(x) <= largest) return x;
    if (limited != nullptr) *limited = true;
    const bool high = !std::isfinite(x) || shown(x) > largest;
    // The limit applies to the stated value, so it is divided by the ratio to get the held one.
    // With a largest factor of 1000 and a ratio of 2, 600 would be stated as 1200 and becomes 500.
    float end = static_cast<float>((high ? largest : smallest) / ratio);
    // The quotient may round beyond the end: step it back inside.
    while (high ? shown(end) > largest : shown(end) < smallest) end = std::nextafter(end, high ? 0.0f : HUGE_VALF);
    return end;
}

void setZExaggeration(float x) {
    // Limited here as well, so that callers who skip the check cannot store a factor outside the
    // range; they are not told of the change.
    x = limitZExaggeration(x, nullptr);
    gModelBounds.zExaggeration = x;
    updateViewRadius();
    markAllViewsChanged();
    // Data files carry their own z scale, which must match the model's. Symbol sizes are set
    // afterwards, once the files have the new scale.
    if (gDataFileList != nullptr) {
        for (Model* file = gDataFileList->next; file != gDataFileList->sentinel(); file = file->next) {
            file->scale[2] = x;
        }
        if (gSceneHooks.setAutoSymbolSizes != nullptr) gSceneHooks.setAutoSymbolSizes(gDataFileList, 0);
    }
}

void setGridDimensions(int nx, int ny, int nz) {
    gGridCut.nodeCount[0] = nx;
    gGridCut.nodeCount[1] = ny;
    gGridCut.nodeCount[2] = nz;
}

void setSliceRangesToExtents() {
    for (int axis = 0; axis < 3; ++axis) {
        gDataCutRanges.lower[axis] = gModelBounds.minimum[axis];
        gDataCutRanges.upper[axis] = gModelBounds.maximum[axis];
        gDataCutRanges.minusHalf[axis] = gModelBounds.minusHalfRange[axis];
        gDataCutRanges.plusHalf[axis] = gModelBounds.plusHalfRange[axis];
        gDataCutRanges.center[axis] = gModelBounds.center[axis];
        gDataCutRanges.range[axis] = gModelBounds.range[axis];
    }
    const Space* space = gModelTransform.space();
    // Without a space, or with a plain box frame, the copied box limits stand. Other frames are
    // sliced along their own axes, so x and y run from 0 to the frame's lengths.
    if (space == nullptr || space->frameKind == kFrameBox) return;
    const double lengths[2] = {SpaceGetXLength(space), SpaceGetYLength(space)};
    for (int axis = 0; axis < 2; ++axis) {
        gDataCutRanges.lower[axis] = 0.0;
        gDataCutRanges.upper[axis] = lengths[axis];
        gDataCutRanges.minusHalf[axis] = -lengths[axis] * 0.5;
        gDataCutRanges.plusHalf[axis] = lengths[axis] * 0.5;
        gDataCutRanges.center[axis] = lengths[axis] * 0.5;
        gDataCutRanges.range[axis] = lengths[axis];
    }
    gDataCutRanges.lower[2] = space->zmin;
    gDataCutRanges.upper[2] = space->zmax;
}

void setSliceTarget(int target, int reinitMenus) {
    gSliceTargetPrimary = target;
    // When the cycle's primary type is 6 both flags end up as 1, whatever target was asked for.
    // Otherwise target 0 selects the grid alone, and 1 the primary alone.
    bool primaryIsGrid = gFileCycle != nullptr && gFileCycle->primaryType() == 6;
    gSliceTargetGrid = (target == 0 || primaryIsGrid) ? 1 : 0;
    if (primaryIsGrid) gSliceTargetPrimary = 1;
    if (!gWindowRecords.empty()) computeEyePoint(gMainWindowId);
    raiseChangeFlags({1, 7, 8, 9, 10, 11, 12});
    if (reinitMenus) {
        initMenu(1, 0);
        initMenu(3, 0);
    }
}

// ---- cuts --------------------------------------------------------------------------------------

namespace {

// The fraction of the axis's slicing extent at which a cut position lies above the slicing
// minimum (in a rotated or 3-D frame the extent is the frame's own length, not the world box's).
double cutFraction(int axis, double position) {
    // A position of 300 with a lower limit of 200 and a range of 400 gives 0.25.
    return (position - gDataCutRanges.lower[axis]) / definedRange(gDataCutRanges.range[axis]);
}

}  // namespace

// Takes an absolute position and stores it relative to the centre. The model centre and the
// slicing limits must be up to date before the call; an axis outside 0 to 2 is ignored.
void setSliceMin(int axis, double position) {
    if (axis < 0 || axis > 2) return;
    gGridCut.lower[axis] = position - gModelBounds.center[axis];
    gGridCut.lowerFraction[axis] = cutFraction(axis, position);
}

void setSliceMax(int axis, double position) {
    if (axis < 0 || axis > 2) return;
    gGridCut.upper[axis] = position - gModelBounds.center[axis];
    gGridCut.upperFraction[axis] = cutFraction(axis, position);
}

// The chair cut follows the same rule as the lower and upper cuts: an absolute position comes in,
// an offset from the centre and a fraction are stored.
void setChairSlice(int axis, double position) {
    if (axis < 0 || axis > 2) return;
    gGridCut.chair[axis] = position - gModelBounds.center[axis];
    gGridCut.chairFraction[axis] = cutFraction(axis, position);
}

void markSlicesChanged(int primary, int grid) {
    // The arguments choose which slices are marked for rebuilding. The change flags, the range box
    // and the data files are handled in either case.
    if (primary) {
        for (int& changed : gGridCut.sliceChanged) changed = 1;
    }
    raiseChangeFlags({7, 8, 9, 10, 11, 12});
    if (primary && gFacesModel != nullptr && !gWindowRecords.empty()) setDisplayListRebuild(gMainWindowId, 1);
    if (grid && gGrid3dModel != nullptr) gGrid3dModel->slicesDirty = 1;
    // What is clipped to the cuts (data points, well displays, overlays) follows them.
    updateRangeBox();
    if (gDataFileList != nullptr && gSceneHooks.markDataFile != nullptr) {
        for (Model* file = gDataFileList->next; file != gDataFileList->sentinel(); file = file->next) {
            gSceneHooks.markDataFile(file, 1);
        }
    }
}

void snapSlicesToSteps() {
    for (int axis = 0; axis < 3; ++axis) {
        const int n = gGridCut.nodeCount[axis];
        const double minimum = gDataCutRanges.lower[axis];
        const double extent = gModelBounds.range[axis];
        const double step = gGridCut.step[axis];
        const double centre = gModelBounds.center[axis];
        int& lower = gGridCut.lowerIndex[axis];
        int& upper = gGridCut.upperIndex[axis];
        int& chair = gGridCut.chairIndex[axis];
        // The stored cuts are offsets from the centre, so the centre is added back before the
        // nearest node is sought.
        lower = snapToSliceIndex(gGridCut.lower[axis] + centre, minimum, extent, n);
        upper = snapToSliceIndex(gGridCut.upper[axis] + centre, minimum, extent, n);
        chair = snapToSliceIndex(gGridCut.chair[axis] + centre, minimum, extent, n);
        // Writes the position back from the index, so the cut lies exactly on a node: index 1 is
        // the minimum, index 4 with a step of 10 is 30 above it.
        setSliceMin(axis, minimum + (lower - 1) * step);
        // The last node is the maximum itself, not its steps rounded short of it.
        setSliceMax(axis, upper == n && n > 1 ? gDataCutRanges.upper[axis] : minimum + (upper - 1) * step);
        setChairSlice(axis, minimum + (chair - 1) * step);
    }
    markSlicesChanged(1, 1);
}

// Returns the nearest node, counted from 1. With a minimum of 0, an extent of 100 and 11 nodes,
// position 34 gives 3.4, then 3.9 after adding a half, cut to 3, so index 4. The position should
// lie within the extent for the index to lie within the node count.
int snapToSliceIndex(double position, double minimum, double extent, int nodeCount) {
    if (nodeCount < 2) return 1;
    const float quotient = static_cast<float>((position - minimum) / definedRange(extent) * (nodeCount - 1));
    return static_cast<int>(std::trunc(quotient + 0.5f)) + 1;
}

// First half of a pair: call it before the box changes, and clampCutPositions afterwards. Adding
// the centre makes the saved positions independent of the old box.
void updateCutBounds() {
    for (int axis = 0; axis < 3; ++axis) {
        double centre = gModelBounds.center[axis];
        gSavedCutBounds.cursor[axis] = gCursor3dPosition[axis] + centre;
        // A cut at the first or last node counts as fully open and is saved as -1e20 or 1e20. It
        // then lands on the limit of the new box instead of staying where the old box ended.
        gSavedCutBounds.lower[axis] = gGridCut.lowerIndex[axis] <= 1 ? -1e20 : gGridCut.lower[axis] + centre;
        gSavedCutBounds.upper[axis] =
            gGridCut.upperIndex[axis] >= gGridCut.nodeCount[axis] ? 1e20 : gGridCut.upper[axis] + centre;
        gSavedCutBounds.chair[axis] = gGridCut.chair[axis] + centre;
    }
    const WindowRecord* main = gWindowRecords.empty() ? nullptr : getWindowRecord(gMainWindowId);
    // Zoom is relative to the view radius, so their product is saved. It lets the eye keep its
    // distance when the radius changes.
    gSavedCutBounds.eyeDistance = (main != nullptr ? main->zoom : gView.zoom) * gModelBounds.viewRadius;
}

void clampCutPositions() {
    for (int axis = 0; axis < 3; ++axis) {
        double centre = gModelBounds.center[axis];
        // The cursor is held to the model box, whereas the cuts below are held to the slicing
        // limits, which can differ in a frame of its own.
        gCursor3dPosition[axis] = clampValue(gSavedCutBounds.cursor[axis] - centre, gModelBounds.minusHalfRange[axis],
                                             gModelBounds.plusHalfRange[axis]);
        // An open cut of -1e20 loses to the lower limit here, just as 1e20 loses to the upper one
        // below. The new centre is subtracted because cuts are stored as offsets.
        gGridCut.lower[axis] = std::max(gSavedCutBounds.lower[axis], gDataCutRanges.lower[axis]) - centre;
        gGridCut.upper[axis] = std::min(gSavedCutBounds.upper[axis], gDataCutRanges.upper[axis]) - centre;
        gGridCut.chair[axis] =
            clampValue(gSavedCutBounds.chair[axis], gDataCutRanges.lower[axis], gDataCutRanges.upper[axis]) - centre;
    }
    updateRangeBox();
    if (gDataFileList != nullptr && gSceneHooks.markDataFile != nullptr) {
        for (Model* file = gDataFileList->next; file != gDataFileList->sentinel(); file = file->next) {
            gSceneHooks.markDataFile(file, 1 | 2);
        }
    }
    markSlicesChanged(gSliceTargetPrimary, gSliceTargetGrid);
    // A saved distance of 100 and a new radius of 200 give a zoom of 0.5. Without the tests an
    // empty box would divide by zero, and an unset distance would make the zoom 0.
    if (!gWindowRecords.empty() && gModelBounds.viewRadius > 0.0 && gSavedCutBounds.eyeDistance > 0.0) {
        getWindowRecord(gMainWindowId)->zoom =
            static_cast<float>(gSavedCutBounds.eyeDistance / gModelBounds.viewRadius);
    }
}

// Opens the cuts to the whole box and rebuilds what depends on its limits and node counts. The
// slicing limits become the model box again, so frame limits from setSliceRangesToExtents do not
// survive this call.
void updateSliceSteps() {
    for (int axis = 0; axis < 3; ++axis) {
        // Only the minimum and maximum are trusted as input; range, half ranges and centre are
        // worked out anew.
        double range = gModelBounds.maximum[axis] - gModelBounds.minimum[axis];
        gModelBounds.range[axis] = range;
        gModelBounds.minusHalfRange[axis] = -range * 0.5;
        gModelBounds.plusHalfRange[axis] = range * 0.5;
        gModelBounds.center[axis] = gModelBounds.minimum[axis] + range * 0.5;
        int n = std::max(1, gGridCut.nodeCount[axis]);
        // One node: no step; its cuts all sit at the lower limit.
        double step = sliceStepOf(range, n);
        gGridCut.step[axis] = step;
        gGridCut.lowerIndex[axis] = 1;
        gGridCut.upperIndex[axis] = n;
        // The chair cut starts near the middle: 11 nodes give index 5. One node would give 0,
        // hence the lower bound of 1.
        gGridCut.chairIndex[axis] = std::max(1, n / 2);
        gDataCutRanges.lower[axis] = gModelBounds.minimum[axis];
        gDataCutRanges.upper[axis] = gModelBounds.maximum[axis];
        gDataCutRanges.center[axis] = gModelBounds.center[axis];
        gDataCutRanges.range[axis] = range;
        gDataCutRanges.minusHalf[axis] = -range * 0.5;
        gDataCutRanges.plusHalf[axis] = range * 0.5;
        // Through the setters, so that the cut fractions follow the positions.
        const double minimum = gModelBounds.minimum[axis];
        // The setters read the centre and the slicing limits, so those had to be assigned first.
        setSliceMin(axis, minimum + (gGridCut.lowerIndex[axis] - 1) * step);
        setSliceMax(axis, gGridCut.upperIndex[axis] == n && n > 1 ? gModelBounds.maximum[axis]
                                                                   : minimum + (gGridCut.upperIndex[axis] - 1) * step);
        setChairSlice(axis, minimum + (gGridCut.chairIndex[axis] - 1) * step);
    }
    updateViewRadius();
    markSlicesChanged(gSliceTargetPrimary, gSliceTargetGrid);
    for (int axis = 0; axis < 3; ++axis) {
        // The range box holds absolute positions, unlike the cuts, so the centre is added.
        gRangeBox.lower[axis] = gGridCut.lower[axis] + gModelBounds.center[axis];
        gRangeBox.upper[axis] = gGridCut.upper[axis] + gModelBounds.center[axis];
        gTickIntervalTyped[axis] = 0;
        gTickSettings.reference[axis] = 0.0;
        // A flat axis is given a range of 1, so the interval is not derived from zero.
        gTickSettings.interval[axis] = getNiceInterval(definedRange(gModelBounds.range[axis]), 5);
    }
    resetZContours();
    if (gDataFileList != nullptr && gSceneHooks.setAutoSymbolSizes != nullptr) {
        gSceneHooks.setAutoSymbolSizes(gDataFileList, 0);
    }
}

// ---- local coordinates -------------------------------------------------------------------------

void shiftByLocalOrigin(double box[6]) {
    // The box is ordered as two x values, two y values and two z values; the last pair stays as it
    // is.
    box[0] -= gLocalOrigin[0];
    box[1] -= gLocalOrigin[0];
    box[2] -= gLocalOrigin[1];
    box[3] -= gLocalOrigin[1];
}

namespace {

// A sign of -1 goes to local, 1 back to world. Ranges and half ranges stay valid because both ends
// move alike, and the cuts stay valid because they are relative to the centre, which moves too.
void shiftExtents(double sign) {
    for (int axis = 0; axis < 2; ++axis) {
        double shift = sign * gLocalOrigin[axis];
        gModelBounds.minimum[axis] += shift;
        gModelBounds.maximum[axis] += shift;
        gModelBounds.center[axis] += shift;
        // In a rotated frame the slicing limits are lengths along the frame, not world positions,
        // so moving them would be wrong.
        if (!isRotatedFrame()) {
            gDataCutRanges.lower[axis] += shift;
            gDataCutRanges.upper[axis] += shift;
            gDataCutRanges.center[axis] += shift;
        }
    }
    if (gGrid3dModel != nullptr) gGrid3dModel->shiftXY(sign * gLocalOrigin[0], sign * gLocalOrigin[1]);
}

void shiftMainLookPoint(double sign) {
    if (gWindowRecords.empty()) return;
    const WindowRecord& main = *getWindowRecord(gMainWindowId);
    // The mirror argument is 0 because lookZ is taken as held. With 1, a depth model would have
    // its look point turned over at each change of frame.
    setLookPoint(main.lookX + sign * gLocalOrigin[0], main.lookY + sign * gLocalOrigin[1], main.lookZ, 0,
                 gMainWindowId);
}

}  // namespace

// Refreshes the menus and raises the redraw flags; it is called after the frame has changed, so
// that they show the new coordinates.
void showLocalModeChange() {
    for (int menu : {1, 2, 19}) initMenu(menu, 0);
    raiseChangeFlags({7, 8, 9});
}

void shiftExtentsToLocal() {
    // The origin must be taken before the shift, which turns the minimum into 0. A second call in
    // a row would store 0 and lose the way back to world, which is why enterLocalFrame checks
    // first.
    gLocalOrigin[0] = gModelBounds.minimum[0];
    gLocalOrigin[1] = gModelBounds.minimum[1];
    shiftExtents(-1.0);
}

void shiftExtentsFromLocal() { shiftExtents(1.0); }

bool localExtentsShifted() { return gLocalShifted; }

// Changes the frame without touching the local switch or the menus. The flag is set last, and
// repeated calls do nothing.
void enterLocalFrame() {
    if (gLocalShifted) return;
    shiftExtentsToLocal();
    shiftMainLookPoint(-1.0);
    gLocalShifted = true;
}

// Undoes enterLocalFrame with the stored origin. When nothing is shifted it returns at once, so it
// can be called whenever world coordinates are needed.
void leaveLocalFrame() {
    if (!gLocalShifted) return;
    shiftExtentsFromLocal();
    shiftMainLookPoint(1.0);
    gLocalShifted = false;
}

void enterLocalCoordinates() {
    gDisplaySettings.local = 1;
    // The switch is set in any case, but the menus and flags are left alone when the frame is
    // already local.
    if (gLocalShifted) return;
    enterLocalFrame();
    showLocalModeChange();
}

void leaveLocalCoordinates() {
    gDisplaySettings.local = 0;
    if (!gLocalShifted) return;
    leaveLocalFrame();
    showLocalModeChange();
}

// Remembers whether a shift was in force and then lifts it. A nested scope finds none, so it does
// nothing at its end, and the outermost one restores the local frame.
WorldCoordinatesScope::WorldCoordinatesScope() : shifted_(gLocalShifted) { leaveLocalFrame(); }

WorldCoordinatesScope::~WorldCoordinatesScope() {
    // Entering again takes the origin from the box as it now is, so a model loaded within the
    // scope gets its own origin.
    if (shifted_) enterLocalFrame();
}

// ---- views -------------------------------------------------------------------------------------

void setAzimuth(float angle, int id) {
    forWindows(id, [angle](WindowRecord& record) {
        record.azimuth = angle;
        record.viewChanged = 1;
    });
    // Done apart from the window records, so the angle is kept even while no window exists.
    if (feedsGlobals(id)) gView.azimuth = angle;
}

void setInclination(float angle, int id) {
    forWindows(id, [angle](WindowRecord& record) {
        record.inclination = angle;
        record.viewChanged = 1;
    });
    if (feedsGlobals(id)) gView.inclination = angle;
}

void setZoom(float zoom, int id) {
    forWindows(id, [zoom](WindowRecord& record) {
        record.zoom = zoom;
        record.viewChanged = 1;
        // The test is on each record reached, not on the id asked for, so a partner with an id up
        // to 7 also updates the global zoom. Without window records the global stays unchanged.
        if (record.id <= 7) gView.zoom = zoom;
    });
}

float limitZoom(float zoom, bool* limited) {
    if (limited != nullptr) *limited = false;
    const float base = gView.defaultZoom;
    // Without a positive, finite default zoom there is no factor to measure, so the zoom passes
    // unchanged.
    if (!(base > 0.0f) || !std::isfinite(base)) return zoom;
    const float largest = static_cast<float>(largestSettingFactor());
    const float smallest = 1.0f / largest;
    // Measured as the writer measures it, in single precision.
    const float factor = zoom / base;
    if (factor >= smallest && factor <= largest) return zoom;
    if (limited != nullptr) *limited = true;
    // Zero, negative and NaN factors are not high, so they end at the smallest factor.
    const bool high = factor > largest;
    // Turns the factor back into a zoom: with a default of 2 and a largest factor of 1000, a zoom
    // of 5000 has factor 2500 and becomes 2000.
    float end = (high ? largest : smallest) * base;
    // The product may round beyond the end: step it back inside.
    while (high ? end / base > largest : end / base < smallest) end = std::nextafter(end, high ? 0.0f : HUGE_VALF);
    return end;
}

void limitLookPoint(double look[3], bool* limited) {
    if (limited != nullptr) *limited = false;
    static const char* const keys[3] = {"xlookpoint", "ylookpoint", "zlookpoint"};
    for (int axis = 0; axis < 3; ++axis) {
        const double lowest = settingRangeMinimum(keys[axis]);
        const double highest = settingRangeMaximum(keys[axis]);
        // A depth Z is stated mirrored: zmin + zmax - z.
        const bool mirrored = axis == 2 && isDepthZUnit();
        const double sum = gModelBounds.minimum[2] + gModelBounds.maximum[2];
        // The mirror is its own inverse, so one function converts both ways. With z from 0 to 100,
        // a held 30 is stated as 70, and 70 converts back to 30.
        auto stated = [&](double value) { return mirrored ? sum - value : value; };
        double& value = look[axis];
        if (!std::isfinite(value)) continue;
        const double shown = stated(value);
        if (shown >= lowest && shown <= highest) continue;
        if (limited != nullptr) *limited = true;
        const bool high = shown > highest;
        // The end is a stated value and is converted to a held one. For a mirrored z the held
        // value must grow for the stated one to shrink, so the stepping direction below is
        // reversed.
        value = stated(high ? highest : lowest);
        // The mirror may round beyond the end: step it back inside.
        const double inward = (high != mirrored) ? -HUGE_VAL : HUGE_VAL;
        while (high ? stated(value) > highest : stated(value) < lowest) value = std::nextafter(value, inward);
    }
}

void setLookPoint(double x, double y, double z, int mirror, int id) {
    // A nonzero mirror means z comes as a stated depth; it is held unmirrored. With z from 0 to
    // 100, a depth of 30 is stored as 70.
    if (mirror && isDepthZUnit()) z = gModelBounds.minimum[2] + gModelBounds.maximum[2] - z;
    forWindows(id, [x, y, z](WindowRecord& record) {
        record.lookX = x;
        record.lookY = y;
        record.lookZ = z;
        record.viewChanged = 1;
    });
    if (feedsGlobals(id)) {
        gView.lookPoint[0] = x;
        gView.lookPoint[1] = y;
        gView.lookPoint[2] = z;
    }
}

void setViewDistance(double distance, int id) {
    // Unlike the angle, zoom and look point setters, this does not mark the view as changed; a
    // caller that needs it uses setViewChanged.
    forWindows(id, [distance](WindowRecord& record) { record.viewDistance = distance; });
    if (feedsGlobals(id)) gView.viewDistance = distance;
}

void setViewChanged(int value, int id) {
    forWindows(id, [value](WindowRecord& record) { record.viewChanged = value; });
}

int isViewChanged(int id) {
    // An id without a window record counts as unchanged.
    const WindowRecord* record = existingRecord(id);
    return record != nullptr ? record->viewChanged : 0;
}

void setInfoLineFlag(int value, int id) {
    forWindows(id, [value](WindowRecord& record) { record.infoBox.visible = value; });
}

void setInfoBoxFlag(int value, int id) {
    // Despite the method's name, the value goes into the color key type; the visible flag of the
    // info box is set by setInfoLineFlag.
    forWindows(id, [value](WindowRecord& record) { record.colorKeyType = value; });
}

void setWindowCutOctant(int x, int y, int z, int id) {
    forWindows(id, [x, y, z](WindowRecord& record) {
        record.cutOctant[0] = x;
        record.cutOctant[1] = y;
        record.cutOctant[2] = z;
    });
}

void setWindowAxesOctant(int x, int y, int z, int id) {
    forWindows(id, [x, y, z](WindowRecord& record) {
        // Stored as the cut side, separate from the cut octant, so the two can be set
        // independently.
        record.cutSide[0] = x;
        record.cutSide[1] = y;
        record.cutSide[2] = z;
    });
}

void copyViewToGlobals(int id) {
    // Accepts clones too, which the setters do not let feed the globals. An unknown id leaves the
    // globals as they were.
    const WindowRecord* record = existingRecord(id);
    if (record == nullptr) return;
    gView.azimuth = record->azimuth;
    gView.inclination = record->inclination;
    gView.zoom = record->zoom;
    gView.lookPoint[0] = record->lookX;
    gView.lookPoint[1] = record->lookY;
    gView.lookPoint[2] = record->lookZ;
    gView.viewDistance = record->viewDistance;
}

double getLookCoordinate(const WindowRecord& record, int axis) {
    switch (axis) {
    case 0: return record.lookX;
    case 1: return record.lookY;
    // Gives z in the form that setLookPoint takes with mirror 1, so a value read here can be
    // handed back unchanged.
    case 2: return isDepthZUnit() ? gModelBounds.minimum[2] + gModelBounds.maximum[2] - record.lookZ : record.lookZ;
    default: return 0.0;
    }
}

// The parallel view needs its own zoom, scaled by the ratio of the two fields of view. A default
// of 1, fields of 40 and 10 and a parallel factor of 2 give 40 / (2 * 10) = 2.
float defaultResetZoom() {
    return gDisplaySettings.perspective
               ? gView.defaultZoom
               : gView.defaultZoom * gView.fieldOfViewPerspective / (gView.parallelZoomFactor * gView.fieldOfViewParallel);
}

// ---- VIEW menu and reset callbacks ---------------------------------------------------------------

void applyAzimuth() {
    int id = getEventWindow();
    // An event from outside the model windows applies to the main window.
    if (!isModelWindow(id)) id = gMainWindowId;
    setAzimuth(gView.dialAzimuth, id);
    raiseChangeFlags({5, 7, 8, 9});
    if (isModelWindow(id) && id < 8 && gViewMenuHooks.setDialAngle != nullptr) {
        // The dial shows 90 minus the azimuth, so an azimuth of 30 stands at 60. Clones, whose ids
        // start at 13, leave the dial alone.
        gViewMenuHooks.setDialAngle(0, 90.0f - getWindowRecord(id)->azimuth, 1);
    }
}

void applyInclination() {
    int id = getEventWindow();
    if (!isModelWindow(id)) id = gMainWindowId;
    setInclination(gView.dialInclination, id);
    raiseChangeFlags({6, 7, 8, 9});
    if (isModelWindow(id) && id < 8 && gViewMenuHooks.setDialAngle != nullptr) {
        // The inclination is shown as it is, without the turn applied to the azimuth.
        gViewMenuHooks.setDialAngle(1, getWindowRecord(id)->inclination, 1);
    }
}

int resetZoom() {
    // The id -1 resets all model windows, clones included, and the global zoom with the windows up
    // to id 7.
    setZoom(defaultResetZoom(), -1);
    raiseChangeFlags({7, 8, 9});
    if (gDisplaySettings.axeslabels && gViewMenuHooks.setAxisLabelEntryAvailable != nullptr) {
        gViewMenuHooks.setAxisLabelEntryAvailable(1);
    }
    return 1;
}

int applyZExaggeration() {
    setZExaggeration(initialZExaggeration());
    if (gViewMenuHooks.setZExaggerationField != nullptr) {
        // Shows the exaggeration as held, since setZExaggeration may have limited it, times the
        // unit ratio.
        gViewMenuHooks.setZExaggerationField(gModelBounds.zExaggeration * getXyToZUnitRatio());
    }
    raiseChangeFlags({4, 7, 8, 9});
    return 1;
}

int centerLookPoint(int id) {
    if (existingRecord(id) == nullptr) return 0;
    double centre[3];
    for (int axis = 0; axis < 3; ++axis) {
        centre[axis] = gModelBounds.minimum[axis] + (gModelBounds.maximum[axis] - gModelBounds.minimum[axis]) * 0.5;
    }
    const WindowRecord& record = *getWindowRecord(id);
    // Compares z in its stated form, which is sound because the centre is its own mirror image. A
    // window already at the centre returns 0, so the caller can tell that nothing moved.
    if (isNearlyEqual(record.lookX, centre[0]) && isNearlyEqual(record.lookY, centre[1]) &&
        isNearlyEqual(getLookCoordinate(record, 2), centre[2])) {
        return 0;
    }
    setLookPoint(centre[0], centre[1], centre[2], 1, id);
    // The fields are read back from the record after the change, and clones do not alter them.
    if (id <= 7 && gViewMenuHooks.setLookField != nullptr) {
        for (int axis = 0; axis < 3; ++axis) {
            gViewMenuHooks.setLookField(axis, getLookCoordinate(*getWindowRecord(id), axis));
        }
    }
    return 1;
}

void setupCloneView(WindowRecord& record) {
    // A clone starts from the default zoom and the model centre, not from the view the main window
    // currently has.
    record.zoom = defaultResetZoom();
    record.lookX = gModelBounds.center[0];
    record.lookY = gModelBounds.center[1];
    record.lookZ = gModelBounds.center[2];
}

// Runs at start-up through the initialiser below. It merely stores the function, so it needs
// neither a window nor a model to exist.
void installViewParameters() { gCloneViewSetup = setupCloneView; }

namespace {
// New clones look at the model's centre from the start.
const bool gCloneViewInstalled = (installViewParameters(), true);
}  // namespace
