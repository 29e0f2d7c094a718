// Lines draped over a faulted surface: each segment is cut where it crosses fault traces,
// each piece between two crossings is cut at the grid lines, every point gets its z from the
// faulted evaluation after being moved off the fault onto its own piece's side, and the points
// are joined and drawn flat on the map or, in the perspective view, with what the surface
// hides left out. Where two pieces meet on a fault with different z the line steps.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "krtdev/surface/krt_surface.h"

// Takes a polyline from its raw coordinates to pen moves. qlslnf resets the shared scratch, qldlnf
// shifts and clips each segment, qlfssg splits it at the crossings, qlfint collects the points of
// the pieces in gKrtFaultedDrape, and qlshlg then draws neighbouring points pair by pair. For
// hidden parts, qlsvif runs the shared horizon walk with a second kind of edge, stored by its
// coordinates. The drape record also keeps the last pen position, which lets dashes run on from
// one piece to the next, so the reset has to come before the first segment.
KrtFaultedDrape gKrtFaultedDrape;

namespace {

constexpr int kIdQlfint = 14;
constexpr int kCrossingLimit = 500;
constexpr int kDrapedLimit = 2500;


// Compares within a tolerance, since the undefined value is an ordinary float and not a NaN.
bool undefinedZ(float z) {
    const KrtFaultedGrid& g = gKrtFaultedGrid;
    return std::fabs(z - g.undefinedValue) <= g.undefinedTolerance;
}

// Draws the page piece (px0, py0)-(px1, py1) in line type `type`.
void penPiece(float px0, float py0, float px1, float py1, int type) {
    KrtFaultedDrape& d = gKrtFaultedDrape;
    if (type == 2) {
        const float xs[2] = {px0, px1}, ys[2] = {py0, py1};
        krtBoldPolyline(xs, ys, 2);
    } else if (type >= 3) {
        // The exact comparison is deliberate in effect: a piece that begins at the very point
        // where the last one ended goes on with code 1, and a gap, even a tiny one, begins anew
        // with code 2.
        const bool continues = d.lineStarted && px0 == d.lastX && py0 == d.lastY;
        qldash(px0, py0, type, continues ? 1 : 2);
        qldash(px1, py1, type, 1);
    } else {
        qliplt(px0, py0, 2);
        qliplt(px1, py1, 1);
    }
    // Recorded for each line type, though only the dashed branch reads it back.
    d.lineStarted = true;
    d.lastX = px1;
    d.lastY = py1;
}

}  // namespace

// ---------------------------------------------------------------------------- drawing pieces
void qlvspl(const float x[2], const float y[2], const float z[2], int type) {
    float px[2], py[2];
    // Both ends go through the view projection before drawing, so the pen works in page
    // coordinates and z matters only here.
    for (int k = 0; k < 2; ++k) qlcpvu(x[k], y[k], z[k], px[k], py[k]);
    penPiece(px[0], py[0], px[1], py[1], type);
}

void qlmspl(const float x[2], const float y[2], int type) {
    float px[2], py[2];
    for (int k = 0; k < 2; ++k) {
        float u = 0, v = 0;
        // The map route takes two steps, user to grid coordinates and then grid to page, and needs
        // no z at all.
        usrgrd(x[k], y[k], u, v);
        qlcpwn(u, v, px[k], py[k]);
    }
    penPiece(px[0], py[0], px[1], py[1], type);
}

// ---------------------------------------------------------------------------- visibility
void qlrbgf(float x, float y, const KrtSurfaceArgs& surface, FaultedWalk& walk) {
    qlrbgn(x, y, surface, walk);
    // No edge has been fetched yet; qlnxfr sets the flag anew with each entry it delivers.
    walk.explicitEdge = false;
}

