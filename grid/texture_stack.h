// Texture stacks: one axis-aligned plane of a 3D grid's colours as GL textures.
//
// A plane may exceed the largest texture the driver accepts, so a TextureStack holds it
// as tiles of power-of-two RGBA textures, as large as the driver accepts (asked through a
// proxy texture). Neighbouring tiles share one node: column m of full tiles covers the
// first-axis nodes uStart + m (tileWidth - 1) .. + tileWidth - 1, and each node is the
// centre of one texel, so linear filtering shows no seam. The plane's two directions follow
// the axes cyclically: an X plane runs along y then z, a Y plane along z then x, a Z plane
// along x then y; the stack draws in a canonical frame (plane coordinate, first axis,
// second axis) under a permutation per axis.
//
// A bordered stack (volume rendering) adds one texel on every side: where its range
// touches a face of the cut box the texels beyond are copies made transparent, and the
// neighbours of null texels are made transparent too, so blended planes fade at the box
// faces and around holes instead of ending hard.
//
// A VolumeTextureSet draws the whole cut box as blended planes of three bordered stacks,
// on shells around the eye from the outside in.
//
// Main thread, with the GL context current; GL errors are reported through the message
// stream (grid/messages.h) as errors and give status 3.
#pragma once

#include <cstdint>
#include <vector>

#include "grid/change_stamp.h"
#include "grid/containers.h"

struct CutBox;
class Lut;
class VoxelUint8;

// Flag bits of a TextureStack.
enum : uint32_t {
    kStackAxisMask = 3,  // 0 X, 1 Y, 2 Z
    kStackLinear = 4,    // linear filtering, else nearest
    kStackBordered = 8   // one extra texel on each side (volume textures)
};

// Whether the driver takes an RGBA texture of that size (a proxy texture by default). Tests
// set a limit: a side above it is refused whatever the driver says (0: no limit).
void setTextureSideLimit(int32_t limit);
bool textureSizeAccepted(int32_t width, int32_t height);

class TextureStack : public Change {
public:
    // A new stamp, flags 4 (linear, axis X), index -1, no textures.
    TextureStack();
    ~TextureStack();
    TextureStack(const TextureStack&) = delete;
    TextureStack& operator=(const TextureStack&) = delete;

    // Tiles a plane of width x height nodes (2 more each way when bordered) and creates its
    // textures, without texels. A stack whose tiles cover that size already keeps them.
    // Starts from one tile of the next power of two each way and, while the driver refuses
    // it, halves the larger side (on equal sides the one whose last texture is larger) and
    // recounts the tiles. 0; 3 after "Some form of GL error occured on loading textures"
    // when a tile side would fall below 4 first, or after "GL error number <e> occured on
    // creating textures" when the driver fails to define them.
    int create(int32_t width, int32_t height);
    // Minification and magnification filter of every texture (linear with flag 4, else
    // nearest), texture environment modulate.
    void applyFilter();
    // Loads the plane at node index of its axis from the cache through lut: X planes are
    // ny x nz, Y planes nz x nx, Z planes nx x ny; the node ranges [s1, e1] of the first
    // and [s2, e2] of the second direction are what is filled and drawn. A bordered stack
    // widens each range end that lies on a face of box by one node. 0, or 3 when refused: an
    // index outside box on the axis, a bordered stack on a conformal cache, or a GL error.
    int loadXSlab(const VoxelUint8& cache, const CutBox& box, const Lut& lut, int32_t index, int32_t s1, int32_t e1,
                  int32_t s2, int32_t e2);
    int loadYSlab(const VoxelUint8& cache, const CutBox& box, const Lut& lut, int32_t index, int32_t s1, int32_t e1,
                  int32_t s2, int32_t e2);
    int loadZSlab(const VoxelUint8& cache, const CutBox& box, const Lut& lut, int32_t index, int32_t s1, int32_t e1,
                  int32_t s2, int32_t e2);
    // Draws the loaded plane in grid index space: plain grids as one textured quad per tile
    // (texel centres on the nodes), conformal grids as quad strips on the conformal layers.
    // 0; 3 when nothing is loaded.
    int draw();
    // Deletes the GL texture names and forgets them.
    void deleteTextures();

