// Isosurfaces of a rendered 3D grid: the surfaces where the node values cross the bounds of
// the displayed value range, and the caps that close the displayed region on the faces of
// the cut box.
//
// An IsoSurface keeps the triangles of one threshold in grid index space, with the cells'
// triangle counts run-length coded so that moving the cut box only hides triangles. An
// IsoSurfaceSet holds one IsoSurface per finite threshold and the two caps. Triangles refer
// to their vertices by index. Main thread only.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "grid/change_stamp.h"
#include "grid/containers.h"
#include "grid/iso_bound.h"
#include "grid/iso_crossing.h"

struct CutBox;
class Lut;
class Ren3grd;

// ---- IsoSurface -----------------------------------------------------------------------

class IsoSurface {
public:
    struct Vertex {
        float x, y, z;     // index space (z mapped onto the layers of a conformal grid)
        float nx, ny, nz;  // sum of the area-weighted normals of its triangles
    };
    struct Triangle {
        uint32_t flags;     // bit 0: hidden
        int32_t vertex[3];  // indices into the vertices
    };
    class ArrayOfVertex : public RecordArray<Vertex> {};
    class ArrayOfPolygon : public RecordArray<Triangle> {};

    enum : uint32_t { kShown = 0x1, kAboveShown = 0x2 };
    enum : uint32_t { kTriangleHidden = 0x1 };

    IsoSurface() = default;
    IsoSurface(const IsoSurface&) = delete;
    IsoSurface& operator=(const IsoSurface&) = delete;
    // Frees the triangles, the vertices, then the cell counts.
    virtual ~IsoSurface() = default;

    // Marks the surface shown with that orientation and colour; extracts it again (and maps
    // it onto conformal layers) when threshold differs from the one it was extracted at;
    // then hides the triangles of the cells that box does not show (CutBox::cellState below
    // 2) and shows the others. The renderer's values must be in memory. Returns 0.
    int update(Ren3grd& renderer, const CutBox& box, float threshold, bool aboveShown, uint32_t color);
    // The triangles where the renderer's node values cross threshold, over the whole grid:
    // cells walked x fastest, then y, then z; a cell with a null corner, or whose corners
    // all lie on one side (at or above the threshold, or below: isoAbove), has none.
    // Crossings are placed by isoCrossing and shared by the cells around an edge; each
    // cell's crossings are linked face by face into rings (a face with its corners above on
    // one diagonal joined across or cut apart by the value at its saddle, isoSaddleJoins,
    // so that both cells that share it agree, and the caps with them) and each ring fanned
    // into triangles, never along a cell face. Away from the grid's outer faces and null
    // cells the result is closed: every triangle edge is used by two triangles, once each
    // way. Fills cellCounts (ended by INT_MIN). Returns 0; nothing is extracted from a grid
    // whose values are not floats in memory.
    int extract(Ren3grd& renderer, float threshold);
    // For a conformal grid: every vertex's z onto its layer and the normals summed again
    // from the triangles that are not hidden. Nothing for a plain grid. Returns 0.
    int applyConform(Ren3grd& renderer);
    // A vertex at (x, y, z) with a zero normal; its index.
    int32_t addVertex(float x, float y, float z);
    // A triangle of the three vertices (clear flags) whose Newell normal is added to theirs.
    void setTriangle(int32_t p, int32_t q, int32_t r);

    // Draws the shown triangles (nothing when the surface is not shown) in its colour, from
    // the last to the first, with the vertices' summed normals (smooth) or each triangle's
    // own (flat); without kAboveShown every triangle is reversed and its normals negated,
    // so that the front faces always look out of the displayed band. The corners go to GL
    // as one vertex array, made again only when the triangles, their hidden bits, the
    // shading or the orientation changed. Returns 0.
    int drawSmooth();
    int drawFlat();
    // The signed volume the shown triangles bound (divergence theorem along z), positive
    // on the side of the displayed band; 0 when not shown.
    double enclosedVolume() const;
    // The least t >= 0 at which origin + t direction meets a shown triangle; HUGE_VAL when
    // none does (or the surface is not shown).
    double pick(const float origin[3], const float direction[3]) const;

    uint32_t flags = 0;  // kShown, kAboveShown (the displayed band lies above)
    uint32_t color = 0;  // packed RGBA from the colour table
    float threshold = HUGE_VALF;  // HUGE until the first extraction
    ArrayQ<int32_t> cellCounts;  // per cell in walk order: n triangles, or -m for m empty cells
    int32_t cellsX = 0, cellsY = 0, cellsZ = 0;
    ArrayOfVertex vertices;
    ArrayOfPolygon polygons;

private:
    int drawTriangles(bool smooth);

    // What drawSmooth or drawFlat sent last: normal and position of every corner, kept
    // until the triangles, their hidden bits, the shading or the orientation change.
    struct DrawArrays {
        std::vector<float> data;
        bool smooth = false, above = false, valid = false;
    } drawArrays_;
};