// Fetches the next edge in either of two forms. Row field i of 0 marks an edge given by its
// coordinates, and a nonzero i names a grid edge by node and direction. False ends the walk, both
// at the end of the list and when an entry doesn't fit the work array or the grid.
bool qlnxfr(FaultedWalk& walk) {
    int node = 0, i = 0, j = 0;
    bool inX = false;
    if (!horizonNextEntry(walk, node, i, j, inX)) return false;
    if (i == 0) {
        // An explicit edge: six reals after its list node, the row field its kind.
        const int at = node + walk.nodeWords;
        // The index is 1-based, so the six reals fill words at to at + 5. With node 100 and 3 node
        // words they are words 103 to 108, and the copy starts at offset 102.
        if (at + 5 > walk.workSize) return false;
        std::memcpy(walk.edge, walk.work + at - 1, sizeof walk.edge);
        walk.kind = j;
        walk.explicitEdge = true;
        return true;
    }
    if (!horizonEdgeInGrid(walk, i, j, inX)) return false;
    walk.explicitEdge = false;
    walk.i = i;
    walk.j = j;
    walk.inX = inX;
    return true;
}

// Reports whether the edge passes between the eye and the point in plan, and if so the heights of
// the sight line and of the edge at that crossing. Comparing the two is left to horizonVisibility,
// so sightZ and edgeZ have meaning only when the result is true.
bool qlnsct(FaultedWalk& walk, float x, float y, float z, float& sightZ, float& edgeZ) {
    const float* e = walk.edge;
    const float* eye = walk.eye;
    const float tx = walk.xFuzz, ty = walk.yFuzz, td = gKrtFrameState.lengthFuzz;
    // The sight line in plan, eye to point, against the edge.
    const float ax = eye[0], ay = eye[1];
    const float ux = x - ax, uy = y - ay, vx = e[3] - e[0], vy = e[4] - e[1];
    const float cross = ux * vy - uy * vx;
    float cx = 0, cy = 0;
    const KrtFaultState& f = gKrtFaults;
    if (std::fabs(cross) > f.parallelTolerance && cross != 0) {
        // Example: eye (0,0,10), point (10,0,0), edge (5,-5,2) to (5,5,4). The cross product is
        // 100 and s is 50/100 = 0.5, so they meet at (5,0). Halfway along both, the sight line is
        // at z 5 and the edge at z 3.
        const float s = ((e[0] - ax) * vy - (e[1] - ay) * vx) / cross;
        cx = ax + s * ux;
        cy = ay + s * uy;
        auto inBox = [&](float x1, float y1, float x2, float y2) {
            return cx >= std::min(x1, x2) - tx && cx <= std::max(x1, x2) + tx &&
                   cy >= std::min(y1, y2) - ty && cy <= std::max(y1, y2) + ty;
        };
        // The formula meets infinite lines, so the crossing must also lie within both segments;
        // the fuzz keeps crossings that fall right on an end.
        if (!inBox(ax, ay, x, y) || !inBox(e[0], e[1], e[3], e[4])) return false;
    } else {
        // Parallel: on one line within the tolerance, they meet in the middle of their overlap.
        const float len = std::hypot(ux, uy);
        if (len <= 0) return false;
        // Distance in plan from the edge's first end to the sight line; when it is too large the
        // two run side by side and can't meet.
        const float offset = std::fabs((e[0] - ax) * uy - (e[1] - ay) * ux) / len;
        if (offset > f.parallelTolerance + td) return false;
        int overlap = 0;
        float ox1 = 0, oy1 = 0, ox2 = 0, oy2 = 0;
        qlovli(ax, ay, x, y, e[0], e[1], e[3], e[4], overlap, ox1, oy1, ox2, oy2);
        if (!overlap) return false;
        cx = (ox1 + ox2) / 2;
        cy = (oy1 + oy2) / 2;
    }
    const float pointDistance = std::hypot(ux, uy);
    const float crossingDistance = std::hypot(cx - ax, cy - ay);
    if (crossingDistance > pointDistance + td) return false;
    // An edge through the point itself has no height to compare there. Unless its kind is 1 or 3,
    // it marks the point as hidden while draping is on, and qlsvif acts on that mark after the
    // walk.
    if (std::fabs(crossingDistance - pointDistance) <= td) {
        if (walk.kind != 1 && walk.kind != 3 && f.drapingFlag) walk.hiddenAtPoint = true;
        return false;
    }
    const float edgeLength = std::hypot(vx, vy);
    // An edge shorter than the length fuzz takes its first end's z, which avoids dividing by
    // almost nothing.
    const float t = edgeLength < td ? 0.0f : std::hypot(cx - e[0], cy - e[1]) / edgeLength;
    edgeZ = e[2] + t * (e[5] - e[2]);
    const float fraction = pointDistance > 0 ? crossingDistance / pointDistance : 0.0f;
    sightZ = eye[2] + fraction * (z - eye[2]);
    return true;
}

