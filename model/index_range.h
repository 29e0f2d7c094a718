// Index range, cut octant and the clip classes of polygons.
//
// A faces model built on an ni x nj x nk cell lattice can be shown in part: the index range
// limits the cells shown at all and the cut box removes one octant of them around a cut
// point (the viewer's chair mode). Each change of the range or the cut through the setters
// below adds 1 to the model's change stamp; a surface reclassifies its polygons
// (SurfUpdateClip) only when the stamp differs from the one it was classified for.
//
// Clip classes (bits 4-5 of a polygon's class byte): 0 not shown, 0x10 in the range outside
// the cut box, 0x20 inside the cut box, 0x30 a face of the cut.
#pragma once

#include <cstdint>

#include "model/faces.h"

enum : uint8_t { kClipHidden = 0x00, kClipOutside = 0x10, kClipInside = 0x20, kClipCutFace = 0x30, kClipMask = 0x30 };

// Sets face flag 0x1 and makes the cut box invalid (minimum -1, maximum -2 on each axis);
// the stamp is not changed, so polygons keep their classes until the next stamped change.
void FaceResetClip(Face* model);
// Set the range minimum / maximum; add 1 to the stamp when any value changed.
void FaceSetClipMin(Face* model, int i, int j, int k);
void FaceSetClipMax(Face* model, int i, int j, int k);
// Sets the cut box of the octant around the cut cell (i, j, k): bit 0 of the octant takes the
// high side along i, bit 1 along j, bit 2 along k. A negative octant asks FaceGetCutOctant.
// Adds 1 to the stamp when any of the six values changed.
void FaceSetClipMode(Face* model, int i, int j, int k, int octant);
// The octant of the cut: from the cut box when face flag 0x1 is set and the box is valid;
// otherwise the octant that faces the viewer (needs a current GL context: the model
// transform is applied to the modelview matrix and the eye point taken).
int FaceGetCutOctant(Face* model);
// Whether the cut box is valid (its maximum not below its minimum on every axis).
bool FaceCutBoxValid(const FaceIndexBox* box);
// 0 when the cell is outside the range, 1 when inside the cut box, 2 otherwise.
int FaceIndexBoxTest(const FaceIndexBox* box, int i, int j, int k);

// Reclassifies the surface's polygons when its clip stamp differs from the box's: the
// drawing parity is cleared, the stamp recorded, and every polygon gets the class of its
// cell from the cell list (general surfaces) or of the cells on both sides of its lattice
// plane (plane surfaces). The walk stays within the cell list, the surface's index box and
// its polygons: polygons the list does not hand out are not shown. A general surface
// without a cell list (an unsliced or constructed surface) is classed as a whole from its
// index box. Returns 1 when it classified, 0 when nothing was done.
int SurfUpdateClip(Surf* surface, const FaceIndexBox* box);
// Whether the surface takes part in the current picture: a general surface whose index box
// overlaps the range; a lattice-plane surface lying on the range's (or the cut's) boundary
// on its side.
bool SurfInRange(const Surf* surface, const FaceIndexBox* box);