// The crossing vertices already made on the edges of the two node layers a cell walk is
// between: x and y edges of even and odd layers, z edges between the two; -1 for none.
class EdgeVertexCache {
public:
    EdgeVertexCache(IsoSurface& owner, int32_t nx, int32_t ny);
    // Before walking the cells between layers z and z + 1: forgets the x and y edges of
    // layer z + 1's parity and the z edges (layer z keeps what the cells below made).
    void resetLayer(int32_t z);
    // The vertex on the edge from node (x, y) of layer to (x + 1, y) (or (x, y + 1)), or
    // from (x, y, z) to (x, y, z + 1), made at isoCrossing(fa, fb) along it when missing;
    // fa and fb are the two ends' values minus the threshold.
    int32_t xEdgeVertex(int32_t layer, int32_t y, int32_t x, float fa, float fb) {
        int32_t& slot = xEdges_[layer & 1][static_cast<size_t>(x) + static_cast<size_t>(y) * nx_];
        if (slot < layerStart_[layer & 1]) {
            slot = owner_.addVertex(static_cast<float>(x) + isoCrossing(fa, fb), static_cast<float>(y),
                                    static_cast<float>(layer));
        }
        return slot;
    }
    int32_t yEdgeVertex(int32_t layer, int32_t y, int32_t x, float fa, float fb) {
        int32_t& slot = yEdges_[layer & 1][static_cast<size_t>(x) + static_cast<size_t>(y) * nx_];
        if (slot < layerStart_[layer & 1]) {
            slot = owner_.addVertex(static_cast<float>(x), static_cast<float>(y) + isoCrossing(fa, fb),
                                    static_cast<float>(layer));
        }
        return slot;
    }
    int32_t zEdgeVertex(int32_t z, int32_t y, int32_t x, float fa, float fb) {
        int32_t& slot = zEdges_[static_cast<size_t>(x) + static_cast<size_t>(y) * nx_];
        if (slot < zStart_) {
            slot = owner_.addVertex(static_cast<float>(x), static_cast<float>(y),
                                    static_cast<float>(z) + isoCrossing(fa, fb));
        }
        return slot;
    }
    // Frees the five arrays.
    void release();

private:
    IsoSurface& owner_;
    int32_t nx_, ny_;
    std::vector<int32_t> xEdges_[2], yEdges_[2], zEdges_;
    // Entries below these vertex indices are forgotten (x and y edges by layer parity).
    int32_t layerStart_[2] = {0, 0}, zStart_ = 0;
};

// ---- IsoSurfaceSet --------------------------------------------------------------------

class IsoSurfaceSet : public Change {
public:
    IsoSurfaceSet() = default;
    IsoSurfaceSet(const IsoSurfaceSet&) = delete;
    IsoSurfaceSet& operator=(const IsoSurfaceSet&) = delete;
    // Destroys the corner cap, the box cap, then every isosurface.
    virtual ~IsoSurfaceSet() = default;

    // Destroys every isosurface and frees the array (count 0); the caps stay. The next draw
    // builds the set again.
    void clearSurfaces();

    // The thresholds of lut's visibility bounds against the value range [minimum, maximum]:
    // t[0] = -HUGE, then lower when some value lies below it, upper when some lies above
    // it, then +HUGE; band b is [t[b], t[b + 1]) and parity[b] says whether it is shown
    // (the first band shown unless inverted, then alternating). Returns the number of
    // finite thresholds, 0 to 2 (t needs room for 4, parity for 3).
    static int thresholdList(const Lut& lut, float minimum, float maximum, float t[4], uint8_t parity[3]);
    // One isosurface per finite threshold (kept while their number is unchanged, so that
    // only a changed threshold is extracted again), shown where its two bands differ, in
    // the table's colour at the threshold; with a cut corner that shows the value
    // selection the surfaces and a banded corner cap keep to the corner octant and the
    // box cap is shown whole, otherwise they keep to the cut box and the box cap shows the
    // displayed bands only. Takes a new stamp. 0; 3 when the values cannot be read (the
    // set is then emptied).
    int build(Ren3grd& renderer, const Lut& lut, const CutBox& cutBox);
    // Rebuilds the set when it was not built since it was made or cleared, or is older than lut or cutBox, then draws
    // the caps and the surfaces (last to first) with culling on, smooth or flat. 0, or 3
    // when the rebuild fails (nothing drawn).
    int draw(Ren3grd& renderer, const Lut& lut, const CutBox& cutBox, bool smooth);
    // The volume the caps and isosurfaces enclose, in index units (0 or more for a closed
    // set).
    double enclosedVolume();
    // The least t >= 0 at which origin + t direction (index space) meets a shown cap ring
    // or isosurface triangle; HUGE_VAL when nothing is hit.
    double pick(const float origin[3], const float direction[3]);

    std::unique_ptr<IsoSurface[]> surfaces;  // surfaceCount elements, or none
    int32_t surfaceCount = 0;
    IsoBound boxCap;     // the cap on the faces of the cut box
    IsoBound cornerCap;  // the cap on the corner octant when it shows the value selection

private:
    bool built_ = false;  // built since constructed or cleared
};
