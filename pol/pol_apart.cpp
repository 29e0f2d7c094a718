// The shortcut of a NOT whose second polygon lies apart from the first one's edges: a label
// box well inside a filled polygon, or beside it. Cutting a box out of a polygon of a
// thousand points one box at a time spends nearly all its time cutting and classifying edges
// that the box never comes near, then chaining them back into the rings they were. Here the
// pieces such a pair gives are written down directly, every step of the engine that could
// act on them is checked not to, and the output stage runs as the engine runs it, so the
// result is the engine's, bit for bit. Anything the checks cannot vouch for goes to the
// engine.
#include <algorithm>
#include <cmath>
#include <vector>

#include "pol/pol_internal.h"

namespace {
bool gApartOn = true;
long long gApartCount = 0;

// B of more points than this goes to the engine: every midpoint of A is tested against all
// of B's edges.
constexpr int kMaxApartPoints = 64;

// The pieces as the visibility passes would store them, and the chains they make.
std::vector<double> gSx, gSy, gEx, gEy;
std::vector<int> gChainFirst, gChainCount;
std::vector<double> gChainArea, gChainXmin, gChainXmax, gChainYmin, gChainYmax;
// B's edges as walked (at most one per point, and the closing one), their midpoints and the
// midpoints' tests against A.
double gBx1[kMaxApartPoints + 1], gBy1[kMaxApartPoints + 1], gBx2[kMaxApartPoints + 1], gBy2[kMaxApartPoints + 1];
double gMidX[kMaxApartPoints + 1], gMidY[kMaxApartPoints + 1];
int gResults[kMaxApartPoints + 1];

// 1 when no point of ring c lies outside ring o, as the output stage decides it.
bool noPointOutside(int c, int o, double xdel, double ydel, bool& indexed) {
    const double h = (gChainYmax[o] - gChainYmin[o]) / 2.0;
    if (gChainXmin[c] < gChainXmin[o] || gChainXmax[c] > gChainXmax[o] || gChainYmin[c] < gChainYmin[o] - h ||
        gChainYmax[c] > gChainYmax[o] + h)
        return false;
    if (!indexed) {
        polOuterRingTests(gChainCount[o]).begin(gSx.data() + gChainFirst[o], gSy.data() + gChainFirst[o], gChainCount[o], xdel, ydel);
        indexed = true;
    }
    return polOuterRingTests(gChainCount[o]).noneOutside(gSx.data() + gChainFirst[c], gSy.data() + gChainFirst[c], gChainCount[c]);
}
}  // namespace

void polSetApartShortcut(bool on) { gApartOn = on; }
long long polApartShortcutCount() { return gApartCount; }

