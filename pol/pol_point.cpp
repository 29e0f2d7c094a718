// Point-in-polygon tests: the strip index of a polygon, the test through it, and the
// direct test of one polygon with holes. All use a vertical ray with a tolerance band, so a
// point on or very near the boundary comes back as 0.
#include <algorithm>
#include <cmath>

#include "pol/pol_internal.h"

// Strip number (1-based) of x, clamped to the strip count.
int polStripOf(double x, double xmin) {
    double s = (x - xmin) / qlplst.width + 1.0;
    if (!(s >= 1.0)) return 1;
    if (s >= (double)qlplst.count) return qlplst.count;
    return (int)s;
}

namespace {

// One pass of the indexed test with the given nudge: -1, 1, or 0 for on the boundary.
int indexedPass(double tx, double ty, const double* qx, const double* qy, double m0,
                double nudge, double qxmin, const StripIndex& index, bool& nudged) {
    int crossings = 0;
    int strip = polStripOf(tx, qxmin);
    for (int e = index.heads[strip - 1]; e != 0; e = index.next[e]) {
        double x1 = qx[index.first[e]], y1 = qy[index.first[e]];
        double x2 = qx[index.second[e]], y2 = qy[index.second[e]];
        if (x1 == x2) continue;
        if (tx == x1) {
            x1 += nudge;
            nudged = true;
        }
        if (tx == x2) {
            x2 += nudge;
            nudged = true;
        }
        if (!((x2 <= tx && tx < x1) || (x1 <= tx && tx <= x2))) continue;
        double yint = (y2 - y1) * (tx - x1) / (x2 - x1) + y1;
        double scale = std::max({std::fabs(x1), std::fabs(y1), std::fabs(x2), std::fabs(y2), m0});
        double tolerance = std::hypot(x2 - x1, y2 - y1) * scale * 1e-10;
        if (std::fabs((x2 - x1) * (ty - yint)) < tolerance) return 0;
        if (ty < yint) ++crossings;
    }
    return (crossings % 2) ? -1 : 1;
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
            double xa = x[k], ya = y[k], xb = x[next], yb = y[next];
            if (xa == tx) {
                xa += nudge;
                nudged = true;
            }
            if (xb == tx) {
                xb += nudge;
                nudged = true;
            }
            if (xa == xb) continue;
            if (!((xb <= tx && tx < xa) || (xa <= tx && tx <= xb))) continue;
            double yint = (tx - xa) / (xb - xa) * (yb - ya) + ya;
            double band = ((xdel + ydel) / 2.0) / std::fabs(std::cos(std::atan2(ya - yb, xa - xb)));
            band = std::min(band, std::fabs(yb - ya) / 2.0);
            if (ty + band < yint) {
                ++crossings;
            } else if (ty - band <= yint) {
                return 0;
            }
        }
        start = end + 1;
    }
    return (crossings % 2) ? -1 : 1;
}
}  // namespace

// ---------------------------------------------------------------------------- strip index
void plptsi(const double* qx, const double* qy, int qn, double qxmin, double qxmax, int& iflerr,
            StripIndex& index) {
    (void)qy;
    iflerr = 0;
    qlplst.count = std::min(qn, kPolMaxStrips);
    qlplst.width = qlplst.count > 1 ? (qxmax - qxmin) / (qlplst.count - 1) : (qxmax - qxmin);
    if (qlplst.width <= 0.0) qlplst.width = 1.0;
    for (int s = 0; s < kPolMaxStrips; ++s) index.heads[s] = 0;
    const double margin = 0.009999999776482582 * qlplst.width;
    int used = 0;
    int ringStart = 0;
    for (int k = 0; k < qn; ++k) {
        if (plisnl(qx[k])) {
            ringStart = k + 1;
            continue;
        }
        int v1, v2;
        if (k == qn - 1) {
            v1 = ringStart;
            v2 = k;
        } else if (plisnl(qx[k + 1])) {
            v1 = k;
            v2 = ringStart;
        } else {
            v1 = k;
            v2 = k + 1;
        }
        double lower = std::min(qx[v1], qx[v2]), higher = std::max(qx[v1], qx[v2]);
        int firstStrip = polStripOf(lower - margin, qxmin);
        int lastStrip = polStripOf(higher + margin, qxmin);
        for (int s = firstStrip; s <= lastStrip; ++s) {
            // The last slot of the entry table stays unused.
            if (used + 1 >= index.capacity) {
                iflerr = kPolStripIndexFull;
                return;
            }
            int e = ++used;
            index.first[e] = v1;
            index.second[e] = v2;
            index.next[e] = index.heads[s - 1];
            index.heads[s - 1] = e;
        }
    }
}

void plptsj(double tx, double ty, const double* qx, const double* qy, int qn, double xdel,
            double ydel, double qxmin, double qxmax, int& result, const StripIndex& index) {
    (void)qn;
    (void)ydel;
    double m0 = std::max(std::fabs(tx), std::fabs(ty));
    if (tx < qxmin || tx > qxmax) {
        result = 1;
        return;
    }
    bool nudged = false;
    result = indexedPass(tx, ty, qx, qy, m0, xdel, qxmin, index, nudged);
    if (nudged) {
        bool again = false;
        int second = indexedPass(tx, ty, qx, qy, m0, -xdel, qxmin, index, again);
        if (second != result) result = 0;
    }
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
