// Voxel blocks: the faces of the visible cells of the cut box.
//
// In voxel-block mode a 3D grid shows as solid blocks: every node owns the cube of side 1
// centred on it (clipped to the box, so the first and last nodes of each axis own half
// cells), a cell is visible when the alpha of its colour is not 0, and only the faces
// between cells of different alpha are drawn, in the colour of the more opaque one. One
// walker visits those faces, reading the colour cache two y planes at a time; drawing,
// measuring and picking differ only in what they do with each face, so they never
// disagree. A box with a cut corner is walked as the three boxes around the corner
// (CutBox::split); with mode 0 they are drawn whole (every non-null colour opaque) and
// the corner octant shows the colour table's selection.
//
// Everything is in index space: node (i, j, k) at (i, j, k). For a conformal cache, x and
// y stay in nodes while z is in model units: a point at index height h above (x, y) lies
// at base(x, y) + h spacing(x, y).
#pragma once

#include <cstdint>
#include <functional>

struct CutBox;
class Lut;
class VoxelUint8;

// One face of a visible cell.
struct VoxelFace {
    // Counter-clockwise seen from the side the normal points to (the invisible cell).
    float corners[4][3];
    // The unit axis vector (plain grids, and x and y faces of conformal ones); a conformal
    // z face gets ((z00 + z01 - z10 - z11) / dx, (z00 + z10 - z01 - z11) / dy, 2), negated
    // for a downward face (not normalised).
    float normal[3];
    uint32_t colour;  // packed RGBA of the visible cell
    int axis;         // 0 x, 1 y, 2 z: the axis the face is perpendicular to
    int direction;    // +1 or -1: the sense of the normal along that axis
};

// Calls visit for every face of the cut box of cache through lut (its 256 entries give the
// colours and alphas), split around a cut corner as described above. Nothing for a box
// that is not at least two nodes long on every axis.
void visitVoxelFaces(const VoxelUint8& cache, const Lut& lut, const CutBox& box,
                     const std::function<void(const VoxelFace&)>& visit);

// Draws the faces as flat quads (one begin and end of quads per row of cells), each with
// its normal and colour. Returns 0.
int drawVoxelFaces(const VoxelUint8& cache, const Lut& lut, const CutBox& box);
// Volume of the visible cells in index units (x and y in nodes, z in nodes or, for a
// conformal cache, in model units), summed in double: each z face adds its area times its
// height (the mean of its corners' heights) when it tops a visible column and subtracts it
// when it is a floor.
double measureVoxelVolume(const VoxelUint8& cache, const Lut& lut, const CutBox& box);
// The least ray parameter t >= 0 at which origin + t direction meets a face (rayQuadHit),
// or HUGE_VAL.
double pickVoxelFaces(const VoxelUint8& cache, const Lut& lut, const CutBox& box, const float origin[3],
                      const float direction[3]);

// Where a ray meets a planar polygon (corners in order, count >= 3): the plane is the one
// through the corners' mean with their Newell normal; t = n.(m - o) / (n.d). The hit point
// must lie inside the polygon (its edges included) and t must be 0 or more; otherwise, and
// for a ray parallel to the plane or a degenerate polygon, HUGE_VAL. Computed in double.
double rayPolygonHit(const float (*corners)[3], int count, const float origin[3], const float direction[3]);
// rayPolygonHit of a quad.
double rayQuadHit(const float corners[4][3], const float origin[3], const float direction[3]);
