// The segment store: kept edge pieces of one Boolean operation, with noise, duplicate and
// reverse-duplicate removal for pieces that lie on the other polygon's boundary.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "pol/pol_internal.h"

namespace {
struct Point {
    double x, y;
};

double distance(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }
double squaredLength(Point a, Point b) {
    return (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
}

// Appends P-Q unless it is noise; iflerr 9 when the store is full (the count stays as it was).
void addSegment(Point p, Point q, double noise2, SegmentStore& store, int& iflerr) {
    if (squaredLength(p, q) < noise2) return;
    int k = plsize.numseg + 1;
    if (k > store.capacity) {
        std::fprintf(stderr, "PLSADD: Work array too small, too many segments\n");
        std::fprintf(stderr, "        iflerr=%2d numseg=%5d\n", kPolSegmentStoreFull, k);
        iflerr = kPolSegmentStoreFull;
        return;
    }
    plsize.numseg = k;
    store.x1[k] = p.x;
    store.y1[k] = p.y;
    store.x2[k] = q.x;
    store.y2[k] = q.y;
}

void deleteSegment(int k, SegmentStore& store) {
    int last = plsize.numseg;
    store.x1[k] = store.x1[last];
    store.y1[k] = store.y1[last];
    store.x2[k] = store.x2[last];
    store.y2[k] = store.y2[last];
    plsize.numseg = last - 1;
}
}  // namespace

void plsadd(double xa, double ya, double xb, double yb, int visibility, SegmentStore& store,
            int& iflerr) {
    iflerr = 0;
    const double xdel = pldels.xdel, ydel = pldels.ydel;
    const double noise = 20.0 * std::max(xdel, ydel);
    const double noise2 = noise * noise;
    const double collinear = 100.0 * xdel;
    const Point start{xa, ya};
    const double dx = xb - xa, dy = yb - ya;
    const double norm = std::hypot(dx, dy);
    Point p{xa, ya}, q{xb, yb};

    if (squaredLength(p, q) < noise2) return;
    if (visibility != 0 || plsize.numseg == 0) {
        addSegment(p, q, noise2, store, iflerr);
        return;
    }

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
        for (int k = 1; k <= plsize.numseg && !restart; ++k) {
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
