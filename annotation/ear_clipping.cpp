// Ear clipping of concave polygons into convex pieces.
#include "annotation/ear_clipping.h"

#include <cmath>

#include "data/strings.h"

namespace {

// The difference a - b, exactly 0 when the two compare equal.
double delta(double a, double b) { return qli_dpcomp(a, b) ? 0.0 : a - b; }

// A difference or direction between two points, in the polygon's own units. Components built with
// delta are exactly 0 for coordinates that compare equal, so rounding noise does not give an edge
// a direction.
struct Vec {
    double x, y;
};

// Takes point numbers, not ring positions: callers look the number up in the ring first, and the -
// 1 here turns it into an array index.
Vec vectorBetween(const EarPoints& p, int from, int to) {
    return {delta(p.x[to - 1], p.x[from - 1]), delta(p.y[to - 1], p.y[from - 1])};
}

bool samePoint(const EarPoints& p, int a, int b) {
    return qli_dpcomp(p.x[a - 1], p.x[b - 1]) && qli_dpcomp(p.y[a - 1], p.y[b - 1]);
}

// The turn from u to v as the difference of its two products; collinear (0) when the two
// products compare equal.
double turn(const Vec& u, const Vec& v, bool* collinear) {
    const double first = u.x * v.y, second = u.y * v.x;
    // The flag is the tolerant verdict, while the returned difference stays raw and may be a tiny
    // nonzero number. A caller that must treat nearly straight corners apart has to pass the
    // pointer. Positive means a counterclockwise turn: u = (1, 0), v = (0, 1) gives 1.
    if (collinear != nullptr) *collinear = qli_dpcomp(first, second) != 0;
    return first - second;
}

// The ring position before and after a 1-based position, wrapping.
int before(int position, int length) { return position > 1 ? position - 1 : length; }
int after(int position, int length) { return position < length ? position + 1 : 1; }
int wrapPosition(int position, int length) {
    // C++ keeps the sign of the dividend in %, hence the correction for positions below 1. With
    // length 5, position 6 gives 1, and position 0 gives -1, then 4, then 5.
    int p = (position - 1) % length;
    if (p < 0) p += length;
    return p + 1;
}

// 0 can mean "not found" because ring positions begin at 1, and rmcord_orx ignores a 0.
int positionOf(const std::vector<int>& ring, int vertex) {
    for (size_t i = 0; i < ring.size(); ++i) {
        if (ring[i] == vertex) return static_cast<int>(i) + 1;
    }
    return 0;
}

}  // namespace

// ---- the routines --------------------------------------------------------------------------

int fddsgd_wvt(const EarPoints& points, std::vector<int>& ring) {
    // The ring is emptied and refilled in rotated order below, so its old content has to be read
    // from a copy.
    std::vector<int> copy = ring;
    if (copy.size() > 1 && samePoint(points, copy.front(), copy.back())) copy.pop_back();
    const int length = static_cast<int>(copy.size());
    if (length == 0) {
        ring.clear();
        return 1;
    }
    int leftmost = 1;
    for (int i = 2; i <= length; ++i) {
        const double x = points.x[copy[i - 1] - 1], y = points.y[copy[i - 1] - 1];
        const double lx = points.x[copy[leftmost - 1] - 1], ly = points.y[copy[leftmost - 1] - 1];
        // Among vertices whose x compares equal the lower one wins, which makes the starting
        // vertex definite when the left side is vertical.
        if (qli_dpcomp(x, lx) ? y < ly : x < lx) leftmost = i;
    }
    ring.clear();
    const int start = before(leftmost, length);
    for (int k = 0; k < length; ++k) {
        const int vertex = copy[wrapPosition(start + k, length) - 1];
        if (!ring.empty() && samePoint(points, ring.back(), vertex)) continue;
        ring.push_back(vertex);
    }
    while (ring.size() > 1 && samePoint(points, ring.front(), ring.back())) ring.pop_back();
    if (ring.size() < 3) return 1;
    // The winding from the ring's signed area: the edges at the leftmost vertex alone cannot
    // tell it when one of them is vertical (a vertical edge up from the lowest leftmost vertex
    // winds clockwise), and a wrong sign cuts ears outside the polygon.
    double twiceArea = 0.0;
    // Sums the cross products of a triangle fan around the first vertex. Taking coordinates
    // relative to that vertex keeps the products small for polygons far from the origin. The unit
    // square run counterclockwise gives 1 + 1 = 2, so the result is 1.
    const double x0 = points.x[ring[0] - 1], y0 = points.y[ring[0] - 1];
    for (size_t i = 1; i + 1 < ring.size(); ++i) {
        const double ax = points.x[ring[i] - 1] - x0, ay = points.y[ring[i] - 1] - y0;
        const double bx = points.x[ring[i + 1] - 1] - x0, by = points.y[ring[i + 1] - 1] - y0;
        twiceArea += ax * by - ay * bx;
    }
    return twiceArea < 0.0 ? -1 : 1;
}

