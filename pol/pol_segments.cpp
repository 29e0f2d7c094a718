// The segment store: kept edge pieces of one Boolean operation, with noise, duplicate and
// reverse-duplicate removal for pieces that lie on the other polygon's boundary.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "pol/pol_internal.h"

namespace {
struct Point {
    double x, y;
};

double distance(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The stored segments by the cells of their two end points. Every reconciliation of a
// boundary piece needs one of its ends within the tolerance box of a stored piece's end, so
// only the pieces listed around the new piece's ends are visited, in the store's order.
struct EndIndex {
    bool valid = false;
    const double* store = nullptr;  // the store indexed (its x1 array)
    double xdel = 0.0, ydel = 0.0;
    int count = 0;                  // pieces indexed: 1..count
    std::unordered_map<uint64_t, std::vector<int>> cells;

    // Cells twice the tolerance wide: a box of 1.5 tolerances around a point meets at most
    // three per axis.
    bool cellOf(double x, double y, int64_t& cx, int64_t& cy) const {
        const double fx = std::floor(x / (2.0 * xdel)), fy = std::floor(y / (2.0 * ydel));
        if (!(std::fabs(fx) < 4e18) || !(std::fabs(fy) < 4e18)) return false;
        cx = static_cast<int64_t>(fx);
        cy = static_cast<int64_t>(fy);
        return true;
    }
    static uint64_t key(int64_t cx, int64_t cy) {
        return static_cast<uint64_t>(cx) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(cy);
    }
    bool add(int k, Point a) {
        int64_t cx, cy;
        if (!cellOf(a.x, a.y, cx, cy)) return false;
        cells[key(cx, cy)].push_back(k);
        return true;
    }
    void remove(int k, Point a) {
        int64_t cx, cy;
        if (!cellOf(a.x, a.y, cx, cy)) return;
        auto found = cells.find(key(cx, cy));
        if (found == cells.end()) return;
        std::vector<int>& list = found->second;
        auto at = std::find(list.begin(), list.end(), k);
        if (at != list.end()) list.erase(at);
    }
    // Adds to out every piece with an end in the cells around a.
    void around(Point a, std::vector<int>& out) const {
        int64_t x0, y0, x1, y1;
        if (!cellOf(a.x - 1.5 * xdel, a.y - 1.5 * ydel, x0, y0) || !cellOf(a.x + 1.5 * xdel, a.y + 1.5 * ydel, x1, y1))
            return;
        for (int64_t cx = x0; cx <= x1; ++cx)
            for (int64_t cy = y0; cy <= y1; ++cy) {
                auto found = cells.find(key(cx, cy));
                if (found != cells.end()) out.insert(out.end(), found->second.begin(), found->second.end());
            }
    }
};
EndIndex gEnds;
std::vector<int> gNearby;

Point startOf(const SegmentStore& store, int k) { return {store.x1[k], store.y1[k]}; }
Point endOf(const SegmentStore& store, int k) { return {store.x2[k], store.y2[k]}; }

// Makes the end index match the store (a new store, new tolerances or changes it missed
// rebuild it); false when the store is better scanned whole.
bool endIndexReady(const SegmentStore& store) {
    const int count = plsize.numseg;
    const double xdel = pldels.xdel, ydel = pldels.ydel;
    if (polInstalledSearch() != nullptr || count < polIndexThreshold() || !(xdel > 0.0) || !(ydel > 0.0)) {
        gEnds.valid = false;
        return false;
    }
    if (gEnds.valid && gEnds.store == store.x1 && gEnds.count == count && gEnds.xdel == xdel && gEnds.ydel == ydel)
        return true;
    gEnds.valid = false;
    gEnds.cells.clear();
    gEnds.store = store.x1;
    gEnds.xdel = xdel;
    gEnds.ydel = ydel;
    for (int k = 1; k <= count; ++k)
        if (!gEnds.add(k, startOf(store, k)) || !gEnds.add(k, endOf(store, k))) return false;
    gEnds.count = count;
    gEnds.valid = true;
    return true;
}

// The index follows each change of the store while it matches it.
bool endIndexFollows(const SegmentStore& store) {
    return gEnds.valid && gEnds.store == store.x1 && gEnds.count == plsize.numseg;
}
double squaredLength(Point a, Point b) {
    return (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
}

// Appends P-Q unless it is noise; iflerr 9 when the store is full (the count stays as it was).
inline void addSegment(Point p, Point q, double noise2, SegmentStore& store, int& iflerr) {
    if (squaredLength(p, q) < noise2) return;
    int k = plsize.numseg + 1;
    if (k > store.capacity) {
        std::fprintf(stderr, "PLSADD: Work array too small, too many segments\n");
        std::fprintf(stderr, "        iflerr=%2d numseg=%5d\n", kPolSegmentStoreFull, k);
        iflerr = kPolSegmentStoreFull;
        return;
    }
    // A store filled from empty again starts a new index.
    if (k == 1) gEnds.valid = false;
    const bool follow = endIndexFollows(store);
    plsize.numseg = k;
    store.x1[k] = p.x;
    store.y1[k] = p.y;
    store.x2[k] = q.x;
    store.y2[k] = q.y;
    if (follow) {
        gEnds.valid = gEnds.add(k, p) && gEnds.add(k, q);
        gEnds.count = k;
    }
}

void deleteSegment(int k, SegmentStore& store) {
    int last = plsize.numseg;
    if (endIndexFollows(store)) {
        gEnds.remove(k, startOf(store, k));
        gEnds.remove(k, endOf(store, k));
        if (last != k) {
            gEnds.remove(last, startOf(store, last));
            gEnds.remove(last, endOf(store, last));
            gEnds.valid = gEnds.add(k, startOf(store, last)) && gEnds.add(k, endOf(store, last));
        }
        gEnds.count = last - 1;
    }
    store.x1[k] = store.x1[last];
    store.y1[k] = store.y1[last];
    store.x2[k] = store.x2[last];
    store.y2[k] = store.y2[last];
    plsize.numseg = last - 1;
}
}  // namespace

namespace {
// A boundary piece (code 0) reconciled with the stored pieces: the part of plsadd that most
// pieces, inside or outside the other polygon, never reach.
void addBoundaryPiece(double xa, double ya, double xb, double yb, double noise2, SegmentStore& store,
                      int& iflerr) {
    const double xdel = pldels.xdel, ydel = pldels.ydel;
    const double collinear = 100.0 * xdel;
    const Point start{xa, ya};
    const double dx = xb - xa, dy = yb - ya;
    Point p{xa, ya}, q{xb, yb};
    const double norm = std::hypot(dx, dy);

    auto coincide = [&](Point a, Point b) {
        return std::fabs(a.x - b.x) <= xdel && std::fabs(a.y - b.y) <= ydel;
    };
    auto nearLine = [&](Point a) {
        return std::fabs(dy * (a.x - start.x) - dx * (a.y - start.y)) / norm <= collinear;
    };
    auto sameDirection = [&](Point s1, Point s2) {
        double ex = (s2.x - s1.x) * dx;
        return ex > 0 || (ex == 0 && (s2.y - s1.y) * dy > 0);
    };
    auto oppositeDirection = [&](Point s1, Point s2) {
        double ex = (s2.x - s1.x) * dx;
        return ex < 0 || (ex == 0 && (s2.y - s1.y) * dy < 0);
    };
    auto setStored = [&](int k, Point a, Point b) {
        if (endIndexFollows(store)) {
            gEnds.remove(k, startOf(store, k));
            gEnds.remove(k, endOf(store, k));
            gEnds.valid = gEnds.add(k, a) && gEnds.add(k, b);
        }
        store.x1[k] = a.x;
        store.y1[k] = a.y;
        store.x2[k] = b.x;
        store.y2[k] = b.y;
    };

    for (int scan = 1;; ++scan) {
        if (scan > 10) {
            std::fprintf(stderr, "PLSADD advisory: infinite loop attempting to add"
                                 " following seg:\n");
            std::fprintf(stderr, "       xa=%16.10f  ya=%16.10f\n", p.x, p.y);
            std::fprintf(stderr, "       xb=%16.10f  yb=%16.10f\n", q.x, q.y);
            std::fprintf(stderr, "       dx=%16.10f  dy=%16.10f\n", dx, dy);
            std::fprintf(stderr, "    noise=%16.10f len=%16.10f\n", noise2, squaredLength(p, q));
            std::fprintf(stderr, "seg dropped\n");
            return;
        }
        bool restart = false;
        // Only pieces with an end near P or Q can act; with the index only those are visited,
        // in the store's order, as the whole scan would meet them.
        const bool indexed = endIndexReady(store);
        if (indexed) {
            gNearby.clear();
            gEnds.around(p, gNearby);
            gEnds.around(q, gNearby);
            std::sort(gNearby.begin(), gNearby.end());
            gNearby.erase(std::unique(gNearby.begin(), gNearby.end()), gNearby.end());
        }
        const int visits = indexed ? (int)gNearby.size() : plsize.numseg;
        for (int visit = 0; visit < visits && !restart; ++visit) {
            const int k = indexed ? gNearby[visit] : visit + 1;
            Point s1{store.x1[k], store.y1[k]}, s2{store.x2[k], store.y2[k]};
            double newLength = distance(p, q), storedLength = distance(s1, s2);
            if (coincide(p, s1) && !(distance(p, s2) < distance(p, s1))) {
                if (coincide(q, s2)) return;  // the same piece again
                if (nearLine(s2) && sameDirection(s1, s2)) {  // shared start
                    if (newLength <= storedLength) {
                        setStored(k, q, s2);
                        addSegment(p, q, noise2, store, iflerr);
                        return;
                    }
                    p = s2;
                    if (squaredLength(p, q) < noise2) return;
                    restart = true;
                }
            } else if (!coincide(p, s2)) {
                if (!coincide(q, s1) && coincide(q, s2) && nearLine(s1) &&
                    sameDirection(s1, s2)) {  // shared end
                    if (newLength <= storedLength) {
                        setStored(k, s1, p);
                        addSegment(p, q, noise2, store, iflerr);
                        return;
                    }
                    q = s1;
                    if (squaredLength(p, q) < noise2) return;
                    restart = true;
                } else if (coincide(q, s1) && nearLine(s2) && oppositeDirection(s1, s2)) {
                    // The pieces run back over each other from Q.
                    if (newLength <= storedLength) {
                        setStored(k, p, s2);
                        return;
                    }
                    q = s2;
                    deleteSegment(k, store);
                    restart = true;
                }
            } else {
                if (coincide(q, s1)) {  // reverse pieces cancel
                    deleteSegment(k, store);
                    return;
                }
                if (nearLine(s1) && oppositeDirection(s1, s2)) {
                    if (newLength <= storedLength) {
                        setStored(k, s1, q);
                        return;
                    }
                    p = s1;
                    deleteSegment(k, store);
                    restart = true;
                }
            }
        }
        if (!restart) break;
    }
    addSegment(p, q, noise2, store, iflerr);
}
}  // namespace

void plsadd(double xa, double ya, double xb, double yb, int visibility, SegmentStore& store,
            int& iflerr) {
    iflerr = 0;
    const double noise = 20.0 * std::max(pldels.xdel, pldels.ydel);
    const double noise2 = noise * noise;
    const Point p{xa, ya}, q{xb, yb};
    if (squaredLength(p, q) < noise2) return;
    if (visibility != 0 || plsize.numseg == 0) {
        addSegment(p, q, noise2, store, iflerr);
        return;
    }
    addBoundaryPiece(xa, ya, xb, yb, noise2, store, iflerr);
}
