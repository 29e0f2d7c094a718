// The cut box: the part of a 3D grid that the renderer draws.
//
// A box of index ranges, read two ways: as cells, cell (i, j, k) is inside when
// i0 <= i < i1, j0 <= j < j1 and k0 <= k < k1; as nodes (slices, voxel faces), the
// upper bound is the last node. A box may have a corner octant cut away at the cut point
// (ci, cj, ck): bit 0 of corner puts the octant on the high side of ci (i >= ci), clear
// on the low side (i < ci); bits 1 and 2 do the same for j and k. With mode 1 the octant
// is simply removed; with mode 0 it shows only the values the colour table's visibility
// range selects while the rest of the box is drawn whole. Every change takes a new stamp.
// The 3D grid model writes it; voxel faces, isosurfaces and volume textures keep to it.
#pragma once

#include <cstdint>

#include "grid/change_stamp.h"

enum : int32_t { kNoCutCorner = -1 };

// Where a cell lies with respect to a cut box (cellState).
enum : int { kCellOutside = 0, kCellCutAway = 1, kCellVisible = 2 };

struct CutBox {
    // A box with a fresh stamp and no corner; ranges all 0.
    CutBox() : stamp(takeChangeStamp()) {}

    // 0 (kCellOutside) outside the ranges, 1 (kCellCutAway) in the cut-away octant, 2
    // (kCellVisible) otherwise, always 2 inside when no corner (corner outside 0..7) is cut.
    // A cell on the cut plane itself (i = ci) belongs to the high side.
    int cellState(int32_t i, int32_t j, int32_t k) const;
    // True when a corner 0..7 is cut and its octant holds cells: on each axis lo < cut for
    // an octant on the low side, cut < hi for one on the high side.
    bool hasCutCorner() const;
    // Cuts the corner of that code (code & 7): without a cut corner so far the cut point
    // becomes the box centre ((lo + hi) / 2 on each axis); otherwise each cut coordinate is
    // clamped into [lo, hi]. Takes a new stamp.
    void clampCorner(int32_t code);
    // Splits the box around its cut corner: p, q and r (each with a new stamp, in that
    // order, and no corner) cover the box without the octant, cell for cell once; s is the
    // octant (its stamp and corner left as they were). p spans all of i and j and the k
    // part without the octant; q all of i, the octant's k part and the j part without it;
    // r the octant's k and j parts and the i part without it. Pieces share their boundary
    // node plane. 0, or 3 (nothing written) when hasCutCorner is false.
    int split(CutBox& p, CutBox& q, CutBox& r, CutBox& s) const;
    // Takes a new stamp.
    void newStamp();
    // Sets the six ranges, taking a new stamp when one changes.
    void setRanges(int32_t newI0, int32_t newI1, int32_t newJ0, int32_t newJ1, int32_t newK0, int32_t newK1);

    uint32_t stamp;
    int32_t i0 = 0, i1 = 0, j0 = 0, j1 = 0, k0 = 0, k1 = 0;
    int32_t ci = 0, cj = 0, ck = 0;
    int32_t corner = kNoCutCorner;
    int32_t mode = 1;  // 1 the octant is removed; 0 it shows the value selection
};
