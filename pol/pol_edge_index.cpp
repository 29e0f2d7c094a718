// The edge index of a polygon: its edges in a uniform grid of cells for the intersection
// search and in columns for the midpoint test, each edge keeping the strips it is listed in.
#include <algorithm>
#include <cmath>

#include "pol/pol_internal.h"

namespace {

std::vector<int>& fillScratch() {
    static std::vector<int> fill;
    return fill;
}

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

// Fills start/list (compressed rows) from each edge's slot range [low, high] (per axis for
// cells: a rectangle of columns x rows); an edge over more than kMaxCellsPerEdge slots goes to
// the extra list at index `count` instead.
void fillLists(const std::vector<int>& c0, const std::vector<int>& c1, const std::vector<int>& r0,
               const std::vector<int>& r1, int columns, int count, std::vector<int>& start,
               std::vector<int>& list) {
    const int edges = (int)c0.size();
    start.assign((size_t)count + 2, 0);
    auto isLong = [&](int e) { return (long long)(c1[e] - c0[e] + 1) * (r1[e] - r0[e] + 1) > kMaxCellsPerEdge; };
    for (int e = 0; e < edges; ++e) {
        if (isLong(e)) {
            ++start[count + 1];
            continue;
        }
        for (int r = r0[e]; r <= r1[e]; ++r)
            for (int c = c0[e]; c <= c1[e]; ++c) ++start[r * columns + c + 1];
    }
    for (int c = 0; c <= count; ++c) start[c + 1] += start[c];
    list.resize((size_t)start[count + 1]);
    std::vector<int>& fill = fillScratch();
    fill.assign(start.begin(), start.end() - 1);
    for (int e = 0; e < edges; ++e) {
        if (isLong(e)) {
            list[fill[count]++] = e;
            continue;
        }
        for (int r = r0[e]; r <= r1[e]; ++r)
            for (int c = c0[e]; c <= c1[e]; ++c) list[fill[r * columns + c]++] = e;
    }
}

}  // namespace

namespace {
int gIndexThreshold = 32;
}  // namespace

void polSetIndexThreshold(int points) { gIndexThreshold = std::max(0, points); }
int polIndexThreshold() { return gIndexThreshold; }

void EdgeIndex::build(const PolygonView& q, const PolygonBounds& bounds) {
    first.clear();
    second.clear();
    xmin.clear();
    xmax.clear();
    ymin.clear();
    ymax.clear();
    // The edges exactly as plptsi lists them: from each point to the next one of its ring,
    // the last point of a ring back to the ring's first.
    const double* qx = q.x;
    const double* qy = q.y;
    stripMargin = 0.009999999776482582 * qlplst.width;
    polForEachEdge(qx, q.n, [&](int v1, int v2) {
        const double lower = std::min(qx[v1], qx[v2]), higher = std::max(qx[v1], qx[v2]);
        first.push_back(v1);
        second.push_back(v2);
        xmin.push_back(lower);
        xmax.push_back(higher);
        ymin.push_back(std::min(qy[v1], qy[v2]));
        ymax.push_back(std::max(qy[v1], qy[v2]));
        return true;
    });
    const int edges = (int)first.size();
    seen.assign(edges, 0);
    stamp = 0;

    margin = bounds.margin;
    shortEdge = bounds.shortEdge;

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
    static std::vector<int> c0, c1, r0, r1;
    c0.resize(edges);
    c1.resize(edges);
    r0.resize(edges);
    r1.resize(edges);
    for (int e = 0; e < edges; ++e) {
        c0[e] = slotOf(xmin[e], gridX, cellWidth, columns);
        c1[e] = slotOf(xmax[e], gridX, cellWidth, columns);
        r0[e] = slotOf(ymin[e], gridY, cellHeight, rows);
        r1[e] = slotOf(ymax[e], gridY, cellHeight, rows);
    }
    fillLists(c0, c1, r0, r1, columns, columns * rows, cellStart, cellEdges);

    buckets = std::clamp(edges, 1, 1 << 16);
    bucketWidth = width > 0.0 ? width / buckets : 1.0;
    if (!(width > 0.0)) buckets = 1;
    for (int e = 0; e < edges; ++e) {
        c0[e] = slotOf(xmin[e], gridX, bucketWidth, buckets);
        c1[e] = slotOf(xmax[e], gridX, bucketWidth, buckets);
        r0[e] = r1[e] = 0;
    }
    fillLists(c0, c1, r0, r1, buckets, buckets, bucketStart, bucketEdges);
}
