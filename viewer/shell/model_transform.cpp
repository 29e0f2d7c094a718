/*
 * Moves points between world coordinates and the unit cube of the primary model's Space. setup
 * copies the Space and derives three matrices from it, which the point methods then apply in place
 * through one shared loop. The depth choice is fixed into the GL matrix during setup, so
 * gPrimaryIsGrid2d must be set first; mapDepth reads that flag afresh on each call.
 */
#include "viewer/shell/model_transform.h"

#include <cstring>

#include "data/strings.h"

ModelTransform gModelTransform;
bool gPrimaryIsGrid2d = false;

namespace {

void setIdentity3x4(double* m) {
    std::memset(m, 0, 12 * sizeof(double));
    m[0] = m[5] = m[10] = 1.0;
}

void setIdentity4x4(float* m) {
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

}  // namespace

// ---- free functions ---------------------------------------------------------------------------

void transformPointArrays(const double* m, double* x, double* y, double* z, int count) {
    // Null is tested on x alone: a null y or z beside a valid x is transformed like a number.
    if (m == nullptr || x == nullptr || y == nullptr) return;
    for (int i = 0; i < count; ++i) {
        if (isNullValue(x[i])) continue;
        // Both inputs are copied first, since x[i] is overwritten before the y and z rows use it.
        double px = x[i], py = y[i];
        if (z != nullptr) {
            double pz = z[i];
            x[i] = m[0] * px + m[1] * py + m[2] * pz + m[3];
            y[i] = m[4] * px + m[5] * py + m[6] * pz + m[7];
            z[i] = m[8] * px + m[9] * py + m[10] * pz + m[11];
        } else {
            x[i] = m[0] * px + m[1] * py + m[3];
            y[i] = m[4] * px + m[5] * py + m[7];
        }
    }
}

// A null space gives the plain identity. The 12 row-major values fill the first three rows of out,
// so only the last row is added.
void setupIdentityTransform(const Space* space, double* out) {
    double m[12];
    setIdentity3x4(m);
    if (space != nullptr) SpaceGetMatrix(space, m);
    std::memcpy(out, m, sizeof m);
    out[12] = out[13] = out[14] = 0.0;
    out[15] = 1.0;
}

void reorderExtents(double* out, const double* in) {
    // The copy lets in and out be the same array: 1 2 3 4 5 6 becomes 1 4 2 5 3 6.
    double copy[6];
    std::memcpy(copy, in, sizeof copy);
    out[0] = copy[0];
    out[1] = copy[3];
    out[2] = copy[1];
    out[3] = copy[4];
    out[4] = copy[2];
    out[5] = copy[5];
}

// ---- ModelTransform ---------------------------------------------------------------------------

ModelTransform::ModelTransform() {
    std::memset(&space_, 0, sizeof space_);
    setIdentity3x4(forward_);
    setIdentity3x4(inverse_);
    setIdentity4x4(pointMatrix_);
}

ModelTransform::~ModelTransform() = default;

// A null space rebuilds the matrices from the held one. The result reports only the world-to-unit
// map; the other two fall back to identity without a sign to the caller.
bool ModelTransform::setup(const Space* space) {
    if (space != nullptr) {
        space_ = *space;
        hasSpace_ = true;
    }
    if (!hasSpace_) return false;
    setIdentity3x4(forward_);
    setIdentity3x4(inverse_);
    // The Space's own matrix runs unit to world, so its inverse is the forward map here.
    bool invertible = SpaceGetInvMatrix(&space_, forward_) == 0;
    if (!invertible) setIdentity3x4(forward_);
    if (SpaceGetMatrix(&space_, inverse_) != 0) setIdentity3x4(inverse_);
    if (!buildPointTransform(&space_, pointMatrix_)) setIdentity4x4(pointMatrix_);
    return invertible;
}

bool ModelTransform::buildPointTransform(const Space* space, float* out) {
    double m[12];
    if (space == nullptr || SpaceGetMatrix(space, m) != 0) return false;
    double cx = 0.0, cy = 0.0, cz = 0.0;
    SpaceGetCenter(space, &cx, &cy, &cz);
    // The sign is tested first because a negative zUnits could also have the flag's bit set.
    bool depth = space->zUnits > 0 && (space->zUnits & kDepthUnitFlag) != 0 && !gPrimaryIsGrid2d;
    // The centre is subtracted in double, before narrowing: near 6,000,000 a float moves in steps
    // of 0.5.
    const double columns[16] = {
        m[0], m[4], m[8], 0.0,  // first column
        m[1], m[5], m[9], 0.0,  // second column
        m[2], m[6], m[10], 0.0, // third column
        m[3] - cx, m[7] - cy, m[11] - cz, 1.0};
    for (int i = 0; i < 16; ++i) out[i] = static_cast<float>(columns[i]);
    if (depth) {
        // Depth grows downward: the origin moves one unit along the third axis and Z is
        // mirrored about the centre.
        out[8] = static_cast<float>(m[2]);
        out[9] = static_cast<float>(m[6]);
        out[10] = static_cast<float>(m[10]);
        out[12] = static_cast<float>(m[3] - m[2] - cx);
        out[13] = static_cast<float>(m[7] - m[6] - cy);
        out[14] = static_cast<float>(-(m[10] + m[11] - cz));
    }
    return true;
}

void ModelTransform::transformPoints(double* x, double* y, double* z, int count) const {
    transformPointArrays(forward_, x, y, z, count);
}

void ModelTransform::mapDepth(double* x, double* y, double* z, int count) const {
    if (gPrimaryIsGrid2d && z != nullptr && hasSpace_ && x != nullptr) {
        // With zmin 1000 and zmax 1200, a z of 0.25 becomes 1050 before the matrix is applied.
        double range = space_.zmax - space_.zmin;
        for (int i = 0; i < count; ++i) {
            if (!isNullValue(x[i])) z[i] = space_.zmin + range * z[i];
        }
    }
    transformPointArrays(inverse_, x, y, z, count);
}

int ModelTransform::isOutsideUnitCube(double x, double y, double z) const {
    double px = x, py = y, pz = z;
    transformPointArrays(forward_, &px, &py, &pz, 1);
    // Points on a face count as inside. A null x stays near 1e20 and so counts as outside.
    return (px < 0.0 || px > 1.0 || py < 0.0 || py > 1.0 || pz < 0.0 || pz > 1.0) ? 1 : 0;
}

bool isRotatedFrame() {
    const Space* space = gModelTransform.space();
    return space != nullptr && (space->frameKind == kFrameRotated || space->frameKind == kFrame3d);
}
