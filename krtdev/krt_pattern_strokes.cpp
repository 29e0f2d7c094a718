// Pattern strokes: one straight stroke of a fill pattern cut by the polygon's edges (found
// through the edge index, with a segment intersection that tolerates nearly parallel and
// collinear edges), keeping the pieces whose middles lie inside or on the polygon; and any run
// of the fill's normalised points drawn as a line in a line mode, in batches.
#include <algorithm>
#include <cmath>

#include "krtdev/krt_internal.h"

namespace {
// Cuts a stroke at the polygon's edges and draws the pieces that pass an inside test. qlpats
// collects crossings through qlsntr, which tries each edge chained under the slabs the stroke
// spans with qlints. It then adds the stroke's ends, sorts, drops repeats and tests the middle of
// each piece. Kept pieces go to qlpatl, which turns normalised points into map coordinates and
// passes them in batches to drawBatch. The polygon, its edge index and the scaling come from
// gKrtPatternFill, which must be filled before qlpats or qlpatl is called.
constexpr int kIntersections = 500;  // per stroke
// Must stay at least 2: after the first batch, slot 0 holds the point carried over, so a batch
// needs room for one more.
constexpr int kBatch = 250;          // points handed to the line routines at a time
constexpr float kStrokeTolerance = 1.0e-6f;

bool isFillNull(float v) {
    const KrtPatternFill& f = gKrtPatternFill;
    return std::fabs(v - f.nullValue) <= f.nullTolerance;
}

// One batch of map points in line mode `mode`.
void drawBatch(int mode, const float* x, const float* y, int n, int type,
               const KrtSurfaceArgs& surface) {
    // Modes 2 and 7 share a routine; a mode without a case draws nothing and reports nothing.
    switch (mode) {
    case 1: qlplne(x, y, n, type); break;
    case 2:
    case 7: qlslne(x, y, n, type, surface); break;
    case 3: qlblkl(x, y, n, type); break;
    case 4: qlfncl(x, y, n, type, surface); break;
    case 6: qlslnf(x, y, n, type, surface); break;
    default: break;
    }
}
}  // namespace

// ---------------------------------------------------------------------------- intersections
void qlints(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
            int& kind, float& x, float& y) {
    kind = 0;
    // The tolerances scale with the largest coordinate on each axis: with coordinates up to 1, tx
    // and ty are 1e-5 and t is 2e-5.
    const double tx = 1.0e-5 * std::max({std::fabs(double(x1)), std::fabs(double(x2)),
                                         std::fabs(double(x3)), std::fabs(double(x4))});
    const double ty = 1.0e-5 * std::max({std::fabs(double(y1)), std::fabs(double(y2)),
                                         std::fabs(double(y3)), std::fabs(double(y4))});
    const double t = tx + ty;
    const double la = std::fabs(double(x2) - x1) + std::fabs(double(y2) - y1);
    const double lb = std::fabs(double(x4) - x3) + std::fabs(double(y4) - y3);
    // Lengths are sums of |dx| and |dy|. A segment shorter than t counts as a point and gives kind
    // 0. The test for zero covers all coordinates being 0, where t is 0 too and the divisions
    // below would fail.
    if (la < t || lb < t || lb == 0) return;

    // s is the shorter segment, l the longer.
    struct Segment {
        double x1, y1, x2, y2, length;
    };
    const Segment a{x1, y1, x2, y2, la}, b{x3, y3, x4, y4, lb};
    const Segment& s = la <= lb ? a : b;
    const Segment& l = la <= lb ? b : a;
    const double lx = l.x2 - l.x1, ly = l.y2 - l.y1;
    // c1 and c2 are cross products that grow with the distance of the shorter segment's two ends
    // from the longer one's line.
    const double c1 = lx * (s.y1 - l.y1) - ly * (s.x1 - l.x1);
    const double c2 = lx * (s.y2 - l.y1) - ly * (s.x2 - l.x1);
    // Both ends lie close to the longer segment's line, so there is no single crossing: kind is 2
    // and x and y stay unset. The line is taken as endless, so segments that do not overlap also
    // get here and the caller must check the range.
    if (std::fabs(c1) <= l.length * t && std::fabs(c2) <= l.length * t) {
        kind = 2;
        return;
    }
    const double sx = s.x2 - s.x1, sy = s.y2 - s.y1;
    const double d = sx * ly - sy * lx;
    if (d == 0) return;
    // spread is 1 for a horizontal and a vertical segment and grows as the two near parallel,
    // widening the tolerances with it.
    const double spread = la * lb / std::fabs(d);
    const double band = spread * t / s.length;
    // p is the crossing's place along the shorter segment, 0 to 1. For (0,0)-(1,1) against
    // (0,1)-(1,0), c1 is -1 and d is -2, so p is 0.5 and the point (0.5, 0.5).
    double p = c1 / d;
    if (p <= -band || p >= 1 + band) return;
    // A crossing accepted just beyond an end is pulled back onto that end.
    p = std::clamp(p, 0.0, 1.0);
    const double cx = s.x1 + p * sx, cy = s.y1 + p * sy;
    const double wx = tx * spread, wy = ty * spread;
    if (cx < std::min(l.x1, l.x2) - wx || cx > std::max(l.x1, l.x2) + wx ||
        cy < std::min(l.y1, l.y2) - wy || cy > std::max(l.y1, l.y2) + wy)
        return;
    kind = 1;
    x = float(cx);
    y = float(cy);
}

