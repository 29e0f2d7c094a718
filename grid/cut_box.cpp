/*
 * Keeps a box of grid cells, half-open on each axis, from which one octant at a cut point can be
 * taken away. The corner code picks the octant, one bit per axis, and the cell test, the check for
 * a non-empty octant and the split all read it the same way. Changes to the ranges or the corner
 * take a new change stamp, so that objects built from the box can tell they are out of date.
 */
#include "grid/cut_box.h"

namespace {

bool cornerCut(int32_t corner) { return corner >= 0 && corner <= 7; }

// The octant's part of [lo, hi) on one axis and the rest: high side [cut, hi), low side
// [lo, cut).
void octantRange(bool highSide, int32_t lo, int32_t hi, int32_t cut, int32_t& octLo, int32_t& octHi,
                 int32_t& restLo, int32_t& restHi) {
    if (highSide) {
        octLo = cut, octHi = hi, restLo = lo, restHi = cut;
    } else {
        octLo = lo, octHi = cut, restLo = cut, restHi = hi;
    }
}

int32_t clampInto(int32_t value, int32_t lo, int32_t hi) { return value < lo ? lo : (value > hi ? hi : value); }

}  // namespace

int CutBox::cellState(int32_t i, int32_t j, int32_t k) const {
    if (i < i0 || i >= i1 || j < j0 || j >= j1 || k < k0 || k >= k1) return kCellOutside;
    if (!cornerCut(corner)) return kCellVisible;
    // A set bit takes the side from the cut upward, a clear bit the side below it. With corner 1
    // and cut (4, 4, 4), cell (4, 3, 3) is cut away and (3, 3, 3) stays visible.
    bool inI = (corner & 1) ? i >= ci : i < ci;
    bool inJ = (corner & 2) ? j >= cj : j < cj;
    bool inK = (corner & 4) ? k >= ck : k < ck;
    return inI && inJ && inK ? kCellCutAway : kCellVisible;
}

bool CutBox::hasCutCorner() const {
    if (!cornerCut(corner)) return false;
    // Only the octant's own side must hold cells: for i from 0 to 10 and ci = 10, a set bit fails
    // and a clear bit passes.
    bool iOk = (corner & 1) ? ci < i1 : i0 < ci;
    bool jOk = (corner & 2) ? cj < j1 : j0 < cj;
    bool kOk = (corner & 4) ? ck < k1 : k0 < ck;
    return iOk && jOk && kOk;
}

void CutBox::clampCorner(int32_t code) {
    // Tests the old corner, so it must run before the new code is stored: a box without a corner
    // starts at the middle, an existing cut point is only pulled into the ranges.
    if (corner < 0) {
        ci = (i0 + i1) / 2;
        cj = (j0 + j1) / 2;
        ck = (k0 + k1) / 2;
    } else {
        ci = clampInto(ci, i0, i1);
        cj = clampInto(cj, j0, j1);
        ck = clampInto(ck, k0, k1);
    }
    newStamp();
    corner = code & 7;
}

void CutBox::newStamp() { stamp = takeChangeStamp(); }

int CutBox::split(CutBox& p, CutBox& q, CutBox& r, CutBox& s) const {
    if (!hasCutCorner()) return 3;
    int32_t oi0, oi1, ri0, ri1, oj0, oj1, rj0, rj1, ok0, ok1, rk0, rk1;
    octantRange(corner & 1, i0, i1, ci, oi0, oi1, ri0, ri1);
    octantRange(corner & 2, j0, j1, cj, oj0, oj1, rj0, rj1);
    octantRange(corner & 4, k0, k1, ck, ok0, ok1, rk0, rk1);
    CutBox* pieces[3] = {&p, &q, &r};
    for (CutBox* piece : pieces) {
        piece->newStamp();
        piece->corner = kNoCutCorner;
        piece->mode = mode;
        piece->ci = ci, piece->cj = cj, piece->ck = ck;
    }
    // The three pieces tile the box without the octant and do not overlap; s is the octant. For
    // ranges 0 to 10, cut 4 and corner 7, p holds 400 cells, q 240, r 144 and s 216, together
    // 1000.
    p.i0 = i0, p.i1 = i1, p.j0 = j0, p.j1 = j1, p.k0 = rk0, p.k1 = rk1;
    q.i0 = i0, q.i1 = i1, q.j0 = rj0, q.j1 = rj1, q.k0 = ok0, q.k1 = ok1;
    r.i0 = ri0, r.i1 = ri1, r.j0 = oj0, r.j1 = oj1, r.k0 = ok0, r.k1 = ok1;
    s.i0 = oi0, s.i1 = oi1, s.j0 = oj0, s.j1 = oj1, s.k0 = ok0, s.k1 = ok1;
    // Unlike the other pieces, s keeps its own stamp and corner.
    s.ci = ci, s.cj = cj, s.ck = ck, s.mode = mode;
    return 0;
}

void CutBox::setRanges(int32_t newI0, int32_t newI1, int32_t newJ0, int32_t newJ1, int32_t newK0, int32_t newK1) {
    // Unchanged ranges keep the stamp, which avoids a needless rebuild.
    if (newI0 == i0 && newI1 == i1 && newJ0 == j0 && newJ1 == j1 && newK0 == k0 && newK1 == k1) return;
    i0 = newI0, i1 = newI1, j0 = newJ0, j1 = newJ1, k0 = newK0, k1 = newK1;
    newStamp();
}
