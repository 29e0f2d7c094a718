// Internal stages of the polygon Boolean library: the state blocks, the strip index and
// point tests, the intersections and visibility passes, the segment store and the chaining.
// Only the library and its tests include this header; callers use pol/pol.h.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "pol/pol.h"

// ---------------------------------------------------------------------------- distances
// Whether std::hypot(dx, dy) < limit, decided as that comparison decides it; the root is taken
// only when max(|dx|, |dy|) <= hypot <= |dx| + |dy| leave the answer open.
inline bool polHypotBelow(double dx, double dy, double limit) {
    const double ax = std::fabs(dx), ay = std::fabs(dy);
    if (std::max(ax, ay) >= 1.0000001 * limit) return false;
    if ((ax + ay) * 1.0000001 < limit) return true;
    return std::hypot(dx, dy) < limit;
}

// ---------------------------------------------------------------------------- state blocks
struct PolNullBlock {
    double value = -999.0;
    double tolerance = 0.01;
};
struct PolRangeBlock {
    double originX = 0.0, originY = 0.0;
    double a[4] = {0, 0, 0, 0};  // x min, x max, y min, y max of A (translated)
    double b[4] = {0, 0, 0, 0};  // the same for B
};
struct PolDeltaBlock {
    double xdel = 0.0, ydel = 0.0;
};
struct PolSizeBlock {
    int npt = 0;            // segments in the store; points of one chain or output polygon
    int stripCapacity = 0;  // entries of the strip index
    int nplmax = 0;         // chains
    int numseg = 0;         // segments in the store
};
struct PolStripBlock {
    double width = 0.0;
    int count = 0;
};

extern PolNullBlock plnull;
extern PolRangeBlock plrang;
extern PolDeltaBlock pldels;
extern PolSizeBlock plsize;
extern PolStripBlock qlplst;
extern int gPolMessageLevel;
extern int gPolExtraPoints;

// plisnl without the call: the stages test every point they walk.
inline bool polIsNull(double v) { return std::fabs(v - plnull.value) <= plnull.tolerance; }

constexpr int kPolMaxStrips = 50;
extern int gPolMaxIntersections;  // points of one edge's intersection list (1000)

// ---------------------------------------------------------------------------- measures
// What the drivers ask of a caller's polygon first, in one pass: false when a point that is
// not a null is not a finite number, else true with the area plarea gives and the ranges
// (x min, x max, y min, y max) plmnmx gives.
bool polMeasure(const double* x, const double* y, int n, double& area, double range[4]);
// pltran's copy of a polygon moved by (dx, dy) into (tx, ty), and the copy's area as plarea
// gives it, in one pass.
double polTranslateWithArea(const double* x, const double* y, int n, double dx, double dy, double* tx, double* ty);

// ---------------------------------------------------------------------------- strip index
// Views into the integer work array; entries are numbered from 1 (index 0 unused).
struct StripIndex {
    int* heads = nullptr;   // kPolMaxStrips entries, 0 = none
    int* next = nullptr;    // capacity + 1 entries
    int* first = nullptr;   // first vertex (0-based point index of Q)
    int* second = nullptr;  // second vertex
    int capacity = 0;
};

// Calls visit(v1, v2) for every edge of a polygon with holes, in the order of its points:
// from each point to the next one of its ring, the last point of a ring back to its first.
// Returns false as soon as visit does.
template <class Visit>
bool polForEachEdge(const double* x, int n, Visit visit) {
    int ringStart = 0;
    for (int k = 0; k < n; ++k) {
        if (polIsNull(x[k])) {
            ringStart = k + 1;
            continue;
        }
        const bool closing = k == n - 1 || polIsNull(x[k + 1]);
        // The last point of the array is the ring's end as given; a point before a separator
        // is closed back to the ring's first point.
        const int v1 = k == n - 1 ? ringStart : k;
        const int v2 = k == n - 1 ? k : closing ? ringStart : k + 1;
        if (!visit(v1, v2)) return false;
    }
    return true;
}

