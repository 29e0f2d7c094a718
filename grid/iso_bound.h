// The caps of isosurfaces: polygon meshes that close the displayed region of a rendered 3D
// grid where it meets the faces of the cut box (or, when the grid has null nodes, the
// boundary of the cells without a null corner).
//
// A cap is built with the node values at its vertices, then cut along the thresholds into
// value bands (every polygon in one band), the bands that are not displayed hidden, further
// cuts added where the colour table bends, and every vertex value replaced by its colour.
// Positions are in grid index space; a conformal grid's cap vertices are then mapped onto
// its layers. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "grid/polyhedral_surface.h"

struct CutBox;
class Lut;
class Ren3grd;

class IsoBound;

// The cap vertices of two node layers (even and odd), made on first use with the node's
// value, while the present-cell boundary of a grid with nulls is built.
class NodeVertexCache {
public:
    NodeVertexCache(IsoBound& surface, int32_t nx, int32_t ny);
    // Forgets the vertices of layer z's parity; values are node layer z's (nx x ny floats).
    void resetLayer(int32_t z, const float* values);
    // The vertex of node (x, y) of layer z (made when missing).
    int32_t vertex(int32_t x, int32_t y, int32_t z);

private:
    IsoBound& surface_;
    int32_t nx_, ny_;
    std::vector<int32_t> indices_[2];
    const float* values_[2] = {nullptr, nullptr};
};

class IsoBound : public PolyhedralSurface {
public:
    // Builds the cap of box from the renderer's node values (in memory): empty for an empty
    // box; the box's faces (around a cut-away corner octant) for a grid without nulls, else
    // the boundary of the present cells; mapped onto conformal layers. Returns 0.
    int build(Ren3grd& renderer, const CutBox& box);
    // The six faces of box with outward normals, or, around a cut corner, the outer faces of
    // the seven solid octants and their faces against the cut-away one. Returns 0.
    int buildBoxFaces(Ren3grd& renderer, const CutBox& box);
    // One face mesh from node (x, y, z) over so many cells along each axis: type 0 and 1 the
    // plane x = const (normal -x, +x), 2 and 3 y = const (-y, +y), 4 and 5 z = const (-z,
    // +z). 0; 3 for another type (nothing added).
    int buildFace(Ren3grd& renderer, int type, int32_t x, int32_t y, int32_t z, int32_t cellsX, int32_t cellsY,
                  int32_t cellsZ);
    // A rows x columns quad mesh from origin along rowStep and columnStep, vertex (r, c)
    // taking values[r rowStride + c columnStride]; neighbouring quads partnered, the border
    // partnered with a hidden boundary ring. Quads wind so that their normal is columnStep x
    // rowStep. Returns the index of the first polygon added.
    int32_t meshFace(const float origin[3], const float rowStep[3], int32_t rows, const float columnStep[3],
                     int32_t columns, const float* values, int64_t rowStride, int64_t columnStride);
    // The boundary of the present cells (inside box, outside its cut-away octant, without a
    // null corner): quads between present and absent cells, facing out of the present one,
    // walked two node layers at a time from the top down. Returns 0.
    int buildVoxelBoundary(Ren3grd& renderer, const CutBox& box);
    // The quads of node layer z: x and y faces of the cells of upper (the cell layer above
    // z), z faces between upper and lower; masks as presentCellMask gives them.
    void emitLayerFaces(NodeVertexCache& cache, int32_t z, const uint8_t* upper, const uint8_t* lower,
                        const CutBox& box);
    // One polygon whose ring runs through the four vertices in that order (edges unpaired).
    int32_t addQuad(int32_t a, int32_t b, int32_t c, int32_t d);
    // Partners the edges that join the same two vertices: pairs as they are; a lone edge
    // gets a reversed edge of one shared hidden boundary polygon, linked into rings; an odd
    // number from 3, or more than 10, is reported on the standard output and those edges
    // stay unpaired (each its own partner); 4 to 10 are chained alternating in direction.
    // Returns 0.
    int pairSharedEdges();

    // Cuts the cap into the value bands of the thresholds t[0..e+1] (t[0] = -HUGE, t[e+1] =
    // +HUGE; parity[b] shows band b), refining the displayed bands where lut's colours bend,
    // hides the bands not shown and colours every vertex from lut. Returns 0.
    int applyBands(const Lut& lut, const float* t, const uint8_t* parity, int e);
    // Cuts the cap along the count finite thresholds of t: every vertex in the band isoAbove
    // puts it in (a value at a threshold lies above), every edge split where it crosses one,
    // every polygon cut by chords between its band changes (one pair: one chord; two pairs:
    // two chords that let the upper band run across the face exactly when isoSaddleJoins
    // says the isosurfaces do, or the two shorter chords on a face that is not split along
    // a diagonal; otherwise reported and left uncut), the edges of bands not shown hidden,
    // the normals computed. With no finite threshold the cap is emptied unless band 0 is
    // shown. Returns 0.
    int splitBands(const float* t, const uint8_t* parity, int count);
    // Splits edge and its partner where they cross the n thresholds, given in the order met
    // from the edge's start; each new vertex lies where the isosurfaces put that crossing on
    // the same grid edge (isoCrossing from the edge's lower end) and takes the threshold as
    // its value. Pieces take the bands between the two ends'.
    void splitEdge(int32_t edge, const float* thresholds, int n);
    // Cuts the ring of from and to by two partnered chord edges between their end vertices.
    void addChord(int32_t from, int32_t to);

    // The end vertex of edge (the start of its next), or kNone.
    int32_t endVertex(int32_t edge) const;

private:
    int32_t boundaryPolygon_ = kNone;
};

// The present-cell mask of cell layer `layer` of box, bordered by one absent cell on every
// side ((i1 - i0 + 2) x (j1 - j0 + 2) bytes, row by row): cells present (1) unless they lie
// in the corner octant box (when it is not empty and holds this layer) or have a null
// corner among the values of node layers layer + 1 (upper) and layer (lower). All absent
// without values.
std::vector<uint8_t> presentCellMask(const float* upperValues, const float* lowerValues, int32_t nx, int32_t layer,
                                     const CutBox& box, const CutBox& corner);
