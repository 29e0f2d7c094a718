// Surface topology: node rings, vertex arrays, fan sorting, normals and orientation.
//
// Faces files store rings that are already sorted; these operations serve surfaces built in
// memory (the grid library's meshes) and surfaces whose file lacks the normals that drawing
// asks for. Misuse by a caller (a polygon of fewer than 3 or more than 255 corners, a ring
// that mixes vertices, more than 1023 nodes at a vertex) logs at Error level, which ends
// the program; nothing read from a file reaches those checks unverified.
#pragma once

#include "model/surf.h"

// ---------------------------------------------------------------------------------------
// Nodes and vertex arrays
// ---------------------------------------------------------------------------------------

// Fills the count nodes of one polygon: corner i gets vertices[i], codes[i], corner index i
// and count - i - 1 corners after; a vertex that already has a first node gets the new node
// into its ring right after that first node, otherwise the node is a ring of one and
// becomes the vertex's first node. Returns count times the node record length.
// Fewer than 3 corners logs "NodeCreate: Not enough nodes [%d] in a polygon", 256 or more
// "NodeCreate: Too many nodes [%d] in a polygon" (both Error level).
size_t NodeCreate(Node* nodes, int count, char* const* vertices, const uint16_t* codes);

// Fills n vertex arrays (null: allocated): the first gets count, capacity and data cleared
// (its layout kept), the others copy the first. n = 0 logs "VrtxCreate: Invalid number %d"
// (Error level). Returns the arrays.
Vrtx* VrtxCreate(Vrtx* arrays, int n);
// Frees each array's data; data null, count 0, capacity 0.
void VrtxClear(Vrtx* arrays, int n);
// Appends n vertex records (first node null) to the surface's array, growing the capacity
// to the smallest multiple of 4096 records above count + n when needed (nodes are relinked
// when the data moves). Returns the number of the first new record.
uint32_t VrtxAdd(Surf* surface, uint32_t n);
// After the vertex data moved to newData: the surface takes it and every node's vertex
// pointer moves by the same distance. A null newData logs "VrtxMove, Dst == NULL" (Error).
void VrtxMove(char* newData, Surf* surface);
// Negates every vertex normal when the layout has one.
void VrtxNegateNormals(Vrtx* array);

// ---------------------------------------------------------------------------------------
// Fan sorting
// ---------------------------------------------------------------------------------------

// Sorts the ring of the vertex whose first node is given into chains of polygons that share
// edges; closes interior fans, ends open ones, and splits the vertex into one record per
// chain (records appended to the surface's array). Returns 0.
int NodeSharedEdgeSort(Surf* surface, Node* firstNode);
// NodeSharedEdgeSort at every vertex that has a first node.
void SurfSortNodes(Surf* surface);

// ---------------------------------------------------------------------------------------
// Normals
// ---------------------------------------------------------------------------------------

// The vertex normal at the node's vertex from the corner cross products of its fan, or from
// its neighbours along the polygon when the fan is degenerate. Returns 0, or 1024 after
// logging "NodeCalNormal: zero mag normal" (Warning) when no normal could be found; the
// output then holds what the last normalisation left.
int NodeCalNormal(Node* node, float* normal);
// NodeCalNormal for every vertex with a first node, into the vertex normal field of the
// memory layout (nothing when the layout has none).
void SurfCalNormals(Surf* surface);
// The normal of every polygon into its polygon-normal field. Returns 0, 1024 when a polygon
// is not convex or 1280 when one has no area (the last such event).
int SurfCalPolyNormals(Surf* surface);

// ---------------------------------------------------------------------------------------
// Orientation and sides
// ---------------------------------------------------------------------------------------

// Toggles the orientation: state bit 0x1, vertex and polygon normals negated, the halves of
// every polygon's volume pair exchanged, edge-code side bits 0x20 and 0x40 exchanged where
// exactly one of them is set.
void SurfFlip(Surf* surface);
// Presents the surface from its back side (sides swapped and flipped) / its stored front.
void SurfSetFlipped(Surf* surface);
void SurfClearFlipped(Surf* surface);
// Swaps / swaps back the sides: state bit 0x2, plane negated, and for a general surface the
// halves of the volume pair exchanged.
void SurfSwapSides(Surf* surface);
void SurfUnswapSides(Surf* surface);
// Exchanges the halves of every polygon's volume pair (layouts with 0x100).
void SurfSwapPolyPairs(Surf* surface);

// ---------------------------------------------------------------------------------------
// Freeing
// ---------------------------------------------------------------------------------------

// Frees what each of the n surfaces owns and re-initialises it (SurfInit) under its own
// memory layout flags.
void SurfFree(Surf* surfaces, int n);
// SurfFree, then frees the table.
void PolyFree(Surf* table, int n);
