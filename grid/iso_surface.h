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

#include "grid/change_stamp.h"
#include "grid/containers.h"
#include "grid/polyhedral_surface.h"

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

    IsoSurface() = default;
    IsoSurface(const IsoSurface&) = delete;
    IsoSurface& operator=(const IsoSurface&) = delete;
    // Frees the triangles, the vertices, then the cell counts.
    virtual ~IsoSurface() = default;

    uint32_t flags = 0;  // kShown, kAboveShown (the displayed band lies above)
    uint32_t color = 0;  // packed RGBA from the colour table
    float threshold = HUGE_VALF;  // HUGE until the first extraction
    ArrayQ<int32_t> cellCounts;  // per cell in walk order: n triangles, or -m for m empty cells
    int32_t cellsX = 0, cellsY = 0, cellsZ = 0;
    ArrayOfVertex vertices;
    ArrayOfPolygon polygons;
};

// ---- IsoSurfaceSet --------------------------------------------------------------------

class IsoSurfaceSet : public Change {
public:
    IsoSurfaceSet() = default;
    IsoSurfaceSet(const IsoSurfaceSet&) = delete;
    IsoSurfaceSet& operator=(const IsoSurfaceSet&) = delete;
    // Destroys the corner cap, the box cap, then every isosurface.
    virtual ~IsoSurfaceSet() = default;

    // Destroys every isosurface and frees the array (count 0); the caps stay.
    void clearSurfaces();

    // Extracts the isosurfaces of renderer's values at the bounds of lut inside cutBox and
    // builds the caps. 0, or 3 when nothing could be built.
    int build(Ren3grd& renderer, const Lut& lut, const CutBox& cutBox);
    // Draws the caps and the isosurfaces (smooth or flat normals), rebuilding the set first
    // when it is older than lut or cutBox. 0, or 3 when it cannot be built.
    int draw(Ren3grd& renderer, const Lut& lut, const CutBox& cutBox, bool smooth);
    // The volume the caps and isosurfaces enclose, in index units.
    double enclosedVolume();
    // The least ray parameter at which origin + t direction (index space) meets a cap or an
    // isosurface; HUGE_VAL when nothing is hit.
    double pick(const float origin[3], const float direction[3]);

    std::unique_ptr<IsoSurface[]> surfaces;  // surfaceCount elements, or none
    int32_t surfaceCount = 0;
    IsoBound boxCap;     // the cap on the faces of the cut box
    IsoBound cornerCap;  // the cap on the corner octant when it shows the value selection
};
