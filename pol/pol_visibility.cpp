// Intersections and visibility: every edge of one polygon is cut where it meets the other
// polygon, each piece is classified by its midpoint (inside, outside, on the boundary), and
// the wanted pieces go to the segment store.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "pol/pol_internal.h"

namespace {
// Intersection list of the edge being cut: the intersections plus the edge's end points,
// then the same points in order along the edge, merged.
std::vector<double> gCutX, gCutY, gAlongX, gAlongY;
std::vector<int> gOrder;
// The edge index and bounds of the polygon being walked against, rebuilt by every pass.
EdgeIndex gEdgeIndex;
PolygonBounds gBounds;
// The searches tests put in place of the library's own (null: none).
const PolSearch* gSearch = nullptr;

// One edge of Q met by an edge of P: the points the pair test appends for it.
struct Meeting {
    int edge = 0;
    int firstStrip = 0, lastStrip = 0;
    int points = 0;
    double x[2] = {0.0, 0.0}, y[2] = {0.0, 0.0};
};
std::vector<Meeting> gMeetings;

// Set by the library's own search when no edge of Q comes within the margin of the edge
// searched. Along a run of such edges the midpoint test cannot change its answer: the path
// between two midpoints stays further from Q than any test's band, so plvseg hands the last
// answer on instead of testing again (the bounds say whether the bands stay that narrow).
bool gSearchClear = false;
// The polygon whose strip index waits for its first search (null: none waits), and the x
// range of the polygon walked against it: every search and test of the pass stays within it.
const PolygonView* gPendingStrips = nullptr;
double gWalkedXmin = 0.0, gWalkedXmax = 0.0;
struct LastTest {
    const PolygonView* view = nullptr;
    bool clear = false;
    int result = 0;
} gLast;

void tooManyIntersections(const char* routine, int& iflerr) {
    std::fprintf(stderr, "%s: max of %4d intersections in 1 seg exceeded\n", routine,
                 gPolMaxIntersections);
    iflerr = kPolTooManyIntersections;
}
}  // namespace

// ---------------------------------------------------------------------------- two segments
void plsint(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
            double y4, int& code, double& x, double& y) {
    code = 0;
    const double ex = 1e-10 * std::max({std::fabs(x1), std::fabs(x2), std::fabs(x3), std::fabs(x4)});
    const double ey = 1e-10 * std::max({std::fabs(y1), std::fabs(y2), std::fabs(y3), std::fabs(y4)});
    const double e = ex + ey;
    if (e == 0.0) return;
    const double d1x = x2 - x1, d1y = y2 - y1, l1 = std::fabs(d1x) + std::fabs(d1y);
    if (l1 <= e) return;
    const double d2x = x4 - x3, d2y = y4 - y3, l2 = std::fabs(d2x) + std::fabs(d2y);
    if (l2 <= e) return;

    // The parameter runs along the shorter segment.
    double sx, sy, sdx, sdy, sl, lx, ly, ldx, ldy, ll;
    if (l1 / l2 > 1.0) {
        sx = x3, sy = y3, sdx = d2x, sdy = d2y, sl = l2;
        lx = x1, ly = y1, ldx = d1x, ldy = d1y, ll = l1;
    } else {
        sx = x1, sy = y1, sdx = d1x, sdy = d1y, sl = l1;
        lx = x3, ly = y3, ldx = d2x, ldy = d2y, ll = l2;
    }
    const double c1 = ldx * (sy - ly) - ldy * (sx - lx);
    const double c2 = ldx * (sy + sdy - ly) - ldy * (sx + sdx - lx);
    if (std::fabs(c1) <= ll * e && std::fabs(c2) < ll * e) {
        code = 2;
        return;
    }
    const double den = sdx * ldy - sdy * ldx;
    if (den == 0.0) return;
    const double s = l1 * l2 / std::fabs(den);
    double t = c1 / den;
    const double tolerance = e * s / sl;
    if (!(-tolerance < t && t < 1.0 + tolerance)) return;
    t = std::clamp(t, 0.0, 1.0);
    double px = sx + t * sdx, py = sy + t * sdy;
    const double tx = ex * s, ty = ey * s;
    const double lxmin = std::min(lx, lx + ldx), lxmax = std::max(lx, lx + ldx);
    const double lymin = std::min(ly, ly + ldy), lymax = std::max(ly, ly + ldy);
    if (px < lxmin - tx || px > lxmax + tx || py < lymin - ty || py > lymax + ty) return;
    px = std::clamp(px, lxmin, lxmax);
    py = std::clamp(py, lymin, lymax);
    if (s >= 200.0) {
        // Nearly parallel: the point must also lie on the short segment.
        const double sxmin = std::min(sx, sx + sdx), sxmax = std::max(sx, sx + sdx);
        const double symin = std::min(sy, sy + sdy), symax = std::max(sy, sy + sdy);
        if (px < sxmin - ex || px > sxmax + ex || py < symin - ey || py > symax + ey) return;
    }
    code = 1;
    x = px;
    y = py;
}

