// Point-in-polygon tests: the strip index of a polygon, the test through it, and the
// direct test of one polygon with holes. All use a vertical ray with a tolerance band, so a
// point on or very near the boundary comes back as 0.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "pol/pol_internal.h"


namespace {

// One pass of the indexed test with the given nudge: -1, 1, or 0 for on the boundary.
// eachEdge(visit) hands every edge that may lie above or below the point to visit(first,
// second) until visit returns false; edges whose x range misses the point count for nothing,
// so the answer does not depend on which of those are handed over, nor on the order.
template <class EachEdge>
int indexedPass(double tx, double ty, double m0, double nudge, bool& nudged, EachEdge eachEdge) {
    int crossings = 0;
    bool on = false;
    eachEdge([&](double x1, double y1, double x2, double y2) {
        if (x1 == x2) return true;
        if (tx == x1) {
            x1 += nudge;
            nudged = true;
        }
        if (tx == x2) {
            x2 += nudge;
            nudged = true;
        }
        if (!((x2 <= tx && tx < x1) || (x1 <= tx && tx <= x2))) return true;
        double yint = (y2 - y1) * (tx - x1) / (x2 - x1) + y1;
        double scale = std::max({std::fabs(x1), std::fabs(y1), std::fabs(x2), std::fabs(y2), m0});
        // On the edge when the offset is below hypot(dx, dy) * scale * 1e-10; the root is
        // taken only when max(|dx|, |dy|) <= hypot <= |dx| + |dy| leave that open.
        const double dx = std::fabs(x2 - x1), dy = std::fabs(y2 - y1);
        const double offset = std::fabs((x2 - x1) * (ty - yint));
        bool onEdge;
        if (offset >= (dx + dy) * 1.0000001 * scale * 1e-10) onEdge = false;
        else if (offset < std::max(dx, dy) * 0.9999999 * scale * 1e-10) onEdge = true;
        else onEdge = offset < std::hypot(x2 - x1, y2 - y1) * scale * 1e-10;
        if (onEdge) {
            on = true;
            return false;
        }
        if (ty < yint) ++crossings;
        return true;
    });
    if (on) return 0;
    return (crossings % 2) ? -1 : 1;
}

// Both passes of the indexed test: the nudge to the right, and when it moved an end point,
// the nudge to the left too; answers that differ put the point on the boundary.
template <class EachEdge>
int indexedTest(double tx, double ty, double xdel, EachEdge eachEdge) {
    const double m0 = std::max(std::fabs(tx), std::fabs(ty));
    bool nudged = false;
    int result = indexedPass(tx, ty, m0, xdel, nudged, eachEdge);
    if (nudged) {
        bool again = false;
        if (indexedPass(tx, ty, m0, -xdel, again, eachEdge) != result) result = 0;
    }
    return result;
}

// One edge of the direct test: false when the point is on it (within the band), else true
// with a crossing counted when the ray meets it.
bool directEdge(double tx, double ty, double xa, double ya, double xb, double yb, double xdel,
                double ydel, double nudge, bool& nudged, int& crossings) {
    if (xa == tx) {
        xa += nudge;
        nudged = true;
    }
    if (xb == tx) {
        xb += nudge;
        nudged = true;
    }
    if (xa == xb) return true;
    if (!((xb <= tx && tx < xa) || (xa <= tx && tx <= xb))) return true;
    double yint = (tx - xa) / (xb - xa) * (yb - ya) + ya;
    // The band is (xdel + ydel) / 2 over |cos| of the edge's angle, at most half its height.
    // It lies between min(half, height / 2) and an upper bound of the same; the angle is
    // taken only when the point falls between what those two decide.
    const double half = (xdel + ydel) / 2.0, height = std::fabs(yb - ya) / 2.0;
    const double slope = std::fabs(yb - ya) / std::fabs(xb - xa);
    const double lowest = std::min(half, height);
    const double highest = slope < 1e6 ? std::min(half * (1.0 + slope) * 1.000001, height) : height;
    if (ty + highest < yint) {
        ++crossings;
        return true;
    }
    if (ty - highest > yint) return true;
    if (ty + lowest >= yint && ty - lowest <= yint) return false;
    double band = half / std::fabs(std::cos(std::atan2(ya - yb, xa - xb)));
    band = std::min(band, height);
    if (ty + band < yint) {
        ++crossings;
    } else if (ty - band <= yint) {
        return false;
    }
    return true;
}

// One pass of the direct test with the given nudge.
int directPass(double tx, double ty, const double* x, const double* y, int n, double nullValue,
               double nullTolerance, double xdel, double ydel, double nudge, bool& nudged) {
    int crossings = 0;
    int start = 0;
    while (start < n) {
        int end = start;
        while (end < n && std::fabs(x[end] - nullValue) > nullTolerance) ++end;
        for (int k = start; k < end; ++k) {
            int next = (k + 1 < end) ? k + 1 : start;
            if (!directEdge(tx, ty, x[k], y[k], x[next], y[next], xdel, ydel, nudge, nudged,
                            crossings))
                return 0;
        }
        start = end + 1;
    }
    return (crossings % 2) ? -1 : 1;
}

// One pass of the direct test of a ring over the edges listed from first to last (edge k
// runs from point k to the next one, the last point back to point 0).
int listedPass(double tx, double ty, const double* x, const double* y, int n, double xdel, double ydel,
               const int* first, const int* last, double nudge, bool& nudged) {
    int crossings = 0;
    for (const int* e = first; e != last; ++e) {
        const int k = *e;
        const int next = k + 1 < n ? k + 1 : 0;
        if (!directEdge(tx, ty, x[k], y[k], x[next], y[next], xdel, ydel, nudge, nudged, crossings)) return 0;
    }
    return (crossings % 2) ? -1 : 1;
}

// Both passes of the direct test of a ring over the listed edges, which must hold every edge
// whose x range holds tx: the answer depends on those alone.
int listedTest(double tx, double ty, const double* x, const double* y, int n, double xdel, double ydel,
               const int* first, const int* last) {
    bool nudged = false;
    int result = listedPass(tx, ty, x, y, n, xdel, ydel, first, last, xdel, nudged);
    if (nudged) {
        bool again = false;
        if (listedPass(tx, ty, x, y, n, xdel, ydel, first, last, -xdel, again) != result) result = 0;
    }
    return result;
}
}  // namespace

