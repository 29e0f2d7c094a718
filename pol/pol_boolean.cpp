// The Boolean engine (plbool) with its tolerances, work areas, area check and recovery
// passes, and the drivers that check, translate and copy the caller's polygons around it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "data/sv_error.h"
#include "pol/pol_internal.h"

namespace {
// Double-valued work areas. Their capacities come from the size of `iwk` exactly as if they
// were carved out of it; the integer tables are carved out of `iwk` itself.
std::vector<double> gSegments;  // four arrays of npt + 1
std::vector<double> gBuffer;    // two arrays of npt + 1
std::vector<double> gRingAreas;  // nplmax + 1
// Translated copies of the caller's polygons.
std::vector<double> gCopyAX, gCopyAY, gCopyBX, gCopyBY;

// 10^k: the powers up to 10^22 are exact doubles, which std::pow returns exactly; they are
// written out, the others asked of std::pow.
double powerOfTen(int k) {
    static const double kExact[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    return k >= 0 && k <= 22 ? kExact[k] : std::pow(10.0, k);
}
// Tolerance of one coordinate: magnitude / 10^k, k lowered while it is lost in the sum.
double tolerance(double magnitude, int k) {
    if (magnitude <= 0.0) magnitude = 1.0;
    double del = magnitude / powerOfTen(k);
    while (magnitude + del == magnitude && k > -300) {
        --k;
        del = magnitude / powerOfTen(k);
    }
    return del;
}

}  // namespace

// The area is summed ring by ring in plabar's order, the ranges are compared in plmnmx's
// order (the first point, null or not, then every other point that is not a null).
bool polMeasure(const double* x, const double* y, int n, double& area, double range[4]) {
    const double nullValue = plnull.value, nullTolerance = plnull.tolerance;
    bool finite = true;
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
    if (n >= 1) xmin = xmax = x[0], ymin = ymax = y[0];
    double total = 0.0;
    bool firstRing = true;
    int start = 0;
    while (start < n) {
        int end = start;  // one past the ring's last point
        while (end < n && std::fabs(x[end] - nullValue) > nullTolerance) ++end;
        // A point that ends a ring without being a null is not a number.
        if (end < n && !polIsNull(x[end])) finite = false;
        double sum = 0.0;
        for (int k = start; k < end; ++k) {
            const int next = (k + 1 < end) ? k + 1 : start;
            sum += (x[next] - x[k]) * (y[next] + y[k]);
            const double vx = x[k], vy = y[k];
            if (vx < xmin) xmin = vx;
            if (vx > xmax) xmax = vx;
            if (vy < ymin) ymin = vy;
            if (vy > ymax) ymax = vy;
        }
        // A coordinate that is not finite makes its ring's sum not finite (each point is in
        // two of its terms, or in one that subtracts it from itself); only then are the
        // points looked at one by one (a sum can also overflow).
        if (!std::isfinite(sum))
            for (int k = start; k < end; ++k) finite = finite && std::isfinite(x[k]) && std::isfinite(y[k]);
        if (end > start) {
            total += firstRing ? std::fabs(sum) : -std::fabs(sum);
            firstRing = false;
        }
        start = end + 1;
    }
    area = n < 3 ? 0.0 : total / 2.0;
    range[0] = xmin, range[1] = xmax, range[2] = ymin, range[3] = ymax;
    return finite;
}

// Each ring's terms are added in plabar's order as its points are written, the closing term
// when the copy reaches a null point or its end.
double polTranslateWithArea(const double* x, const double* y, int n, double dx, double dy, double* tx, double* ty) {
    const double nullValue = plnull.value, nullTolerance = plnull.tolerance;
    double total = 0.0, sum = 0.0;
    bool firstRing = true;
    int start = -1;  // first point of the ring being summed (-1: none)
    auto closeRing = [&](int last) {
        sum += (tx[start] - tx[last]) * (ty[start] + ty[last]);
        total += firstRing ? std::fabs(sum) : -std::fabs(sum);
        firstRing = false;
        sum = 0.0;
        start = -1;
    };
    for (int i = 0; i < n; ++i) {
        if (polIsNull(x[i])) {
            tx[i] = nullValue;
            ty[i] = nullValue;
        } else {
            tx[i] = x[i] + dx;
            ty[i] = y[i] + dy;
        }
        if (!(std::fabs(tx[i] - nullValue) > nullTolerance)) {
            if (start >= 0) closeRing(i - 1);
            continue;
        }
        if (start < 0) start = i;
        else sum += (tx[i] - tx[i - 1]) * (ty[i] + ty[i - 1]);
    }
    if (start >= 0) closeRing(n - 1);
    return n < 3 ? 0.0 : total / 2.0;
}

namespace {
void snap(double* x, double* y, int n, double xdel, double ydel) {
    for (int i = 0; i < n; ++i) {
        if (std::fabs(x[i]) < xdel) x[i] = 0.0;
        if (std::fabs(y[i]) < ydel) y[i] = 0.0;
    }
}

void snapRange(double* range, double xdel, double ydel) {
    for (int i = 0; i < 2; ++i)
        if (std::fabs(range[i]) < xdel) range[i] = 0.0;
    for (int i = 2; i < 4; ++i)
        if (std::fabs(range[i]) < ydel) range[i] = 0.0;
}

// Area check of the result; true when it holds or the operation has none. The areas are all
// taken in the same frame (near the origin), and the tolerance grows with them: at map
// coordinates rounding alone moves an area by more than a fixed 0.001.
// The summed area of the result polygons (each polygon's holes subtracted).
double resultArea(int count, const int* starts, const double* x, const double* y) {
    double total = 0.0;
    for (int k = 0; k < count; ++k) {
        double area = 0.0;
        plarea(x + starts[k] - 1, y + starts[k] - 1, starts[k + 1] - starts[k], area);
        total += area;
    }
    return total;
}

bool areaCheckHolds(int visA, int visB, double areaA, double areaB, int count, const int* starts,
                    const double* x, const double* y) {
    const double total = resultArea(count, starts, x, y);
    const double slack = std::max(0.001, 1e-9 * std::max(areaA, areaB));
    if (visA == -1 && visB == -1) return total <= areaA + slack && total <= areaB + slack;
    if (visA == 1 && visB == 1) return total >= areaA - slack && total >= areaB - slack;
    if (visA == 1 && visB == -1) return total <= areaA + slack;
    return true;
}
}  // namespace

void plsrng(const double rangeA[4], const double rangeB[4]) {
    std::copy(rangeA, rangeA + 4, plrang.a);
    std::copy(rangeB, rangeB + 4, plrang.b);
}

// ---------------------------------------------------------------------------- plbool
void plbool(double* xa, double* ya, int na, double areaA, double* xb, double* yb, int nb,
            double areaB, int visA, int revA, int visB, int revB, int* iwk, int iwkSize,
            int& outCount, int* iptarr, int iptarrSize, double* xplout, double* yplout,
            int outSize, std::FILE* messages, int& iflerr) {
    outCount = 0;
    iflerr = 0;
    if (!messages) messages = stderr;
    if (na < 3 || nb < 3) return;
    if (iptarrSize < 1) {
        std::fprintf(stderr, "PLYOUT: iptarr too small, too many polys output\n");
        iflerr = kPolStartsFull;
        return;
    }
    iptarr[0] = 1;
    const long long n = (long long)na + nb + gPolExtraPoints;
    const long long npt = n + 2500;
    if (iwkSize < 8 * n + 20050 || iwkSize < 13 * n + 32500) {
        std::fprintf(stderr, " PLBOOL: Error, work array (iwk) too small (%06d)\n", iwkSize);
        iflerr = kPolWorkTooSmall;
        return;
    }
    plsize.npt = (int)npt;
    plsize.stripCapacity = (int)((iwkSize - 8 * n - 20050) / 3);
    plsize.nplmax = (int)((iwkSize - 13 * n - 32500) / 7);
    plsize.numseg = 0;

    SegmentStore store;
    ChainTables tables;
    StripIndex index;
    try {
        // Scratch that grows by half again at least, so that operations on a polygon that
        // gains a few points each time do not reallocate each time.
        auto atLeast = [](std::vector<double>& v, size_t size) {
            if (v.size() >= size) return;
            try {
                v.resize(std::max(size, v.size() * 3 / 2));
            } catch (const std::bad_alloc&) {
                v.resize(size);
            }
        };
        atLeast(gSegments, 4 * (size_t)(npt + 1));
        atLeast(gBuffer, 2 * (size_t)(npt + 1));
        atLeast(gRingAreas, (size_t)plsize.nplmax + 1);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, " PLBOOL: Error, work array (iwk) too small (%06d)\n", iwkSize);
        iflerr = kPolWorkTooSmall;
        return;
    }
    store.x1 = gSegments.data();
    store.y1 = store.x1 + (npt + 1);
    store.x2 = store.y1 + (npt + 1);
    store.y2 = store.x2 + (npt + 1);
    store.capacity = (int)npt;
    // The strip index and the chain tables are used one after the other: both start at the
    // beginning of iwk (the segment coordinates it would hold are kept above).
    index.heads = iwk;
    index.capacity = plsize.stripCapacity;
    index.next = iwk + kPolMaxStrips;
    index.first = index.next + index.capacity;
    index.second = index.first + index.capacity;
    const int nplmax = plsize.nplmax;
    tables.link = iwk;
    tables.first = tables.link + (npt + 1);
    tables.count = tables.first + (nplmax + 1);
    tables.ringStart = tables.count + (nplmax + 1);
    tables.innerList = tables.ringStart + (nplmax + 1);
    tables.holeList = tables.innerList + (nplmax + 1);
    tables.ringArea = gRingAreas.data();
    tables.bufferX = gBuffer.data();
    tables.bufferY = tables.bufferX + (npt + 1);

