// Fault-aware interpolation of 2D grids (surface grids with faults).
//
// A surface cannot be interpolated across its faults: a value between two nodes on either
// side of a fault must come from the nodes on the point's own side. Grid2dInterp holds the
// grid's node values on a lattice with a one-node border (in scaled units), the grid's fault
// traces and fault polygons as a polygon mesh in grid-index coordinates, and, at the nodes
// near faults, one value per fault block. It is built from a 2D grid header, its values and
// its fault files, prepared once, and then evaluated at any number of world points:
//
//   Grid2dInterpCreate -> Grid2dInterpDefine -> Grid2dInterpPrepare
//       -> Grid2dInterpValue (any number of times) -> Grid2dInterpFree
//
// Evaluation is a bicubic Catmull-Rom patch over the 4 x 4 nodes around the point's cell,
// each node contributing the value of the fault block the point lies in. One patch cache
// serves the whole program: evaluation runs on the main thread only and is not re-entrant.
//
// Bad input never ends the program: an all-null grid, a fault file that cannot be opened,
// is of the wrong type or is corrupt, a fault trace that cannot be carried into a fault
// polygon, and a patch with more than 127 faults around it are written as warnings through
// LogWrite, leave their text in the last-error store and mark the structure failed
// (Grid2dInterpDefine returns null; the other operations leave `failure` set).
//
// Sign convention of entry values while preparing: negative is provisional, positive is
// settled, 0 is still to be computed, +infinity means no value; readers use the magnitude.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "grid/mesh3d.h"

struct DataHeader;
struct GridInfo;

// ---- Records ----------------------------------------------------------------------------

// Result of an evaluation that has no value (outside the lattice, or a node without value).
constexpr int kGrid2dNoValue = 1280;

// One value entry of the lattice or of a chain.
struct Grid2dEntry {
    float value = 0;
    int32_t next = -1;   // next entry of the node's circular chain; -1: no chain
    int32_t index = -1;  // block entries: a half-edge of the block's face; markers: the fault pair
};

// A sample of the surface just inside a non-vertical fault polygon's edge.
struct FaultSample {
    int32_t halfEdge = -1;
    float x = 0, y = 0;  // grid coordinates
    float z = 0;         // scaled value
};

struct Grid2dInterp {
    uint32_t flags = 0;      // bits 0 and 1: fault files were loaded
    Mesh3d mesh;             // faults in grid-index coordinates
    float tolerance = 0;     // relaxation: a change below it counts as settled
    double worldToGrid[12] = {};  // row-major 3 x 4
    double gridToWorld[16] = {};  // row-major 4 x 4, last row (0, 0, 0, 1)
    int32_t nx = 0, ny = 0;
    std::vector<Grid2dEntry> entries;  // the bordered lattice, then every chain entry

    // Non-zero once bad input was met (the message is in the last-error store).
    int failure = 0;
    // Sweeps run by the last relaxations of Grid2dSmooth and InterpolateValueLinear.
    int smoothSweeps = 0;
    int linearSweeps = 0;
    bool ownedByCreate = false;
};

// ---- Life cycle ---------------------------------------------------------------------------

// Empties the patch cache, allocates a structure when none is given, and resets it.
Grid2dInterp* Grid2dInterpCreate(Grid2dInterp* structure);
// Flags 0, no nodes, tolerance 0, no entries, an empty mesh, no failure.
void Grid2dInterpReset(Grid2dInterp* structure);
// Releases the entries and the mesh, and the structure itself when Grid2dInterpCreate
// allocated it (a caller's structure is only reset). 0.
int Grid2dInterpFree(Grid2dInterp* structure);
// Loads the lattice from the grid's header and values (nx x ny floats, nulls 1e20, row
// after row) and reads the fault files the header names (the first fault path a vertical
// fault file, .vflt; the second a non-vertical one, .nvflt or .ply), building the mesh.
// Returns the structure, or null (failure set, message in the last error).
Grid2dInterp* Grid2dInterpDefine(Grid2dInterp* structure, const DataHeader& header, const float* values);
// Gives every entry still to be computed a value (block entries near faults, nodes near
// data). 0.
int Grid2dInterpPrepare(Grid2dInterp* structure);
// The surface at a world point (point[0], point[1]): 0 with point[2] set to the world z, or
// kGrid2dNoValue with point[2] = 1e20. The normal, when asked, receives three doubles
// ((1e20, 1e20, -1) without value).
int Grid2dInterpValue(Grid2dInterp* structure, double point[3], double normal[3]);

