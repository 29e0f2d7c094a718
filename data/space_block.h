// The Space block stored in faces files and binary grid files.
//
// The block is always big-endian (written through FileWr, read through FileRd), also inside
// files whose other values are little-endian. Layout: kind word (1 older form, 2 current
// form); geometry code and its doubles; projection block (code, and unless it is -1: zone,
// ellipsoid and 15 parameters); x/y units and z units; in the current form the z datum
// (HUGE_VAL stored as 1e20).
//
// Geometry code = z part + 3 x frame kind; z part 0 no extent, 1 no z, 2 with z.
//   0 none; 1 xmin xmax ymin ymax; 2 ... zmin zmax; 4 x0 y0 width height angle;
//   5 ... zmin zmax; 8 origin and three axes (12 doubles). 3, 6 and 7 carry nothing.
#pragma once

#include <cstdio>

#include "data/space.h"

enum : int {
    kSpaceBlockOld = 1,     // kind word of the older form (no z datum)
    kSpaceBlockCurrent = 2  // kind word of the current form
};

// Results of the block readers.
enum : int {
    kSpaceRdOk = 0,
    kSpaceRdUnknown = 1,   // unknown kind word or geometry code
    kSpaceRdTruncated = 2  // the file ended (or failed) inside the block
};

// Writes the current form (or with a null file only counts). Returns the block's size in
// bytes, or -1 when a write failed.
int SpaceWr(const Space* space, FILE* file);
// The same in the older form (kind 1, no z datum).
int SpaceWrOld(const Space* space, FILE* file);
// Reads a block: the kind word (stored through kind when given), then the form it names.
// kSpaceRdOk, kSpaceRdUnknown for an unknown kind word or geometry code (nothing more read),
// or kSpaceRdTruncated for a short read. On failure the Space is left as it was.
int SpaceRd(Space* space, FILE* file, int* kind);

// The parts, for writers that assemble a block themselves. Writers return the bytes written
// (counted when file is null), or -1 on a write failure.
int SpaceGeomWr(const Space* space, FILE* file);
int SpaceGeomRd(FILE* file, Space* space);
int SpaceProjWr(const Space* space, FILE* file);
int SpaceProjRd(Space* space, FILE* file);
int SpaceBodyWr(FILE* file, const Space* space);
int SpaceRdOld(FILE* file, Space* space);
int SpaceRdBody(FILE* file, Space* space);
// The geometry code that SpaceGeomWr would write.
int SpaceGeomCode(const Space* space);