bool polNotApart(const double* xa, const double* ya, int na, const double* xb, const double* yb,
                 int nb, int npt, int nplmax, PolOutput& out) {
    if (!gApartOn || polInstalledSearch() != nullptr || nb > kMaxApartPoints || na < 3 || nb < 3) return false;
    const double xdel = pldels.xdel, ydel = pldels.ydel;
    if (!(xdel > 0.0) || !(ydel > 0.0)) return false;

    // ---- B's box, and the distances below which edges might meet or pieces be dropped
    double bxmin = 0.0, bxmax = 0.0, bymin = 0.0, bymax = 0.0, largestX = 0.0, largestY = 0.0;
    for (int i = 0; i < nb; ++i) {
        if (polIsNull(xb[i])) return false;  // one ring only
        if (i == 0 || xb[i] < bxmin) bxmin = xb[i];
        if (i == 0 || xb[i] > bxmax) bxmax = xb[i];
        if (i == 0 || yb[i] < bymin) bymin = yb[i];
        if (i == 0 || yb[i] > bymax) bymax = yb[i];
        largestX = std::max(largestX, std::fabs(xb[i]));
        largestY = std::max(largestY, std::fabs(yb[i]));
    }
    for (int i = 0; i < na; ++i) {
        if (polIsNull(xa[i])) continue;
        largestX = std::max(largestX, std::fabs(xa[i]));
        largestY = std::max(largestY, std::fabs(ya[i]));
    }
    // The pair test's tolerance never exceeds pairTolerance. Two edges at least `shortest`
    // long (|dx| + |dy|) whose boxes lie `apart` or further from each other cannot meet: a
    // crossing needs the boxes within 200 tolerances, and a collinear pair hands over end
    // points within a few tolerances of both edges.
    const double pairTolerance = 1e-10 * (largestX + largestY);
    const double apart = 1e4 * pairTolerance, shortest = 1e4 * pairTolerance;
    if (!(apart > 0.0) || !std::isfinite(apart)) return false;
    const double noise = 20.0 * std::max(xdel, ydel);
    const double noise2 = noise * noise;

    // Checks one edge as plvseg would take it when nothing of the other polygon cuts it: not
    // dropped as a point, long enough that the store keeps it and that the pair test's
    // reasoning holds.
    auto plainEdge = [&](double x1, double y1, double x2, double y2) {
        const double dx = x2 - x1, dy = y2 - y1;
        const double scale = std::max({std::fabs(x2), std::fabs(y2), std::fabs(x1), std::fabs(y1)});
        if ((dx == 0.0 && dy == 0.0) || polHypotBelow(dx, dy, 1e-12 * scale)) return false;
        if (std::fabs(dx) + std::fabs(dy) < shortest) return false;
        return dx * dx + dy * dy >= noise2;
    };
    // A box across A's boundary fails the walk below at its first edge near B, after the
    // midpoint tests and pieces of every edge before it: the edges too near B are looked for
    // first, in one plain pass over the edges as the strip index lists them (every edge the
    // walk takes is among them; refusing on one the walk would not take only costs the
    // engine's time). The same pass sums their x extents for the strip check below.
    double extentsA = 0.0;
    int edgesA = 0;
    const bool aApart = polForEachEdge(xa, na, [&](int v1, int v2) {
        const double x1 = xa[v1], y1 = ya[v1], x2 = xa[v2], y2 = ya[v2];
        const double gap = std::max({bxmin - std::max(x1, x2), std::min(x1, x2) - bxmax, bymin - std::max(y1, y2),
                                     std::min(y1, y2) - bymax});
        if (!(gap > apart)) return false;
        extentsA += std::fabs(x2 - x1);
        ++edgesA;
        return true;
    });
    if (!aApart) return false;
    // Pieces are numbered from 1, as in the store: at most one per edge of A and of B.
    int numseg = 0;
    if (gSx.size() < (size_t)na + nb + 2) {
        for (std::vector<double>* v : {&gSx, &gSy, &gEx, &gEy}) v->resize((size_t)na + nb + 2);
    }
    auto store = [&](double x1, double y1, double x2, double y2) {
        ++numseg;
        gSx[numseg] = x1;
        gSy[numseg] = y1;
        gEx[numseg] = x2;
        gEy[numseg] = y2;
    };

    // ---- A's pieces: every edge whole, outside B (kept by NOT), in the walk's order
    const double* ax = xa;
    const double* ay = ya;
    const double bRangeLow = plrang.b[0], bRangeHigh = plrang.b[1];
    // Rings of fewer than 3 points are left to the engine.
    auto ringTaken = [](int length) { return length >= 3; };
    const bool aWalked = polWalkRings(ax, ay, na, 0, ringTaken, [&](double& x1, double& y1, double& x2, double& y2) {
        if (!plainEdge(x1, y1, x2, y2)) return false;
        // (The test answers 1 at once for a midpoint left or right of B's range.)
        const double mx = (x1 + x2) / 2.0, my = (y1 + y2) / 2.0;
        if (!(mx < bRangeLow || mx > bRangeHigh) &&
            polPointTestEveryEdge(mx, my, xb, yb, nb, bRangeLow, bRangeHigh) != 1)
            return false;
        store(x1, y1, x2, y2);
        return true;
    });
    if (!aWalked) return false;

    // ---- B's pieces, reversed: all inside A (a new hole) or all outside it (nothing)
    int bEdges = 0;
    const bool bWalked = polWalkRings(xb, yb, nb, 1, ringTaken, [&](double& x1, double& y1, double& x2, double& y2) {
        if (!plainEdge(x1, y1, x2, y2)) return false;
        if (bEdges > kMaxApartPoints) return false;
        gBx1[bEdges] = x1, gBy1[bEdges] = y1, gBx2[bEdges] = x2, gBy2[bEdges] = y2;
        gMidX[bEdges] = (x1 + x2) / 2.0, gMidY[bEdges] = (y1 + y2) / 2.0;
        ++bEdges;
        return true;
    });
    if (!bWalked) return false;
    polPointTestsEveryEdge(gMidX, gMidY, bEdges, ax, ay, na, plrang.a[0], plrang.a[1], gResults);
    int inside = 0, outside = 0;
    for (int e = 0; e < bEdges; ++e) {
        if (gResults[e] == -1) {
            ++inside;
            store(gBx1[e], gBy1[e], gBx2[e], gBy2[e]);
        } else if (gResults[e] == 1) {
            ++outside;
        } else {
            return false;  // on A's boundary
        }
    }
    if (inside > 0 && outside > 0) return false;
    // Each visibility pass fills the other polygon's strip index first when it might not fit,
    // and fails when it does not: the shortcut goes on only when both surely fit.
    // (A's extents and edges were summed in the first pass, in the strip index's order.)
    auto stripsFit = [&](int qn, double qxmin, double qxmax, double extents, int edges) {
        const int strips = std::min(qn, kPolMaxStrips);
        double width = strips > 1 ? (qxmax - qxmin) / (strips - 1) : (qxmax - qxmin);
        if (width <= 0.0) width = 1.0;
        const double mostEntries = extents / width + edges * (0.02 + 2.0);
        return mostEntries * 1.001 + 16.0 < (double)plsize.stripCapacity;
    };
    double extentsB = 0.0;
    int edgesB = 0;
    polForEachEdge(xb, nb, [&](int v1, int v2) {
        extentsB += std::fabs(xb[v2] - xb[v1]);
        ++edgesB;
        return true;
    });
    if (!stripsFit(nb, plrang.b[0], plrang.b[1], extentsB, edgesB) ||
        !stripsFit(na, plrang.a[0], plrang.a[1], extentsA, edgesA))
        return false;
    if (numseg > npt) return false;

    // ---- chaining: every chain must run piece after piece and close on itself
    const double far = 200.0 * xdel, farY = 200.0 * ydel;
    const double zeroLength = std::min(1.5e-6, 100.0 * std::max(xdel, ydel));
    for (int k = 1; k <= numseg; ++k)
        if (polHypotBelow(gEx[k] - gSx[k], gEy[k] - gSy[k], zeroLength)) return false;
    auto coincide = [&](double px, double py, double qx, double qy) {
        return std::fabs(px - qx) <= xdel && std::fabs(py - qy) <= ydel;
    };
    gChainFirst.assign(1, 0);
    gChainCount.assign(1, 0);
    for (int head = 1; head <= numseg;) {
        if ((int)gChainFirst.size() > nplmax) return false;
        int current = head, count = 1;
        for (;;) {
            const int next = current + 1;
            if (next > numseg || !coincide(gSx[next], gSy[next], gEx[current], gEy[current])) break;
            // Running back over the last piece, or repeating the chain's first piece, would
            // change the chain.
            if (std::fabs(gEx[next] - gSx[current]) < xdel && std::fabs(gEy[next] - gSy[current]) < ydel &&
                std::fabs(gSx[next] - gEx[current]) < xdel)
                return false;
            if (coincide(gSx[next], gSy[next], gSx[head], gSy[head]) &&
                coincide(gEx[next], gEy[next], gEx[head], gEy[head]))
                return false;
            current = next;
            ++count;
        }
        if (count > npt) return false;
        if (!(count > 2 && std::fabs(gEx[current] - gSx[head]) <= far && std::fabs(gEy[current] - gSy[head]) <= farY))
            return false;  // open: the engine would look for a start to join
        gChainFirst.push_back(head);
        gChainCount.push_back(count);
        head = current + 1;
    }
    const int chains = (int)gChainFirst.size() - 1;

    // ---- rings: the first one clockwise (the outer ring), every other one a hole in it
    // (Every entry from 1 is written below before it is read.)
    if (gChainArea.size() < (size_t)chains + 1)
        for (std::vector<double>* v : {&gChainArea, &gChainXmin, &gChainXmax, &gChainYmin, &gChainYmax})
            v->resize((size_t)chains + 1);
    for (int c = 1; c <= chains; ++c) {
        const double* rx = gSx.data() + gChainFirst[c];
        const double* ry = gSy.data() + gChainFirst[c];
        const int n = gChainCount[c];
        plringareabox(rx, ry, n, gChainArea[c], gChainXmin, gChainXmax, gChainYmin, gChainYmax, c);
        if (c == 1 ? !(gChainArea[c] > 0.0) : !(gChainArea[c] < 0.0)) return false;
    }
    bool indexed = false;
    for (int c = 2; c <= chains; ++c) {
        // A ring whose box starts left of the outer ring's or right of its right edge is not
        // offered to it; one with a point outside it is not taken.
        if (gChainXmin[c] < gChainXmin[1] || gChainXmin[c] > gChainXmax[1]) return false;
        if (!noPointOutside(c, 1, xdel, ydel, indexed)) return false;
    }

    // ---- output: the outer ring, then each hole after a null point, every ring closed,
    // written where plyout would copy them once the room is known (the ring-length checks as
    // the output stage makes them; when there is no room the engine reports it)
    const int n = gChainCount[1];
    if (n + 1 > npt) return false;
    long long total = n + 1;
    for (int c = 2; c <= chains; ++c) {
        const int m = gChainCount[c];
        if (total + 1 + m + 2 > npt) return false;
        total += 1 + m + 1;
    }
    if (*out.count + 1 >= out.startsSize || out.starts[*out.count] != 1 || total > out.size) return false;
    double* ox = out.x;
    double* oy = out.y;
    auto ring = [&](int c) {
        const int m = gChainCount[c], f = gChainFirst[c];
        std::copy(gSx.begin() + f, gSx.begin() + f + m, ox);
        std::copy(gSy.begin() + f, gSy.begin() + f + m, oy);
        ox[m] = gSx[f];
        oy[m] = gSy[f];
        ox += m + 1;
        oy += m + 1;
    };
    ring(1);
    for (int c = 2; c <= chains; ++c) {
        *ox++ = plnull.value;
        *oy++ = plnull.value;
        ring(c);
    }
    ++*out.count;
    out.starts[*out.count] = (int)(1 + total);
    ++gApartCount;
    return true;
}