// ---------------------------------------------------------------------------- strip index
void polStripSetup(int qn, double qxmin, double qxmax) {
    qlplst.count = std::min(qn, kPolMaxStrips);
    qlplst.width = qlplst.count > 1 ? (qxmax - qxmin) / (qlplst.count - 1) : (qxmax - qxmin);
    if (qlplst.width <= 0.0) qlplst.width = 1.0;
}

void plptsi(const double* qx, const double* qy, int qn, double qxmin, double qxmax, int& iflerr,
            StripIndex& index) {
    (void)qy;
    iflerr = 0;
    polStripSetup(qn, qxmin, qxmax);
    for (int s = 0; s < kPolMaxStrips; ++s) index.heads[s] = 0;
    const double margin = 0.009999999776482582 * qlplst.width;
    int used = 0;
    polForEachEdge(qx, qn, [&](int v1, int v2) {
        double lower = std::min(qx[v1], qx[v2]), higher = std::max(qx[v1], qx[v2]);
        int firstStrip = polStripOf(lower - margin, qxmin);
        int lastStrip = polStripOf(higher + margin, qxmin);
        for (int s = firstStrip; s <= lastStrip; ++s) {
            // The last slot of the entry table stays unused.
            if (used + 1 >= index.capacity) {
                iflerr = kPolStripIndexFull;
                return false;
            }
            int e = ++used;
            index.first[e] = v1;
            index.second[e] = v2;
            index.next[e] = index.heads[s - 1];
            index.heads[s - 1] = e;
        }
        return true;
    });
}