// Callers read code 0 as hidden and anything else as visible. A surface that can't be walked
// leaves the point visible.
void qlsvif(float x, float y, float z, const KrtSurfaceArgs& surface, int& code) {
    code = 1;
    if (!horizonWalkable(surface)) return;
    FaultedWalk walk;
    qlrbgf(x, y, surface, walk);
    code = horizonVisibility(
        walk, [](HorizonWalk& w) { return qlnxfr(static_cast<FaultedWalk&>(w)); },
        [x, y, z](HorizonWalk& w, float& sightZ, float& edgeZ) {
            FaultedWalk& fw = static_cast<FaultedWalk&>(w);
            // Each form of edge needs its own test: coordinates go to qlnsct, grid edges to
            // qlchkr, which reads the i, j and inX set by qlnxfr.
            if (fw.explicitEdge) return qlnsct(fw, x, y, z, sightZ, edgeZ);
            return qlchkr(fw, x, y, z, sightZ, edgeZ);
        });
    // Comes after the walk because it overrides whatever the height comparisons found.
    if (walk.hiddenAtPoint) code = 0;
}

void qlchnf(const KrtSurfaceArgs& surface, const float a[3], const float b[3], int codeA,
            float x[3]) {
    float ax = 0, ay = 0, bx = 0, by = 0;
    qlcpvu(a[0], a[1], a[2], ax, ay);
    qlcpvu(b[0], b[1], b[2], bx, by);
    // The number of halvings follows from the distance on the page, not in user units, so the
    // precision suits what is seen at the current scale.
    const int halvings = changeHalvings(std::hypot(bx - ax, by - ay) * gKrtFrameState.pageScale) +
                         gKrtFaultedGrid.extraHalvings;
    halveToChange(a, b, codeA, halvings, x, [&surface](const float* p) {
        int code = 0;
        qlsvif(p[0], p[1], p[2], surface, code);
        return code;
    });
}

// ---------------------------------------------------------------------------- one 3-D piece
void qlshlgInBand(const KrtSurfaceArgs& surface, const float x[2], const float y[2],
                  const float z[2], int type);

void qlshlg(const KrtSurfaceArgs& surface, const float x[2], const float y[2], const float z[2],
            int type) {
    // Copies of one point on either side of a fault make such a pair: same plan position,
    // different z. Dropping it leaves the step undrawn as a line of its own.
    if (x[0] == x[1] && y[0] == y[1]) return;
    // With the z band on, only the part within it is drawn.
    int band = 0;
    float low = 0, high = 0;
    qlgzbd(band, low, high);
    if (band != 0) {
        float bx[2], by[2], bz[2];
        int code = 0;
        qlzint(x, y, z, low, high, bx, by, bz, code);
        // Code 1 means that nothing is drawn, -1 that the shortened ends in bx, by, bz replace the
        // piece; with other codes the whole piece goes on below.
        if (code == 1) return;
        if (code == -1) {
            qlshlgInBand(surface, bx, by, bz, type);
            return;
        }
    }
    qlshlgInBand(surface, x, y, z, type);
}

