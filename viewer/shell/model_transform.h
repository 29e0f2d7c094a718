// The model transform: world coordinates <-> the unit cube of the primary model's Space.
//
// Faces-model geometry lives in unit coordinates (0..1 on each axis of the Space's frame);
// data, grids and picks live in world coordinates. The transform holds both affine maps and
// the GL matrix that draws unit-space geometry in the viewer's centred world coordinates
// (world relative to the centre of the Space's box, Z mirrored for a depth Z unit).
// Points whose x is null (within 1e15 of 1e20) are left unchanged by every transform.
#pragma once

#include "data/space.h"

class ModelTransform {
public:
    // An empty transform (no Space): identity maps.
    ModelTransform();
    ~ModelTransform();
    ModelTransform(const ModelTransform&) = delete;
    ModelTransform& operator=(const ModelTransform&) = delete;

    // A non-null space replaces the held one (copied); the matrices are derived from the held
    // Space and the XY-to-Z scale refreshed. Returns false when the frame cannot be inverted
    // (then the world-to-unit map is left as identity).
    bool setup(const Space* space);
    // The held Space, or null for an empty transform.
    const Space* space() const { return hasSpace_ ? &space_ : nullptr; }

    // World to unit coordinates in place (z may be null: the 2D map).
    void transformPoints(double* x, double* y, double* z, int count) const;
    // Unit to world coordinates in place. With a 2D grid as primary model, z is first taken
    // from 0..1 onto the Space's z range.
    void mapDepth(double* x, double* y, double* z, int count) const;
    // 1 when the world point lies outside the unit cube of the Space, else 0.
    int isOutsideUnitCube(double x, double y, double z) const;

    // The GL matrix (column-major) from unit coordinates to centred world coordinates.
    const float* pointMatrix() const { return pointMatrix_; }
    const double* forwardMatrix() const { return forward_; }  // world -> unit, 3 x 4 row-major
    const double* inverseMatrix() const { return inverse_; }  // unit -> world, 3 x 4 row-major

    // The GL matrix of space: the unit-to-world map less the box centre; for a depth Z unit
    // (and a primary model that is not a 2D grid) Z is mirrored. Returns false for an unknown
    // frame.
    static bool buildPointTransform(const Space* space, float* out16);

private:
    Space space_;
    bool hasSpace_ = false;
    double forward_[12];
    double inverse_[12];
    float pointMatrix_[16];
};

// The primary model's transform.
extern ModelTransform gModelTransform;
// Whether the primary model's Space has a rotated or a three-dimensional frame.
bool isRotatedFrame();
// Whether the primary model is a 2D grid: its Z runs 0..1 over the Space's z range. Set by
// the loader of the primary model.
extern bool gPrimaryIsGrid2d;

// The unit-to-world matrix of space extended to 4 x 4 (row-major, last row 0 0 0 1).
void setupIdentityTransform(const Space* space, double* out16);
// Applies a row-major 3 x 4 matrix to the points in place (2D form when z is null); null
// points are left.
void transformPointArrays(const double* matrix, double* x, double* y, double* z, int count);
// (min x, min y, min z, max x, max y, max z) -> (min x, max x, min y, max y, min z, max z).
void reorderExtents(double* out, const double* in);