// Walks the rings of P as the visibility passes do: each ring of two points or more in the
// direction its orientation and `reverse` give (reverse 0: the first ring clockwise, later
// rings counter-clockwise), edge by edge from its first point, with a closing edge back to
// that point when the ring does not end on it. ring(length) is called before each ring and
// returns false to stop the walk; edge(x1, y1, x2, y2) may move the end point (x2, y2), where
// the next edge then starts, and returns false to stop it. False when stopped. The walk may
// begin at a later ring (from, the point after a null), as it goes on there after the rings
// before it (outer false: that ring is not the first one).
template <class Ring, class Edge>
bool polWalkRings(const double* px, const double* py, int pn, int reverse, Ring ring, Edge edge, int from = 0,
                  bool outer = true) {
    int start = from;
    bool firstRing = outer;
    while (start < pn) {
        int end = start;
        while (end < pn && !polIsNull(px[end])) ++end;
        const int last = end - 1;
        const int length = last - start + 1;
        if (!ring(length)) return false;
        if (length >= 2) {
            double area = 0.0;
            plpare(px + start, py + start, length, plnull.value, plnull.tolerance, area);
            bool forward = (area >= 0 && firstRing) || (area < 0 && !firstRing);
            if (reverse == 1) forward = !forward;
            auto pointAt = [&](int i) { return forward ? start + i : last - i; };
            const double fx = px[pointAt(0)], fy = py[pointAt(0)];
            double cx = fx, cy = fy;
            for (int i = 1; i < length; ++i) {
                double sx = cx, sy = cy, ex = px[pointAt(i)], ey = py[pointAt(i)];
                if (!edge(sx, sy, ex, ey)) return false;
                cx = ex;
                cy = ey;
            }
            if (cx != fx || cy != fy) {
                double sx = cx, sy = cy, ex = fx, ey = fy;
                if (!edge(sx, sy, ex, ey)) return false;
            }
        }
        firstRing = false;
        start = last + 2;
        if (start >= pn - 1) break;
    }
    return true;
}

// Strip number (1-based) of x in the current strip index, clamped to its strip count.
inline int polStripOf(double x, double xmin) {
    const double s = (x - xmin) / qlplst.width + 1.0;
    if (!(s >= 1.0)) return 1;
    if (s >= (double)qlplst.count) return qlplst.count;
    return (int)s;
}
// The strip count and width of the strip index of a polygon (plptsi sets them first).
void polStripSetup(int qn, double qxmin, double qxmax);
// Builds the strip index of Q; iflerr 10 when its entries do not fit.
void plptsi(const double* qx, const double* qy, int qn, double qxmin, double qxmax,
            int& iflerr, StripIndex& index);
// Fills only the strips of Q's strip index that hold some x of [xlow, xhigh] (the others
// stay empty), each as plptsi fills it; the whole index must be known to fit.
void plptsiPart(const double* qx, int qn, double qxmin, double qxmax, double xlow, double xhigh,
                StripIndex& index);
// Tests a point through Q's strip index: -1 inside, 1 outside, 0 on the boundary.
void plptsj(double tx, double ty, const double* qx, const double* qy, int qn, double xdel,
            double ydel, double qxmin, double qxmax, int& result, const StripIndex& index);

// The direct test of one ring (no null points) through buckets of its edges by x: the same
// answers as plptst with the same tolerances, visiting only the edges near the point.
struct RingIndex {
    const double* x = nullptr;
    const double* y = nullptr;
    int n = 0;
    double xdel = 0.0, ydel = 0.0, xmin = 0.0, scale = 1.0;  // scale: buckets to the unit
    int buckets = 1;
    std::vector<int> bucketStart;  // buckets + 1 offsets into edges
    std::vector<int> edges;        // edge k runs from point k to point k + 1 (or 0)
    std::vector<int> edgeFirst, edgeLast, fill;  // scratch of build

    void build(const double* x, const double* y, int n, double xdel, double ydel);
    int test(double tx, double ty) const;
};