// Chooses among three ways to draw by surface kind. Below 2 the piece goes flat on the map and its
// z is ignored, kind 2 lays it at the base z without a hidden test, and higher kinds use the real
// z and test visibility unless that is turned off.
void qlshlgInBand(const KrtSurfaceArgs& surface, const float x[2], const float y[2],
                  const float z[2], int type) {
    const int kind = gKrtSectionState.surfaceKind;
    if (kind < 2) {
        qlmspl(x, y, type);
        return;
    }
    float zz[2] = {z[0], z[1]};
    // Done before the null test, so a missing surface z doesn't remove a piece that is drawn at
    // the base level anyway.
    if (kind == 2) zz[0] = zz[1] = gKrtViewState.baseZ;
    const KrtGridState& grid = gKrtGridState;
    // One null or undefined end is enough to drop the whole piece, as no z could be interpolated
    // towards it.
    for (float v : zz) {
        if (grid.iflnul == 1 && std::fabs(v - grid.zgdnul) <= grid.epsnul) return;
        if (undefinedZ(v)) return;
    }
    float c[6];
    int clip = 0;
    qleclp(x[0], y[0], zz[0], x[1], y[1], zz[1], c[0], c[1], c[2], c[3], c[4], c[5], clip);
    if (clip == 0) return;
    int hidden = 0, under = 0;
    qlghid(hidden, under);
    // A hidden setting of 3 skips the visibility tests and draws the clipped piece in one stroke.
    if (kind == 2 || hidden == 3) {
        const float xs[2] = {c[0], c[3]}, ys[2] = {c[1], c[4]}, zs[2] = {c[2], c[5]};
        qlvspl(xs, ys, zs, type);
        return;
    }
    // Four points a third apart; each visibility computed (draped lines have no mesh node of
    // their own whose stored code would stand for them).
    float q[4][3];
    int code[4];
    for (int k = 0; k < 4; ++k) {
        const float t = float(k) / 3;
        // Interpolates between the clipped ends, so t takes the values 0, 1/3, 2/3 and 1, and x, y
        // and z stay on one straight line.
        for (int m = 0; m < 3; ++m) q[k][m] = c[m] + t * (c[m + 3] - c[m]);
        qlsvif(q[k][0], q[k][1], q[k][2], surface, code[k]);
    }
    auto draw = [&](const float a[3], const float b[3]) {
        const float xs[2] = {a[0], b[0]}, ys[2] = {a[1], b[1]}, zs[2] = {a[2], b[2]};
        qlvspl(xs, ys, zs, type);
    };
    // While open is set, from holds the start of the visible stretch not yet drawn. Codes 1, 1, 0,
    // 1 draw q0 to q1, q1 to the change, and the next change to q3.
    bool open = code[0] != 0;
    float from[3] = {q[0][0], q[0][1], q[0][2]};
    for (int k = 1; k < 4; ++k) {
        const int u = code[k - 1], v = code[k];
        if (u == 0 && v != 0) {
            // The visible end is passed first in both searches, with its own code, so the halving
            // always starts from the side that is to be drawn.
            qlchnf(surface, q[k], q[k - 1], v, from);
            open = true;
            draw(from, q[k]);
            std::copy(q[k], q[k] + 3, from);
        } else if (u != 0 && v == 0) {
            float to[3];
            qlchnf(surface, q[k - 1], q[k], u, to);
            if (open) draw(from, to);
            open = false;
        } else if (open) {
            draw(from, q[k]);
            std::copy(q[k], q[k] + 3, from);
        }
    }
}

