// The active range box.
#include "viewer/scene/range_box.h"

#include <algorithm>

#include "data/space.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/view_params.h"
#include "viewer/state/view_settings.h"

// Works out the box that clips data points and overlays, and answers whether a point lies in it.
// updateRangeBox collects the inputs, from the provider or from the scene, and computeRangeBox
// turns them into gRangeBox, keeping the inputs and the alignment flag. The two range-box point
// tests read that kept state, so they answer for the last computation; after a change of settings
// updateRangeBox has to run first.
RangeBox gRangeBox;
DataClipSettings gDataClipSettings;

namespace {

void (*gProvider)(RangeBoxInputs&) = nullptr;
RangeBoxInputs gInputs;
bool gAxisAligned = true;

constexpr double kUnitTolerance = 1e-8;

// A model without a space counts as aligned, so its points are tested in world coordinates.
bool isAxisAligned(const Space* space) { return !space || space->frameKind == kFrameBox; }

}  // namespace

void setRangeBoxInputProvider(void (*provider)(RangeBoxInputs& inputs)) { gProvider = provider; }

void resetDataClipDistances() {
    gDataClipSettings.xyDistance = std::max(gModelBounds.range[0], gModelBounds.range[1]);
    gDataClipSettings.zDistance = gModelBounds.range[2];
    updateRangeBox();
}

void gatherRangeBoxInputs(RangeBoxInputs& in) {
    for (int axis = 0; axis < 3; ++axis) {
        in.centre[axis] = gModelBounds.center[axis];
        in.lowerCut[axis] = gGridCut.lower[axis];
        in.upperCut[axis] = gGridCut.upper[axis];
        // The data cut ranges are world positions, so the centre comes off here; the grid cut is
        // copied as it is, because computeRangeBox adds the centre to both.
        in.sliceLower[axis] = gDataCutRanges.lower[axis] - gModelBounds.center[axis];
        in.sliceUpper[axis] = gDataCutRanges.upper[axis] - gModelBounds.center[axis];
        in.sliceRange[axis] = gDataCutRanges.range[axis];
        in.modelRange[axis] = gModelBounds.range[axis];
    }
    in.modelMaxZ = gModelBounds.maximum[2];
    in.clipDistanceXY = gDataClipSettings.xyDistance;
    in.clipDistanceZ = gDataClipSettings.zDistance;
    in.dataPointClip = gDisplaySettings.datapointclip;
    in.entryPrimaryType = gFileCycle ? gFileCycle->primaryType() : 0;
}

void computeRangeBox(const RangeBoxInputs& in, const Space* primary) {
    gInputs = in;
    gAxisAligned = isAxisAligned(primary);
    for (int axis = 0; axis < 3; ++axis) {
        if (in.entryPrimaryType == 25) {
            gRangeBox.lower[axis] = in.centre[axis] + in.lowerCut[axis];
            gRangeBox.upper[axis] = in.centre[axis] + in.upperCut[axis];
        } else {
            double d = axis < 2 ? in.clipDistanceXY : in.clipDistanceZ;
            // With centre 100, cut -20 to 20, distance 30 and slicing limits -40 to 60, the box
            // runs from 100 + max(-40, -50) = 60 to 100 + min(60, 50) = 150.
            gRangeBox.lower[axis] = in.centre[axis] + std::max(in.sliceLower[axis], in.lowerCut[axis] - d);
            gRangeBox.upper[axis] = in.centre[axis] + std::min(in.sliceUpper[axis], in.upperCut[axis] + d);
        }
    }
    if (!gAxisAligned) {
        for (int axis = 0; axis < 3; ++axis) {
            double range = in.sliceRange[axis] != 0 ? in.sliceRange[axis] : 1.0;  // a flat axis keeps its place
            // Unit 0 is the lower slicing limit and unit 1 lies one slicing range above it: a box
            // from 60 to 150 with centre 100, lower limit -40 and range 100 gives 0 to 0.9.
            gRangeBox.unitLower[axis] = (gRangeBox.lower[axis] - in.centre[axis] - in.sliceLower[axis]) / range;
            gRangeBox.unitUpper[axis] = (gRangeBox.upper[axis] - in.centre[axis] - in.sliceLower[axis]) / range;
            gRangeBox.unitExtent[axis] = range;
        }
    }
}

const Space* updateRangeBox() {
    const Space* primary = gModelTransform.space();
    RangeBoxInputs inputs;
    if (gProvider) {
        gProvider(inputs);
    } else {
        gatherRangeBoxInputs(inputs);
    }
    computeRangeBox(inputs, primary);
    return primary;
}

int isPointInRangeBox(double x, double y, double z) {
    if (!gAxisAligned) {
        double p[3] = {x, y, z};
        gModelTransform.transformPoints(&p[0], &p[1], &p[2], 1);
        for (int axis = 0; axis < 3; ++axis) {
            if (p[axis] < gRangeBox.unitLower[axis] - kUnitTolerance || p[axis] > gRangeBox.unitUpper[axis] + kUnitTolerance) {
                return 0;
            }
        }
        return 1;
    }
    // The flag is looked at after the unit-box branch, so it has no effect for a space that is not
    // aligned.
    if (gInputs.dataPointClip) return 1;
    double p[3] = {x, y, z};
    for (int axis = 0; axis < 3; ++axis) {
        // The tolerance grows with the model: a range of 5000 allows 0.00005 on each side.
        double slack = kUnitTolerance * gInputs.modelRange[axis];
        if (p[axis] < gRangeBox.lower[axis] - slack || p[axis] > gRangeBox.upper[axis] + slack) return 0;
    }
    return 1;
}

int isPointInRangeBoxXY(const float point[2]) {
    double p[3] = {point[0], point[1], gInputs.modelMaxZ};
    if (!gAxisAligned) {
        gModelTransform.transformPoints(&p[0], &p[1], &p[2], 1);
        for (int axis = 0; axis < 2; ++axis) {
            if (p[axis] < gRangeBox.unitLower[axis] - kUnitTolerance || p[axis] > gRangeBox.unitUpper[axis] + kUnitTolerance) {
                return 0;
            }
        }
        return 1;
    }
    for (int axis = 0; axis < 2; ++axis) {
        double slack = kUnitTolerance * gInputs.modelRange[axis];
        if (p[axis] < gRangeBox.lower[axis] - slack || p[axis] > gRangeBox.upper[axis] + slack) return 0;
    }
    return 1;
}

// Asks the transform alone, so neither the cut nor the clipping distances matter.
int isPointInModelBox(double x, double y, double z) { return gModelTransform.isOutsideUnitCube(x, y, z) ? 0 : 1; }