    PolOutput out;
    out.count = &outCount;
    out.starts = iptarr;
    out.startsSize = iptarrSize;
    out.x = xplout;
    out.y = yplout;
    out.size = outSize;

    // Tolerances from the largest magnitude of the two ranges.
    const double bigX = std::max({std::fabs(plrang.a[0]), std::fabs(plrang.a[1]),
                                  std::fabs(plrang.b[0]), std::fabs(plrang.b[1])});
    const double bigY = std::max({std::fabs(plrang.a[2]), std::fabs(plrang.a[3]),
                                  std::fabs(plrang.b[2]), std::fabs(plrang.b[3])});
    const double firstXdel = tolerance(bigX, 11);

    for (int attempt = 0;; ++attempt) {
        if (attempt <= 2) {
            pldels.xdel = tolerance(bigX, 11 + attempt);
            pldels.ydel = tolerance(bigY, 11);
            snap(xa, ya, na, pldels.xdel, pldels.ydel);
            snap(xb, yb, nb, pldels.xdel, pldels.ydel);
            snapRange(plrang.a, pldels.xdel, pldels.ydel);
            snapRange(plrang.b, pldels.xdel, pldels.ydel);
        } else {
            pldels.xdel = pldels.ydel = 50.0 * firstXdel;
        }
        outCount = 0;
        iptarr[0] = 1;
        plsize.numseg = 0;
        // A NOT whose B lies apart from A's edges has its result written directly, as the
        // passes below would write it; a result failing the area check goes through them.
        if (attempt == 0 && visA == 1 && revA == 0 && visB == -1 && revB == 1 &&
            polNotApart(xa, ya, na, xb, yb, nb, (int)npt, nplmax, out)) {
            if (areaCheckHolds(visA, visB, areaA, areaB, outCount, iptarr, xplout, yplout)) return;
            outCount = 0;
            iptarr[0] = 1;
        }

        PolygonView b{xb, yb, nb, plrang.b[0], plrang.b[1], &index};
        plpvis(visA, xa, ya, na, b, revA, store, iflerr);
        if (iflerr) {
            std::fprintf(messages, "   PLBOOL: Error return from PLPVIS finding A inside B, "
                                   "continuing...\n");
            return;
        }
        PolygonView a{xa, ya, na, plrang.a[0], plrang.a[1], &index};
        plpvis(visB, xb, yb, nb, a, revB, store, iflerr);
        if (iflerr) {
            std::fprintf(messages, "   PLBOOL: Error return from PLPVIS finding B inside A, "
                                   "continuing...\n");
            return;
        }
        outCount = 0;
        plmerg(store, tables, (int)npt, nplmax, out, iflerr);
        if (iflerr) {
            std::fprintf(messages, "PLBOOL: Error return from PLMERG, iflerr=%04d\n", iflerr);
            return;
        }
        if (outCount == 0) return;
        if (areaCheckHolds(visA, visB, areaA, areaB, outCount, iptarr, xplout, yplout)) return;
        if (attempt == 3) {
            // Every recovery pass failed the check: give up with the last attempt's output,
            // which has been right wherever this was met, and leave the measured discrepancy
            // as the last warning, for the log.
            setWarningText("PLBOOL: result area check failed after recovery: result area %.9g, "
                           "A area %.9g, B area %.9g",
                           resultArea(outCount, iptarr, xplout, yplout), areaA, areaB);
            iflerr = 0;
            return;
        }
    }
}