void plptsiPart(const double* qx, int qn, double qxmin, double qxmax, double xlow, double xhigh,
                StripIndex& index) {
    polStripSetup(qn, qxmin, qxmax);
    for (int s = 0; s < kPolMaxStrips; ++s) index.heads[s] = 0;
    const double margin = 0.009999999776482582 * qlplst.width;
    const int lowStrip = polStripOf(xlow, qxmin), highStrip = polStripOf(xhigh, qxmin);
    // An edge lying two strip widths or more beyond [xlow, xhigh] is listed in no strip of
    // [lowStrip, highStrip], whatever the rounding of the strip numbers: it is passed over
    // without them.
    const double below = xlow - 2.0 * qlplst.width, above = xhigh + 2.0 * qlplst.width;
    int used = 0;
    polForEachEdge(qx, qn, [&](int v1, int v2) {
        const double lower = std::min(qx[v1], qx[v2]), higher = std::max(qx[v1], qx[v2]);
        if (higher + margin < below || lower - margin > above) return true;
        const int firstStrip = std::max(polStripOf(lower - margin, qxmin), lowStrip);
        const int lastStrip = std::min(polStripOf(higher + margin, qxmin), highStrip);
        for (int s = firstStrip; s <= lastStrip; ++s) {
            const int e = ++used;
            index.first[e] = v1;
            index.second[e] = v2;
            index.next[e] = index.heads[s - 1];
            index.heads[s - 1] = e;
        }
        return true;
    });
}

void plptsj(double tx, double ty, const double* qx, const double* qy, int qn, double xdel,
            double ydel, double qxmin, double qxmax, int& result, const StripIndex& index) {
    (void)qn;
    (void)ydel;
    if (tx < qxmin || tx > qxmax) {
        result = 1;
        return;
    }
    const int strip = polStripOf(tx, qxmin);
    result = indexedTest(tx, ty, xdel, [&](auto&& visit) {
        for (int e = index.heads[strip - 1]; e != 0; e = index.next[e]) {
            const int a = index.first[e], b = index.second[e];
            if (!visit(qx[a], qy[a], qx[b], qy[b])) return;
        }
    });
}

int polPointTestEveryEdge(double tx, double ty, const double* qx, const double* qy, int qn,
                          double qxmin, double qxmax) {
    if (tx < qxmin || tx > qxmax) return 1;
    // The strip of tx lists every edge whose x range holds tx, and the test's answer depends
    // only on those edges: handing over all of them gives the strip's answer.
    return indexedTest(tx, ty, pldels.xdel, [&](auto&& visit) {
        polForEachEdge(qx, qn, [&](int a, int b) { return visit(qx[a], qy[a], qx[b], qy[b]); });
    });
}

void polPointTestsListed(const double* tx, const double* ty, int count, const double* qx, const double* qy,
                         const int* first, const int* second, int edges, double qxmin, double qxmax, int* results) {
    // The edges whose x range meets the points' x range: each test's answer depends only on
    // those holding its own x.
    double low = 0.0, high = 0.0;
    bool any = false;
    for (int i = 0; i < count; ++i) {
        if (tx[i] < qxmin || tx[i] > qxmax) continue;
        low = any ? std::min(low, tx[i]) : tx[i];
        high = any ? std::max(high, tx[i]) : tx[i];
        any = true;
    }
    static std::vector<int> near;
    near.clear();
    if (any)
        for (int e = 0; e < edges; ++e) {
            const int a = first[e], b = second[e];
            if (std::max(qx[a], qx[b]) >= low && std::min(qx[a], qx[b]) <= high) near.insert(near.end(), {a, b});
        }
    for (int i = 0; i < count; ++i) {
        if (tx[i] < qxmin || tx[i] > qxmax) {
            results[i] = 1;
            continue;
        }
        results[i] = indexedTest(tx[i], ty[i], pldels.xdel, [&](auto&& visit) {
            for (size_t e = 0; e < near.size(); e += 2)
                if (!visit(qx[near[e]], qy[near[e]], qx[near[e + 1]], qy[near[e + 1]])) return;
        });
    }
}