// ---------------------------------------------------------------------------- one edge
void polSetSearch(const PolSearch* search) { gSearch = search; }
const PolSearch* polInstalledSearch() { return gSearch; }

namespace {
// The strip scan. With bounds, an edge of Q whose box lies beyond the margin of a long edge's
// box is passed over: the pair test would give it nothing.
void stripScan(double x1, double y1, double x2, double y2, const PolygonView& q, double* ix, double* iy,
               int& count, int maxCount, int& iflerr, const PolygonBounds* bounds) {
    if ((x1 < q.xmin && x2 < q.xmin) || (x1 > q.xmax && x2 > q.xmax)) return;
    int s1 = polStripOf(x1, q.xmin), s2 = polStripOf(x2, q.xmin);
    if (s1 > s2) std::swap(s1, s2);
    polStripsReady(q);
    const StripIndex& index = *q.index;
    auto append = [&](double x, double y) {
        if (count >= maxCount) {
            tooManyIntersections("PLINTR", iflerr);
            return false;
        }
        ix[count] = x;
        iy[count] = y;
        ++count;
        return true;
    };
    const bool alongY = std::fabs(x1 - x2) < std::fabs(y1 - y2);
    const double low = alongY ? std::min(y1, y2) : std::min(x1, x2);
    const double high = alongY ? std::max(y1, y2) : std::max(x1, x2);
    const bool reject = bounds != nullptr && std::fabs(x2 - x1) + std::fabs(y2 - y1) >= bounds->shortEdge;
    const double margin = bounds != nullptr ? bounds->margin : 0.0;
    const double lx = std::min(x1, x2) - margin, hx = std::max(x1, x2) + margin;
    const double ly = std::min(y1, y2) - margin, hy = std::max(y1, y2) + margin;
    for (int s = s1; s <= s2; ++s) {
        for (int e = index.heads[s - 1]; e != 0; e = index.next[e]) {
            const int a = index.first[e], b = index.second[e];
            if (reject) {
                const double ax = q.x[a], bx = q.x[b], ay = q.y[a], by = q.y[b];
                if (std::max(ax, bx) < lx || std::min(ax, bx) > hx || std::max(ay, by) < ly || std::min(ay, by) > hy)
                    continue;
            }
            int code = 0;
            double x = 0.0, y = 0.0;
            plsint(x1, y1, x2, y2, q.x[a], q.y[a], q.x[b], q.y[b], code, x, y);
            if (code == 1) {
                if (!append(x, y)) return;
            } else if (code == 2) {
                for (int v : {a, b}) {
                    double c = alongY ? q.y[v] : q.x[v];
                    if (c >= low && c <= high && !append(q.x[v], q.y[v])) return;
                }
            }
        }
    }
}
}  // namespace

void plintrStrips(double x1, double y1, double x2, double y2, const PolygonView& q, double* ix,
                  double* iy, int& count, int maxCount, int& iflerr) {
    stripScan(x1, y1, x2, y2, q, ix, iy, count, maxCount, iflerr, nullptr);
}

