// Surface extrapolation by local cubic fits.
//
// When a conformal grid's surface grid does not cover the 3D grid's whole area, the 3D
// grid's nodes beyond it are left null by the resampling. extrapolateSurface fills those
// nodes, and the cell centres beside them, from the surface grid itself: at each such point
// a full cubic is fitted by least squares to the surface nodes around the surface node
// nearest to the point, and evaluated there. Nodes inside the surface grid never change.
// All node and cell arrays are floats with nulls 1e20.
#pragma once

struct DataHeader;

// Fills the null 3D-grid nodes (nx x ny, row after row) outside the surface, and the cell
// values ((nx - 1) x (ny - 1)) of the cells whose first node is such a node. The surface
// values are the surface grid's snx x sny nodes. Nothing changes when a geometry query of
// either grid fails.
void extrapolateSurface(const DataHeader& grid3d, float* nodeValues, float* cellValues, const DataHeader& surface,
                        const float* surfaceValues);
// The cubic fitted around the surface node nearest to (u, v) (a position in the surface's
// frame, in length units), evaluated at (u, v) into *nodeValue and, when cellValue is given,
// at (u, v) plus cellOffset into *cellValue. Nothing is written when no cubic can be fitted.
void extrapolateAtPoint(const float* surfaceValues, int snx, int sny, double ssx, double ssy, double u, double v,
                        const double cellOffset[2], float* nodeValue, float* cellValue);
// Fits z = a0 + a1 x + a2 y + a3 x^2 + a4 x y + a5 y^2 + a6 x^3 + a7 x^2 y + a8 x y^2 + a9 y^3
// (x, y offsets in nodes from (i, j)) to the non-null nodes of square rings around (i, j)
// (clamped into the lattice) until at least 10 are gathered and 4 rings walked, or the
// rings cover the lattice. 0 with the coefficients; 1 with fewer than 10 nodes or a normal
// matrix that is not positive definite.
int fitLocalCubic(const float* surfaceValues, int snx, int sny, int i, int j, double coefficients[10]);