void polPointTestsEveryEdge(const double* tx, const double* ty, int count, const double* qx, const double* qy,
                            int qn, double qxmin, double qxmax, int* results) {
    static std::vector<int> first, second;
    first.clear();
    second.clear();
    bool inside = false;
    for (int i = 0; i < count && !inside; ++i) inside = !(tx[i] < qxmin || tx[i] > qxmax);
    if (inside)
        polForEachEdge(qx, qn, [&](int a, int b) {
            first.push_back(a);
            second.push_back(b);
            return true;
        });
    polPointTestsListed(tx, ty, count, qx, qy, first.data(), second.data(), (int)first.size(), qxmin, qxmax, results);
}

int polPointTest(double tx, double ty, const PolygonView& q) {
    if (q.bounds != nullptr && (ty < q.bounds->ymin || ty > q.bounds->ymax)) {
        // Below or above every edge: the ray crosses the rings an even number of times, and
        // the point lies off the boundary when it is further than the widest band.
        const double beyond = ty < q.bounds->ymin ? q.bounds->ymin - ty : ty - q.bounds->ymax;
        const double largest = std::max({q.bounds->largest, std::fabs(tx), std::fabs(ty)});
        if (beyond > q.bounds->reach * largest) return 1;
    }
    if (q.edges == nullptr) {
        polStripsReady(q);
        int result = 1;
        plptsj(tx, ty, q.x, q.y, q.n, pldels.xdel, pldels.ydel, q.xmin, q.xmax, result, *q.index);
        return result;
    }
    if (tx < q.xmin || tx > q.xmax) return 1;
    // Every edge whose x range holds tx is listed in tx's column (or with the long edges).
    const EdgeIndex& g = *q.edges;
    return indexedTest(tx, ty, pldels.xdel, [&](auto&& visit) {
        g.forEdgesAt(tx, [&](const EdgeIndex::Edge& d) { return visit(d.ax, d.ay, d.bx, d.by); });
    });
}

// ---------------------------------------------------------------------------- direct test
void plptst(double tx, double ty, const double* x, const double* y, int n, double nullValue,
            double nullTolerance, double xdel, double ydel, int& result) {
    if (n < 1) {
        result = 1;
        return;
    }
    bool nudged = false;
    result = directPass(tx, ty, x, y, n, nullValue, nullTolerance, xdel, ydel, xdel, nudged);
    if (nudged) {
        bool again = false;
        int second =
            directPass(tx, ty, x, y, n, nullValue, nullTolerance, xdel, ydel, -xdel, again);
        if (second != result) result = 0;
    }
}

