// View parameters, model box, slice ranges and cuts (the part the loaders need).
#include "viewer/shell/view_params.h"

#include <cmath>

#include "model/space.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/windows.h"
#include "viewer/state/vue_reader.h"

ModelBounds gModelBounds;
GridCutState gGridCut;
DataCutRanges gDataCutRanges;
int gSliceTargetPrimary = 1;
int gSliceTargetGrid = 0;
TickSettings gTickSettings;

namespace {

void updateViewRadius() {
    const double* r = gModelBounds.range;
    double z = gModelBounds.zExaggeration * r[2];
    gModelBounds.viewRadius = 0.5 * std::sqrt(r[0] * r[0] + r[1] * r[1] + z * z);
}

void markAllViewsChanged() {
    for (int id = gMainWindowId; id != -1; id = getNextModelWindow(id)) getWindowRecord(id)->viewChanged = 1;
}

// The windows of the window rule: every model window for -1; else the window and, in
// side-by-side stereo, its partner.
template <typename Apply>
void forWindows(int id, Apply apply) {
    if (id == -1) {
        for (int w = gMainWindowId; w != -1; w = getNextModelWindow(w)) apply(*getWindowRecord(w));
        return;
    }
    apply(*getWindowRecord(id));
    if (gWindowLayout.sideBySideStereo) {
        int partner = (id == gMainWindowId || id == 1) ? gStereoWindowId : gMainWindowId;
        if (partner != id) apply(*getWindowRecord(partner));
    }
}

bool isDepthModel() {
    const Space* space = gModelTransform.space();
    return space != nullptr && space->zUnits > 0 && (space->zUnits & kDepthUnitFlag) != 0;
}

}  // namespace

// ---- model box ---------------------------------------------------------------------------------

void setModelExtents(double minX, double minY, double minZ, double maxX, double maxY, double maxZ) {
    const double minimum[3] = {minX, minY, minZ};
    const double maximum[3] = {maxX, maxY, maxZ};
    for (int axis = 0; axis < 3; ++axis) {
        gModelBounds.minimum[axis] = minimum[axis];
        gModelBounds.maximum[axis] = maximum[axis];
        gModelBounds.range[axis] = maximum[axis] - minimum[axis];
        gModelBounds.center[axis] = minimum[axis] + gModelBounds.range[axis] * 0.5;
        gModelBounds.minusHalfRange[axis] = (minimum[axis] - maximum[axis]) * 0.5;
        gModelBounds.plusHalfRange[axis] = -gModelBounds.minusHalfRange[axis];
    }
    updateViewRadius();
    markAllViewsChanged();
}

void setZExaggeration(float x) {
    gModelBounds.zExaggeration = x;
    updateViewRadius();
    markAllViewsChanged();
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

void setSliceTarget(int target, int) {
    gSliceTargetPrimary = target;
    gSliceTargetGrid = target == 0 ? 1 : 0;
}

// ---- cuts --------------------------------------------------------------------------------------

void setSliceMin(int axis, double position) {
    if (axis < 0 || axis > 2) return;
    gGridCut.lower[axis] = position - gModelBounds.center[axis];
}

void setSliceMax(int axis, double position) {
    if (axis < 0 || axis > 2) return;
    gGridCut.upper[axis] = position - gModelBounds.center[axis];
}

void setChairSlice(int axis, double position) {
    if (axis < 0 || axis > 2) return;
    gGridCut.chair[axis] = position - gModelBounds.center[axis];
}

void markSlicesChanged(int primary, int) {
    if (!primary) return;
    for (int& changed : gGridCut.sliceChanged) changed = 1;
}

// ---- views -------------------------------------------------------------------------------------

void setAzimuth(float angle, int id) {
    forWindows(id, [angle](WindowRecord& record) {
        record.azimuth = angle;
        record.viewChanged = 1;
    });
}

void setInclination(float angle, int id) {
    forWindows(id, [angle](WindowRecord& record) {
        record.inclination = angle;
        record.viewChanged = 1;
    });
}

void setZoom(float zoom, int id) {
    forWindows(id, [zoom](WindowRecord& record) {
        record.zoom = zoom;
        record.viewChanged = 1;
    });
}

void setLookPoint(double x, double y, double z, int mirror, int id) {
    if (mirror && isDepthModel()) z = gModelBounds.minimum[2] + gModelBounds.maximum[2] - z;
    forWindows(id, [x, y, z](WindowRecord& record) {
        record.lookX = x;
        record.lookY = y;
        record.lookZ = z;
        record.viewChanged = 1;
    });
}

float defaultResetZoom() {
    return gDisplaySettings.perspective ? kDefaultZoom : kDefaultZoom * 40.0f / (0.85f * 0.1f);
}
