// The edge index of a polygon: its edges in a uniform grid of cells for the intersection
// search and in columns for the midpoint test, each edge keeping the strips it is listed in.
#include <algorithm>
#include <cmath>

#include "pol/pol_internal.h"

namespace {

// An edge that would fill more cells or columns than this is kept in one list that every
// search visits instead, so that a few long edges cannot make the index quadratic.
constexpr int kMaxCellsPerEdge = 256;

// The slots an edge covers on each axis.
struct Span {
    int c0, c1, r0, r1;
};
std::vector<Span> gSpans;
std::vector<int> gFill;

bool isLong(const Span& s) { return (long long)(s.c1 - s.c0 + 1) * (s.r1 - s.r0 + 1) > kMaxCellsPerEdge; }

// Fills list (compressed rows) from each edge's span (a rectangle of columns x rows; slot
// c * rows + r, so that a column's slots follow one another) once start holds the counts of
// every slot from index 1 (the count of slot k at k + 1); an edge over more than
// kMaxCellsPerEdge slots goes to the extra list at index `count`.
void fillFromCounts(const std::vector<Span>& spans, int edges, int rows, int count, std::vector<int>& start,
                    std::vector<int>& list) {
    for (int c = 0; c <= count; ++c) start[c + 1] += start[c];
    list.resize((size_t)start[count + 1]);
    gFill.assign(start.begin(), start.end() - 1);
    int* fill = gFill.data();
    int* out = list.data();
    for (int e = 0; e < edges; ++e) {
        const Span& s = spans[e];
        if (s.c0 == s.c1 && s.r0 == s.r1) {
            out[fill[s.c0 * rows + s.r0]++] = e;
        } else if (isLong(s)) {
            out[fill[count]++] = e;
        } else {
            for (int c = s.c0; c <= s.c1; ++c)
                for (int r = s.r0; r <= s.r1; ++r) out[fill[c * rows + r]++] = e;
        }
    }
}

// Counts, then fills, as above.
void fillLists(const std::vector<Span>& spans, int edges, int rows, int count, std::vector<int>& start,
               std::vector<int>& list) {
    start.assign((size_t)count + 2, 0);
    int* counts = start.data() + 1;
    for (int e = 0; e < edges; ++e) {
        const Span& s = spans[e];
        if (s.c0 == s.c1 && s.r0 == s.r1) {
            ++counts[s.c0 * rows + s.r0];
        } else if (isLong(s)) {
            ++counts[count];
        } else {
            for (int c = s.c0; c <= s.c1; ++c)
                for (int r = s.r0; r <= s.r1; ++r) ++counts[c * rows + r];
        }
    }
    fillFromCounts(spans, edges, rows, count, start, list);
}

int gIndexThreshold = 32;
bool gColumnListsAtOnce = false;

}  // namespace

void polSetIndexThreshold(int points) { gIndexThreshold = std::max(0, points); }
int polIndexThreshold() { return gIndexThreshold; }
void polSetColumnListsAtOnce(bool atOnce) { gColumnListsAtOnce = atOnce; }

void EdgeIndex::build(const PolygonBounds& bounds) {
    // The edges are those plptsi lists, in its order: from each point to the next one of its
    // ring, the last point of a ring back to the ring's first.
    stripMargin = 0.009999999776482582 * qlplst.width;
    const int count = (int)edges.size();
    // Marks of earlier searches stay: every search takes a new, larger stamp.
    if (seen.size() < (size_t)count) seen.resize((size_t)count, 0);
    margin = bounds.margin;
    shortEdge = bounds.shortEdge;

    const double width = bounds.xmax - bounds.xmin, height = bounds.ymax - bounds.ymin;
    gridX = bounds.xmin;
    gridY = bounds.ymin;
    // About one cell per edge, shaped like the polygon's box.
    columns = rows = 1;
    if (count > 1 && width > 0.0 && height > 0.0) {
        const double aspect = width / height;
        columns = std::clamp((int)std::sqrt(count * aspect), 1, count);
        rows = std::clamp(count / columns, 1, count);
    } else if (count > 1 && width > 0.0) {
        columns = count;
    } else if (count > 1 && height > 0.0) {
        rows = count;
    }
    columnScale = width > 0.0 ? columns / width : 1.0;
    rowScale = height > 0.0 ? rows / height : 1.0;
    buckets = std::clamp(count, 1, 1 << 16);
    bucketScale = width > 0.0 ? buckets / width : 1.0;
    if (!(width > 0.0)) buckets = 1;
    listed = false;
    columnWork = 0.0;
    listCost = gColumnListsAtOnce ? 0.0 : 2.0 * count + bounds.extents * bucketScale;

    // One pass for the cells each edge covers, their counts, and the columns of the steep
    // edges. The band of an edge at a point is hypot(dx, dy) / |dx| times 1e-10 of the largest
    // coordinate involved; the nudge of an end may narrow dx by the nudge.
    const double nudge = pldels.xdel;
    const double limit = bounds.margin / bounds.widest - 1e-12;
    wideBands.assign((size_t)buckets, 0);
    const int cells = columns * rows;
    cellStart.assign((size_t)cells + 2, 0);
    int* counts = cellStart.data() + 1;
    gSpans.resize((size_t)count);
    for (int e = 0; e < count; ++e) {
        const Edge& d = edges[e];
        Span& s = gSpans[e];
        const double lowX = std::min(d.ax, d.bx), highX = std::max(d.ax, d.bx);
        s.c0 = slot(lowX, gridX, columnScale, columns);
        s.c1 = d.ax == d.bx ? s.c0 : slot(highX, gridX, columnScale, columns);
        s.r0 = slot(std::min(d.ay, d.by), gridY, rowScale, rows);
        s.r1 = d.ay == d.by ? s.r0 : slot(std::max(d.ay, d.by), gridY, rowScale, rows);
        if (s.c0 == s.c1 && s.r0 == s.r1) {
            ++counts[s.c0 * rows + s.r0];
        } else if (isLong(s)) {
            ++counts[cells];
        } else {
            for (int c = s.c0; c <= s.c1; ++c)
                for (int r = s.r0; r <= s.r1; ++r) ++counts[c * rows + r];
        }
        const double dx = highX - lowX, dy = std::fabs(d.by - d.ay);
        if (dx == 0.0) continue;  // vertical edges are passed over
        const double narrowest = dx - 2.0 * nudge;
        if (narrowest > 0.0 && (dx + dy + 2.0 * nudge) * 1.01e-10 < limit * narrowest) continue;
        const int b0 = slot(lowX, gridX, bucketScale, buckets), b1 = slot(highX, gridX, bucketScale, buckets);
        for (int b = b0; b <= b1; ++b) wideBands[b] = 1;
    }
    fillFromCounts(gSpans, count, rows, cells, cellStart, cellEdges);
}

void EdgeIndex::listColumns() const {
    const int count = (int)edges.size();
    gSpans.resize((size_t)count);
    for (int e = 0; e < count; ++e) {
        const Edge& d = edges[e];
        Span& s = gSpans[e];
        s.c0 = slot(std::min(d.ax, d.bx), gridX, bucketScale, buckets);
        s.c1 = d.ax == d.bx ? s.c0 : slot(std::max(d.ax, d.bx), gridX, bucketScale, buckets);
        s.r0 = s.r1 = 0;
    }
    fillLists(gSpans, count, 1, buckets, bucketStart, bucketEdges);
    listed = true;
}
