// Transform grids of conformal 3D grids.
//
// A conformal 3D grid bends its layers between one or two bounding surfaces, 2D grid files
// named in its header (with their fault files). Before it can be placed, its transform
// grids are derived: for every (x, y) node column the z of its first layer (the base) and
// the distance between its layers (the spacing), and for every lattice cell the diagonal
// along which it divides into two triangles (the divider). They live in the header's
// conformal record (base, spacing, dividers: tokens 64, 65, 66). Node (i, j, k) lies at
// z = base[j nx + i] + k spacing[j nx + i]; a null base (1e20) marks a column without
// geometry.
//
// The data library's grid reader calls the hook installed here at the end of every 3D grid
// read, so that a header always leaves the reader with its transform grids ready, or the
// read fails with the construction's message; the 3D grid writer calls it before writing a
// conformal header. Surfaces are resampled through the fault-aware interpolation (no value
// is carried across a fault) and extrapolated beyond their area.
//
// High and low ends: the construction works with the surface at the high-z end and the one
// at the low-z end. Normally the top surface (token 53, extension 55, relative flag 57) is
// the high end; with a depth z unit (positive code with 0x1000) the bottom is, and types 2
// and 3 exchange. Type 1 spreads the layers between both ends, type 2 follows the low
// surface and type 3 the high surface.
#pragma once

#include <cstdint>
#include <string>

struct DataHeader;
struct Grid2dInterp;
struct LatticeFrame;

// ---- Entry --------------------------------------------------------------------------------

// 0 when there is nothing to do (not a 3D grid, no conformal record or type 0, or a header
// of version 4 or more holding all three arrays with the grid's layer sizes) or when the
// arrays were built (a version below 4 then becomes 4); otherwise the code of
// buildXformGrids with its message in the last error. Arrays of other sizes are rebuilt.
int XformGridsPrepare(DataHeader* header);
// Builds the three arrays from the surfaces (or the z range's ends where a surface is not
// named). 0 done; 1 the high surface is missing or unusable ("missing top internal
// conformal information", or the surface's own message); 2 the low surface likewise
// ("missing bottom internal conformal information"); -1 a geometry query ("unable to get
// grid pivot information", "unable to get grid range information", "unable to get rotation
// information") or an allocation ("memory allocation error") failed; 100 the derived spacing
// is not positive ("calculated conformal spacing is less than or equal to zero"). A failure
// leaves the record without arrays.
int buildXformGrids(DataHeader* header);

// Installs XformGridsPrepare as the data library's conformal hook. The program, the tools
// and the grid reader call it before reading grids; calling it again does nothing more.
void installGridFileHooks();

// ---- Pieces ---------------------------------------------------------------------------------

// Resamples the surface grid file onto the 3D grid's nx x ny nodes and (nx - 1) x (ny - 1)
// cell centres (nulls 1e20), extrapolating beyond the surface's area, and hands back its
// prepared interpolation structure (the caller frees it with Grid2dInterpFree). 0, or -1
// with the message in the last error.
int readConformalSurface(const DataHeader& header, const std::string& path, float* nodeValues, float* cellValues,
                         Grid2dInterp** interp);
// Every node gets the value; with dividers, every divider becomes 1.
void fillConstantSurface(int nx, int ny, float value, float* nodeValues, int32_t* dividers);
// Each cell's divider: 1 for the diagonal from its first node to the opposite one, 0 for
// the other, by which diagonal's mean is nearer the cell's centre value (nulls: see the
// construction).
void computeCellDividers(int nx, int ny, const float* nodeValues, const float* cellValues, int32_t* dividers);
// The surface of the node values divided into triangles by the dividers, at world (x, y)
// in the lattice's frame; points beyond the lattice extrapolate from its border cell. 1e20
// where a node the point needs is null.
float dividedSurfaceValue(const float* nodeValues, const int32_t* dividers, double x, double y,
                          const LatticeFrame& frame);
// Raises thickness to the largest sign x (own - other) over a lattice of 5 nx x 5 ny sample
// points of the 3D grid's area where both divided surfaces have values and the own surface's
// interpolation has one.
void measureSurfaceSpan(int sign, const LatticeFrame& frame, Grid2dInterp* interp, const float* ownNodes,
                        const int32_t* dividers, const float* otherNodes, double* thickness);