int conv3test_wvt(int sign, int position, const EarPoints& points, const std::vector<int>& ring) {
    const int length = static_cast<int>(ring.size());
    const int p = ring[before(position, length) - 1], v = ring[position - 1], n = ring[after(position, length) - 1];
    // With sign 1, take the square corner (1, 0) between (0, 0) and (1, 1): a = (1, 0), b = (0,
    // 1), and the midpoint (0.5, 0.5) gives m = (-0.5, 0.5). Both turns are 0.5, so the corner is
    // convex. Multiplying by sign lets the same test serve clockwise rings.
    const Vec a = vectorBetween(points, p, v);
    const Vec b = vectorBetween(points, v, n);
    const double midX = 0.5 * (points.x[p - 1] + points.x[n - 1]), midY = 0.5 * (points.y[p - 1] + points.y[n - 1]);
    const Vec m = {delta(midX, points.x[v - 1]), delta(midY, points.y[v - 1])};
    // The midpoint of the neighbours must lie on the inner side of both edges at the vertex.
    bool collinear1 = false, collinear2 = false;
    const double c1 = turn(a, m, &collinear1);
    const double c2 = turn(b, m, &collinear2);
    if (collinear1 || collinear2) return 0;
    return (c1 * sign <= 0.0 || c2 * sign <= 0.0) ? 1 : 0;
}

int dnvert_wvt(int sign, int position, const EarPoints& points, const std::vector<int>& ring) {
    const int length = static_cast<int>(ring.size());
    const int pp = before(position, length), np = after(position, length);
    const int p = ring[pp - 1], v = ring[position - 1], n = ring[np - 1];
    const Vec e1 = vectorBetween(points, p, v), e2 = vectorBetween(points, v, n), e3 = vectorBetween(points, n, p);
    bool collinear = false;
    const double corner = turn(e1, e2, &collinear);
    if (collinear) return 1;
    if (corner * sign < 0.0) return 0;
    // The tolerance is relative to the two products compared, so a thin triangle can look flat at
    // one corner and not at another. All three corners are therefore tried before the triangle is
    // taken as a real one.
    turn(e2, e3, &collinear);
    if (collinear) return 1;
    turn(e3, e1, &collinear);
    if (collinear) return 1;
    for (int i = 1; i <= length; ++i) {
        if (i == pp || i == position || i == np) continue;
        const int q = ring[i - 1];
        // A vertex that coincides with a corner, as where the outline touches itself, does not
        // block the ear. Neither does one on an edge, since all three turns below must be strictly
        // positive.
        if (samePoint(points, q, p) || samePoint(points, q, v) || samePoint(points, q, n)) continue;
        const double t1 = turn(e1, vectorBetween(points, p, q), nullptr);
        const double t2 = turn(e2, vectorBetween(points, v, q), nullptr);
        const double t3 = turn(e3, vectorBetween(points, n, q), nullptr);
        if (t1 * sign > 0.0 && t2 * sign > 0.0 && t3 * sign > 0.0) return 0;
    }
    return 1;
}

int dnxtri_wvt(int sign, const EarPoints& points, const std::vector<int>& ring) {
    int found = 0;
    for (int position = 2; position <= static_cast<int>(ring.size()) - 1; ++position) {
        // No break here: later ears overwrite earlier ones, and the two end positions of the ring
        // are not tried.
        if (dnvert_wvt(sign, position, points, ring)) found = position;
    }
    return found;
}

int inseg_wvt(int position, int direction, const EarPoints& points, const std::vector<int>& ring) {
    const int length = static_cast<int>(ring.size());
    if (length < 3) return 0;
    const int v = ring[position - 1];
    // Must run while the ear is still in the ring. Stepping by 2 x direction jumps over the ear to
    // the vertex that becomes the neighbour once it is cut, and b is the neighbour on the other
    // side.
    const int a = ring[wrapPosition(position + 2 * direction, length) - 1];
    const int b = ring[wrapPosition(position - direction, length) - 1];
    const Vec va = vectorBetween(points, v, a), vb = vectorBetween(points, v, b);
    // In doubles: at float precision a vertex whose neighbours lie within about a milliradian
    // of one direction passed for a spike, and the sliver it bounded was lost.
    const double la = va.x * va.x + va.y * va.y, lb = vb.x * vb.x + vb.y * vb.y;
    // A neighbour at the same place has no direction, so the vertex is not called a spike, and the
    // division below cannot divide by zero.
    if (!(la > 0.0) || !(lb > 0.0)) return 0;
    const double cosine = (va.x * vb.x + va.y * vb.y) / std::sqrt(la * lb);
    return qli_dpcomp(cosine, 1.0) ? 1 : 0;
}

void rmcord_orx(int position, std::vector<int>& ring) {
    if (position < 1 || position > static_cast<int>(ring.size())) return;
    ring.erase(ring.begin() + (position - 1));
}

// ---- the division ----------------------------------------------------------------------------