// ---------------------------------------------------------------------------- z off the fault
void qlflnz(int mode, float x1, float y1, float x2, float y2, float& z1, float& z2,
            const KrtSurfaceArgs& surface) {
    const KrtFaultedGrid& g = gKrtFaultedGrid;
    // Bit 1 of mode asks for z1 and bit 2 for z2. The undefined value is set first and remains
    // when the piece is too short or no trial position gets clear of the fault.
    if (mode & 1) z1 = g.undefinedValue;
    if (mode & 2) z2 = g.undefinedValue;
    float tx = 0, ty = 0;
    qlcfuz(tx, ty);
    if (std::fabs(x2 - x1) <= 5 * tx && std::fabs(y2 - y1) <= 5 * ty) return;
    auto evaluate = [&](float ex, float ey, float ox, float oy, float& z) {
        float dx = 0, dy = 0;
        int unused = 0;
        // Gives the offset that moves the end towards the other end; the offset is then scaled up
        // as needed.
        qlrmov(0, ex, ey, ox, oy, 0, dx, dy, unused);
        float scale = 1;
        // Up to five trials, at 1, 2, 4, 8 and 16 times the offset. The first position that isn't
        // on a fault is used, which keeps the shift as small as it can be.
        for (int t = 0; t <= 4; ++t, scale *= 2) {
            const float px = ex + scale * dx, py = ey + scale * dy;
            float dummy = 0;
            int on = 0;
            qlfrcp(px, py, 0, dummy, on);
            if (on) continue;
            int flag = 0;
            // Mode 1 evaluates at the shifted position, while the true end is the one checked
            // against the work area.
            qldhgf(ex, ey, 1, px, py, surface.elevations, surface.columns, surface.rows,
                   surface.work, surface.workSize, z, flag);
            return;
        }
    };
    if (mode & 1) evaluate(x1, y1, x2, y2, z1);
    if (mode & 2) evaluate(x2, y2, x1, y1, z2);
}

// ---------------------------------------------------------------------------- grid lines of a piece
void qldrnf(float x1, float y1, float x2, float y2, const SurfaceGrid& grid, int& firstColumn,
            int& lastColumn, int& firstRow, int& lastRow, int& columnStep, int& rowStep) {
    // Gives the grid lines between the ends in the order in which they are met from the first end,
    // so the steps are -1 where the piece runs backwards.
    columnStep = x2 >= x1 ? 1 : -1;
    rowStep = y2 >= y1 ? 1 : -1;
    auto range = [](float lo, float hi, float min, float max, float step, int n, int& a, int& b) {
        // Indexes are 1-based; the constants round the lower end up and the upper end down. With
        // min 0 and step 10, a piece from 12 to 38 gets a = 3 and b = 4, the lines at 20 and 30.
        // From 12 to 18 it gets a = 3 and b = 2, an empty range.
        a = int((lo - min) / step + 1.999999f);
        b = int((hi - min) / step + 1.000001f);
        if (lo <= min) a = 1;
        if (hi >= max) b = n;
    };
    int ca = 0, cb = 0, ra = 0, rb = 0;
    range(std::min(x1, x2), std::max(x1, x2), grid.xmin, grid.xmax, grid.dx, grid.nx, ca, cb);
    range(std::min(y1, y2), std::max(y1, y2), grid.ymin, grid.ymax, grid.dy, grid.ny, ra, rb);
    firstColumn = columnStep > 0 ? ca : cb;
    lastColumn = columnStep > 0 ? cb : ca;
    firstRow = rowStep > 0 ? ra : rb;
    lastRow = rowStep > 0 ? rb : ra;
}

// A nonzero column asks for the crossing with that column, and column 0 for the crossing with the
// row.
void qldinf(int column, int row, float x1, float y1, float x2, float y2, const SurfaceGrid& grid,
            float& x, float& y, bool& found) {
    found = false;
    const KrtGridState& g = gKrtGridState;
    if (column != 0) {
        // A piece almost parallel to the line has no usable crossing, and the division by x2 - x1
        // would blow up.
        if (std::fabs(x2 - x1) <= 0.001f * grid.dx) return;
        x = g.iflnsp == 1 && size_t(column) <= g.xclWork.size() ? g.xclWork[size_t(column - 1)]
                                                                 : grid.nodeX(column);
        // Linear along the piece: from (0,0) to (10,20), a column at x 4 is crossed at y 8.
        y = y1 + (x - x1) / (x2 - x1) * (y2 - y1);
    } else {
        if (std::fabs(y2 - y1) <= 0.001f * grid.dy) return;
        y = g.iflnsp == 1 && size_t(row) <= g.yrwWork.size() ? g.yrwWork[size_t(row - 1)]
                                                             : grid.nodeY(row);
        x = x1 + (y - y1) / (y2 - y1) * (x2 - x1);
    }
    found = true;
}

