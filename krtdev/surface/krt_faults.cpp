// The faults of the current surface: the fault-segment table with its bucket index and line
// data, the bitmaps of the grid edges a fault cuts, and the geometric questions the faulted
// evaluation and draping ask of them (which segments lie near a place, does a box hold a
// trace, does a point lie on one, does a segment cross one and where, which way a point must
// move to get off them). With no segments loaded every question answers "no fault".
#include <algorithm>
#include <cmath>
#include <vector>

#include "krtdev/surface/krt_surface.h"

namespace {

// Routine ids of the subscript warning.
constexpr int kIdQlfplu = 20;
constexpr int kIdQlfrcx = 21;
constexpr int kIdQllxfl = 24;
constexpr int kIdQlrmov = 29;
constexpr int kIdQlvctf = 33;
// Counts directions, each an (x, y) pair, so a full list holds 400 floats. qlrmov gathers up to
// this many and qlvctf reads no more than this.
constexpr int kDirectionLimit = 200;

// Bucket column (or row) of coordinate v in an index starting at `origin` with buckets of
// `size`, clamped to 1..count.
int bucketOf(float v, float origin, float size, int count) {
    // The test against count comes before the cast, so a coordinate far outside the index never
    // reaches a float-to-int conversion it could overflow. With origin 0, size 10 and count 5, v =
    // 25 gives bucket 3, a border value of 20 also gives 3 (the upper bucket), -3 gives 1, and 50
    // or more gives 5. A zero size puts everything in bucket 1.
    const float f = size > 0 ? (v - origin) / size : 0.0f;
    int k = 1;
    if (f >= float(count)) k = count;
    else if (f > 0) k = int(f) + 1;
    return std::clamp(k, 1, std::max(count, 1));
}

// The stride is kFaultBucketLimit, not the number of columns in use, so the slot of a bucket
// doesn't depend on how the index was divided. Columns and rows count from 1.
int headIndex(int column, int row) { return (column - 1) + (row - 1) * kFaultBucketLimit; }

// Loading and querying both measure buckets from this corner. If the working extent changes after
// the segments are loaded, queries look in other buckets than the ones the segments were linked
// into.
void gridMinimum(float& xmin, float& ymin) {
    xmin = gKrtGridState.workXmin;
    ymin = gKrtGridState.workYmin;
}

// Links item into bucket (c, r); false when the link table is full.
bool link(KrtBucketIndex& index, int column, int row, int item) {
    if (int(index.item.size()) >= kFaultLinkLimit) return false;
    // Links are numbered from 1 so that 0 can end a chain; readers subtract 1 to index item and
    // next. A new link goes to the front: the first item in an empty table gets next = 0 and head
    // = 1, a second in the same bucket gets next = 1 and head = 2.
    int& head = index.heads[size_t(headIndex(column, row))];
    index.item.push_back(item);
    index.next.push_back(head);
    head = int(index.item.size());
    return true;
}

// The line p x + q y + r = 0 through a segment, in the query's convention.
void lineOf(float x1, float y1, float x2, float y2, float& p, float& q, float& r) {
    // (p, q) is the segment's normal, not scaled to unit length, so its size is the segment's
    // length. For (1, 2)-(4, 6) this gives p = 4, q = -3, r = 2, and 4*1 - 3*2 + 2 = 0. A segment
    // of no length gives p = q = 0.
    p = y2 - y1;
    q = x1 - x2;
    r = -(y1 * q + x1 * p);
}

// Squared distance of (x, y) from the line of segment n (from its end when it is a point).
float squaredLineDistance(const KrtFaultState& f, int n, float x, float y) {
    // The distance is to the endless line, not to the stretch between the ends, so callers need a
    // separate box or overlap test. For (0, 0)-(3, 4) and the point (5, 0), c is -20 and the
    // result 400 / 25 = 16, a distance of 4.
    const float ax = f.x1[size_t(n - 1)], ay = f.y1[size_t(n - 1)];
    const float ux = f.x2[size_t(n - 1)] - ax, uy = f.y2[size_t(n - 1)] - ay;
    const float len2 = ux * ux + uy * uy;
    if (len2 <= 0) return (x - ax) * (x - ax) + (y - ay) * (y - ay);
    const float c = ux * (y - ay) - uy * (x - ax);
    return c * c / len2;
}

}  // namespace