int dvdconvx_wvt(const double* x, const double* y, int n, int maxPieces, std::vector<int>& pieceEnds,
                 std::vector<int>& vertices) {
    if (pieceEnds.empty()) pieceEnds.push_back(0);
    // Only the start value survives from an earlier call, and vertices before it are kept. For
    // start 0 and n = 3 the result is pieceEnds {0, 3} and vertices {1, 2, 3}, duplicates
    // included.
    pieceEnds.resize(1);
    const int start = pieceEnds[0];
    vertices.resize(start > 0 ? start : 0);
    for (int i = 1; i <= n; ++i) vertices.push_back(i);
    pieceEnds.push_back(start + n);
    if (n <= 3) return 1;

    EarPoints points;
    points.x.assign(x, x + n);
    points.y.assign(y, y + n);
    std::vector<int> ring = {1};
    for (int i = 2; i <= n; ++i) {
        if (!samePoint(points, ring.back(), i)) ring.push_back(i);
    }
    // Takes back the single whole-polygon piece written above, now that the polygon is to be
    // divided.
    vertices.resize(start > 0 ? start : 0);
    pieceEnds.resize(1);
    int pieces = 0;
    auto appendPiece = [&](const std::vector<int>& piece) {
        vertices.insert(vertices.end(), piece.begin(), piece.end());
        pieceEnds.push_back(static_cast<int>(vertices.size()));
        ++pieces;
    };

    // For the L shape (0,0), (2,0), (2,1), (1,1), (1,2), (0,2) and a large enough maxPieces, the
    // ring becomes 6 1 2 3 4 5. Vertex 4 is reflex, so vertex 3 is cut as {2, 3, 4}, then vertex 2
    // as {1, 2, 4}. The rest, {6, 1, 4, 5}, is convex and ends the loop, giving pieceEnds {0, 3,
    // 6, 10}.
    while (ring.size() > 2) {
        const int sign = fddsgd_wvt(points, ring);
        // The length must be read after fddsgd_wvt, which may drop vertices that became neighbours
        // at the same place through the last cut. It also rotates the ring, so positions do not
        // carry over from one pass to the next.
        const int length = static_cast<int>(ring.size());
        if (length < 3) break;
        int lastConvex = 0;
        bool reflexSeen = false;
        for (int position = 1; position <= length; ++position) {
            if (conv3test_wvt(sign, position, points, ring)) {
                reflexSeen = true;
            } else {
                lastConvex = position;
            }
            if (reflexSeen && lastConvex != 0) break;
        }
        // Convex already, or (degenerate) no convex corner to cut: the rest is one piece.
        if (!reflexSeen || lastConvex == 0) break;
        // The convex corner found is tried first, then its two neighbours, then the whole ring.
        // When none is an ear the corner is cut all the same, so each pass shortens the ring and
        // the loop must end.
        int e = lastConvex;
        if (!dnvert_wvt(sign, e, points, ring)) {
            const int p = before(e, length), q = after(e, length);
            if (dnvert_wvt(sign, p, points, ring)) {
                e = p;
            } else if (dnvert_wvt(sign, q, points, ring)) {
                e = q;
            } else {
                const int found = dnxtri_wvt(sign, points, ring);
                if (found != 0) e = found;
            }
        }
        const int p = before(e, length), q = after(e, length);
        appendPiece({ring[p - 1], ring[e - 1], ring[q - 1]});
        const bool pSpike = inseg_wvt(p, 1, points, ring) != 0;
        const bool qSpike = inseg_wvt(q, -1, points, ring) != 0;
        // Removing the ear shifts the positions after it, so the neighbours are remembered by
        // vertex number and looked up again. A spike encloses no area and would leave a zero-width
        // tongue in the rest.
        const int vp = ring[p - 1], vq = ring[q - 1];
        rmcord_orx(e, ring);
        if (pSpike) rmcord_orx(positionOf(ring, vp), ring);
        if (qSpike) rmcord_orx(positionOf(ring, vq), ring);
        if (pieces >= maxPieces || ring.size() < 4) break;
    }
    // A ring worn down to two vertices or fewer has no area and adds no piece.
    if (ring.size() > 2) appendPiece(ring);
    return pieces;
}

bool isConvexPolygon(const float* x, const float* y, int n) {
    int direction = 0;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n, k = (i + 2) % n;
        const double ux = double(x[j]) - x[i], uy = double(y[j]) - y[i];
        const double vx = double(x[k]) - x[j], vy = double(y[k]) - y[j];
        const double cross = ux * vy - uy * vx;
        const double scale = std::fabs(ux * vy) + std::fabs(uy * vx);
        // The threshold is relative to the size of the products, so the answer does not depend on
        // the polygon's scale. A repeated point gives 0 <= 0 and is passed over too.
        if (std::fabs(cross) <= 1e-9 * scale) continue;
        const int s = cross > 0.0 ? 1 : -1;
        if (direction == 0) {
            direction = s;
        } else if (s != direction) {
            return false;
        }
    }
    return true;
}
