// Node geometry of 2D and 3D grids, read from a grid's DataHeader and its Space: the origin
// node, the extents, the unit axis directions, the node spacing and the steps from node to
// node, a containment test between two grids, and the release of a conformal grid's derived
// transform arrays.
//
// Every query accepts only grid headers (type 1, a 2D grid, or 6, a 3D grid; the 3D-only
// queries type 6) and answers 1 for any other header. Results are 0 for success and 1 for
// failure; out-values are written only as each query says.
//
// Axis convention: getGridAxes hands out (cos a, sin a) and (-sin a, cos a) for the Space's
// rotation a. Read as the first and second axis, they turn counter-clockwise for a positive
// angle, whereas a rotated Space turns its first axis to (cos a, -sin a): read as the rows of
// the 2 x 2 rotation instead, they place a node where the Space places it (column c, row r
// lies at the origin plus (c sx cos a + r sy sin a, -c sx sin a + r sy cos a)). The grid library
// places nodes that way.
#pragma once

struct DataHeader;

// ---- Single grids ---------------------------------------------------------------------

// The two axes: (1, 0) and (0, 1) for a plain box; (cos a, sin a) and (-sin a, cos a) for a
// box rotated by a (SpaceGetRotated). 1 for a 3D frame or a header of another type.
int getGridAxes(const DataHeader* header, double first[2], double second[2]);
// The first node's x and y: the box's xmin and ymin, or the origin of a rotated box. 1 for
// a 3D frame or a header of another type.
int getGridOrigin(const DataHeader* header, double* x, double* y);
// The x and y extents of the Space. 1 when the x extent is not above 0 (the y extent is then
// not written) or the y extent is not above 0.
int getGridLengths(const DataHeader* header, double* xLength, double* yLength);
// The node spacing: x length / (nx - 1) and y length / (ny - 1). 1 and nothing written when
// an extent is not above 0 or nx or ny is below 2.
int getGridSpacing(const DataHeader* header, double* dx, double* dy);
// getGridAxes, then (when both extents are above 0) the first axis scaled by the x spacing
// and the second by the y spacing. An axis of fewer than two nodes, or extents that are not
// above 0, leave the unit axes and still succeed. 1 when getGridAxes fails.
int getGridStepVectors(const DataHeader* header, double first[2], double second[2]);
// 3D grids: xmin, ymin and zmin of the box, or the origin and zmin of a rotated box. 1 for a
// 3D frame or a header that is not a 3D grid.
int getGridOrigin3d(const DataHeader* header, double* x, double* y, double* z);
// 3D grids: the x, y and z extents, each written as it is computed; 1 at the first that is
// not above 0, or for a header that is not a 3D grid.
int getGridLengths3d(const DataHeader* header, double* xLength, double* yLength, double* zLength);

// ---- Two grids ------------------------------------------------------------------------

// 0 when grid b reaches outside grid a's rectangle, 1 when it lies within it (a relative
// tolerance of 1e-6 at a's far edges) or when a query on either grid fails.
int intersectGrids(const DataHeader* a, const DataHeader* b);

// ---- Conformal records ----------------------------------------------------------------

// Releases the derived transform arrays (base, spacing, dividers) of the header's conformal
// record; the record's own tokens stay. Nothing for a header without one.
void freeXformGrids(DataHeader* header);
