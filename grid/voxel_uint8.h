// The colour-index cache of a rendered 3D grid.
//
// A VoxelUint8 holds one byte per node: the node's colour index in the renderer's colour
// table (0 for a null node, else the truncated Lut::indexOf of its value, 1..255). The
// bytes are stored three times, in three orders, so that a plane perpendicular to any axis
// is read in contiguous runs:
//   byXYZ  x fastest, then y, then z: element (y + z ny) nx + x    (z planes)
//   byZXY  z fastest, then x, then y: element (x + y nx) nz + z    (y planes)
//   byYZX  y fastest, then z, then x: element (z + x nz) ny + y    (x planes)
// Slices, voxel blocks and volume textures draw from this cache alone, so the float values
// may be dropped once it is built. A conformal grid's surfaces are copied too (base and
// spacing: node (i, j, k) at z = base(i, j) + k spacing(i, j)).
//
// The slab readers turn a window of one plane into packed RGBA texels (the colour table's
// entries as stored: bytes R, G, B, A in memory) and may reach one node beyond the grid on
// each side (bordered textures): such texels repeat their nearest neighbour inside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "grid/change_stamp.h"
#include "grid/containers.h"
#include "grid/geo_space.h"

class Grid3d;
class Lut;

// Packed RGBA texels returned by the slab readers (freed by the owner).
using TexelBlock = std::unique_ptr<uint32_t[]>;

// Value-to-index mapping of a colour table, as Lut::indexOf computes it but found by a
// binary search over the breakpoints: index 255 at or above the last breakpoint, else the
// linear piece of the highest breakpoint k >= 1 below the value, else 1. Truncated to a
// byte; a null value (HUGE) gives 0.
class ColourIndexer {
public:
    // The mapping of lut.
    explicit ColourIndexer(const Lut& lut);
    // A mapping of n pieces: breakpoints (ascending), slopes and start indices.
    ColourIndexer(const float* breakpoints, const float* slopes, const float* starts, int32_t n);

    uint8_t indexOf(float value) const;
    // indexOf of count values into count indices.
    void indexRun(const float* values, unsigned char* indices, size_t count) const;
    // Same mapping (every breakpoint, slope and start index equal).
    bool operator==(const ColourIndexer& other) const {
        return breakpoints_ == other.breakpoints_ && slopes_ == other.slopes_ && starts_ == other.starts_;
    }
    bool operator!=(const ColourIndexer& other) const { return !(*this == other); }

private:
    void checkOrder();

    std::vector<float> breakpoints_, slopes_, starts_;
    bool ascending_ = true;
};

class VoxelUint8 : public GeoCube3d, public Change {
public:
    // The cache of grid's float values through lut's mapping: the geometry copied (its
    // matrices brought up to date with this cache's spacing), the conformal surfaces
    // copied, every node's index written in the three orders. Work is shared among threads
    // over z; the result does not depend on their number. The grid's values must be held
    // as floats (a Grid32 with nx ny nz values): otherwise, or when the memory cannot be
    // had, the cache is left empty (valid() false).
    VoxelUint8(const Grid3d& grid, const Lut& lut);
    VoxelUint8(const Grid3d& grid, const ColourIndexer& indexer);
    VoxelUint8(const VoxelUint8&) = delete;
    VoxelUint8& operator=(const VoxelUint8&) = delete;

    // Diagonal 1/(nx - 1), 1/(ny - 1), 1/(nz - 1) (1 for an axis of one node), conformal
    // or not; true.
    bool spacing(double (&matrix)[4][4]) const override;
    int axisNodes(int axis) const override;

    // True when the three orders hold every node.
    bool valid() const { return valid_; }
    bool isConformal() const { return conformBases.count() != 0; }
    // Colour index of node (x, y, z) (no bounds check).
    uint8_t indexAt(uint32_t x, uint32_t y, uint32_t z) const {
        return byXYZ[(y + z * ny) * nx + x];
    }

    // Bilinear interpolation of the base and spacing surfaces at (x, y) in index units.
    // Beyond the last node the last cell is used with fraction 1, before the first the
    // first with fraction 0, so conformBase(nx - 1, y) is the last column's value exactly.
    float conformBase(float x, float y) const;
    float conformSpacing(float x, float y) const;

    // Windows of one plane as w x h texels through lut (or a table of 256 packed entries).
    // xSlab: plane x, w texels along y per row, h rows along z, from node (y0, z0).
    // ySlab: plane y, w texels along z per row, h rows along x, from node (x0, z0).
    // zSlab: plane z, w texels along x per row, h rows along y, from node (x0, y0).
    // A start may be -1 and an end may lie one node beyond the grid: those texels repeat
    // their neighbours (duplicateSlabBorder). Texels further outside are 0.
    TexelBlock xSlab(int32_t x, int32_t y0, int32_t z0, int32_t w, int32_t h, const Lut& lut) const;
    TexelBlock ySlab(int32_t x0, int32_t y, int32_t z0, int32_t h, int32_t w, const Lut& lut) const;
    TexelBlock zSlab(int32_t x0, int32_t y0, int32_t z, int32_t w, int32_t h, const Lut& lut) const;
    TexelBlock xSlab(int32_t x, int32_t y0, int32_t z0, int32_t w, int32_t h, const uint32_t* table) const;
    TexelBlock ySlab(int32_t x0, int32_t y, int32_t z0, int32_t h, int32_t w, const uint32_t* table) const;
    TexelBlock zSlab(int32_t x0, int32_t y0, int32_t z, int32_t w, int32_t h, const uint32_t* table) const;
    // ySlab into a caller's block of w x h texels (the voxel-face walkers reuse two).
    void ySlabInto(uint32_t* texels, int32_t x0, int32_t y, int32_t z0, int32_t h, int32_t w,
                   const uint32_t* table) const;

    uint32_t nx = 0, ny = 0, nz = 0;
    ArrayQ<unsigned char> byXYZ;
    ArrayQ<unsigned char> byZXY;
    ArrayQ<unsigned char> byYZX;
    ArrayQ<float> conformBases;     // nx x ny, x + y nx; empty for a plain grid
    ArrayQ<float> conformSpacings;  // nx x ny; empty for a plain grid

private:
    void build(const Grid3d& grid, const ColourIndexer& indexer);
    float interpolate(const ArrayQ<float>& surface, float x, float y) const;

    bool valid_ = false;
};

// The 256 packed entries of a colour table (all transparent for a table without them).
const uint32_t* lutEntries(const Lut& lut);

// Fills the one-texel border of a slab window that lies outside the grid. first is the
// first valid texel, rowLength the texels per row, columns x rows the valid block. Rows
// are copied before columns, so a corner receives its diagonal neighbour. Only one row or
// column per side is filled.
void duplicateSlabBorder(uint32_t* first, int32_t rowLength, int32_t columns, int32_t rows, bool firstColumnMissing,
                         bool lastColumnMissing, bool firstRowMissing, bool lastRowMissing);
