// Surfaces of a faces model: record layouts, vertex arrays, polygon corners (nodes).
//
// A surface holds its polygons in one block: each polygon is a small record (class byte,
// a spare byte, the corner count, then the optional volume pair and polygon normal) followed
// directly by one Node per corner. Every node points to its vertex record; the nodes at one
// vertex form a ring through their next links, sorted into fans of polygons that share
// edges (model/topology.h). Vertex records live in the surface's vertex array.
//
// Two record forms share one description (SurfLayout): the form in a faces file, whose
// lengths the file format fixes, and the form in memory, which has room for the first-node
// pointer of a vertex and keeps nodes aligned. Both are derived from the same surface flags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "data/runtime.h"

struct Container;
struct Face;
struct Vol;
struct Node;

// ---------------------------------------------------------------------------------------
// Surface flags and state bits
// ---------------------------------------------------------------------------------------

enum : uint16_t {
    kSurfPolygonKindMask = 0x0003,  // 0 smooth, 1 faceted, 2 planar, 3 planar not filled
    kSurfLatticeMask = 0x000C,      // 0 general, 4 i-plane, 8 j-plane, 12 k-plane
    kSurfVertexNormal = 0x0010,     // vertex normal (12 bytes) in each vertex record
    kSurfVertexExtra8 = 0x0020,     // 8 further bytes in each vertex record
    kSurfVertexExtra4 = 0x0040,     // 4 further bytes in each vertex record
    kSurfPolyNormal = 0x0080,       // polygon normal (12 bytes) in each polygon record
    kSurfPolyPair = 0x0100,         // each polygon carries its own volume pair
    kSurfTwoSided = 0x0200,         // drawn once, without culling, with two-sided lighting
    kSurfFlagsNone = 0xFFFF
};

enum : int32_t {
    kSurfStateFlipped = 0x1,
    kSurfStateSwapped = 0x2,
    kSurfStateInline = 0x4,
    kSurfStateParity = 0x8,
    kSurfStateUseMask = 0xF0,
    kSurfStateFromFile = 0x100,
    kSurfStateDrawnSecond = 0x400,
    kSurfStateDrawnFirst = 0x800,
    kSurfStateLoadFailureSaid = 0x1000  // a failed load of this surface has been said
};

// Edge codes of a node (the edge from its corner to the next).
enum : uint16_t {
    kEdgeNone = 255,
    kEdgeFirstSide = 0x40,
    kEdgeSecondSide = 0x20,
    kEdgeProperty = 0x10,
    kEdgeZone = 0x08,
    kEdgeFaultMask = 0x07
};

// Failure statuses of the model library.
enum : int { kStatusWarning = 1024, kStatusError = 1280 };

// ---------------------------------------------------------------------------------------
// Record layouts
// ---------------------------------------------------------------------------------------

struct SurfLayout {
    uint16_t flags;              // surface flags; kSurfFlagsNone for none
    uint8_t polyLength;          // polygon record length (bytes)
    uint8_t polyNormalOffset;    // 0 none
    uint8_t polyPairOffset;      // 0 none
    uint8_t vertexLength;        // vertex record length (bytes)
    uint8_t vertexNormalOffset;  // 0 none
    uint8_t vertexExtra8Offset;  // 0 none
    uint8_t vertexExtra4Offset;  // 0 none
    uint8_t inMemory;            // 0: the file's record form; 1: the in-memory form
};

// Byte offsets inside a vertex record: x, y, z floats come first in both forms; the first
// node is a word (node number) in the file and a pointer in memory.
constexpr int kFileVertexFirstNode = 12;
constexpr int kMemVertexFirstNode = 16;
constexpr int kFileVertexBase = 16;
constexpr int kMemVertexBase = 24;

// Computes the lengths and offsets of the layout from the flags and records the flags.
// File form: polygon record 4, +4 with 0x100 (the volume pair at offset 4), +12 with 0x80
// (the normal after what precedes it); vertex record 16, +12 with 0x10 (normal at 16), +8
// with 0x20, +4 with 0x40, each at the length reached so far. The in-memory form has the
// same fields in the same order on a vertex base of 24 bytes (x, y, z, padding, first-node
// pointer), and both its record lengths are rounded up to a multiple of 8.
// Returns 1 when the layout changed, 0 when the flags equal the recorded ones or are 0xFFFF.
int SurfLayoutSet(SurfLayout* layout, uint16_t flags);
// Fills count layouts (null: allocated with MemAlloc) of the given form from the flags.
// Returns the layouts.
SurfLayout* SurfLayoutCreate(SurfLayout* layouts, uint16_t flags, int count, bool inMemory = true);