void qlsntr(float x1, float y1, float x2, float y2, const float* xn, const float* yn,
            const KrtEdgeIndex& index, float* ox, float* oy, int& count, int max, int& failed) {
    count = 0;
    failed = 0;
    // A stroke wholly to one side of the index's x range cannot meet an edge, so it returns with
    // count 0 and no failure.
    if ((x1 < index.lo && x2 < index.lo) || (x1 > index.hi && x2 > index.hi)) return;
    if (index.slabs < 1) return;
    const int slab1 = krtEdgeSlab(index, x1), slab2 = krtEdgeSlab(index, x2);
    const int first = std::min(slab1, slab2), last = std::max(slab1, slab2);
    auto append = [&](float x, float y) {
        // Exactly max points still succeed; the next one sets failed and ends the search.
        if (count >= max) {
            failed = 1;
            return false;
        }
        ox[count] = x;
        oy[count] = y;
        count += 1;
        return true;
    };
    // Collinear edges are compared along the stroke's main axis.
    const bool alongY = std::fabs(x1 - x2) < std::fabs(y1 - y2);
    const float low = alongY ? std::min(y1, y2) : std::min(x1, x2);
    const float high = alongY ? std::max(y1, y2) : std::max(x1, x2);
    for (int slab = first; slab <= last; ++slab) {
        // A negative index ends the chain. A vertex shared by two edges can be appended twice;
        // qlpats removes such repeats.
        for (int e = index.heads[size_t(slab - 1)]; e >= 0; e = index.entries[size_t(e)].next) {
            const KrtEdgeIndex::Entry& entry = index.entries[size_t(e)];
            const float ax = xn[entry.first], ay = yn[entry.first];
            const float bx = xn[entry.second], by = yn[entry.second];
            int kind = 0;
            float x = 0, y = 0;
            qlints(x1, y1, x2, y2, ax, ay, bx, by, kind, x, y);
            if (kind == 1) {
                if (!append(x, y)) return;
            } else if (kind == 2) {
                // A collinear edge contributes those of its own ends that fall within the stroke's
                // extent.
                for (int end = 0; end < 2; ++end) {
                    const float px = end == 0 ? ax : bx, py = end == 0 ? ay : by;
                    const float v = alongY ? py : px;
                    if (v >= low && v <= high && !append(px, py)) return;
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------- one stroke
void qlpats(int mode, float x1, float y1, float x2, float y2, int type,
            const KrtSurfaceArgs& surface) {
    const KrtPatternFill& fill = gKrtPatternFill;
    if (isFillNull(x1) || isFillNull(y1) || isFillNull(x2) || isFillNull(y2)) return;
    float px[kIntersections], py[kIntersections];
    int count = 0, failed = 0;
    qlsntr(x1, y1, x2, y2, fill.xn.data(), fill.yn.data(), fill.strokeIndex, px, py, count,
           kIntersections, failed);
    // With too many crossings the whole stroke is left out, since pieces cut from a partial list
    // could be wrong.
    if (failed != 0) return;
    // The stroke's own ends bound the first and last pieces; without crossings they form the only
    // piece.
    for (int end = 0; end < 2 && count < kIntersections; ++end) {
        px[count] = end == 0 ? x1 : x2;
        py[count] = end == 0 ? y1 : y2;
        count += 1;
    }

    // Along the stroke, then without the points that repeat their predecessor.
    int order[kIntersections];
    for (int k = 0; k < count; ++k) order[k] = k;
    // Sorting on the axis with the larger extent keeps the order clear for steep strokes. A stroke
    // from x 0.9 to 0.1 crossed at 0.3 and 0.7 gives 0.9, 0.7, 0.3, 0.1.
    const bool byX = std::fabs(y2 - y1) <= std::fabs(x2 - x1);
    const bool ascending = byX ? x2 >= x1 : y2 >= y1;
    const float* key = byX ? px : py;
    std::stable_sort(order, order + count, [&](int a, int b) {
        return ascending ? key[a] < key[b] : key[a] > key[b];
    });
    float sx[kIntersections], sy[kIntersections];
    int kept = 0;
    for (int k = 0; k < count; ++k) {
        const float x = px[order[k]], y = py[order[k]];
        // The comparison is with the last point kept, so a stroke of no length keeps one point and
        // draws nothing.
        if (kept > 0 && std::fabs(x - sx[kept - 1]) <= kStrokeTolerance &&
            std::fabs(y - sy[kept - 1]) <= kStrokeTolerance)
            continue;
        sx[kept] = x;
        sy[kept] = y;
        kept += 1;
    }

    // The pieces whose middles lie inside or on the polygon are drawn.
    for (int k = 0; k + 1 < kept; ++k) {
        // The value 1 means skip, so a piece is drawn only when qlstsj changes it.
        int inside = 1;
        qlstsj((sx[k] + sx[k + 1]) / 2, (sy[k] + sy[k + 1]) / 2, fill.xn.data(), fill.yn.data(),
               fill.strokeIndex, kStrokeTolerance, kStrokeTolerance, inside);
        if (inside == 1) continue;
        qlpatl(mode, sx + k, sy + k, 2, type, surface);
    }
}

// ---------------------------------------------------------------------------- lines
void qlpatl(int mode, const float* xn, const float* yn, int n, int type,
            const KrtSurfaceArgs& surface) {
    const KrtPatternFill& fill = gKrtPatternFill;
    float x[kBatch], y[kBatch];
    int count = 0;
    for (int k = 0; k < n;) {
        x[count] = fill.dx * xn[k] + fill.xmin;
        y[count] = fill.dy * yn[k] + fill.ymin;
        count += 1;
        k += 1;
        // A batch goes out when full or when the points run out. For n = 600 the batches hold 250,
        // 250 and 102 points, the later two each starting with a carried point.
        if (count < kBatch && k < n) continue;
        float width = gKrtFillState.patternLineWidth;
        // A width of 0 or less leaves the line width as it is.
        if (width > 0) {
            qliplt(0, 0, 3);
            setlwd(width);
        }
        drawBatch(mode, x, y, count, type, surface);
        if (k >= n) break;
        // The next batch goes on from the last point of this one.
        x[0] = x[count - 1];
        y[0] = y[count - 1];
        count = 1;
    }
}
