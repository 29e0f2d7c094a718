// Polygon mesh: a planar subdivision held as paired half-edges.
//
// The fault-aware surface interpolation builds one mesh per surface grid, in grid-index
// coordinates: it adds its fault traces (open, two-sided lines) and fault polygons (closed
// lines whose right-hand side is the face) with the line builder, cleans them into a
// consistent mesh, overlays the mesh with itself so that crossing lines are cut where they
// cross, near points merge and the faces are kept by their winding number, and labels the
// faces. The patch evaluation and the preparation then walk face cycles and vertex rings.
//
// Half-edges come in pairs at indices 2k and 2k + 1; the twin of half-edge i is i ^ 1. A
// half-edge's `next` is the following half-edge of its face cycle (faces lie to the right,
// cycles run clockwise), and the half-edges leaving a vertex form one ring: from a leaving
// half-edge h the next one is next(twin(h)), turning counter-clockwise. References are
// indices into the mesh's arrays, so the arrays may grow and move freely.
//
// Problems met while building (zero-length edges, repeated edges, vertices that cannot be
// reconnected) are written as warnings through LogWrite and the work goes on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// ---- Records ----------------------------------------------------------------------------

// Half-edge flags. The low bits (kinds 1 to 3 in bits 0-1, and 0x2000) are the caller's.
enum : uint32_t {
    kEdgeKindMask = 0x3,
    kEdgeVisited = 0x100,          // winding: region visited (users of a finished mesh reuse it)
    kEdgeRemove = 0x200,           // winding: to be removed (users reuse it as a mark)
    kEdgeMark = 0x400,             // visit mark
    kEdgeLine = 0x800,             // made by the line builder
    kEdgeNoFace = 0x1000,          // no face on this side (and every released half-edge)
    kEdgeFirstOperand = 0x4000,    // overlay: edge of the first operand
    kEdgeSecondOperand = 0x8000,   // overlay: edge of the second operand
    kEdgeSetAside = 0x10000,       // reconnection: a duplicate set aside
    kEdgeTrace = 0x100000,         // two-sided trace
    kEdgeTraceLabelled = 0x200000  // two-sided trace, labelled
};

constexpr int32_t kMeshNone = -1;
// z of the vertices the mesh makes (and of fault vertices still waiting for a value).
constexpr float kMeshVertexZ = -100.0f;

struct Edge3d {
    int32_t next = kMeshNone;    // following half-edge of the face cycle; none: released
    int32_t origin = kMeshNone;  // start vertex (a construction-list link while lines are built)
    int32_t face = kMeshNone;    // attribute record of the face on this side
    uint32_t flags = kEdgeNoFace;
};

struct Vrtx3d {
    int32_t head = kMeshNone;  // one half-edge leaving the vertex (construction-list head while building)
    float x = 0, y = 0, z = 0;
};

// Attribute record of a face. Records are unique within a set.
struct Poly3dAttr {
    int32_t link = -1;
    uint32_t key = 0;
    int16_t firstId = -1;
    int16_t secondId = -1;
    int16_t extra = 0;
};

// The attribute records with an index sorted by key, second id, first id, link, extra.
struct Poly3dSet {
    std::vector<int32_t> sorted;
    std::vector<Poly3dAttr> records;
};

struct Mesh3d {
    uint32_t flags = 0x40F00;
    int32_t word = 0;
    int32_t spareIndex = -1;
    std::vector<uint8_t> spareBuffer;
    Poly3dSet attributes;
    std::vector<Edge3d> edges;
    std::vector<Vrtx3d> vertices;
    int32_t firstOverlayVertex = 0;  // vertex count before the last overlay
};

// ---- Construction -----------------------------------------------------------------------

// Initialises n meshes empty (allocating them with new[] when meshes is null; free those
// with delete[]). Returns the meshes.
Mesh3d* Mesh3dCreate(Mesh3d* meshes, int n);
// Empties n meshes (every array released, flags 0x40F00). 0.
int Mesh3dReset(Mesh3d* meshes, int n);
// Appends n vertices with head -1 at (0, 0, 0); the caller sets their coordinates. Returns
// the index of the first.
int32_t Vrtx3dAdd(std::vector<Vrtx3d>& vertices, int n);
// Every head becomes the lowest-index live half-edge leaving its vertex (-1 for none).
void Vrtx3dRelink(Mesh3d& mesh);
// Fills a record as new (link -1, key 0, ids -1, extra 0). 0.
int Poly3dAttrInit(Poly3dAttr* record);
// The index of an equal record of the set, inserting it when there is none.
int32_t Poly3dSetFind(Poly3dSet& set, const Poly3dAttr& record);