    // Fills every tile in texture order from the cache through lut, after widening the
    // ranges by one node at each end whose flag is set (they stay widened). Returns 0.
    int fillTiles(const VoxelUint8& cache, const Lut& lut, bool extendUStart, bool extendUEnd, bool extendVStart,
                  bool extendVEnd);
    // Fills the bound texture of tile (column, row): width x height nodes (clamped to the
    // ranges) into a textureWidth x textureHeight texture. Bordered stacks erode around
    // null texels and make the texels beyond a touched box face transparent. 0 (also for a
    // tile wholly outside the ranges); 3 after "GL had an invalid value" or "GL error number
    // <e> occured on creating textures", or for an unknown axis.
    int fillTile(const VoxelUint8& cache, const Lut& lut, int32_t column, int32_t row, int32_t width, int32_t height,
                 int32_t textureWidth, int32_t textureHeight, bool extendUStart, bool extendUEnd, bool extendVStart,
                 bool extendVEnd);
    // Takes the cache's conformal surfaces; for a Z stack fills the gradients at its index
    // (the shading normal at (x, y) is (gradientX, gradientY, 1)), else empties them. 0.
    int computeConformGradients(const VoxelUint8& cache);
    // One textured quad in the canonical frame from (index, uLow, vLow) to (index, uHigh,
    // vHigh) clamped to the ranges; nothing when uLow >= uEnd or vLow >= vEnd.
    void drawFlatTile(int32_t uLow, int32_t uHigh, int32_t textureWidth, int32_t vLow, int32_t vHigh,
                      int32_t textureHeight, uint32_t texture) const;
    // One tile of a conformal plane in index space (its texture bound): X along y, Y along
    // x, each one quad strip; Z one strip per pair of rows (nothing for fewer than 2 rows).
    void drawConformTileX(int32_t y0, int32_t countY, int32_t textureWidth, int32_t z0, int32_t countZ,
                          int32_t textureHeight) const;
    void drawConformTileY(int32_t z0, int32_t countZ, int32_t textureWidth, int32_t x0, int32_t countX,
                          int32_t textureHeight) const;
    void drawConformTileZ(int32_t x0, int32_t countX, int32_t textureWidth, int32_t y0, int32_t countY,
                          int32_t textureHeight) const;

    int axis() const { return static_cast<int>(flags & kStackAxisMask); }
    // Texture name of tile (column, row).
    uint32_t textureAt(uint32_t column, uint32_t row) const { return textures[column * (tilesV + 1) + row]; }

    uint32_t flags = kStackLinear;
    int32_t index = -1;
    int32_t uStart = 0, uEnd = -1, vStart = 0, vEnd = -1;
    uint32_t tilesU = 0;
    int32_t tileWidth = 0, lastWidth = 0, lastTextureWidth = 0;
    uint32_t tilesV = 0;
    int32_t tileHeight = 0, lastHeight = 0, lastTextureHeight = 0;
    std::vector<uint32_t> textures;  // column by column: full rows, then the last row
    const float* bases = nullptr;    // the cache's conformal surfaces; null for plain grids
    const float* spacings = nullptr;
    uint32_t rowLength = 0;          // nx of the cache
    ArrayQ<float> gradientX;
    ArrayQ<float> gradientY;

private:
    int loadSlab(int axisCode, const VoxelUint8& cache, const CutBox& box, const Lut& lut, int32_t index, int32_t s1,
                 int32_t e1, int32_t s2, int32_t e2);
    // Nodes and texture size of tile column m (or row) of the layout.
    int32_t columnNodes(uint32_t m) const { return m < tilesU ? tileWidth : lastWidth; }
    int32_t columnTexture(uint32_t m) const { return m < tilesU ? tileWidth : lastTextureWidth; }
    int32_t rowNodes(uint32_t r) const { return r < tilesV ? tileHeight : lastHeight; }
    int32_t rowTexture(uint32_t r) const { return r < tilesV ? tileHeight : lastTextureHeight; }
    float base(uint32_t x, uint32_t y) const { return bases[x + y * rowLength]; }
    float spacing(uint32_t x, uint32_t y) const { return spacings[x + y * rowLength]; }
};

// One plane loaded by a VolumeTextureSet (for tests): axis 0..2 and node index.
struct VolumePlane {
    int axis;
    int32_t index;
};

class VolumeTextureSet {
public:
    VolumeTextureSet() = default;
    ~VolumeTextureSet();
    VolumeTextureSet(const VolumeTextureSet&) = delete;
    VolumeTextureSet& operator=(const VolumeTextureSet&) = delete;

    // Draws box as planes through the three stacks, bordered and linear: the eye (the
    // translation of the inverted model-view matrix, truncated to whole nodes) is the
    // centre of shells of half-width d from the largest distance to a box corner down to
    // 0; each shell loads and draws the X, Y and Z planes at its two sides that lie in the
    // box, clipped to the shell; a shell that draws nothing ends the walk. Face culling is
    // off meanwhile and on afterwards. 0, or 3 for a conformal cache (nothing drawn).
    int draw(const VoxelUint8& cache, const Lut& lut, const CutBox& box);
    // Deletes the textures of the three stacks.
    void deleteTextures();

    TextureStack stacks[3];
    // When not null, draw appends every plane it draws, in order.
    std::vector<VolumePlane>* planeLog = nullptr;
};

// The pick of slices and volume textures: they are never hit. Returns HUGE_VAL.
double noHit(const float point[3], const float direction[3]);