// ---------------------------------------------------------------------------- ring index
void RingIndex::build(const double* rx, const double* ry, int count, double xdelValue,
                      double ydelValue) {
    x = rx;
    y = ry;
    n = count;
    xdel = xdelValue;
    ydel = ydelValue;
    xmin = n > 0 ? x[0] : 0.0;
    double xmax = xmin, extents = 0.0;
    for (int k = 0; k < n; ++k) {
        xmin = std::min(xmin, x[k]);
        xmax = std::max(xmax, x[k]);
        extents += std::fabs(x[k + 1 < n ? k + 1 : 0] - x[k]);
    }
    // About one bucket per edge, but few enough that the edges' lists hold about three
    // entries per edge when the edges are long across the ring (which buckets an edge is
    // listed in does not change any answer).
    buckets = std::max(1, std::min(n, 4096));
    const double span = xmax - xmin;
    if (extents > 0.0 && 2.0 * n * span < buckets * extents) buckets = std::max(1, (int)(2.0 * n * span / extents));
    const double width = (xmax - xmin) / buckets;
    scale = buckets / (xmax - xmin);
    if (!(width > 0.0) || !(scale < 1e300)) {
        buckets = 1;
        scale = 1.0;
    }
    // Every edge whose x range, widened by the nudge, meets a bucket is listed in it.
    auto bucketOf = [&](double v) {
        double b = (v - xmin) * scale;
        if (!(b >= 0.0)) return 0;
        if (b >= buckets) return buckets - 1;
        return (int)b;
    };
    // Each edge's bucket range once, then a counting pass and a filling pass over them; the
    // tables keep their storage from one build to the next.
    bucketStart.assign(buckets + 1, 0);
    edgeFirst.resize(n);
    edgeLast.resize(n);
    for (int k = 0; k < n; ++k) {
        const int next = k + 1 < n ? k + 1 : 0;
        edgeFirst[k] = bucketOf(std::min(x[k], x[next]) - xdel);
        edgeLast[k] = bucketOf(std::max(x[k], x[next]) + xdel);
        for (int b = edgeFirst[k]; b <= edgeLast[k]; ++b) ++bucketStart[b + 1];
    }
    for (int b = 0; b < buckets; ++b) bucketStart[b + 1] += bucketStart[b];
    edges.resize(bucketStart[buckets]);
    fill.assign(bucketStart.begin(), bucketStart.end() - 1);
    for (int k = 0; k < n; ++k)
        for (int b = edgeFirst[k]; b <= edgeLast[k]; ++b) edges[fill[b]++] = k;
}

int RingIndex::test(double tx, double ty) const {
    if (n < 1) return 1;
    double b = (tx - xmin) * scale;
    if (!(b >= 0.0) || b >= buckets + 1.0) return 1;  // left or right of every edge
    const int bucket = b >= buckets ? buckets - 1 : (int)b;
    const int* list = edges.data();
    return listedTest(tx, ty, x, y, n, xdel, ydel, list + bucketStart[bucket], list + bucketStart[bucket + 1]);
}

// ---------------------------------------------------------------------------- kept tests
namespace {
RingTests gLargeRings, gSmallRings;
}  // namespace

RingTests& polOuterRingTests(int n) { return n >= 64 ? gLargeRings : gSmallRings; }

namespace {
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
unsigned long long bitsOf(double v) {
    unsigned long long bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}
}  // namespace

void RingTests::begin(const double* x, const double* y, int n, double xdel, double ydel) {
    constexpr size_t kMostAnswers = 1 << 13;
    bool sameRing = false;  // the last ring again, point for point
    if (!haveLast_ || !sameBits(xdel, xdel_) || !sameBits(ydel, ydel_) || answers_.size() > kMostAnswers) {
        answers_.clear();
    } else if (!answers_.empty()) {
        // The points both rings start with and end with; the edges between them changed.
        const int nOld = (int)lastX_.size(), shorter = std::min(nOld, n);
        auto same = [&](int iOld, int iNew) {
            return sameBits(lastX_[iOld], x[iNew]) && sameBits(lastY_[iOld], y[iNew]);
        };
        int prefix = 0, suffix = 0;
        while (prefix < shorter && same(prefix, prefix)) ++prefix;
        while (prefix + suffix < shorter && same(nOld - 1 - suffix, n - 1 - suffix)) ++suffix;
        // A ring that changed over more than a few dozen edges is taken as a new one.
        constexpr int kMostChanged = 64;
        if (std::max(nOld, n) - prefix - suffix > kMostChanged) {
            answers_.clear();
        } else if (prefix == nOld && prefix == n) {
            sameRing = true;
        } else {
            // Edge k runs from point k to point k + 1 (the last one back to 0): the changed
            // ones run from prefix - 1 to count - suffix - 1, the closing edge with them when
            // the rings start differently. An answer goes when one of them holds its x and
            // does not lie clearly below it: the test's ray runs upwards, and an edge whose
            // crossing with the point's vertical lies further below it than the edge's own
            // height is neither crossed nor near (its band is at most half its height; the
            // crossing lies within the edge's y range, but for rounding).
            changed_.clear();
            auto changed = [&](const double* rx, const double* ry, int count) {
                auto edge = [&](int k) {
                    const int next = k + 1 < count ? k + 1 : 0;
                    const double a = rx[k], b = rx[next], ya = ry[k], yb = ry[next];
                    const double top = std::max(ya, yb) + std::fabs(yb - ya);
                    changed_.push_back({std::min(a, b), std::max(a, b), top, std::fabs(ya) + std::fabs(yb)});
                };
                if (count < 1) return;
                if (prefix == 0) edge(count - 1);
                for (int k = std::max(prefix - 1, 0); k <= count - suffix - 1 && k < count; ++k) edge(k);
            };
            changed(lastX_.data(), lastY_.data(), nOld);
            changed(x, y, n);
            for (auto it = answers_.begin(); it != answers_.end();) {
                double tx, ty;
                std::memcpy(&tx, &it->first.x, sizeof tx);
                std::memcpy(&ty, &it->first.y, sizeof ty);
                bool held = false;
                for (const ChangedEdge& e : changed_)
                    if (tx >= e.low && tx <= e.high && !(ty - e.top > 1e-9 * (std::fabs(ty) + e.size))) {
                        held = true;
                        break;
                    }
                if (held) it = answers_.erase(it);
                else ++it;
            }
        }
    }
    x_ = x;
    y_ = y;
    n_ = n;
    if (sameRing) {
        // The copy, the index and the list of near edges describe this ring too (by position):
        // only where its points are read changes.
        index_.x = x;
        index_.y = y;
        return;
    }
    lastX_.assign(x, x + n);
    lastY_.assign(y, y + n);
    haveLast_ = true;
    xdel_ = xdel;
    ydel_ = ydel;
    indexed_ = false;
    nearValid_ = false;
}