// ---------------------------------------------------------------------------- pieces and segments
void qlfint(float x1, float y1, float x2, float y2, const KrtSurfaceArgs& surface) {
    KrtFaultedDrape& d = gKrtFaultedDrape;
    float tx = 0, ty = 0;
    qlcfuz(tx, ty);
    if (d.full || (std::fabs(x2 - x1) <= 3 * tx && std::fabs(y2 - y1) <= 3 * ty)) return;
    // The z is only a placeholder here, pushed to keep the three lists equally long; the real
    // value comes once the points of the piece are known. Reaching the limit is logged once, and
    // full then stops further points of this segment.
    auto add = [&](float x, float y) {
        if (d.full) return;
        if (int(d.x.size()) >= kDrapedLimit) {
            qllogw(4, kIdQlfint);
            d.full = true;
            return;
        }
        d.x.push_back(x);
        d.y.push_back(y);
        d.z.push_back(gKrtFaultedGrid.undefinedValue);
    };
    // Set before the first point goes in. Neighbouring pieces both store the crossing they share,
    // so that position can carry two different z values.
    d.pieceStart = int(d.x.size());
    add(x1, y1);
    const SurfaceGrid grid = surfaceGrid(surface);
    int column = 0, lastColumn = 0, row = 0, lastRow = 0, columnStep = 1, rowStep = 1;
    qldrnf(x1, y1, x2, y2, grid, column, lastColumn, row, lastRow, columnStep, rowStep);
    auto remains = [](int index, int last, int step) {
        return step > 0 ? index <= last : index >= last;
    };
    // Merges the column and row crossings by distance from the start. From (0,0) to (30,10), with
    // columns at 10 and 20 and a row at y 5, the squared distances are about 111, 250 and 444, so
    // the row crossing at x 15 goes between the two columns.
    while (!d.full && (remains(column, lastColumn, columnStep) || remains(row, lastRow, rowStep))) {
        float cx = 0, cy = 0, rx = 0, ry = 0;
        bool haveColumn = false, haveRow = false;
        if (remains(column, lastColumn, columnStep)) {
            qldinf(column, 0, x1, y1, x2, y2, grid, cx, cy, haveColumn);
            // Marks this direction as finished; without that the loop would never end when neither
            // direction gives a crossing.
            if (!haveColumn) column = lastColumn + columnStep;
        }
        if (remains(row, lastRow, rowStep)) {
            qldinf(0, row, x1, y1, x2, y2, grid, rx, ry, haveRow);
            if (!haveRow) row = lastRow + rowStep;
        }
        if (!haveColumn && !haveRow) continue;
        const float dColumn = (cx - x1) * (cx - x1) + (cy - y1) * (cy - y1);
        const float dRow = (rx - x1) * (rx - x1) + (ry - y1) * (ry - y1);
        // On a tie the row is taken and the column comes up in the next round, where the same
        // point is left out if it is identical.
        const bool takeRow = haveRow && (!haveColumn || dRow <= dColumn);
        const float px = takeRow ? rx : cx, py = takeRow ? ry : cy;
        if (takeRow) row += rowStep;
        else column += columnStep;
        // Only the crossings within the piece count.
        const bool within = px >= std::min(x1, x2) - tx && px <= std::max(x1, x2) + tx &&
                            py >= std::min(y1, y2) - ty && py <= std::max(y1, y2) + ty;
        if (within && (px != d.x.back() || py != d.y.back())) add(px, py);
    }
    if (!d.full && (x2 != d.x.back() || y2 != d.y.back())) add(x2, y2);
    // Each point's z, taken off the fault towards the inside of this piece.
    const int s = d.pieceStart, e = int(d.x.size()) - 1, m = (s + e) / 2;
    for (int k = s; k <= e; ++k) {
        float unused = 0;
        if (k < m)
            qlflnz(1, d.x[size_t(k)], d.y[size_t(k)], x2, y2, d.z[size_t(k)], unused, surface);
        else
            qlflnz(2, x1, y1, d.x[size_t(k)], d.y[size_t(k)], unused, d.z[size_t(k)], surface);
    }
}