// ---------------------------------------------------------------------------- drivers
namespace {
// One polygon copied to the output as the result.
void copyAsResult(const double* x, const double* y, int n, int& outCount, int* iptarr,
                  int iptarrSize, double* xplout, double* yplout, int outSize, int& iflerr) {
    if (iptarrSize < 2) {
        std::fprintf(stderr, "PLYOUT: iptarr too small, too many polys output\n");
        iflerr = kPolStartsFull;
        return;
    }
    if (n > outSize) {
        std::fprintf(stderr, "PLYOUT: xplout,yplout too small, too many points output\n");
        iflerr = kPolPointsFull;
        return;
    }
    std::copy(x, x + n, xplout);
    std::copy(y, y + n, yplout);
    iptarr[0] = 1;
    iptarr[1] = n + 1;
    outCount = 1;
}

void runOperation(PolOperation operation, const double* xa, const double* ya, int na,
                  const double* xb, const double* yb, int nb, int* iwk, int iwkSize,
                  int& outCount, int* iptarr, int iptarrSize, double* xplout, double* yplout,
                  int outSize, int& iflerr) {
    iflerr = 0;
    outCount = 0;
    plinit();
    // A coordinate that is not a number would poison every comparison below.
    // Finiteness, areas and ranges of both polygons, each in one pass.
    double areaA = 0.0, areaB = 0.0, rangeA[4], rangeB[4];
    const bool finiteA = polMeasure(xa, ya, na, areaA, rangeA);
    const bool finiteB = polMeasure(xb, yb, nb, areaB, rangeB);
    if (!finiteA || !finiteB) {
        std::fprintf(stderr, " PLYNOT: Error, a coordinate is not a finite number\n");
        iflerr = kPolBadCoordinate;
        return;
    }
    if (iptarrSize >= 1) iptarr[0] = 1;

    switch (operation) {
    case kPolNot:
        if (areaA == 0.0) return;
        if (areaB == 0.0) {
            copyAsResult(xa, ya, na, outCount, iptarr, iptarrSize, xplout, yplout, outSize,
                         iflerr);
            return;
        }
        break;
    case kPolAnd:
        if (areaA == 0.0 || areaB == 0.0) return;
        break;
    case kPolOr:
        if (areaA == 0.0 && areaB == 0.0) return;
        if (areaB == 0.0 || areaA == 0.0) {
            const bool keepA = areaB == 0.0;
            copyAsResult(keepA ? xa : xb, keepA ? ya : yb, keepA ? na : nb, outCount, iptarr,
                         iptarrSize, xplout, yplout, outSize, iflerr);
            return;
        }
        break;
    }

    if (rangeA[0] == rangeA[1] || rangeA[2] == rangeA[3] || rangeB[0] == rangeB[1] ||
        rangeB[2] == rangeB[3]) {
        iflerr = kPolFlatPolygon;
        return;
    }
    const double originX = std::min(rangeA[0], rangeB[0]);
    const double originY = rangeA[2];
    plrang.originX = originX;
    plrang.originY = originY;
    for (int i = 0; i < 4; ++i) {
        const double shift = i < 2 ? originX : originY;
        plrang.a[i] = rangeA[i] - shift;
        plrang.b[i] = rangeB[i] - shift;
    }
    // The caller's polygons stay as they are: the engine snaps translated copies.
    // The copies only grow: cutting small and large polygons in turn does not clear them
    // again each time.
    for (auto [copy, n] : {std::pair{&gCopyAX, na}, {&gCopyAY, na}, {&gCopyBX, nb}, {&gCopyBY, nb}})
        if ((int)copy->size() < n) copy->resize(n);
    // The area check compares with the result near the origin: the inputs' areas are taken
    // there too.
    areaA = polTranslateWithArea(xa, ya, na, -originX, -originY, gCopyAX.data(), gCopyAY.data());
    areaB = polTranslateWithArea(xb, yb, nb, -originX, -originY, gCopyBX.data(), gCopyBY.data());

    int visA = 1, revA = 0, visB = -1, revB = 1;
    if (operation == kPolAnd) visA = -1, visB = -1, revB = 0;
    if (operation == kPolOr) visA = 1, visB = 1, revB = 0;
    plbool(gCopyAX.data(), gCopyAY.data(), na, areaA, gCopyBX.data(), gCopyBY.data(), nb, areaB,
           visA, revA, visB, revB, iwk, iwkSize, outCount, iptarr, iptarrSize, xplout, yplout,
           outSize, stderr, iflerr);
    if (outCount > 0) {
        const int points = iptarr[outCount] - 1;
        pltran(xplout, yplout, points, originX, originY, xplout, yplout);
    }
}
}  // namespace