// ---------------------------------------------------------------------------- building the state
bool krtSetFaultSegments(const float* x1, const float* y1, const float* x2, const float* y2,
                         int n, int bucketColumns, int bucketRows, float parallelTolerance) {
    KrtFaultState& f = gKrtFaults;
    // Everything is dropped first, turning points and edge bitmaps included, so
    // krtSetTurningPoints and krtMarkFaultBitmaps have to be called after this. It also means that
    // a refused call leaves no segments loaded rather than the previous set.
    f = KrtFaultState{};
    if (n < 0 || n > kFaultSegmentLimit || bucketColumns < 1 || bucketRows < 1 ||
        bucketColumns > kFaultBucketLimit || bucketRows > kFaultBucketLimit)
        return false;
    f.parallelTolerance = parallelTolerance;
    f.x1.assign(x1, x1 + n);
    f.y1.assign(y1, y1 + n);
    f.x2.assign(x2, x2 + n);
    f.y2.assign(y2, y2 + n);
    f.p.resize(size_t(n));
    f.q.resize(size_t(n));
    f.r.resize(size_t(n));
    f.boxXmin.resize(size_t(n));
    f.boxXmax.resize(size_t(n));
    f.boxYmin.resize(size_t(n));
    f.boxYmax.resize(size_t(n));
    // Scratch marks by which a query visits a segment once although it is linked in several
    // buckets. They must be all 0 between queries: a mark left behind would hide its segment from
    // later ones.
    f.tested.assign(size_t(n), 0);
    for (int k = 0; k < n; ++k) {
        lineOf(x1[k], y1[k], x2[k], y2[k], f.p[size_t(k)], f.q[size_t(k)], f.r[size_t(k)]);
        f.boxXmin[size_t(k)] = std::min(x1[k], x2[k]);
        f.boxXmax[size_t(k)] = std::max(x1[k], x2[k]);
        f.boxYmin[size_t(k)] = std::min(y1[k], y2[k]);
        f.boxYmax[size_t(k)] = std::max(y1[k], y2[k]);
    }
    float xmin = 0, ymin = 0;
    gridMinimum(xmin, ymin);
    const KrtGridState& grid = gKrtGridState;
    KrtBucketIndex& index = f.buckets;
    index.columns = bucketColumns;
    index.rows = bucketRows;
    // The bucket sizes come from the working extent, so the grid state must be set before the
    // faults are loaded. qlfplu reads width and height from this index, which is why they are
    // filled in before any segment is linked.
    index.width = (grid.workXmax - grid.workXmin) / float(bucketColumns);
    index.height = (grid.workYmax - grid.workYmin) / float(bucketRows);
    // Written as a negated test so that a NaN size is refused along with zero and negative ones.
    if (!(index.width > 0) || !(index.height > 0)) {
        f = KrtFaultState{};
        return false;
    }
    f.rowBottom.resize(size_t(bucketRows));
    for (int r = 0; r < bucketRows; ++r) f.rowBottom[size_t(r)] = ymin + float(r) * index.height;
    // The turning points share the division of the fault index. krtSetTurningPoints takes a column
    // count below 1 as a sign that no index has been laid out.
    f.turnBuckets.columns = bucketColumns;
    f.turnBuckets.rows = bucketRows;
    f.turnBuckets.width = index.width;
    f.turnBuckets.height = index.height;
    // Each segment is linked into every bucket it passes through.
    const int capacity = kFaultBucketLimit * kFaultBucketLimit;
    // There is room for every bucket of the largest index, and qlfplu lists a bucket once per
    // segment, so these lists can't fill up. The link table can, and then the whole load is undone
    // instead of leaving some segments unlinked.
    std::vector<int> columns(static_cast<size_t>(capacity)), rows(static_cast<size_t>(capacity));
    for (int k = 0; k < n; ++k) {
        int count = 0;
        qlfplu(x1[k], y1[k], x2[k], y2[k], xmin, ymin, bucketColumns, bucketRows, capacity,
               columns.data(), rows.data(), count);
        for (int b = 0; b < count; ++b) {
            if (!link(index, columns[size_t(b)], rows[size_t(b)], k + 1)) {
                f = KrtFaultState{};
                return false;
            }
        }
    }
    // Set last, because the queries take a count of 0 as "no faults" and return before touching
    // the tables.
    f.count = n;
    return true;
}

// Replaces the points and keeps the bucket division made by krtSetFaultSegments. The old points
// are cleared before the arguments are checked, so a refused call leaves none. A point outside the
// grid lands in the nearest border bucket.
bool krtSetTurningPoints(const float* x, const float* y, int n) {
    KrtFaultState& f = gKrtFaults;
    KrtBucketIndex& index = f.turnBuckets;
    f.turnX.clear();
    f.turnY.clear();
    index.item.clear();
    index.next.clear();
    std::fill(index.heads.begin(), index.heads.end(), 0);
    if (n < 0 || n > kFaultLinkLimit || index.columns < 1) return false;
    float xmin = 0, ymin = 0;
    gridMinimum(xmin, ymin);
    for (int k = 0; k < n; ++k) {
        f.turnX.push_back(x[k]);
        f.turnY.push_back(y[k]);
        // The result can be ignored: a point takes one link, the table was just emptied, and n is
        // no larger than kFaultLinkLimit.
        link(index, bucketOf(x[k], xmin, index.width, index.columns),
             bucketOf(y[k], ymin, index.height, index.rows), k + 1);
    }
    return true;
}

