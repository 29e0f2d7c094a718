// The edge index of a polygon: its edges in a uniform grid of cells for the intersection
// search and in columns for the midpoint test, each edge keeping the strips it is listed in.
#include <algorithm>
#include <cmath>

#include "pol/pol_internal.h"

namespace {

// An edge that would fill more cells or columns than this is kept in one list that every
// search visits instead, so that a few long edges cannot make the index quadratic.
constexpr int kMaxCellsPerEdge = 256;

// Cell (or column) of v on an axis starting at origin, clamped to [0, count - 1]. The same
// function places edges and searches, and it grows with v.
int slotOf(double v, double origin, double width, int count) {
    const double s = (v - origin) / width;
    if (!(s >= 0.0)) return 0;
    if (s >= (double)count) return count - 1;
    return (int)s;
}

// Fills start/list (compressed rows) with every edge over its slots; `slots(e, first, last)`
// gives an edge's slot range per row. Edges over more than kMaxCellsPerEdge slots go to the
// extra list at index `count` (the last row of start).
template <class Range>
void fillLists(int edges, int count, std::vector<int>& start, std::vector<int>& list, Range range) {
    start.assign((size_t)count + 2, 0);
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<int> fill;
        if (pass == 1) {
            for (int c = 0; c <= count; ++c) start[c + 1] += start[c];
            list.assign((size_t)start[count + 1], 0);
            fill.assign(start.begin(), start.end() - 1);
        }
        for (int e = 0; e < edges; ++e) {
            range(e, [&](int c) {
                if (pass == 0) ++start[c + 1];
                else list[fill[c]++] = e;
            });
        }
    }
}

}  // namespace

void EdgeIndex::build(const PolygonView& q, double largestX, double largestY) {
    first.clear();
    second.clear();
    stripFirst.clear();
    stripLast.clear();
    xmin.clear();
    xmax.clear();
    ymin.clear();
    ymax.clear();
    // The edges exactly as plptsi lists them: from each point to the next one of its ring,
    // the last point of a ring back to the ring's first.
    const double* qx = q.x;
    const double* qy = q.y;
    const double stripMargin = 0.009999999776482582 * qlplst.width;
    int ringStart = 0;
    for (int k = 0; k < q.n; ++k) {
        if (plisnl(qx[k])) {
            ringStart = k + 1;
            continue;
        }
        int v1, v2;
        if (k == q.n - 1) {
            v1 = ringStart;
            v2 = k;
        } else if (plisnl(qx[k + 1])) {
            v1 = k;
            v2 = ringStart;
        } else {
            v1 = k;
            v2 = k + 1;
        }
        const double lower = std::min(qx[v1], qx[v2]), higher = std::max(qx[v1], qx[v2]);
        first.push_back(v1);
        second.push_back(v2);
        stripFirst.push_back(polStripOf(lower - stripMargin, q.xmin));
        stripLast.push_back(polStripOf(higher + stripMargin, q.xmin));
        xmin.push_back(lower);
        xmax.push_back(higher);
        ymin.push_back(std::min(qy[v1], qy[v2]));
        ymax.push_back(std::max(qy[v1], qy[v2]));
        largestX = std::max(largestX, std::fabs(qx[k]));
        largestY = std::max(largestY, std::fabs(qy[k]));
    }
    const int edges = (int)first.size();
    seen.assign(edges, 0);
    stamp = 0;

    // Tolerances of the pair test grow with the coordinates (1e-10 of the largest |x| plus
    // the largest |y| of both segments): no pair further apart than 400 of those meets.
    const double pairTolerance = 1e-10 * (largestX + largestY);
    margin = 400.0 * pairTolerance;
    shortEdge = 1e4 * pairTolerance;

    double left = 0.0, right = 0.0, bottom = 0.0, top = 0.0;
    if (edges > 0) {
        left = *std::min_element(xmin.begin(), xmin.end());
        right = *std::max_element(xmax.begin(), xmax.end());
        bottom = *std::min_element(ymin.begin(), ymin.end());
        top = *std::max_element(ymax.begin(), ymax.end());
    }
    const double width = right - left, height = top - bottom;
    gridX = left;
    gridY = bottom;
    // About one cell per edge, shaped like the polygon's box.
    columns = rows = 1;
    if (edges > 1 && width > 0.0 && height > 0.0) {
        const double aspect = width / height;
        columns = std::clamp((int)std::sqrt(edges * aspect), 1, edges);
        rows = std::clamp(edges / columns, 1, edges);
    } else if (edges > 1 && width > 0.0) {
        columns = edges;
    } else if (edges > 1 && height > 0.0) {
        rows = edges;
    }
    cellWidth = width > 0.0 ? width / columns : 1.0;
    cellHeight = height > 0.0 ? height / rows : 1.0;
    fillLists(edges, columns * rows, cellStart, cellEdges, [&](int e, auto&& add) {
        const int c0 = slotOf(xmin[e], gridX, cellWidth, columns), c1 = slotOf(xmax[e], gridX, cellWidth, columns);
        const int r0 = slotOf(ymin[e], gridY, cellHeight, rows), r1 = slotOf(ymax[e], gridY, cellHeight, rows);
        if ((long long)(c1 - c0 + 1) * (r1 - r0 + 1) > kMaxCellsPerEdge) {
            add(columns * rows);
            return;
        }
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) add(r * columns + c);
    });

    buckets = std::clamp(edges, 1, 1 << 16);
    bucketWidth = width > 0.0 ? width / buckets : 1.0;
    if (!(width > 0.0)) buckets = 1;
    fillLists(edges, buckets, bucketStart, bucketEdges, [&](int e, auto&& add) {
        const int b0 = slotOf(xmin[e], gridX, bucketWidth, buckets), b1 = slotOf(xmax[e], gridX, bucketWidth, buckets);
        if (b1 - b0 + 1 > kMaxCellsPerEdge) {
            add(buckets);
            return;
        }
        for (int b = b0; b <= b1; ++b) add(b);
    });
}
