// Geometry of 3D grids: where the nodes of a grid lie in model space.
//
// One chain of classes places every 3D grid, indicator grid and voxel cache:
//   GeoSpace2d     the map projection of x and y
//   GeoSpace3d     adds the vertical unit and the z datum
//   GeoCube3d      adds the frame in model space and the two 4 x 4 matrices between index
//                  space (node i, j, k) and model space
//   GeoConform3d   adds the node counts and the conformal surfaces that bend the vertical
//                  axis: node (i, j, k) lies at z = base(i, j) + k x spacing(i, j)
// Renderers work in index space and convert through the matrices. Each frame setter and
// each change of the conformal surfaces recomputes both matrices with the node counts of
// that moment; a frame that cannot be inverted leaves the matrices as they were and fails.
// The records of the library's own files (indicator grids) are read and written here too.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "data/space.h"
#include "grid/containers.h"
#include "grid/geo_projection.h"
#include "grid/grid_unit.h"

class GridStream;

// ---- Matrices ---------------------------------------------------------------------------

using Matrix4 = double[4][4];

// Inverts a 4 x 4 matrix in place by Gauss-Jordan elimination with scaled partial pivoting
// (the pivot row is the one with the largest |w[i][j]| / (1 + sum of |w[i][k]|, k > j),
// the later row on a tie). Non-zero on success; 0 for a singular matrix, after writing
// "MatrixInvert: Unable to invert matrix" to the message stream as an error (the matrix
// then holds a partly eliminated identity).
int MatrixInvert(double (&matrix)[4][4]);
int MatrixInvert(float (&matrix)[4][4]);
// out = a x b (out may be a or b).
void multiplyMatrix(double (&out)[4][4], const double (&a)[4][4], const double (&b)[4][4]);
// Sets the identity.
void identityMatrix(double (&matrix)[4][4]);

// ---- GeoSpace2d / GeoSpace3d ------------------------------------------------------------

class GeoSpace2d {
public:
    virtual ~GeoSpace2d() = default;

    // Reads the projection record into the projection (GeoProjection::read): 0 or 3.
    int readProjection(GridStream& stream) { return projection.read(stream); }

    GeoProjection projection;
};

class GeoSpace3d : public GeoSpace2d {
public:
    // The record: int32 -1, double z datum (HUGE written as 1e20; a value within 1e15 of
    // 1e20 reads as HUGE), int32 z unit code, the projection record. A first word other
    // than -1 is taken as the z unit of an older record without datum (the datum is then
    // HUGE). 0, or 3 when the stream fails.
    int read(GridStream& stream);
    int write(GridStream& stream) const;

    GridUnit zUnit;
    double zDatum = HUGE_VAL;  // above mean sea level; HUGE: unknown
};

// ---- GeoCube3d --------------------------------------------------------------------------

// frameKind values: bit 3 (8) means z is not taken from a range (the frame is 2-D, or
// conformal surfaces give z).
enum : uint32_t {
    kFrameNone = 0,
    kFrameBox3d = 1,         // axis-parallel box, z from the range
    kFrameRotatedBox = 2,    // box rotated about the vertical, z from the range
    kFrameAxes = 4,          // origin and three axis vectors
    kFrameZPassed = 8,       // z passed through (2-D frame or conformal grid)
    kFrameBox2d = 9,
    kFrameRotatedRect = 10
};

class GeoCube3d : public GeoSpace3d {
public:
    // No projection, no frame (kind 0), frame[0] = -HUGE, an empty range (xmin 1, xmax -1,
    // the others unset), both matrices the identity.
    GeoCube3d();
    GeoCube3d(const GeoCube3d&) = default;
    GeoCube3d& operator=(const GeoCube3d&) = default;

    // The scaling from the frame's unit cube to node indices, multiplied into the frame:
    // false for a bare cube (its matrix maps [0, 1]^3 to the frame).
    virtual bool spacing(double (&matrix)[4][4]) const;
    // Nodes along an axis (0 x, 1 y, 2 z); 0 when the geometry does not know them.
    virtual int axisNodes(int axis) const;

    // Frame setters; each recomputes the matrices (updateMatrix) and returns its status.
    // Box from the range: kind 1, or 9 when z is passed through.
    int setBox(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax);
    // x-y box: z range -HUGE .. HUGE, kind 9.
    int setBox2d(double xmin, double xmax, double ymin, double ymax);
    // Rectangle at (x0, y0) of lengths Lx, Ly, its first axis along (cos a, -sin a) (the
    // angle turns it clockwise); range the bounding rectangle, z -HUGE .. HUGE; kind 10.
    int setRotatedRect(double x0, double y0, double lengthX, double lengthY, double angle);
    // setRotatedRect, then z from z0 to z0 + Lz; kind 2, or 10 when z is passed through.
    int setRotatedBox(double x0, double y0, double z0, double lengthX, double lengthY, double lengthZ,
                      double angle);
    // Origin and three axes; kind 4 (bit 3 kept); range the bounding box of the corners.
    int setFrame3d(const double origin[3], const double u[3], const double v[3], const double w[3]);