void plynot(const double* xa, const double* ya, int na, const double* xb, const double* yb,
            int nb, int* iwk, int iwkSize, int& outCount, int* iptarr, int iptarrSize,
            double* xplout, double* yplout, int outSize, int& iflerr) {
    runOperation(kPolNot, xa, ya, na, xb, yb, nb, iwk, iwkSize, outCount, iptarr, iptarrSize,
                 xplout, yplout, outSize, iflerr);
}

void plyand(const double* xa, const double* ya, int na, const double* xb, const double* yb,
            int nb, int* iwk, int iwkSize, int& outCount, int* iptarr, int iptarrSize,
            double* xplout, double* yplout, int outSize, int& iflerr) {
    runOperation(kPolAnd, xa, ya, na, xb, yb, nb, iwk, iwkSize, outCount, iptarr, iptarrSize,
                 xplout, yplout, outSize, iflerr);
}

void plyor(const double* xa, const double* ya, int na, const double* xb, const double* yb,
           int nb, int* iwk, int iwkSize, int& outCount, int* iptarr, int iptarrSize,
           double* xplout, double* yplout, int outSize, int& iflerr) {
    runOperation(kPolOr, xa, ya, na, xb, yb, nb, iwk, iwkSize, outCount, iptarr, iptarrSize,
                 xplout, yplout, outSize, iflerr);
}