// ---------------------------------------------------------------------------------------
// Vertex arrays, nodes and polygons
// ---------------------------------------------------------------------------------------

// A vertex array: records of layout.vertexLength bytes (in-memory form).
struct Vrtx {
    SurfLayout layout;
    uint32_t count;
    uint32_t capacity;
    char* data;
};

// One polygon corner.
struct Node {
    char* vertex;          // its vertex record
    Node* next;            // next node at the same vertex; null at the end of an open fan
    uint8_t corner;        // corner index k within the polygon
    uint8_t cornersAfter;  // corners after this one (the first node holds count - 1)
    uint16_t edge;         // edge code of the edge from this corner to the next
};

// The next and previous corner of the same polygon.
inline Node* NodeNextCorner(Node* node) { return node->cornersAfter == 0 ? node - node->corner : node + 1; }
inline Node* NodePrevCorner(Node* node) { return node->corner == 0 ? node + node->cornersAfter : node - 1; }

// Vertex record accessors (in-memory form).
inline float* VrtxPoint(char* record) { return reinterpret_cast<float*>(record); }
inline Node* VrtxFirstNode(const char* record) {
    Node* node;
    std::memcpy(&node, record + kMemVertexFirstNode, sizeof node);
    return node;
}
inline void VrtxSetFirstNode(char* record, Node* node) {
    std::memcpy(record + kMemVertexFirstNode, &node, sizeof node);
}
inline char* VrtxRecord(const Vrtx* array, uint32_t i) {
    return array->data + static_cast<size_t>(i) * array->layout.vertexLength;
}

// Polygon record accessors (in-memory form): class byte at 0, corner count at 2.
inline uint16_t PolyCornerCount(const char* poly) {
    uint16_t count;
    std::memcpy(&count, poly + 2, sizeof count);
    return count;
}
inline void PolySetCornerCount(char* poly, uint16_t count) { std::memcpy(poly + 2, &count, sizeof count); }
inline Node* PolyNodes(char* poly, const SurfLayout* layout) {
    return reinterpret_cast<Node*>(poly + layout->polyLength);
}
// Bytes that a polygon of count corners takes in memory (record and nodes).
inline size_t PolyBytes(const SurfLayout* layout, int count) {
    return layout->polyLength + static_cast<size_t>(count) * sizeof(Node);
}
inline char* PolyNext(char* poly, const SurfLayout* layout) {
    return poly + PolyBytes(layout, PolyCornerCount(poly));
}

// ---------------------------------------------------------------------------------------
// Surfaces
// ---------------------------------------------------------------------------------------

// Loads a surface's polygons, nodes, vertices and cell list. 0 on success, else a status.
using SurfLoadFn = int (*)(Face* model, struct Surf* surface, Vol* tree);

struct Surf {
    Vrtx vertices;           // layout wanted in memory, count, capacity and data
    char* name;              // owned (MemAlloc) or null
    int32_t state;           // kSurfState* bits; bits 0xF0 the use count
    uint32_t volumePair;     // low 16: first-list volume; high 16: second-list volume
    uint32_t surfaceClass;   // low 4 bits: class 0, 1 or 2
    Plane* plane;            // plane of a planar surface, else null
    char* polygons;          // loaded polygons with their nodes; null while not loaded
    int32_t polygonCount;
    int32_t nodeCount;
    int16_t indexBox[6];     // minimum i, j, k then maximum i, j, k
    int32_t cellWordCount;
    int32_t* cells;          // run-length coded polygons per cell
    uint32_t clipStamp;
    SurfLoadFn load;
    SurfLayout fileLayout;
    uint32_t dataOffset;     // file offset of the data block (a serial number when built)
    Container* container;
    void* owner;             // the record that builds a surface made in memory; null for a file's
};

// The use count kept in state bits 0xF0.
inline int SurfUseCount(const Surf* surface) { return (surface->state & kSurfStateUseMask) >> 4; }
inline void SurfSetUseCount(Surf* surface, int count) {
    surface->state = (surface->state & ~kSurfStateUseMask) | ((count & 0xF) << 4);
}

// An empty surface: both layouts from the flags, empty vertex array, no name, state 0,
// volume pair 0xFFFFFFFF, class 0xFFFF0000, no plane, no polygons, counts 0, the next
// serial number of the program as data offset, and a load callback that logs
// "Attempt to get undefined surface" at Warning level and fails with 1280.
void SurfInit(Surf* surface, uint16_t flags);
