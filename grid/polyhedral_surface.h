// Polygon surfaces of the grid library: the caps that close isosurfaces on the faces of the
// cut box are built, cut into value bands and coloured on this structure.
//
// A PolyhedralSurface keeps three growable arrays: vertices (x, y, z and a value that
// colouring turns into a packed RGBA colour), edges, and polygon records (a normal). A
// polygon is a ring of edges linked by next; its corners are the edges' start vertices in
// ring order. Each edge also knows its partner, the edge that runs the other way between
// the same two vertices (itself while it has none). Rings cut from one face may share the
// face's polygon record.
//
// Edges refer to vertices, polygons and other edges by index, so growing an array (which
// may move its block) never invalidates a reference. Walks that visit every ring once use
// a parity mark in each edge instead of a clearing pass: see computeNormals.
// Main thread only.
#pragma once

#include <cstdint>
#include <cstring>

#include "grid/containers.h"

class GeoConform3d;
class Lut;

// ---- Typed growable arrays ------------------------------------------------------------

// An ArrayMove of T records with indexed access; growth the library asks for itself ends
// the program when memory runs out (as ArrayBase::extend does).
template <class T>
class RecordArray : public ArrayMove {
public:
    RecordArray() : ArrayMove(static_cast<int32_t>(sizeof(T))) {}

    T& operator[](uint32_t i) { return static_cast<T*>(items())[i]; }
    const T& operator[](uint32_t i) const { return static_cast<const T*>(items())[i]; }
    // Index of n new records (not initialised) at the end.
    uint32_t appendRecords(uint32_t n) {
        uint32_t first = count();
        if (extend(n) == nullptr) arrayGrowthFailed(static_cast<uint64_t>(n) * sizeof(T));
        return first;
    }
    // Appends one record; returns its index.
    uint32_t append(const T& record) {
        uint32_t index = appendRecords(1);
        (*this)[index] = record;
        return index;
    }
};

// ---- PolyhedralSurface ----------------------------------------------------------------

class PolyhedralSurface {
public:
    static constexpr int32_t kNone = -1;

    // Edge flag bits.
    enum : uint16_t {
        kEdgeParity = 0x1,  // the traversal mark: flipped by every walk that passes the edge
        kEdgeChord = 0x2,   // made by cutting a ring in two
        kEdgeHidden = 0x4   // no walk starts here: its ring is not drawn
    };

    struct Vertex {
        float x, y, z;
        // The node value until colorVertices; then the bits of a packed RGBA colour (red in
        // bits 0-7 ... alpha in bits 24-31).
        float value;

        uint32_t color() const {
            uint32_t packed;
            std::memcpy(&packed, &value, sizeof packed);
            return packed;
        }
        void setColor(uint32_t packed) { std::memcpy(&value, &packed, sizeof packed); }
    };
    struct Edge {
        uint16_t flags;
        uint16_t band;    // the value band the edge lies in, while bands are cut
        int32_t vertex;   // start vertex, or kNone
        int32_t polygon;  // polygon record, or kNone
        int32_t next;     // the next edge of the ring
        int32_t partner;  // the edge running the other way, or this edge itself
    };
    struct Polygon {
        float nx, ny, nz;  // unnormalised Newell sums (twice the projected areas)
    };

    class ArrayOfVertex : public RecordArray<Vertex> {};
    class ArrayOfPolygon : public RecordArray<Polygon> {};
    class ArrayOfEdge : public RecordArray<Edge> {
    public:
        // Appends n edges forming one closed ring (each one's next the following one, the
        // last one's the first), each with no vertex, the given polygon, itself as partner,
        // flags 0 and band 0. Returns the index of the first new edge.
        uint32_t appendCycle(uint32_t n, int32_t polygon);
    };

    PolyhedralSurface() = default;
    PolyhedralSurface(const PolyhedralSurface&) = delete;
    PolyhedralSurface& operator=(const PolyhedralSurface&) = delete;
    virtual ~PolyhedralSurface() = default;

    // Empties the three arrays (their blocks are freed).
    void clear();

    // Every vertex's value becomes the table's entry at trunc(indexOf(value)).
    void colorVertices(const Lut& lut);
    // With conformal surfaces in the geometry, every vertex's z (index space) becomes its
    // model z (GeoConform3d::surfaceValue); otherwise nothing. Returns 0.
    int conformVertices(const GeoConform3d& geometry);
    // The Newell normal of every ring that is not hidden into its polygon record. Takes the
    // parity of the first edge as reference and visits the edges from the last to the
    // first: an edge of the other parity was already passed; a hidden edge only flips its
    // mark; from any other edge the walk around its ring flips every mark and sums
    // (q.y - s.y)(q.z + s.z), (q.z - s.z)(q.x + s.x), (q.x - s.x)(q.y + s.y) over its
    // consecutive vertices q, s. After the pass every mark has flipped once. Returns 0.
    int computeNormals();
    // The edge of the same ring whose next is the given edge; kNone when the ring never
    // comes back to it (a broken ring).
    int32_t edgePrev(int32_t edge) const;

    // Draws every shown ring as one polygon with its normal and its vertices' colours
    // (after colorVertices), smooth shaded. Returns 0.
    int draw();
    // The signed volume the shown rings bound (divergence theorem along z, each ring fanned
    // from its first vertex); 0 without edges.
    double enclosedVolume();
    // The least t >= 0 at which origin + t direction meets a shown ring; HUGE_VAL when none.
    double pick(const float origin[3], const float direction[3]);

    uint32_t vertexCount() const { return vertices.count(); }
    uint32_t edgeCount() const { return edges.count(); }
    uint32_t polygonCount() const { return polygons.count(); }

    // Destroyed from the last to the first: polygons, edges, vertices.
    ArrayOfVertex vertices;
    ArrayOfEdge edges;
    ArrayOfPolygon polygons;
};