void plintr(double x1, double y1, double x2, double y2, const PolygonView& q, double* ix,
            double* iy, int& count, int maxCount, int& iflerr) {
    if (gSearch != nullptr) {
        gSearch->intersections(x1, y1, x2, y2, q, ix, iy, count, maxCount, iflerr);
        return;
    }
    if ((x1 < q.xmin && x2 < q.xmin) || (x1 > q.xmax && x2 > q.xmax)) return;
    const PolygonBounds* bounds = q.bounds;
    const bool shortEdge = bounds != nullptr && std::fabs(x2 - x1) + std::fabs(y2 - y1) < bounds->shortEdge;
    // A long edge whose box lies beyond the margin above or below Q meets none of its edges.
    if (bounds != nullptr && !shortEdge &&
        (std::max(y1, y2) < bounds->ymin - bounds->margin || std::min(y1, y2) > bounds->ymax + bounds->margin)) {
        gSearchClear = true;
        return;
    }
    const EdgeIndex* index = q.edges;
    if (index == nullptr || shortEdge) {
        stripScan(x1, y1, x2, y2, q, ix, iy, count, maxCount, iflerr, bounds);
        return;
    }
    // The edges of Q listed in the edge's strips whose boxes come near the edge's box.
    const EdgeIndex& g = *index;
    const double lx = std::min(x1, x2) - g.margin, hx = std::max(x1, x2) + g.margin;
    const double ly = std::min(y1, y2) - g.margin, hy = std::max(y1, y2) + g.margin;
    const int c0 = EdgeIndex::slot(lx, g.gridX, g.columnScale, g.columns);
    const int c1 = EdgeIndex::slot(hx, g.gridX, g.columnScale, g.columns);
    const int r0 = EdgeIndex::slot(ly, g.gridY, g.rowScale, g.rows);
    const int r1 = EdgeIndex::slot(hy, g.gridY, g.rowScale, g.rows);
    g.found.clear();
    const EdgeIndex::Edge* edges = g.edges.data();
    auto near = [&](int e) {
        const EdgeIndex::Edge& d = edges[e];
        return !(std::max(d.ax, d.bx) < lx || std::min(d.ax, d.bx) > hx || std::max(d.ay, d.by) < ly ||
                 std::min(d.ay, d.by) > hy);
    };
    if (c0 == c1 && r0 == r1) {
        // One cell lists each edge once.
        const int cell = c0 * g.rows + r0;
        for (int i = g.cellStart[cell]; i < g.cellStart[cell + 1]; ++i)
            if (near(g.cellEdges[i])) g.found.push_back(g.cellEdges[i]);
    } else {
        if (++g.stamp == 0) {
            std::fill(g.seen.begin(), g.seen.end(), 0);
            g.stamp = 1;
        }
        for (int c = c0; c <= c1; ++c)
            for (int r = r0; r <= r1; ++r) {
                const int cell = c * g.rows + r;
                for (int i = g.cellStart[cell]; i < g.cellStart[cell + 1]; ++i) {
                    const int e = g.cellEdges[i];
                    if (g.seen[e] == g.stamp) continue;
                    g.seen[e] = g.stamp;
                    if (near(e)) g.found.push_back(e);
                }
            }
    }
    // The long edges are listed in no cell.
    const int longList = g.columns * g.rows;
    for (int i = g.cellStart[longList]; i < g.cellStart[longList + 1]; ++i)
        if (near(g.cellEdges[i])) g.found.push_back(g.cellEdges[i]);
    if (g.found.empty()) {
        gSearchClear = true;
        return;
    }
    int s1 = polStripOf(x1, q.xmin), s2 = polStripOf(x2, q.xmin);
    if (s1 > s2) std::swap(s1, s2);

    // Each pair once; the points go out as the strip scan appends them: strip by strip, each
    // strip's edges from the last listed to the first, an edge again in every strip it shares.
    std::sort(g.found.begin(), g.found.end(), std::greater<int>());
    const bool alongY = std::fabs(x1 - x2) < std::fabs(y1 - y2);
    const double low = alongY ? std::min(y1, y2) : std::min(x1, x2);
    const double high = alongY ? std::max(y1, y2) : std::max(x1, x2);
    gMeetings.clear();
    for (int e : g.found) {
        Meeting m;
        g.strips(e, q.xmin, m.firstStrip, m.lastStrip);
        if (m.lastStrip < s1 || m.firstStrip > s2) continue;  // never listed where the edge runs
        const EdgeIndex::Edge& d = edges[e];
        int code = 0;
        double x = 0.0, y = 0.0;
        plsint(x1, y1, x2, y2, d.ax, d.ay, d.bx, d.by, code, x, y);
        m.edge = e;
        if (code == 1) {
            m.x[0] = x;
            m.y[0] = y;
            m.points = 1;
        } else if (code == 2) {
            for (int v = 0; v < 2; ++v) {
                const double vx = v == 0 ? d.ax : d.bx, vy = v == 0 ? d.ay : d.by;
                const double c = alongY ? vy : vx;
                if (c >= low && c <= high) {
                    m.x[m.points] = vx;
                    m.y[m.points] = vy;
                    ++m.points;
                }
            }
        }
        if (m.points > 0) gMeetings.push_back(m);
    }
    for (int s = s1; s <= s2; ++s) {
        for (const Meeting& m : gMeetings) {
            if (m.firstStrip > s || m.lastStrip < s) continue;
            for (int p = 0; p < m.points; ++p) {
                if (count >= maxCount) {
                    tooManyIntersections("PLINTR", iflerr);
                    return;
                }
                ix[count] = m.x[p];
                iy[count] = m.y[p];
                ++count;
            }
        }
    }
}