// ---- Loading --------------------------------------------------------------------------------

// The lattice of Grid2dInterpDefine: scaled values, nodes near data to be computed, and the
// world-grid matrices. 0, or -1 for an all-null grid or one without area (failure set).
int Grid2d(Grid2dInterp* structure, const DataHeader& header, const float* values);
// Reads the grid's vertical faults into the mesh as open traces: the fault traces the grid
// file carries (its first polygon object), else the vertical fault file (type 101) that
// token 14 names. The number of polylines (0 without either), or -1 (failure set): "Unable
// to open file %s", "file %s is of the wrong type", "Corrupt file %s".
int readVerticalFaults(Grid2dInterp* structure, const GridInfo& grid);
// Reads a non-vertical fault file (type 68 or 73) into the mesh as clockwise polygons (a
// part after a null point as a hole). Result and failures as readVerticalFaults.
int readFaultPolygons(Grid2dInterp* structure, const std::string& path);
// Cuts every isolated one-segment trace in two at its middle.
void splitSingleSegmentFaults(Mesh3d& mesh);
// Carries vertical fault traces that end on a non-vertical fault polygon into it. 0, or -1
// after "FltIntersection: unable to extend" (a warning).
int FltIntersection(Mesh3d& mesh);

// ---- Patch evaluation -------------------------------------------------------------------

// The patch at grid point (point[0], point[1]) (node (i, j) at (i, j)): 0 with point[2] the
// scaled value and, when asked, the gradient (dz/dx, dz/dy, -1); or kGrid2dNoValue beyond a
// tenth of a cell outside the lattice, or where a patch node has no value.
int Grid2dZCalCore(Grid2dInterp* structure, float point[3], float gradient[3]);
// Empties the patch cache.
void Grid2dZCalReset();
// The core just beside fault half-edge h, on the side of the higher kind (the point itself
// is not moved; point[2] receives the value).
int evaluateBesideEdge(Grid2dInterp* structure, const Mesh3d& mesh, int32_t h, float point[3], float gradient[3]);
// The value of fault vertex v from the side of its highest kind, stored in its z:
// kGrid2dNoValue for a vertex without edge, 0 for a vertex that has its value already.
int evaluateBesideVertex(Grid2dInterp* structure, Mesh3d& mesh, int32_t v);

// ---- Block entries and neighbourhoods ---------------------------------------------------

// Creates the fault markers and block entries in the chains of the nodes near every fault
// edge, and sets the corner flags (0x100) of the mesh.
void buildBlockEntries(Grid2dInterp* structure);
// The 25 neighbours (offsets -2..2, row outer) of entry `entry` at node (column, row) on the
// entry's side of the faults: entries-array indices, -1 or -2 for none; position 12 is the
// entry itself.
void buildNeighbourhood(Grid2dInterp* structure, int32_t list[25], int32_t entry, int row, int column);
// The values of the listed entries (+infinity where there is none).
void gatherWindow(const Grid2dInterp* structure, float window[25], const int32_t list[25]);

// ---- Estimation and relaxation ----------------------------------------------------------

// Mean plus the constant of the least-squares plane through the window's known values;
// +infinity when fewer than `level` of the 8 nearest are known or none is.
float planeEstimate(const float window[25], int level);
// One step of the minimum-curvature relaxation at the window's centre (under-relaxed 0.65).
float relaxStep(const float window[25]);
// Estimates and relaxes the entries to be computed (not those of fault polygons). 0.
int Grid2dSmooth(Grid2dInterp* structure);
// Fills the block entries inside non-vertical fault polygons from samples along their
// edges. 0.
int InterpolateValueLinear(Grid2dInterp* structure);
// Samples of the surface along every edge of the fault polygons, just inside them.
std::vector<FaultSample> sampleFaultEdges(Grid2dInterp* structure);
// Moves the block entries around each sample toward it.
void applySampleCorrections(const std::vector<FaultSample>& samples, Grid2dInterp* structure);
// planeEstimate of the entry's window with the samples within 2 nodes as further known
// points; 0 when the level test fails.
float planeEstimateWithSamples(Grid2dInterp* structure, const int32_t list[25], int row, int column,
                               const std::vector<FaultSample>& samples, int level);

// ---- Lattice access ---------------------------------------------------------------------

// The primary entry of node (i, j), i from -1 to nx, j from -1 to ny.
inline int32_t Grid2dPrimary(const Grid2dInterp& s, int i, int j) { return (j + 1) * (s.nx + 2) + (i + 1); }
