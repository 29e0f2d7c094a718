// Edge indexes of the pattern fill's polygon: its edges filed by vertical slabs of its x
// range, so that a stroke is intersected, and a point tested, only against the edges of the
// slabs it reaches. The point-in-polygon test counts the edges above the point along its
// vertical, with a band around each edge that puts a point on the boundary, and counts twice
// (the vertical nudged either way) when the point stands exactly under a vertex.
#include <algorithm>
#include <cmath>

#include "krtdev/krt_internal.h"

namespace {
constexpr int kStrokeSlabs = 50;
constexpr int kStrokeEntries = 20000;
constexpr int kPointSlabs = 100;
constexpr int kPointEntries = 25000;

// Files every edge of the polygon (contours closed at null marks and at the end) in the slabs
// its x range, widened by `widen` slab widths at each end, touches; false when more than
// maxEntries entries are needed.
bool buildEdgeIndex(const float* xn, int n, float nullValue, float tolerance,
                    float lo, float hi, int slabs, float width, bool withVertical, int maxEntries,
                    KrtEdgeIndex& index) {
    index.lo = lo;
    index.hi = hi;
    index.slabs = std::max(slabs, 1);
    index.width = width > 0 && std::isfinite(width) ? width : 1.0f;
    index.heads.assign(size_t(index.slabs), -1);
    index.entries.clear();
    auto isNull = [&](int k) { return std::fabs(xn[k] - nullValue) <= tolerance; };
    int contourStart = 0;
    for (int k = 0; k < n; ++k) {
        if (isNull(k)) {
            contourStart = k + 1;
            continue;
        }
        const int next = k + 1 >= n || isNull(k + 1) ? contourStart : k + 1;
        if (next == k) continue;
        const float x1 = xn[k], x2 = xn[next];
        if (!withVertical && x1 == x2) continue;
        const double margin = 0.01 * double(index.width);
        const int first = krtEdgeSlab(index, double(std::min(x1, x2)) - margin);
        const int last = krtEdgeSlab(index, double(std::max(x1, x2)) + margin);
        for (int s = first; s <= last; ++s) {
            if (int(index.entries.size()) >= maxEntries) return false;
            index.entries.push_back({index.heads[size_t(s - 1)], k, next});
            index.heads[size_t(s - 1)] = int(index.entries.size()) - 1;
        }
    }
    return true;
}

// Point in polygon through an index: -1 inside, 1 outside, 0 on the boundary. band(edge)
// gives the distance in y within which the point lies on that edge.
template <typename Band>
int indexedPointTest(float x, float y, const float* xn, const float* yn,
                     const KrtEdgeIndex& index, float xTolerance, Band band) {
    if (index.slabs < 1 || x < index.lo || x > index.hi) return 1;
    const int slab = krtEdgeSlab(index, x);
    bool shifted = false;
    // The count of edges above the point with end points at x moved by `shift`; false when
    // the point lies on an edge.
    auto count = [&](float shift, int& above) {
        above = 0;
        for (int e = index.heads[size_t(slab - 1)]; e >= 0; e = index.entries[size_t(e)].next) {
            const KrtEdgeIndex::Entry& entry = index.entries[size_t(e)];
            float x1 = xn[entry.first], x2 = xn[entry.second];
            const float y1 = yn[entry.first], y2 = yn[entry.second];
            if (x1 == x2) continue;
            if (x1 == x) {
                x1 += shift;
                shifted = true;
            }
            if (x2 == x) {
                x2 += shift;
                shifted = true;
            }
            const bool spans = (x1 <= x && x <= x2) || (x2 <= x && x < x1);
            if (!spans) continue;
            const float yi = y1 + (x - x1) / (x2 - x1) * (y2 - y1);
            const float e0 = band(x1, y1, x2, y2);
            if (yi > y + e0)
                above += 1;
            else if (yi >= y - e0)
                return false;
        }
        return true;
    };
    int above = 0;
    if (!count(xTolerance, above)) return 0;
    const int result = above % 2 == 1 ? -1 : 1;
    if (!shifted) return result;
    if (!count(-xTolerance, above)) return 0;
    return (above % 2 == 1 ? -1 : 1) == result ? result : 0;
}

// The null value of the fill's points and its tolerance.
void fillNull(float& nullValue, float& tolerance) {
    nullValue = gKrtPatternFill.nullValue;
    tolerance = gKrtPatternFill.nullTolerance;
}
}  // namespace

int krtEdgeSlab(const KrtEdgeIndex& index, double x) {
    const double position = std::trunc((x - index.lo) / index.width + 1);
    if (!(position >= 1)) return 1;
    return position > index.slabs ? index.slabs : int(position);
}

// ---------------------------------------------------------------------------- stroke clipping
void qlstsi(const float* xn, const float* /*yn*/, int n, float lo, float hi, KrtEdgeIndex& index,
            int& failed) {
    const int slabs = std::max(std::min(n, kStrokeSlabs), 2);
    float nullValue = 0, tolerance = 0;
    fillNull(nullValue, tolerance);
    const bool built = buildEdgeIndex(xn, n, nullValue, tolerance, lo, hi, slabs,
                                      (hi - lo) / float(slabs - 1), true, kStrokeEntries, index);
    failed = built ? 0 : 1;
}

void qlstsj(float x, float y, const float* xn, const float* yn, const KrtEdgeIndex& index,
            float xTolerance, float yTolerance, int& result) {
    // The band is the mean tolerance measured across the edge, at most half its rise.
    const float mean = (xTolerance + yTolerance) / 2;
    result = indexedPointTest(x, y, xn, yn, index, xTolerance,
                              [mean](float x1, float y1, float x2, float y2) {
                                  const float length = std::hypot(x2 - x1, y2 - y1);
                                  const float cosine = std::fabs(x2 - x1) / length;
                                  return std::min(mean / cosine, std::fabs(y2 - y1) / 2);
                              });
}

// ---------------------------------------------------------------------------- cell classification
void qlptsi(const float* xn, const float* /*yn*/, int n, float nullValue, float tolerance,
            KrtEdgeIndex& index, int& failed) {
    float lo = 0, hi = 0;
    bool any = false;
    for (int k = 0; k < n; ++k) {
        if (std::fabs(xn[k] - nullValue) <= tolerance) continue;
        lo = any ? std::min(lo, xn[k]) : xn[k];
        hi = any ? std::max(hi, xn[k]) : xn[k];
        any = true;
    }
    const int slabs = std::max(std::min(n, kPointSlabs), 1);
    const bool built = buildEdgeIndex(xn, n, nullValue, tolerance, lo, hi, slabs,
                                      (hi - lo) / float(slabs), false, kPointEntries, index);
    failed = built && any ? 0 : 1;
}

void qlptsj(float x, float y, const float* xn, const float* yn, const KrtEdgeIndex& index,
            float xTolerance, float yTolerance, int& result) {
    result = indexedPointTest(x, y, xn, yn, index, xTolerance,
                              [yTolerance](float, float, float, float) { return yTolerance; });
}

void qlgprf(int value, int n, int* array) {
    if (n > 0) std::fill(array, array + n, value);
}