void plvseg(double& x1, double& y1, double& x2, double& y2, const PolygonView& q, int wanted,
            SegmentStore& store, int& iflerr) {
    if (polIsNull(x1) || polIsNull(x2)) return;
    if (gSearch == nullptr && (std::max(x1, x2) < q.xmin || std::min(x1, x2) > q.xmax)) {
        // Wholly left or right of Q: the search below finds nothing, and the midpoint, which
        // lies between the ends, tests outside Q (1) whichever way the test is made. The same
        // steps as below for an edge without a cut, without the calls.
        gSearchClear = false;
        gLast.clear = false;
        const double dx = x2 - x1, dy = y2 - y1;
        const double scale = std::max({std::fabs(x2), std::fabs(y2), std::fabs(x1), std::fabs(y1)});
        if ((dx == 0.0 && dy == 0.0) || polHypotBelow(dx, dy, 1e-12 * scale)) return;
        gLast = {&q, false, 1};
        if (wanted == 1) plsadd(x1, y1, x2, y2, 1, store, iflerr);
        return;
    }
    const int maxCount = gPolMaxIntersections;
    if ((int)gCutX.size() != maxCount) {
        gCutX.assign(maxCount, 0.0);
        gCutY.assign(maxCount, 0.0);
        gAlongX.assign(maxCount, 0.0);
        gAlongY.assign(maxCount, 0.0);
        gOrder.assign(maxCount, 0);
    }
    int count = 0;
    gSearchClear = false;
    plintr(x1, y1, x2, y2, q, gCutX.data(), gCutY.data(), count, maxCount, iflerr);
    const bool clear = gSearchClear && q.edges != nullptr;
    const bool handOn = clear && gLast.clear && gLast.view == &q;
    gLast.clear = false;
    if (iflerr) return;
    if (count == 0) {
        // No cut: the edge is one piece, unless its ends merge into one point.
        const double dx = x2 - x1, dy = y2 - y1;
        const double scale = std::max({std::fabs(x2), std::fabs(y2), std::fabs(x1), std::fabs(y1)});
        if ((dx == 0.0 && dy == 0.0) || polHypotBelow(dx, dy, 1e-12 * scale)) return;
        const double mx = (x1 + x2) / 2.0, my = (y1 + y2) / 2.0;
        const int result = handOn && q.edges->narrowBandsAt(mx)
                               ? gLast.result
                               : gSearch != nullptr ? gSearch->pointTest(mx, my, q) : polPointTest(mx, my, q);
        gLast = {&q, clear && result != 0, result};
        if (result == wanted || result == 0) plsadd(x1, y1, x2, y2, result, store, iflerr);
        return;
    }
    if (count + 2 > maxCount) {
        tooManyIntersections("PLVSEG", iflerr);
        return;
    }
    gCutX[count] = x1;
    gCutY[count] = y1;
    gCutX[count + 1] = x2;
    gCutY[count + 1] = y2;
    count += 2;

    // Sort along the edge's longer extent, in the edge's direction (stable).
    int* order = gOrder.data();
    for (int i = 0; i < count; ++i) order[i] = i;
    const bool alongX = std::fabs(y1 - y2) <= std::fabs(x1 - x2);
    const double* key = alongX ? gCutX.data() : gCutY.data();
    const bool ascending = alongX ? (x2 >= x1) : (y2 >= y1);
    // Insertion sort: the lists are short, and equal keys keep their order as in a stable sort.
    for (int i = 1; i < count; ++i) {
        const int moving = order[i];
        int j = i;
        while (j > 0 && (ascending ? key[moving] < key[order[j - 1]] : key[moving] > key[order[j - 1]])) {
            order[j] = order[j - 1];
            --j;
        }
        order[j] = moving;
    }
    double* px = gAlongX.data();
    double* py = gAlongY.data();
    int m = 0;
    for (int i = 0; i < count; ++i) {
        double x = gCutX[order[i]], y = gCutY[order[i]];
        if (m > 0) {
            const double dx = x - px[m - 1], dy = y - py[m - 1];
            double scale = std::max({std::fabs(x), std::fabs(y), std::fabs(px[m - 1]),
                                     std::fabs(py[m - 1])});
            if ((dx == 0.0 && dy == 0.0) || polHypotBelow(dx, dy, 1e-12 * scale)) continue;
        }
        px[m] = x;
        py[m] = y;
        ++m;
    }
    if (m < 2) return;
    x1 = px[m - 2];
    y1 = py[m - 2];
    x2 = px[m - 1];
    y2 = py[m - 1];

    for (int j = 1; j < m; ++j) {
        double mx = (px[j - 1] + px[j]) / 2.0, my = (py[j - 1] + py[j]) / 2.0;
        const int result = gSearch != nullptr ? gSearch->pointTest(mx, my, q) : polPointTest(mx, my, q);
        if (result == wanted || result == 0) {
            plsadd(px[j - 1], py[j - 1], px[j], py[j], result, store, iflerr);
            if (iflerr) return;
        }
    }
}