// RingIndex answers for the points tested against an outer ring, kept from one ring to the
// next. A test's answer depends only on the ring's edges whose x range holds the point, so
// when the next ring shares the last one's points but for a stretch (the part a cut changed),
// every answer for a point outside the x range of the edges that changed still holds.
// Cutting many boxes out of one polygon tests the same hole points against nearly the same
// outer ring again and again.
class RingTests {
public:
    // A new ring of n points (read until the next begin) and the tolerances of its tests.
    void begin(const double* x, const double* y, int n, double xdel, double ydel);
    // RingIndex::test's answer for the point.
    int test(double tx, double ty);
    // True when no point of the m given tests outside the ring (answer 1).
    bool noneOutside(const double* px, const double* py, int m);

private:
    struct Key {
        unsigned long long x, y;
        bool operator==(const Key& o) const { return x == o.x && y == o.y; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const { return (size_t)(k.x * 0x9E3779B97F4A7C15ull ^ k.y); }
    };
    std::vector<double> lastX_, lastY_;
    double xdel_ = 0.0, ydel_ = 0.0;
    bool haveLast_ = false, indexed_ = false;
    const double* x_ = nullptr;
    const double* y_ = nullptr;
    int n_ = 0;
    RingIndex index_;
    std::vector<int> misses_, near_;
    bool nearValid_ = false;        // near_ lists every edge whose x range meets
    double nearLow_ = 0.0, nearHigh_ = 0.0;  // [nearLow_, nearHigh_]
    // The edges that changed: x range, a height above which their crossing with a vertical
    // never lies, and |ya| + |yb| for the rounding margin.
    struct ChangedEdge {
        double low, high, top, size;
    };
    std::vector<ChangedEdge> changed_;
    std::unordered_map<Key, int, KeyHash> answers_;
};
// The tests the output stage and the shortcut of apart NOTs share for outer rings of n
// points: large rings keep theirs apart from the small ones tested in between.
RingTests& polOuterRingTests(int n);

// ---------------------------------------------------------------------------- segment store
// Four coordinate arrays of `capacity` segments each, numbered from 1 (index 0 unused).
struct SegmentStore {
    double* x1 = nullptr;
    double* y1 = nullptr;
    double* x2 = nullptr;
    double* y2 = nullptr;
    int capacity = 0;
};

// Adds the piece (xa, ya)-(xb, yb) with its visibility code, reconciling boundary pieces
// (code 0) with what the store holds. iflerr 9 when the store is full.
void plsadd(double xa, double ya, double xb, double yb, int visibility, SegmentStore& store,
            int& iflerr);

// ---------------------------------------------------------------------------- intersections
// Intersects P1-P2 with P3-P4: code 0 none, 1 one point (x, y), 2 collinear.
void plsint(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
            double y4, int& code, double& x, double& y);

// ---------------------------------------------------------------------------- edge index
struct PolygonView;
struct PolygonBounds;

// Q's edges in two uniform grids, so that an edge of P meets only the edges of Q near it and
// a point is tested only against the edges above and below it. Edges are numbered in the
// order the strip index lists them (by their first vertex), and each keeps the strips it is
// listed in: the searches through this index hand back exactly what the strip scans do, in
// the same order and with the same repeats, only without visiting the edges that cannot
// meet.
struct EdgeIndex {
    // Per edge: its first and second vertex as the strip index lists them.
    struct Edge {
        double ax, ay, bx, by;
    };
    std::vector<Edge> edges;
    double stripMargin = 0.0;  // the strip index's widening of an edge's x range
    // Cells, columns x rows over the polygon's box from (gridX, gridY), columnScale and
    // rowScale cells to the unit: edge lists of every cell the edge's box touches, cell
    // column * rows + row; edges over too many cells are listed once, after the cells.
    double gridX = 0.0, gridY = 0.0, columnScale = 1.0, rowScale = 1.0;
    int columns = 1, rows = 1;
    std::vector<int> cellStart, cellEdges;
    // Columns, bucketScale to the unit from gridX. wideBands marks the columns that a steep
    // edge touches: a point in any other column that lies beyond the margin of every edge is also
    // beyond every band of the midpoint test (hypot(dx, dy) / |dx| times 1e-10 of the largest
    // coordinate, the ends nudged), so its answer is the parity of the crossings, the same
    // along any path that stays that far from Q.
    double bucketScale = 1.0;
    int buckets = 1;
    std::vector<char> wideBands;
    // Edge lists of every column the edge's x range touches, with the long edges after them,
    // for the midpoint test. Until they are made a test visits the cells of its column; they
    // are made once those visits have cost about what making them costs (listCost: the
    // edges and the column entries their x extents fill, in visited entries), so a pass with
    // few tests never pays for them and one with many pays at most twice.
    mutable bool listed = false;
    mutable double columnWork = 0.0;
    double listCost = 0.0;
    mutable std::vector<int> bucketStart, bucketEdges;
    // Two edges whose boxes lie further apart than this never meet, whatever their lengths.
    double margin = 0.0;
    // An edge of P shorter than this (|dx| + |dy|) is searched through the strips instead:
    // nearly collinear pieces that short can meet edges of Q further away than the margin.
    double shortEdge = 0.0;
    // Scratch of one search.
    mutable std::vector<unsigned> seen;
    mutable unsigned stamp = 0;
    mutable std::vector<int> found;