bool RingTests::noneOutside(const double* px, const double* py, int m) {
    // Points not answered yet; a few are tested over the edges near them, more through an
    // index of the ring.
    constexpr int kFewPoints = 16;
    misses_.clear();
    bool outside = false;
    for (int i = 0; i < m; ++i) {
        const auto found = answers_.find(Key{bitsOf(px[i]), bitsOf(py[i])});
        if (found == answers_.end()) misses_.push_back(i);
        else if (found->second == 1) outside = true;
    }
    if ((int)misses_.size() > kFewPoints || indexed_) {
        for (int i : misses_)
            if (test(px[i], py[i]) == 1) outside = true;
        return !outside;
    }
    if (misses_.empty()) return !outside;
    double low = px[misses_[0]], high = low;
    for (int i : misses_) low = std::min(low, px[i]), high = std::max(high, px[i]);
    // The edges whose x range meets [low, high], unless the last list of this ring already
    // holds them all: an edge that does not hold a point's x counts for nothing in its test
    // (holes cut side by side, as label boxes in one column, share their x range).
    if (!nearValid_ || low < nearLow_ || high > nearHigh_) {
        near_.clear();
        for (int k = 0; k < n_; ++k) {
            const double a = x_[k], b = x_[k + 1 < n_ ? k + 1 : 0];
            if (std::max(a, b) >= low && std::min(a, b) <= high) near_.push_back(k);
        }
        nearValid_ = true;
        nearLow_ = low;
        nearHigh_ = high;
    }
    for (int i : misses_) {
        const int result = listedTest(px[i], py[i], x_, y_, n_, xdel_, ydel_, near_.data(), near_.data() + near_.size());
        answers_.emplace(Key{bitsOf(px[i]), bitsOf(py[i])}, result);
        if (result == 1) outside = true;
    }
    return !outside;
}

int RingTests::test(double tx, double ty) {
    const Key key{bitsOf(tx), bitsOf(ty)};
    const auto found = answers_.find(key);
    if (found != answers_.end()) return found->second;
    if (!indexed_) {
        index_.build(x_, y_, n_, xdel_, ydel_);
        indexed_ = true;
    }
    const int result = index_.test(tx, ty);
    answers_.emplace(key, result);
    return result;
}
