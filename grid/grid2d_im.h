// 2D grids shown as meshes.
//
// A 2D grid file loaded as the primary model is shown as a faces model with one zone and one
// surface: a mesh of quadrilaterals over the grid's nodes, lifted by the node values. A
// Grid2dIm is that faces model (a Face) with the grid's heights kept as a float image and
// the mesh surface, which the faces library builds on first use through its lazy-load
// callback and drops again when it has not been drawn for a while. A cell becomes a polygon
// only when all four of its corner nodes have values, so null nodes leave holes.
//
// The face's normalised space runs from -1 to 1 on every axis; the face transform maps it to
// the grid's Space. Heights are stored in that normalised space: a grid whose file gives no
// z range gets one from its values, with a margin.
//
// Records are allocated with the faces library's MemAlloc and released with Grid2dImFree.
// Main thread only.
#pragma once

#include <cstdint>
#include <cstdio>

#include "model/faces.h"
#include "model/image.h"

// Flag bits of a Grid2dIm.
enum : uint32_t {
    kGrid2dHasValues = 0x2,   // the value image exists
    kGrid2dEntirelyNull = 0x4 // no node of the grid has a value
};

struct Grid2dIm : Face {
    uint32_t gridFlags;   // kGrid2d* bits
    float heightOffset;   // added to every vertex height; 0 after creation
    Image values;         // nx x ny floats, node (k, j) at j x nx + k; HUGE for a null
    Surf* mesh;           // the mesh surface, or null
};

// ---- Records --------------------------------------------------------------------------

// n records (records null: allocated), each a fresh Face (FaceCreate with the name, or none)
// with flags 0, height offset 0 and no mesh. n = 0 logs "Grid2dImCreate: Invalid number %d"
// at Error level, which ends the program. Returns the records.
Grid2dIm* Grid2dImCreate(Grid2dIm* records, const char* name, int n);
// For each record: frees what its Face owns, the value image and the mesh surface; the record
// is left empty (flags 0, no mesh) and can be read into again. Returns 0.
int Grid2dImClear(Grid2dIm* records, int n);
// Grid2dImClear, then frees the array. Returns 0.
int Grid2dImFree(Grid2dIm* records, int n);

// ---- Reading --------------------------------------------------------------------------

// Reads a 2D grid from an open binary grid file (positioned at its magic) into the record
// (cleared first) or into a new one named name. name also names the grid in the data
// library's messages. A value within 1e15 of 1e20, NaN or infinite is a null. Returns the
// record; null when the file cannot be read, is truncated, is not a 2D grid or is less than
// two nodes wide on an axis (the reason stays in the last-error store; a record made here
// is freed). A grid without a single value is returned with kGrid2dEntirelyNull set and no
// image or mesh: the caller reports it and frees it.
Grid2dIm* Grid2dImRead(Grid2dIm* record, FILE* stream, const char* name);

// ---- The mesh surface -----------------------------------------------------------------

// The record's mesh: one surface from Grid2dImSurfCreate, two-sided (flag 0x200), between
// the zone and the outside, built by Grid2dImSurfLoad when first needed.
Surf* Grid2dImMeshCreate(Grid2dIm* record);
// n new surface records (MemAlloc): empty vertex arrays, state word 4, no polygons, the
// record as owner, index box (0, 0, 0) .. (ni - 1, nj - 1, 0).
Surf* Grid2dImSurfCreate(Grid2dIm* record, int n);
// The lazy-load callback: drops what was loaded, builds the vertices, then the polygons with
// their sorted node rings and the normals the layout asks for. 0, or 1280 for a surface
// that no Grid2dIm owns.
int Grid2dImSurfLoad(Surf* surface);
// Vertices of the record's mesh: one per node with a value ((x, y) stepping from -1 to 1,
// height offset + value), or per node at the height offset without a value image. Returns
// the node table: nx x ny vertex numbers, column-major (node (k, j) at k x ny + j), -1 for a
// node without a vertex; the caller frees it with MemFree.
int32_t* Grid2dImVrtxBuild(Surf* surface, Grid2dIm* record);
// Polygons of the record's mesh: for each column k and, inside it, each row j, the cell
// whose four corners (k, j), (k, j + 1), (k + 1, j + 1), (k + 1, j) all have vertices; the
// cell map gives 1 for a cell with a polygon and -m for a run of m without, ended by
// 0x80000000.
void Grid2dImPolyBuild(Grid2dIm* record, Surf* surface, const int32_t* nodeTable);