// ---------------------------------------------------------------------------- one polygon
namespace {
// Q's bounds as P's edges will search it, in one pass over Q's edges; with an index, the
// edges are gathered into it on the way.
void measureBounds(const double* px, const double* py, int pn, const PolygonView& q, PolygonBounds& bounds,
                   EdgeIndex* index) {
    double largestX = 0.0, largestY = 0.0, walkedXmin = HUGE_VAL, walkedXmax = -HUGE_VAL;
    for (int i = 0; i < pn; ++i) {
        if (polIsNull(px[i])) continue;
        largestX = std::max(largestX, std::fabs(px[i]));
        largestY = std::max(largestY, std::fabs(py[i]));
        walkedXmin = std::min(walkedXmin, px[i]);
        walkedXmax = std::max(walkedXmax, px[i]);
    }
    gWalkedXmin = walkedXmin;
    gWalkedXmax = walkedXmax;
    // The on-boundary band of a point's test against an edge is hypot(dx, dy) / |dx| times
    // 1e-10 of the largest coordinate involved: steep edges widen it.
    double steepest = 1.0, extents = 0.0;
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
    int edgeCount = 0;
    const double* qx = q.x;
    const double* qy = q.y;
    EdgeIndex::Edge* gathered = nullptr;
    if (index != nullptr) {
        index->edges.resize((size_t)std::max(q.n, 0));
        gathered = index->edges.data();
    }
    polForEachEdge(qx, q.n, [&](int v1, int v2) {
        const double ax = qx[v1], ay = qy[v1], bx = qx[v2], by = qy[v2];
        const double dx = std::fabs(bx - ax), dy = std::fabs(by - ay);
        if (dx > 0.0 && dx + dy > steepest * dx) steepest = (dx + dy) / dx;
        extents += dx;
        const double lowX = std::min(ax, bx), highX = std::max(ax, bx);
        const double lowY = std::min(ay, by), highY = std::max(ay, by);
        if (edgeCount == 0) {
            xmin = lowX, xmax = highX, ymin = lowY, ymax = highY;
        } else {
            xmin = std::min(xmin, lowX), xmax = std::max(xmax, highX);
            ymin = std::min(ymin, lowY), ymax = std::max(ymax, highY);
        }
        if (gathered) gathered[edgeCount] = {ax, ay, bx, by};
        ++edgeCount;
        return true;
    });
    if (index != nullptr) index->edges.resize((size_t)edgeCount);
    const double qX = std::max(std::fabs(xmin), std::fabs(xmax)), qY = std::max(std::fabs(ymin), std::fabs(ymax));
    bounds.extents = extents;
    bounds.edgeCount = edgeCount;
    bounds.xmin = xmin;
    bounds.xmax = xmax;
    bounds.ymin = ymin;
    bounds.ymax = ymax;
    // Tolerances of the pair test grow with the coordinates (1e-10 of the largest |x| plus the
    // largest |y| of both segments): no pair further apart than 400 of those meets.
    const double pairTolerance = 1e-10 * (std::max(largestX, qX) + std::max(largestY, qY));
    bounds.margin = 400.0 * pairTolerance;
    bounds.shortEdge = 1e4 * pairTolerance;
    bounds.reach = 4e-10 * steepest + 1e-12;
    bounds.largest = std::max(qX, qY);
    bounds.widest = std::max({largestX, largestY, qX, qY});
}
}  // namespace