void qlfssg(float x1, float y1, float x2, float y2, int type, const KrtSurfaceArgs& surface) {
    if (x1 == x2 && y1 == y2) return;
    KrtFaultedDrape& d = gKrtFaultedDrape;
    d.x.clear();
    d.y.clear();
    d.z.clear();
    d.full = false;
    d.pieceStart = 0;
    // One place more than the crossing list holds shows that crossings were left out.
    int count = 0;
    int ids[kCrossingLimit + 1];
    float xs[kCrossingLimit + 1], ys[kCrossingLimit + 1];
    qllxpr(x1, y1, x2, y2, 0, kCrossingLimit + 1, count, ids, xs, ys);
    if (count > kCrossingLimit) {
        qllogw(4, kIdQlfint);
        // The last kept place takes the last entry found, so the line still reaches that far and
        // the final piece spans the crossings left out.
        xs[kCrossingLimit - 1] = xs[count - 1];
        ys[kCrossingLimit - 1] = ys[count - 1];
        count = kCrossingLimit;
    }
    for (int k = 0; k + 1 < count; ++k) qlfint(xs[k], ys[k], xs[k + 1], ys[k + 1], surface);
    if (int(d.x.size()) - d.pieceStart <= 1) return;
    const KrtGridState& grid = gKrtGridState;
    const bool map = gKrtSectionState.surfaceKind < 2;
    for (size_t k = 0; k + 1 < d.x.size(); ++k) {
        const float mx = (d.x[k] + d.x[k + 1]) / 2, my = (d.y[k] + d.y[k + 1]) / 2;
        float unused = 0;
        int on = 0;
        qlfrcp(mx, my, 0, unused, on);
        // The midpoint shows whether the pair runs along a fault. Off the map, with nulls in use,
        // such a pair isn't drawn.
        if (grid.iflnul == 1 && on && !map) continue;
        const float px[2] = {d.x[k], d.x[k + 1]}, py[2] = {d.y[k], d.y[k + 1]};
        const float pz[2] = {d.z[k], d.z[k + 1]};
        qlshlg(surface, px, py, pz, type);
    }
}

void qldlnf(const float* x, const float* y, int n, int type, const KrtSurfaceArgs& surface) {
    if (n < 2) return;
    const KrtGridState& g = gKrtGridState;
    float originX = 0, originY = 0;
    qlgxym(originX, originY);
    // Only x is tested for null; a null point breaks the line, since both segments that touch it
    // are skipped.
    auto nullX = [&](float v) { return g.iflnul == 1 && std::fabs(v - g.zgdnul) <= g.epsnul; };
    const float rect[4] = {g.workXmin, g.workXmax, g.workYmin, g.workYmax};
    for (int k = 0; k + 1 < n; ++k) {
        if (nullX(x[k]) || nullX(x[k + 1])) continue;
        // The grid works relative to the origin, so the points are shifted before they are clipped
        // to the work area.
        const float from[2] = {x[k] - originX, y[k] - originY};
        const float to[2] = {x[k + 1] - originX, y[k + 1] - originY};
        float a[2], b[2];
        int clip = 0;
        qlclip(from, to, rect, a, b, clip);
        if (clip == 1) continue;
        qlfssg(a[0], a[1], b[0], b[1], type, surface);
    }
    qliplt(0, 0, 3);
}

void qlslnf(const float* x, const float* y, int n, int type, const KrtSurfaceArgs& surface) {
    if (type == 0) return;
    gKrtFaults.drapingFlag = 1;
    // The recent fits belong to whatever surface was draped before; this line starts afresh.
    krtResetFaultedScratch();
    // Has to follow the reset, which replaces the whole drape record; the first dash of a new line
    // then never continues the previous one.
    gKrtFaultedDrape.lineStarted = false;
    // A bold line is enclosed between pen codes 4 and 5, with its pieces drawn in between.
    if (type == 2) qliplt(0, 0, 4);
    qldlnf(x, y, n, type, surface);
    if (type == 2) qliplt(0, 0, 5);
}