    // The frame matrix F (from the unit cube or, for passed z, the unit square) into
    // matrix, which the caller set to the identity. 0, or 3 for a kind it does not know
    // (12, a 3-D frame with conformal surfaces, among them).
    int buildMatrix(double (&matrix)[4][4]) const;
    // indexToModel = F x S (S from spacing), modelToIndex its inverse. An axis of one node
    // whose extent is 0 is given a unit step, so that it inverts. 0; 3 when the frame is
    // unknown, not finite or cannot be inverted (both matrices then stay as they were).
    int updateMatrix();
    // Volume in model units of one index cell (the determinant of indexToModel's 3 x 3).
    double determinant() const;
    // Sets the Space's frame from the geometry (every setter resets the Space first): 1 box,
    // 2 rotated box, 4 3-D frame, 9 x-y box, 10 x-y rectangle. 3 for another kind (the
    // Space is left).
    int toSpace(Space* space) const;

    // The record: int32 version 1, the GeoSpace3d record, int32 geometry code and its
    // doubles (0 none; 1 x-y box; 2 box; 4 rectangle; 5 rotated box; 8 3-D frame; 7 a
    // frame without z range, no doubles). A reader sets 1, 2, 4, 5 and 8 through the
    // setters and ignores other codes. 0, or 3 for another version or a failed stream.
    int read(GridStream& stream);
    int write(GridStream& stream) const;
    int readGeometry(GridStream& stream);
    int writeGeometry(GridStream& stream) const;
    // The geometry code write would store.
    int geometryCode() const;

    uint32_t frameKind = kFrameNone;
    double frame[12];
    double range[6];  // xmin, xmax, ymin, ymax, zmin, zmax
    double indexToModel[4][4];
    double modelToIndex[4][4];
};

// ---- GeoConform3d -----------------------------------------------------------------------

// Bilinear interpolation of an nx x ny surface (element i + j nx) at the index point (x, y).
// Points beyond the grid take its border cells (fraction 1 in the last cell, 0 before the
// first; NaN counts as 0), so a node's value comes back exactly. 0 for a missing surface.
float bilinearSurfaceValue(const float* surface, int32_t nx, int32_t ny, double x, double y);

class GeoConform3d : public GeoCube3d {
public:
    GeoConform3d() = default;
    GeoConform3d(const GeoConform3d&) = default;
    GeoConform3d& operator=(const GeoConform3d&) = default;

    // Diagonal 1/(nx - 1), 1/(ny - 1) and, without base surface, 1/(nz - 1) (1 with one;
    // an axis of one node is scaled by 1); true.
    bool spacing(double (&matrix)[4][4]) const override;
    int axisNodes(int axis) const override;

    // Drop both surfaces and set the count; setNz only sets nz.
    virtual void setNx(int32_t n);
    virtual void setNy(int32_t n);
    virtual void setNz(int32_t n);

    // Copies nx x ny base values and, when given, nx x ny spacing values into the
    // surfaces, marks z as passed through and updates the matrices of a frame already set.
    // 0, or 3 when the matrices cannot be updated (the surfaces are set all the same).
    int setConformSurfaces(const float* base, const float* spacing);
    // The same from arrays: 3 (and nothing changed) unless both hold exactly nx x ny.
    int setConformSurfaces(const ArrayQ<float>& base, const ArrayQ<float>& spacing);
    // Copies of the surfaces: 3 when there is none.
    int copyBaseSurface(ArrayQ<float>& out) const;
    int copySpacingSurface(ArrayQ<float>& out) const;
    bool isConformal() const { return !baseSurface.empty(); }

    // Model z of an index-space point: z itself without base surface; otherwise the
    // bilinear base at (x, y) plus z times the bilinear spacing (or plus z alone). Points
    // beyond the grid are clamped to its border cells.
    float surfaceValue(const double point[3]) const;

    // True when the other geometry (an indicator grid's) places its nodes where this one
    // does: the x-y rows of indexToModel agree within 1e-6 of this grid's x-y extent, and
    // the z rows too when both take z from a plain range. A geometry without a frame passes.
    bool sameSpace(const GeoConform3d& other) const;

    // The record: the GeoCube3d record, int32 nx, ny, nz, int32 surface flag (1 with a base
    // surface), then nx x ny base and nx x ny spacing floats. The counts are checked against
    // the bytes left; the matrices are recomputed once the counts are known. 0 or 3.
    int read(GridStream& stream);
    int write(GridStream& stream) const;
    // Reads the counts, the surface flag and the surfaces (what follows the GeoCube3d
    // record in a GeoConform3d record): 0 or 3.
    int readCountsAndSurfaces(GridStream& stream, bool withSurfaceFlag);

    std::vector<float> baseSurface;     // nx x ny, i + j x nx; empty: none
    std::vector<float> spacingSurface;  // nx x ny; empty: none
    int32_t nx = 2, ny = 2, nz = 2;
};