void polStripsReady(const PolygonView& q) {
    if (gPendingStrips != &q) return;
    gPendingStrips = nullptr;
    // Only the strips the walked polygon can reach are filled. Its edges, the points where
    // they are cut and the midpoints tested lie within its x range but for the pair test's
    // tolerance (a few 1e-10 of the coordinates): one strip width and 1e-6 of the coordinates
    // beyond it hold them all. The index surely fits (the pass checked), so filling part of
    // it cannot change whether it fits; each strip lists its edges in the full index's order.
    int iflerr = 0;
    polStripSetup(q.n, q.xmin, q.xmax);
    const double slack = qlplst.width + 1e-6 * (std::fabs(gWalkedXmin) + std::fabs(gWalkedXmax) +
                                                std::fabs(q.xmin) + std::fabs(q.xmax));
    if (!(slack < 1e300)) {
        plptsi(q.x, q.y, q.n, q.xmin, q.xmax, iflerr, *q.index);
        return;
    }
    plptsiPart(q.x, q.n, q.xmin, q.xmax, gWalkedXmin - slack, gWalkedXmax + slack, *q.index);
}

void plpvis(int wanted, const double* px, const double* py, int pn, PolygonView& q, int reverse,
            SegmentStore& store, int& iflerr) {
    iflerr = 0;
    q.edges = nullptr;
    q.bounds = nullptr;
    gPendingStrips = nullptr;
    const bool indexed = gSearch == nullptr && pn >= polIndexThreshold();
    if (gSearch == nullptr) measureBounds(px, py, pn, q, gBounds, indexed ? &gEdgeIndex : nullptr);
    // The strip index is filled now when it might not fit (that is an error before any edge
    // is walked); otherwise when a search first needs it, if one does.
    polStripSetup(q.n, q.xmin, q.xmax);
    const double width = qlplst.width;
    const double mostEntries = gBounds.extents / width + gBounds.edgeCount * (0.02 + 2.0);
    if (gSearch == nullptr && mostEntries * 1.001 + 16.0 < (double)q.index->capacity) {
        gPendingStrips = &q;
    } else {
        plptsi(q.x, q.y, q.n, q.xmin, q.xmax, iflerr, *q.index);
        if (iflerr) return;
    }
    struct Forget {
        ~Forget() { gPendingStrips = nullptr; }
    } forget;
    if (gSearch == nullptr) q.bounds = &gBounds;
    if (indexed) {
        gEdgeIndex.build(gBounds);
        q.edges = &gEdgeIndex;
    }
    polWalkRings(
        px, py, pn, reverse,
        [&](int) {
            gLast.clear = false;  // each ring starts with a test
            return true;
        },
        [&](double& x1, double& y1, double& x2, double& y2) {
            plvseg(x1, y1, x2, y2, q, wanted, store, iflerr);
            return iflerr == 0;
        });
}