    // Indexes the edges of Q gathered into `edges` (its strips set up), with the margins and
    // box of its bounds.
    void build(const PolygonBounds& bounds);
    // Slot of v on an axis of count slots from origin, scale slots to the unit, clamped: the
    // same function places the edges and the searches.
    static int slot(double v, double origin, double scale, int count) {
        const double s = (v - origin) * scale;
        if (!(s >= 0.0)) return 0;
        if (s >= (double)count) return count - 1;
        return (int)s;
    }
    bool narrowBandsAt(double x) const { return !wideBands[slot(x, gridX, bucketScale, buckets)]; }
    // Calls visit(edge) once for every edge whose x range may hold x, until visit returns
    // false.
    template <class Visit>
    void forEdgesAt(double x, Visit visit) const;
    void listColumns() const;
    // The strips edge e is listed in (as plptsi lists it).
    void strips(int e, double qxmin, int& firstStrip, int& lastStrip) const {
        const Edge& d = edges[e];
        firstStrip = polStripOf(std::min(d.ax, d.bx) - stripMargin, qxmin);
        lastStrip = polStripOf(std::max(d.ax, d.bx) + stripMargin, qxmin);
    }
};

template <class Visit>
void EdgeIndex::forEdgesAt(double x, Visit visit) const {
    if (!listed && columnWork < listCost) {
        // A few tests visit the cells of their column (which follow one another) and the long
        // edges; an edge over several rows is handed over once.
        const int column = slot(x, gridX, columnScale, columns);
        if (++stamp == 0) {
            std::fill(seen.begin(), seen.end(), 0);
            stamp = 1;
        }
        const int longList = columns * rows;
        for (int list : {column, columns}) {
            const int first = list == columns ? cellStart[longList] : cellStart[column * rows];
            const int last = list == columns ? cellStart[longList + 1] : cellStart[(column + 1) * rows];
            columnWork += last - first + 1;
            for (int i = first; i < last; ++i) {
                const int e = cellEdges[i];
                const Edge& d = edges[e];
                // An edge whose x range misses x counts for nothing: passed over unmarked.
                if ((d.ax < x && d.bx < x) || (d.ax > x && d.bx > x) || seen[e] == stamp) continue;
                seen[e] = stamp;
                if (!visit(d)) return;
            }
        }
        return;
    }
    if (!listed) listColumns();
    const int bucket = slot(x, gridX, bucketScale, buckets);
    for (int list : {bucket, buckets})
        for (int i = bucketStart[list]; i < bucketStart[list + 1]; ++i)
            if (!visit(edges[bucketEdges[i]])) return;
}

// Polygons of fewer points than this search the other one through the strips, and a segment
// store of fewer pieces is scanned whole: indexing costs more than those few searches (0
// indexes always; tests use that).
void polSetIndexThreshold(int points);
int polIndexThreshold();
// Makes the midpoint test's column lists at the first test of every pass (tests), instead of
// once the tests have visited about as many entries as the lists hold.
void polSetColumnListsAtOnce(bool atOnce);

// What the library's own searches know of Q beyond its x range, to pass over the edges and
// points that cannot meet it without testing them.
struct PolygonBounds {
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;  // the box of Q's edges
    // An edge whose box lies further than this from an edge of Q never meets it, unless it is
    // shorter (|dx| + |dy|) than shortEdge: see EdgeIndex.
    double margin = 0.0, shortEdge = 0.0;
    // A point further above or below Q than reach times the largest of its own |x|, |y| and
    // largest lies outside Q and off its boundary.
    double reach = 0.0, largest = 0.0;
    double widest = 0.0;  // the largest |x| or |y| of P and Q
    // The sum of the x extents of Q's edges and their count, which bound the entries of its
    // strip index.
    double extents = 0.0;
    int edgeCount = 0;
};

// The polygon Q with its strip index, as the visibility passes see it.
struct PolygonView {
    const double* x = nullptr;
    const double* y = nullptr;
    int n = 0;
    double xmin = 0.0, xmax = 0.0;
    StripIndex* index = nullptr;
    const EdgeIndex* edges = nullptr;     // null: the strip scans
    const PolygonBounds* bounds = nullptr;  // null: every edge and point is tested
};

// Intersections of one edge with Q, appended to (ix, iy) from `count`, at most `maxCount`:
// through the edge index when Q has one, else through the strips.
void plintr(double x1, double y1, double x2, double y2, const PolygonView& q, double* ix,
            double* iy, int& count, int maxCount, int& iflerr);
// Fills Q's strip index when the pass left it for the first search that needs it.
void polStripsReady(const PolygonView& q);
// The plain search: every edge listed in the strips the edge spans, strip by strip.
void plintrStrips(double x1, double y1, double x2, double y2, const PolygonView& q, double* ix,
                  double* iy, int& count, int maxCount, int& iflerr);
// The midpoint test of the visibility passes: plptsj's answer, through the edge index when Q
// has one.
int polPointTest(double tx, double ty, const PolygonView& q);

// plptsj's answer for Q without its strip index: every edge of Q is handed to the test (for
// a Q of a few points, or a single test).
int polPointTestEveryEdge(double tx, double ty, const double* qx, const double* qy, int qn,
                          double qxmin, double qxmax);

// The same with Q's edges listed (edge e from point first[e] to point second[e], as
// polForEachEdge hands them over, in its order).
void polPointTestsListed(const double* tx, const double* ty, int count, const double* qx, const double* qy,
                         const int* first, const int* second, int edges, double qxmin, double qxmax, int* results);
// The same for several points at once (results[i] for point i), visiting Q's edges once.
void polPointTestsEveryEdge(const double* tx, const double* ty, int count, const double* qx, const double* qy,
                            int qn, double qxmin, double qxmax, int* results);

// The searches the visibility passes use. Tests install the plain strip scans as the
// reference and compare the results with the library's own (null restores those).
struct PolSearch {
    void (*intersections)(double x1, double y1, double x2, double y2, const PolygonView& q,
                          double* ix, double* iy, int& count, int maxCount, int& iflerr);
    int (*pointTest)(double tx, double ty, const PolygonView& q);
};
void polSetSearch(const PolSearch* search);
// The searches installed by polSetSearch (null: the library's own, which index the other
// polygon and the segment store; installed ones scan).
const PolSearch* polInstalledSearch();
// Cuts one edge at Q, classifies its pieces and stores the wanted ones. The end point may be
// replaced by a merged intersection point.
void plvseg(double& x1, double& y1, double& x2, double& y2, const PolygonView& q, int wanted,
            SegmentStore& store, int& iflerr);
// Walks every ring of P against Q (whose strip index is built first).
void plpvis(int wanted, const double* px, const double* py, int pn, PolygonView& q, int reverse,
            SegmentStore& store, int& iflerr);

// ---------------------------------------------------------------------------- chaining
// The output arrays of one operation.
struct PolOutput {
    int* count = nullptr;
    int* starts = nullptr;  // iptarr
    int startsSize = 0;
    double* x = nullptr;
    double* y = nullptr;
    int size = 0;
};

// Appends one polygon of n points.
void plyout(const double* x, const double* y, int n, PolOutput& out, int& iflerr);

// The chaining tables: integer views carved from iwk, doubles held by the library.
struct ChainTables {
    int* link = nullptr;       // npt + 1
    int* first = nullptr;      // nplmax + 1
    int* count = nullptr;      // nplmax + 1
    int* ringStart = nullptr;  // nplmax + 1
    int* innerList = nullptr;  // nplmax + 1
    int* holeList = nullptr;   // nplmax + 1
    double* ringArea = nullptr;  // nplmax + 1
    double* bufferX = nullptr;   // npt + 1
    double* bufferY = nullptr;
};

// NOT of B from A when B lies apart from every edge of A: inside A away from its edges (B
// becomes one more hole) or outside it (A stays as it is). It writes exactly what the pieces,
// the chaining and the output stage would write for such a pair, without cutting or
// classifying A's edges against B one by one. Called by plbool on the snapped copies before
// the visibility passes; false (output left for the engine to overwrite) for every pair it
// cannot vouch for: B touching A's edges or of more than a few points, A's rings not already
// clockwise outer ring and counter-clockwise holes, pieces the store or the chaining would
// drop, merge or join, a hole outside the outer ring, a result that does not fit.
bool polNotApart(const double* xa, const double* ya, int na, const double* xb, const double* yb,
                 int nb, int npt, int nplmax, PolOutput& out);
// The shortcut is on unless turned off (the tests compare it with the full engine); it is
// never taken while a plain search is installed.
void polSetApartShortcut(bool on);
// NOT operations the shortcut has answered since the program started.
long long polApartShortcutCount();
// What the shortcut finds of A alone is kept for the next NOT on the same A (or on it with
// rings added), unless turned off (the tests compare the two); the times it was kept. Small
// polygons of one ring keep theirs by their points, many at once, and under other
// tolerances too while no step of the analysis comes near acting under them.
void polSetApartKeep(bool on);
long long polApartKeptCount();
// Forgets the analyses of small polygons kept so far (PSpolyNot starts each call afresh, so
// one call's pieces never serve the next).
void polForgetKeptPieces();

// The bounding box of the ring of n points, entry c of the four box tables.
inline void plringbox(const double* x, const double* y, int n, std::vector<double>& xmin, std::vector<double>& xmax,
                      std::vector<double>& ymin, std::vector<double>& ymax, int c) {
    const auto [xlo, xhi] = std::minmax_element(x, x + n);
    const auto [ylo, yhi] = std::minmax_element(y, y + n);
    xmin[c] = *xlo;
    xmax[c] = *xhi;
    ymin[c] = *ylo;
    ymax[c] = *yhi;
}

// plpare's signed area of a ring of n points (1 or more) and plringbox's box of it, entry c
// of the box tables, in one pass: the area's terms in plpare's order, each least value the
// first of its equals and each greatest the last, as std::minmax_element picks them. A ring
// holding a null point is left to the two routines.
inline void plringareabox(const double* x, const double* y, int n, double& area, std::vector<double>& xmin,
                          std::vector<double>& xmax, std::vector<double>& ymin, std::vector<double>& ymax, int c) {
    double total = 0.0, xlo = x[0], xhi = x[0], ylo = y[0], yhi = y[0];
    bool nulls = false;
    for (int k = 0; k < n; ++k) {
        const int next = k + 1 < n ? k + 1 : 0;
        const double xk = x[k], yk = y[k];
        nulls = nulls || !(std::fabs(xk - plnull.value) > plnull.tolerance);
        total += (x[next] - xk) * (y[next] + yk) / 2.0;
        if (xk < xlo) xlo = xk;
        if (!(xk < xhi)) xhi = xk;
        if (yk < ylo) ylo = yk;
        if (!(yk < yhi)) yhi = yk;
    }
    if (nulls) {
        plpare(x, y, n, plnull.value, plnull.tolerance, area);
        plringbox(x, y, n, xmin, xmax, ymin, ymax, c);
        return;
    }
    area = total;
    xmin[c] = xlo;
    xmax[c] = xhi;
    ymin[c] = ylo;
    ymax[c] = yhi;
}

// Links the stored segments into rings, sorts them into outer rings and holes and writes
// them out.
// The chains of plmerg while open ones are joined (1-based; first 0: a chain taken into
// another).
struct OpenChains {
    const double *sx, *sy, *ex, *ey;  // segment starts and ends
    int* link;                        // next segment of a chain, -1 at its last
    int* first;
    int* count;
    int* last;
    char* closed;
    int numply;
    double far, farY;  // the joining distance: strictly nearer on both axes
};
// Joins open chains end to start in up to two passes, each chain with the first later chain
// whose start lies near its end or whose end lies near its start (the second pass joins at
// the end of the segment before the last). With indexed, passes over many open chains find
// the candidates through their points; the joins are those of the plain scan.
void polJoinOpenChains(OpenChains& chains, bool indexed);
// Open chains from which a pass finds candidates through their points.
constexpr int kOpenChainsInCells = 8;
// Islands and holes of one outer ring from which each hole looks at nearby islands only.
constexpr int kIslandsInCells = 8;
// Rings of one chaining from which outer rings find the rings they may hold in cells.
constexpr int kRingsInCells = 64;
void plmerg(SegmentStore& store, ChainTables& tables, int npt, int nplmax, PolOutput& out,
            int& iflerr);
