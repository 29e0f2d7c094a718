// The shown part of a faces model as triangles, and the volume it encloses.
//
// The visitor hands every shown triangle to a callback with the same visibility rules as
// the first drawing pass (levels from the show bits, the index range and the cut, the
// volumes on both sides); picking, VRML output and polygon export use it. It sets no pass
// marks, flips no parity and releases no surface.
#pragma once

#include <cstdint>

#include "model/faces.h"

// Called per triangle with the model, the surface, the volume on the drawn side, the polygon
// record, three vertex numbers (positions in the surface's vertex array), the three corners'
// edge codes and the user value. A non-zero result stops the visit and is passed back.
using FaceTriangleFn = int (*)(Face* model, Surf* surface, Vol* volume, char* polygon, const uint32_t* vertices,
                               const uint16_t* edges, void* user);

// The most triangles a polygon splits into: a node counts at most 255 corners after the
// first, so a polygon has at most 256 corners.
constexpr int kPolyStripMaxTriangles = 254;
// The triangles of one polygon as the fill strips draw them (corner 0, its neighbour, then
// one further on each side by turns; flipped starts on the other side), each with the
// polygon's winding: three nodes per triangle into out (room for 3 x
// kPolyStripMaxTriangles). Returns the number of triangles, corners - 2.
int PolyStripTriangles(char* poly, const SurfLayout* layout, bool flipped, Node** out);
// Refreshes the marks as the first drawing pass does, then VolTreeVisitPolys from the root.
// Only the given surface is visited when one is given. Returns the first non-zero callback
// result, or 0.
int FaceVisitVolumes(Face* model, Surf* surface, FaceTriangleFn callback, void* user);
// For each volume of the sibling chain with a drawing flag and side bits: the surfaces of
// its second list (side 1), then of its first list (side 0), then its children.
int VolTreeVisitPolys(Face* model, Surf* surface, Vol* volume, FaceTriangleFn callback, void* user);
// The surface's shown triangles for one side (0 front, 1 back). A surface that fails to
// load is skipped (result 0).
int SurfVisitTriangles(Face* model, Surf* surface, FaceTriangleFn callback, void* user, int side);
// The volume enclosed by the shown volumes in world units (the model volume scaled by the
// absolute determinant of the transform's 3 x 3 part), or -1 when the shown boundary is not
// closed.
double FaceCalVolume(Face* model);