// ---- Lines ------------------------------------------------------------------------------
// One line is open at a time, program-wide: add its vertices in order, then close it.

// Adds a vertex to the open line (opening one when none is open); flags go on the forward
// half-edge.
void Mesh3dLineAddVrtx(Mesh3d& mesh, int32_t vertex, uint32_t flags);
// Closes the open line as a polygon whose forward side (the right-hand side) is a face of
// the record. Returns the first half-edge; -1 when no line was open.
int32_t Mesh3dLineClosePoly(Mesh3d& mesh, const Poly3dAttr& record, uint32_t flags);
// Closes the open line as a two-sided trace (both sides faces of the record); open removes
// the closing edge from the last vertex back to the first. Returns the first half-edge;
// -1 when no line was open.
int32_t Mesh3dLineCloseTrace(Mesh3d& mesh, const Poly3dAttr& record, uint32_t flags, bool open);
// True while a line is open.
bool Mesh3dLineIsOpen();

// ---- Whole meshes -----------------------------------------------------------------------

// Turns the lines built so far into a consistent half-edge mesh: zero-length and repeated
// edges leave their construction lists (with a warning), an edge added in both directions
// is fused into one pair, lines continue through shared vertices, and released pairs are
// compacted away. Every head is -1 afterwards. 0.
int Mesh3dClean(Mesh3d& mesh);
// Appends the source's vertices, half-edges and attribute records to the destination. 0.
int Mesh3dAppend(Mesh3d& destination, const Mesh3d& source);
// Overlays two meshes (or a mesh with itself: result, first and second the same) into the
// result: vertices within 1e-4 merge, vertices within 1e-4 of an edge split it, crossing
// edges are cut, vertex rings are put in angular order, and with winding w the faced regions
// whose winding number differs from -w are removed; duplicated edges go last. 0.
int Mesh3dBinop(Mesh3d* result, Mesh3d* first, Mesh3d* second, int winding);
// Gives the faceless side of every faced edge the record and flags | 0x800; two-sided
// traces take the record and trade 0x100000 for 0x200000.
void Mesh3dLabel(Mesh3d& mesh, const Poly3dAttr& record, uint32_t flags);

// ---- Half-edges and vertices ------------------------------------------------------------

// The half-edge whose next is h (turning around h's origin); -1 when there is none.
int32_t Edge3dPrev(const std::vector<Edge3d>& edges, int32_t h);
// Unlinks h's pair from both vertex rings and releases both halves.
void Edge3dRemove(Mesh3d& mesh, int32_t h);
// Cuts h's pair at vertex v: h keeps its start and ends at v; the new pair continues to h's
// old end.
void Edge3dSplit(Mesh3d& mesh, int32_t h, int32_t v);
// The incoming half-edge after which h (leaving its origin) belongs in the origin's ring, in
// angular order; h itself when it is the origin's head; -1 when the origin has no head or
// no place is found.
int32_t Edge3dFindPlace(const Mesh3d& mesh, int32_t h);
// Pseudo-angle in (0, 8] of the direction from vertex b to vertex a, growing clockwise from
// +y (+x 2, -y 4, -x 6, +y 8).
float Vrtx3dPseudoAngle(const Mesh3d& mesh, int32_t a, int32_t b);
// Puts the half-edges leaving v in angular order, releasing zero-length ones and setting
// duplicates beside their first; a half-edge that cannot be placed is released with the
// warning "Mesh3dReconnectVrtx failed[%d]".
void Mesh3dReconnectVrtx(Mesh3d& mesh, int32_t v);
// Marks and removes the faced regions whose winding number differs from -w (two-sided
// traces: from 1 - w), then isolated edges.
void Mesh3dWinding(Mesh3d& mesh, int w);

// The vertex a half-edge ends at.
inline int32_t Edge3dEnd(const Mesh3d& mesh, int32_t h) { return mesh.edges[static_cast<size_t>(h ^ 1)].origin; }
// True for a half-edge that is part of the mesh (not released).
inline bool Edge3dLive(const Mesh3d& mesh, int32_t h) { return mesh.edges[static_cast<size_t>(h)].next != kMeshNone; }