// Tests every grid edge against the loaded segments once, so that qlgflt can later answer by
// reading a bit. The bits describe the segments and grid of this moment; after a change to either,
// they must be marked again.
bool krtMarkFaultBitmaps() {
    KrtFaultState& f = gKrtFaults;
    const KrtGridState& grid = gKrtGridState;
    const int nx = grid.inmxcl, ny = grid.inmyrw;
    if (nx < 2 || ny < 2) return false;
    f.nodesPerRow = nx;
    // Bits are numbered i + nx * (j - 1) with i and j from 1, so bit 0 stays unused and the
    // highest is nx * ny. For nx = 4 and ny = 3 that is bit 12; bits is 13 and the map takes 2
    // bytes. Node (2, 3) has bit 10, which is mask 4 in byte 1.
    const long bits = long(nx) + long(nx) * long(ny - 1) + 1;
    f.bitmapBytes = int(bits / 8 + 1);
    f.vertical.assign(size_t(f.bitmapBytes), 0);
    f.horizontal.assign(size_t(f.bitmapBytes), 0);
    f.verticalBitmap = f.horizontalBitmap = true;
    auto setBit = [](std::vector<unsigned char>& map, long bit) {
        map[size_t(bit / 8)] |= static_cast<unsigned char>(1u << (bit % 8));
    };
    float xmin = 0, ymin = 0;
    gridMinimum(xmin, ymin);
    for (int j = 1; j <= ny; ++j) {
        for (int i = 1; i <= nx; ++i) {
            // Each node is computed from the corner rather than by adding cells up, so rounding
            // doesn't build up across the grid.
            const float x = xmin + float(i - 1) * grid.xCell, y = ymin + float(j - 1) * grid.yCell;
            const long bit = i + long(nx) * (j - 1);
            int cut = 0;
            // An edge is stored under its left or lower node. The last column therefore has no
            // horizontal edge and the last row no vertical one, and their bits stay 0.
            if (i < nx) {
                qllxfl(x, y, x + grid.xCell, y, cut);
                if (cut) setBit(f.horizontal, bit);
            }
            if (j < ny) {
                qllxfl(x, y, x, y + grid.yCell, cut);
                if (cut) setBit(f.vertical, bit);
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------------------- buckets and candidates
void qlfplu(float x1, float y1, float x2, float y2, float gridXmin, float gridYmin,
            int bucketColumns, int bucketRows, int capacity, int* columnList, int* rowList,
            int& count) {
    // Lists the buckets a segment may pass through, numbered from 1. Parts outside the index are
    // clamped to its border buckets, in loading and in querying alike, so the two still meet
    // there. The bucket sizes come from the loaded index, so the column and row counts passed in
    // must belong to it.
    count = 0;
    const KrtBucketIndex& index = gKrtFaults.buckets;
    const float bw = index.width, bh = index.height;
    float tx = 0, ty = 0;
    qlcfuz(tx, ty);
    bool full = false;
    auto add = [&](int c, int r) {
        // The first bucket that doesn't fit raises the warning and sets full, which silences later
        // ones and ends the loops; the buckets listed so far stay valid.
        if (full) return;
        if (count >= capacity) {
            full = true;
            qllogw(4, kIdQlfplu);
            return;
        }
        columnList[count] = c;
        rowList[count] = r;
        ++count;
    };
    auto column = [&](float x) { return bucketOf(x, gridXmin, bw, bucketColumns); };
    auto row = [&](float y) { return bucketOf(y, gridYmin, bh, bucketRows); };
    // A segment no wider or no higher than one bucket takes all buckets of its bounding box. The
    // box is narrow in one direction, so few extra buckets come in, and the level and upright
    // segments that would trouble the row walk below are handled here.
    if (std::fabs(x2 - x1) <= bw || std::fabs(y2 - y1) <= bh) {
        const int c1 = column(std::min(x1, x2) - tx), c2 = column(std::max(x1, x2) + tx);
        const int r1 = row(std::min(y1, y2) - ty), r2 = row(std::max(y1, y2) + ty);
        for (int c = c1; c <= c2 && !full; ++c)
            for (int r = r1; r <= r2 && !full; ++r) add(c, r);
        return;
    }
    float ax = x1, ay = y1, bx = x2, by = y2;
    // The ends are put in order of x; the row walk then goes up or down according to the sign of
    // the height difference.
    if (ax > bx) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    // Gets here only when buckets are lower than the tolerance, since other nearly level segments
    // were handled above. The ends are set a full ty apart about their middle, keeping the slope's
    // direction, so that xAt has a height to divide by.
    if (std::fabs(by - ay) <= ty) {
        const float middle = (ay + by) / 2;
        const float half = ty / 2;
        if (ay <= by) {
            ay = middle - half;
            by = middle + half;
        } else {
            ay = middle + half;
            by = middle - half;
        }
    }
    const int rowA = row(ay), rowB = row(by);
    const int step = rowB >= rowA ? 1 : -1;
    // x of the segment at height y (the end's own x outside its y range).
    auto xAt = [&](float y) {
        if (by == ay) return ax;
        const float t = std::clamp((y - ay) / (by - ay), 0.0f, 1.0f);
        return ax + t * (bx - ax);
    };
    // Row by row, the segment's x where it enters and leaves the row gives the columns. With 10 x
    // 10 buckets from 0 and the segment (5, 5)-(35, 25), row 1 runs from x = 5 to 12.5 (columns
    // 1-2), row 2 to 27.5 (2-3) and row 3 to 35 (3-4). Both row numbers are clamped and step
    // points from one to the other, so the walk ends.
    for (int r = rowA;; r += step) {
        const float bottom = gridYmin + float(r - 1) * bh, top = bottom + bh;
        const float enter = r == rowA ? ax : xAt(step > 0 ? bottom : top);
        const float leave = r == rowB ? bx : xAt(step > 0 ? top : bottom);
        // The x range is widened by the tolerance, so that a segment through a bucket corner
        // is found from both sides of it.
        const int c1 = column(std::min(enter, leave) - tx), c2 = column(std::max(enter, leave) + tx);
        for (int c = c1; c <= c2 && !full; ++c) add(c, r);
        if (r == rowB || full) break;
    }
}

// Fills f.candidates with the segments sharing a bucket with the query. That is a rough choice
// with no geometric test, so the caller still has to compute the crossings. The list is shared
// with qlfrcx, and the next call of either replaces it.
void qlflbx(float x1, float y1, float x2, float y2) {
    KrtFaultState& f = gKrtFaults;
    f.candidates.clear();
    if (f.count <= 0) return;
    constexpr int kCapacity = 200;
    int columns[kCapacity], rows[kCapacity], count = 0;
    float xmin = 0, ymin = 0;
    gridMinimum(xmin, ymin);
    qlfplu(x1, y1, x2, y2, xmin, ymin, f.buckets.columns, f.buckets.rows, kCapacity, columns,
           rows, count);
    for (int b = 0; b < count; ++b) {
        for (int l = f.buckets.heads[size_t(headIndex(columns[b], rows[b]))]; l > 0;
             l = f.buckets.next[size_t(l - 1)]) {
            const int n = f.buckets.item[size_t(l - 1)];
            // A segment linked in several of the query's buckets turns up once for each; the
            // search keeps it to one entry.
            if (std::find(f.candidates.begin(), f.candidates.end(), n) == f.candidates.end())
                f.candidates.push_back(n);
        }
    }
}

// ---------------------------------------------------------------------------- small geometry
void qlovli(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
            int& flag, float& ox1, float& oy1, float& ox2, float& oy2) {
    // Compares the two segments by their ranges along the longer axis of the first, and so expects
    // them to lie on nearly the same line; the distance between them is not looked at here. On a
    // tie the y axis is used.
    const bool alongX = std::fabs(x2 - x1) > std::fabs(y2 - y1);
    // Each segment's ends ordered along the axis: (u, other coordinate).
    struct End {
        float u, v, x, y;
    };
    auto end = [&](float x, float y) { return alongX ? End{x, y, x, y} : End{y, x, x, y}; };
    End a1 = end(x1, y1), a2 = end(x2, y2), b1 = end(x3, y3), b2 = end(x4, y4);
    if (a2.u < a1.u) std::swap(a1, a2);
    if (b2.u < b1.u) std::swap(b1, b2);
    // Strict comparisons, so segments that merely touch at an end count as overlapping. Without an
    // overlap the output points are left untouched.
    if (a2.u < b1.u || b2.u < a1.u) {
        flag = 0;
        return;
    }
    flag = 1;
    // The points returned span both segments together, not just their common part: ranges 0..10
    // and 4..15 give 0..15.
    const End& start = a1.u <= b1.u ? a1 : b1;
    const End& finish = a2.u >= b2.u ? a2 : b2;
    ox1 = start.x;
    oy1 = start.y;
    ox2 = finish.x;
    oy2 = finish.y;
}

void qlovlp(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
            int& flag, float& ox1, float& oy1, float& ox2, float& oy2) {
    qlovli(x1, y1, x2, y2, x3, y3, x4, y4, flag, ox1, oy1, ox2, oy2);
}

void qlndsg(const float box[4], float x1, float y1, float x2, float y2, int& code) {
    auto inside = [&](float x, float y) {
        return x >= box[0] && x <= box[1] && y >= box[2] && y <= box[3];
    };
    // Bit 1 stands for the first point and bit 2 for the second: 0 neither, 1 the first, 2 the
    // second, 3 both. The box is ordered xmin, xmax, ymin, ymax, and its border counts as inside.
    code = (inside(x1, y1) ? 1 : 0) + (inside(x2, y2) ? 2 : 0);
}

// ---------------------------------------------------------------------------- fault bitmaps
namespace {
int testBit(bool exists, const std::vector<unsigned char>& map, int bytes, long bit) {
    // A bit outside the bitmap belongs to no grid edge: nothing cuts it.
    if (!exists || bit < 0 || bit / 8 >= bytes || size_t(bit / 8) >= map.size()) return 0;
    return (map[size_t(bit / 8)] >> (bit % 8)) & 1;
}
}  // namespace

int testVerticalFaultBitmap(long bit) {
    const KrtFaultState& f = gKrtFaults;
    return testBit(f.verticalBitmap, f.vertical, f.bitmapBytes, bit);
}

int testHorizontalFaultBitmap(long bit) {
    const KrtFaultState& f = gKrtFaults;
    return testBit(f.horizontalBitmap, f.horizontal, f.bitmapBytes, bit);
}

// Expects two neighbouring nodes of one row or column; this isn't checked. The edge is looked up
// under its lower-numbered node, so the order of the two doesn't matter. With 10 nodes per row,
// (3, 2)-(4, 2) is bit 13 of the horizontal map and (3, 2)-(3, 3) bit 13 of the vertical one.
void qlgflt(int i1, int j1, int i2, int j2, int& result) {
    const KrtFaultState& f = gKrtFaults;
    result = 0;
    if (f.count <= 0) return;
    const long rowNodes = f.nodesPerRow;
    if (j1 == j2)
        result = testHorizontalFaultBitmap(std::min(i1, i2) + rowNodes * (j1 - 1));
    else
        result = testVerticalFaultBitmap(i1 + rowNodes * (std::min(j1, j2) - 1));
}

void qlcxcl(int i, int j, int& count, int flags[4]) {
    // The flags are in the order right, up, left, down, with 1 for a neighbour that can be
    // reached. A neighbour outside the grid counts as cut off: corner (1, 1) with no faults gives
    // 1, 1, 0, 0 and a count of 2.
    const int di[4] = {1, 0, -1, 0}, dj[4] = {0, 1, 0, -1};
    const int nx = gKrtGridState.inmxcl, ny = gKrtGridState.inmyrw;
    count = 4;
    for (int k = 0; k < 4; ++k) {
        const int a = i + di[k], b = j + dj[k];
        int cut = 0;
        if (a >= 1 && a <= nx && b >= 1 && b <= ny) qlgflt(i, j, a, b, cut);
        const bool connected = a >= 1 && a <= nx && b >= 1 && b <= ny && cut == 0;
        flags[k] = connected ? 1 : 0;
        if (!connected) --count;
    }
}

// ---------------------------------------------------------------------------- crossing tests
void qlfrcx(const float box[4], int& flag) {
    KrtFaultState& f = gKrtFaults;
    f.candidates.clear();
    flag = 0;
    if (f.count <= 0) return;
    float tx = 0, ty = 0;
    qlcfuz(tx, ty);
    // Widened so that a segment lying just along the border of the box, or a box of almost no
    // size, isn't missed through rounding. The clipping below uses the widened box too.
    const float wide[4] = {box[0] - tx, box[1] + tx, box[2] - ty, box[3] + ty};
    float xmin = 0, ymin = 0;
    gridMinimum(xmin, ymin);
    const KrtBucketIndex& index = f.buckets;
    const int c1 = bucketOf(wide[0], xmin, index.width, index.columns);
    const int c2 = bucketOf(wide[1], xmin, index.width, index.columns);
    const int r1 = bucketOf(wide[2], ymin, index.height, index.rows);
    const int r2 = bucketOf(wide[3], ymin, index.height, index.rows);
    // The segments of those buckets, each once.
    std::vector<int> found;
    bool overflow = false;
    for (int c = c1; c <= c2 && !overflow; ++c) {
        for (int r = r1; r <= r2 && !overflow; ++r) {
            for (int l = index.heads[size_t(headIndex(c, r))]; l > 0; l = index.next[size_t(l - 1)]) {
                const int n = index.item[size_t(l - 1)];
                if (f.tested[size_t(n - 1)]) continue;
                if (int(found.size()) >= kFaultSegmentLimit) {
                    qllogw(4, kIdQlfrcx);
                    overflow = true;
                    break;
                }
                f.tested[size_t(n - 1)] = 1;
                found.push_back(n);
            }
        }
    }
    // The marks are cleared before the clipping and also after an overflow, so the next query
    // starts with none set.
    for (int n : found) f.tested[size_t(n - 1)] = 0;
    for (int n : found) {
        const float from[2] = {f.x1[size_t(n - 1)], f.y1[size_t(n - 1)]};
        const float to[2] = {f.x2[size_t(n - 1)], f.y2[size_t(n - 1)]};
        float a[2], b[2];
        int code = 0;
        qlclip(from, to, wide, a, b, code);
        // Sharing a bucket doesn't mean reaching the box, so the segment is clipped against it;
        // code 1 is taken to mean that no part lies inside. What remains in f.candidates is read
        // by qlfrcp and qlrmov.
        if (code != 1) {
            f.candidates.push_back(n);
            flag = 1;
        }
    }
}

// Decides whether a point lies on a fault. z is written only on a hit, as the undefined value, and
// otherwise keeps what the caller had in it. The shared candidate list is overwritten on the way.
void qlfrcp(float x, float y, int /*mode*/, float& z, int& flag) {
    flag = 0;
    const KrtFaultState& f = gKrtFaults;
    if (f.count <= 0) return;
    float tx = 0, ty = 0;
    qlcfuz(tx, ty);
    const float box[4] = {x - 10 * tx, x + 10 * tx, y - 10 * ty, y + 10 * ty};
    int any = 0;
    qlfrcx(box, any);
    if (!any) return;
    const float td = gKrtFrameState.lengthFuzz;
    for (int n : f.candidates) {
        // 6.25 is 2.5 squared: a hit is a point within 2.5 length tolerances of the segment's
        // line. That line has no ends, so it is the small box given to qlfrcx that rules out
        // points lying beyond the end of a fault.
        if (squaredLineDistance(f, n, x, y) <= 6.25f * td * td) {
            flag = 1;
            z = gKrtFaultedGrid.undefinedValue;
            return;
        }
    }
}

namespace {
// Whether the query segment (line A x + B y + D = 0) crosses or runs along fault segment n.
bool crossesSegment(const KrtFaultState& f, int n, float x1, float y1, float x2, float y2,
                    float tx, float ty, float td) {
    const size_t k = size_t(n - 1);
    const float a = y2 - y1, b = x1 - x2, d = -(y1 * b + x1 * a);
    const float p = f.p[k], q = f.q[k], r = f.r[k];
    // Twice over, this is the two lines' direction product: the lengths times the sine of the
    // angle between them, so parallelTolerance is compared with a value that grows with the
    // segments. The query (0, 0)-(10, 0) has a = 0, b = -10, d = 0 and the fault (4, -5)-(4, 5)
    // has p = 10, q = 0, r = -40; cross is 100 and the meeting point (4, 0). The test for 0
    // protects the division when the tolerance itself is 0.
    const float cross = q * a - p * b;
    if (std::fabs(cross) > f.parallelTolerance && cross != 0) {
        const float mx = (r * b - d * q) / cross, my = (d * p - a * r) / cross;
        // Both boxes are widened: a vertical or horizontal fault's box has no width, and the
        // meeting point of two lines is only as exact as the arithmetic.
        return mx >= f.boxXmin[k] - tx && mx <= f.boxXmax[k] + tx && my >= f.boxYmin[k] - ty &&
               my <= f.boxYmax[k] + ty && mx >= std::min(x1, x2) - tx &&
               mx <= std::max(x1, x2) + tx && my >= std::min(y1, y2) - ty &&
               my <= std::max(y1, y2) + ty;
    }
    // Parallel lines have no single meeting point. The query counts as running along the fault
    // when its middle is within td of the fault's line and their ranges overlap. A fault of no
    // length also comes here, its normal being zero.
    const float mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
    if (squaredLineDistance(f, n, mx, my) > td * td) return false;
    int overlap = 0;
    float ox1, oy1, ox2, oy2;
    qlovlp(x1, y1, x2, y2, f.x1[k], f.y1[k], f.x2[k], f.y2[k], overlap, ox1, oy1, ox2, oy2);
    return overlap != 0;
}
}  // namespace

void qllxfl(float x1, float y1, float x2, float y2, int& flag) {
    flag = 0;
    KrtFaultState& f = gKrtFaults;
    if (f.count <= 0) return;
    float tx = 0, ty = 0;
    qlcfuz(tx, ty);
    // A query this short has no dependable direction for a line, so its middle is tested as a
    // point.
    if (std::fabs(x2 - x1) < tx && std::fabs(y2 - y1) < ty) {
        float z = 0;
        qlfrcp((x1 + x2) / 2, (y1 + y2) / 2, 0, z, flag);
        return;
    }
    const float td = gKrtFrameState.lengthFuzz;
    float xmin = 0, ymin = 0;
    gridMinimum(xmin, ymin);
    const int capacity = kFaultBucketLimit * kFaultBucketLimit;
    std::vector<int> columns(static_cast<size_t>(capacity)), rows(static_cast<size_t>(capacity));
    int count = 0;
    qlfplu(x1, y1, x2, y2, xmin, ymin, f.buckets.columns, f.buckets.rows, capacity,
           columns.data(), rows.data(), count);
    std::vector<int> marked;
    for (int b = 0; b < count && !flag; ++b) {
        for (int l = f.buckets.heads[size_t(headIndex(columns[size_t(b)], rows[size_t(b)]))];
             l > 0 && !flag; l = f.buckets.next[size_t(l - 1)]) {
            const int n = f.buckets.item[size_t(l - 1)];
            // Marked segments have been tested already through another bucket. Both loops stop at
            // the first crossing, since the answer is just yes or no.
            if (f.tested[size_t(n - 1)]) continue;
            if (int(marked.size()) >= kFaultSegmentLimit) {
                qllogw(4, kIdQllxfl);
                // The break leaves just the chain of this bucket; setting b ends the walk over the
                // buckets as well.
                b = count;
                break;
            }
            f.tested[size_t(n - 1)] = 1;
            marked.push_back(n);
            if (crossesSegment(f, n, x1, y1, x2, y2, tx, ty, td)) flag = 1;
        }
    }
    // Clears only the marks set here, which also covers the early stop at a crossing.
    for (int n : marked) f.tested[size_t(n - 1)] = 0;
}

// Lists the points where the query crosses faults, with its two ends, in order from the start. An
// id of 0 marks an end and any other the fault crossed there. A capacity below 2 returns a count
// of 0 with nothing written, and a query of no length just its two equal ends.
void qllxpr(float x1, float y1, float x2, float y2, int excluded, int capacity, int& count,
            int* ids, float* xs, float* ys) {
    count = 0;
    if (capacity < 2) return;
    ids[0] = ids[1] = 0;
    // The end goes in second, ahead of any crossing, so it has its place however many crossings
    // follow; the sorting at the bottom moves it behind them.
    xs[0] = x1;
    ys[0] = y1;
    xs[1] = x2;
    ys[1] = y2;
    count = 2;
    if (x1 == x2 && y1 == y2) return;
    KrtFaultState& f = gKrtFaults;
    if (f.count <= 0) return;
    float tx = 0, ty = 0;
    qlcfuz(tx, ty);
    const float td = gKrtFrameState.lengthFuzz;
    qlflbx(x1, y1, x2, y2);
    const float a = y2 - y1, b = x1 - x2, d = -(y1 * b + x1 * a);
    const std::vector<int> candidates = f.candidates;
    for (int n : candidates) {
        // Lets a caller ask about a piece of a fault without meeting that fault itself. Naming one
        // also switches off the test for running along a fault, for all the others too.
        if (n == excluded) continue;
        const size_t k = size_t(n - 1);
        const float p = f.p[k], q = f.q[k], r = f.r[k];
        const float cross = q * a - p * b;
        if (std::fabs(cross) > f.parallelTolerance && cross != 0) {
            const float mx = (r * b - d * q) / cross, my = (d * p - a * r) / cross;
            const bool inFault = mx >= f.boxXmin[k] - tx && mx <= f.boxXmax[k] + tx &&
                                 my >= f.boxYmin[k] - ty && my <= f.boxYmax[k] + ty;
            const bool inQuery = mx >= std::min(x1, x2) - tx && mx <= std::max(x1, x2) + tx &&
                                 my >= std::min(y1, y2) - ty && my <= std::max(y1, y2) + ty;
            // Crossings beyond the capacity are refused; the two ends stay in the list.
            if (inFault && inQuery && count < capacity) {
                ids[count] = n;
                xs[count] = mx;
                ys[count] = my;
                ++count;
            }
        } else if (excluded == 0) {
            const float mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
            if (squaredLineDistance(f, n, mx, my) > td * td) continue;
            int overlap = 0;
            float ox1, oy1, ox2, oy2;
            qlovli(x1, y1, x2, y2, f.x1[k], f.y1[k], f.x2[k], f.y2[k], overlap, ox1, oy1, ox2,
                   oy2);
            if (overlap) {
                // The whole segment lies on this fault.
                ids[0] = ids[1] = n;
                xs[1] = x2;
                ys[1] = y2;
                // Drops the crossings gathered so far: both ends now carry this fault's number,
                // and the list is just those two.
                count = 2;
                return;
            }
        }
    }
    // The points after the first in order of their distance from the start along the
    // dominant axis, so that the list runs from the start through the crossings to the end.
    const bool alongY = std::fabs(y2 - y1) > std::fabs(x2 - x1);
    auto distance = [&](int k) { return alongY ? std::fabs(ys[k] - y1) : std::fabs(xs[k] - x1); };
    // Exchanges neighbours until a pass changes nothing; the start at index 0 never moves. For a
    // query from x = 0 to 10 with crossings at 7 and 3, the list 0, 10, 7, 3 becomes 0, 3, 7, 10.
    // The strict comparison leaves equal distances alone, without which the loop would not end.
    for (bool exchanged = true; exchanged;) {
        exchanged = false;
        for (int k = 1; k + 1 < count; ++k) {
            if (distance(k) > distance(k + 1)) {
                std::swap(ids[k], ids[k + 1]);
                std::swap(xs[k], xs[k + 1]);
                std::swap(ys[k], ys[k + 1]);
                exchanged = true;
            }
        }
    }
}

// ---------------------------------------------------------------------------- moving off a fault
void qlvctf(const float* directions, int capacity, int count, int mode, float length,
            int& found, float& dx, float& dy) {
    // Picks a step of the given length that leads between the given directions. found stays 0,
    // with a zero step, when none of them is longer than the tolerance.
    found = 0;
    dx = dy = 0;
    if (count < 1) return;
    if (count > capacity || count > kDirectionLimit) {
        qllogw(4, kIdQlvctf);
        count = std::min(capacity, kDirectionLimit);
    }
    const float td = gKrtFrameState.lengthFuzz;
    // Unit directions: the first is the reference; short ones and repeats of it are dropped.
    struct Direction {
        float x, y, angle;
    };
    std::vector<Direction> unit;
    for (int k = 0; k < count; ++k) {
        const float x = directions[2 * k], y = directions[2 * k + 1];
        const float len = std::hypot(x, y);
        if (len <= td || len <= 0) continue;
        const Direction u{x / len, y / len, 0};
        // Only repeats of the reference are dropped. Left in, one could be taken as the
        // neighbouring direction, and the step would then run along the reference itself.
        if (!unit.empty() && std::fabs(u.x - unit[0].x) <= 0.00002f &&
            std::fabs(u.y - unit[0].y) <= 0.00002f)
            continue;
        unit.push_back(u);
    }
    if (unit.empty()) return;
    found = 1;
    // With a single direction there is nothing to pass between, so the step goes straight away
    // from it.
    if (unit.size() == 1) {
        dx = -unit[0].x * length;
        dy = -unit[0].y * length;
        return;
    }
    // A pseudo-angle in 0..4 around the reference, counter-clockwise.
    const Direction ref = unit[0];
    for (Direction& u : unit) {
        // c and d are the sine and cosine of the turn from the reference, and the formula grows
        // with the angle without needing atan2. For the reference (1, 0), the direction (0, 1)
        // gets 1, (-1, 0) gets 2 and (0, -1) gets 3. The divisor can't be 0, as both vectors have
        // unit length.
        const float c = ref.x * u.y - ref.y * u.x, d = ref.x * u.x + ref.y * u.y;
        const float t = c / (std::fabs(c) + std::fabs(d));
        u.angle = d >= 0 ? (c >= 0 ? t : 4 + t) : 2 - t;
    }
    unit[0].angle = 0;
    // The reference stays in front, so the second entry is its neighbour counter-clockwise and the
    // last its neighbour clockwise.
    std::stable_sort(unit.begin() + 1, unit.end(),
                     [](const Direction& a, const Direction& b) { return a.angle < b.angle; });
    // Mode 1 bisects the reference and the next direction; the other modes the last
    // direction and the reference repeated at the end of the turn.
    const Direction a = mode == 1 ? unit[0] : unit.back();
    const Direction b = mode == 1 ? unit[1] : unit[0];
    // The sum of two unit vectors points along their bisector. For the reference (1, 0) with (0,
    // 1) and (0, -1), mode 1 steps towards (0.71, 0.71) and the other modes towards (0.71, -0.71).
    float sx = a.x + b.x, sy = a.y + b.y;
    float len = std::hypot(sx, sy);
    if (len < 0.00002f) {
        // Opposite directions: the perpendicular on the turning side.
        sx = -a.y;
        sy = a.x;
        len = 1;
    }
    dx = sx / len * length;
    dy = sy / len * length;
}

// Finds the step (dx, dy) that takes the point off the faults meeting there; the caller has to add
// it to the point. The directions of everything leaving the point are gathered, the one to (x2,
// y2) first, and the step is led between them.
void qlrmov(int side, float x, float y, float x2, float y2, int segment, float& dx, float& dy,
            int& flag) {
    flag = 0;
    dx = dy = 0;
    const KrtFaultState& f = gKrtFaults;
    float tx = 0, ty = 0;
    qlcfuz(tx, ty);
    const float td = gKrtFrameState.lengthFuzz;
    const float length = 5 * td;
    std::vector<float> directions;
    bool overflow = false;
    auto add = [&](float ux, float uy) {
        if (int(directions.size()) / 2 >= kDirectionLimit) {
            if (!overflow) qllogw(4, kIdQlrmov);
            overflow = true;
            return;
        }
        directions.push_back(ux);
        directions.push_back(uy);
    };
    // Must be the first one added: qlvctf takes the first usable direction as its reference, and
    // the two sides are counted from it.
    add(x2 - x, y2 - y);
    const float box[4] = {x - 5 * tx, x + 5 * tx, y - 5 * ty, y + 5 * ty};
    const bool named = segment >= 1 && segment <= f.count;
    if (named) {
        const size_t k = size_t(segment - 1);
        int code = 0;
        qlndsg(box, f.x1[k], f.y1[k], f.x2[k], f.y2[k], code);
        // The whole fault is smaller than the box around the point, so it gives no direction to
        // step away from.
        if (code == 3) return;
        // The point is near neither end, so the fault goes on behind it and the opposite direction
        // is blocked too. Near one end, only the direction to (x2, y2) is added.
        if (code == 0) add(x - x2, y - y2);
    }
    // Remembers how many floats the named fault alone gave, 2 at an end or 4 in its middle, to
    // tell later whether anything else was found near the point.
    const size_t gathered = directions.size();
    int any = 0;
    qlfrcx(box, any);
    const std::vector<int> near = f.candidates;
    for (int n : near) {
        if (n == segment) continue;
        const size_t k = size_t(n - 1);
        int code = 0;
        qlndsg(box, f.x1[k], f.y1[k], f.x2[k], f.y2[k], code);
        // An end inside the box is where the point already is and gives no direction. A fault
        // ending here thus adds one direction and a fault passing through adds two.
        if (!(code & 1)) add(f.x1[k] - x, f.y1[k] - y);
        if (!(code & 2)) add(f.x2[k] - x, f.y2[k] - y);
    }
    // The sides of the grid near the point: the directions to the side's two corners.
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    krtWorkingExtent(xmin, xmax, ymin, ymax);
    bool nearSide = false, otherOnSide = false;
    // A side of the grid is treated like a fault, because a step must not leave the grid.
    // otherOnSide is set when both the point and (x2, y2) lie on the same side, which means that
    // the piece runs along it.
    auto side1 = [&](bool near, bool otherNear, float cx1, float cy1, float cx2, float cy2) {
        if (!near) return;
        nearSide = true;
        if (otherNear) otherOnSide = true;
        add(cx1 - x, cy1 - y);
        add(cx2 - x, cy2 - y);
    };
    side1(std::fabs(x - xmin) <= 5 * tx, std::fabs(x2 - xmin) <= 5 * tx, xmin, ymin, xmin, ymax);
    side1(std::fabs(x - xmax) <= 5 * tx, std::fabs(x2 - xmax) <= 5 * tx, xmax, ymin, xmax, ymax);
    side1(std::fabs(y - ymin) <= 5 * ty, std::fabs(y2 - ymin) <= 5 * ty, xmin, ymin, xmax, ymin);
    side1(std::fabs(y - ymax) <= 5 * ty, std::fabs(y2 - ymax) <= 5 * ty, xmin, ymax, xmax, ymax);
    const int count = int(directions.size() / 2);
    int found = 0;
    // Along a side, the caller's choice of side could lead outside, so both steps are computed and
    // the one that stays in the grid is used. On a grid from 0 to 100, with the point (50, 0) in
    // the middle of a fault running to (80, 0), mode 1 gives a step up and mode 2 a step down;
    // only the first end point is inside, code is 1, and the step up is used.
    if (nearSide && otherOnSide) {
        float ax = 0, ay = 0, bx = 0, by = 0;
        qlvctf(directions.data(), kDirectionLimit, count, 1, length, found, ax, ay);
        qlvctf(directions.data(), kDirectionLimit, count, 2, length, found, bx, by);
        const float grid[4] = {xmin, xmax, ymin, ymax};
        int code = 0;
        qlndsg(grid, x + ax, y + ay, x + bx, y + by, code);
        dx = code == 2 ? bx : ax;
        dy = code == 2 ? by : ay;
    } else if (named && directions.size() == gathered) {
        // No other fault or grid side is near, so the step follows from the piece alone: across it
        // in the middle of the fault, or straight on past its end.
        const float ux = x2 - x, uy = y2 - y, len = std::hypot(ux, uy);
        if (len > 0) {
            if (gathered == 4) {
                // The piece's unit normal on the caller's side (1 left, else right).
                const float sign = side == 1 ? 1.0f : -1.0f;
                // (-uy, ux) is the piece's direction turned left. For a piece from (0, 0) to (10,
                // 0), side 1 steps up by five length tolerances and any other side down.
                dx = -uy / len * length * sign;
                dy = ux / len * length * sign;
            } else {
                dx = -ux / len * length;
                dy = -uy / len * length;
            }
        }
    } else {
        // Something else meets the point here, or no fault was named. Side 1 is also mode 1, the
        // gap to the left of the piece; without a named fault 4 selects the other gap, or a step
        // straight back when (x2, y2) is the sole direction.
        qlvctf(directions.data(), kDirectionLimit, count, named ? side : 4, length, found, dx,
               dy);
    }
    if (std::hypot(dx, dy) < td) dx = dy = 0;
}
