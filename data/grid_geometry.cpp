// Node geometry of 2D and 3D grids from their headers.
#include "data/grid_geometry.h"

#include <algorithm>
#include <cmath>

#include "data/data_header.h"
#include "data/space.h"

namespace {

// Null-safe gate of the 2D queries. Once it passes, the header pointer may be dereferenced freely.
// Type 6 passes too, so a 3D grid answers the plan-view queries with its x and y.
bool isGridHeader(const DataHeader* header) {
    return header != nullptr && (header->type == 1 || header->type == 6);
}

bool is3dGridHeader(const DataHeader* header) { return header != nullptr && header->type == 6; }

// Node counts of the header's grid record (0 without one).
void nodeCounts(const DataHeader* header, int64_t* nx, int64_t* ny) {
    *nx = header->grid ? header->grid->nx : 0;
    *ny = header->grid ? header->grid->ny : 0;
}

// A dot product whose two terms cancel to within 1e-6 of the larger is exactly 0, so that a
// corner on an edge is not pushed outside by rounding.
double cancellingDot(double ax, double ay, double bx, double by) {
    // With p = 3000 and q = -3000.001 the sum of -0.001 is under the tolerance of about 0.003 and
    // becomes 0; with q = -3000.01 it stays -0.01. A NaN fails the comparison and is returned as
    // it is, which intersectGrids relies on.
    double p = ax * bx, q = ay * by;
    double sum = p + q;
    if (std::fabs(sum) <= 1e-6 * std::max(std::fabs(p), std::fabs(q))) return 0.0;
    return sum;
}

// value within 1e-6 (relative to the larger magnitude) of target becomes target.
double snapTo(double value, double target) {
    // For a target of 1000 a value of 1000.0005 snaps, as the tolerance is about 0.001. For a
    // target of 0 the tolerance shrinks with the value itself, so a finite value near 0 does not
    // snap; near edges depend on cancellingDot instead.
    if (std::fabs(value - target) <= 1e-6 * std::max(std::fabs(value), std::fabs(target))) return target;
    return value;
}

}  // namespace

// ---- Single grids ---------------------------------------------------------------------

int getGridAxes(const DataHeader* header, double first[2], double second[2]) {
    if (!isGridHeader(header)) return 1;
    const Space& space = header->space;
    if (space.frameKind == kFrameBox) {
        first[0] = 1, first[1] = 0;
        second[0] = 0, second[1] = 1;
        return 0;
    }
    double angle = 0;
    // A frame without a rotated box fails here, before either axis has been written.
    if (SpaceGetRotated(&space, nullptr, nullptr, nullptr, nullptr, &angle) != 0) return 1;
    double c = std::cos(angle), s = std::sin(angle);
    first[0] = c, first[1] = s;
    // The second axis is the first turned by a quarter turn: for 30 degrees they are (0.866, 0.5)
    // and (-0.5, 0.866). Both have length 1, so multiplying one by an extent or a spacing gives a
    // vector of that length.
    second[0] = -s, second[1] = c;
    return 0;
}

int getGridOrigin(const DataHeader* header, double* x, double* y) {
    if (!isGridHeader(header)) return 1;
    const Space& space = header->space;
    if (space.frameKind == kFrameBox) return SpaceGetBox(&space, x, nullptr, y, nullptr);
    return SpaceGetRotated(&space, x, y, nullptr, nullptr, nullptr);
}

int getGridLengths(const DataHeader* header, double* xLength, double* yLength) {
    if (!isGridHeader(header)) return 1;
    double lx = SpaceGetXLength(&header->space);
    // Written as a negated comparison so that a NaN extent is refused along with zero and negative
    // ones.
    if (!(lx > 0)) return 1;
    *xLength = lx;
    double ly = SpaceGetYLength(&header->space);
    if (!(ly > 0)) return 1;
    *yLength = ly;
    return 0;
}

int getGridSpacing(const DataHeader* header, double* dx, double* dy) {
    double lx = 0, ly = 0;
    if (getGridLengths(header, &lx, &ly) != 0) return 1;
    int64_t nx = 0, ny = 0;
    nodeCounts(header, &nx, &ny);
    // Both counts are tested before either result is written. They also keep the divisors at 1 or
    // more: 101 nodes over a length of 1000 make 100 steps of 10.
    if (nx < 2 || ny < 2) return 1;
    *dx = lx / static_cast<double>(nx - 1);
    *dy = ly / static_cast<double>(ny - 1);
    return 0;
}

int getGridStepVectors(const DataHeader* header, double first[2], double second[2]) {
    if (getGridAxes(header, first, second) != 0) return 1;
    // The extents come straight from the Space, not through getGridLengths, because an extent that
    // is not above 0 is no failure here: the unit axes already written stand as the answer.
    double lx = SpaceGetXLength(&header->space), ly = SpaceGetYLength(&header->space);
    if (!(lx > 0) || !(ly > 0)) return 0;
    int64_t nx = 0, ny = 0;
    nodeCounts(header, &nx, &ny);
    // An axis of one node has no step: its unit axis stays.
    if (nx >= 2) {
        // With nx = 5 and an x extent of 100 the step is 25, so the axis (1, 0) becomes (25, 0).
        double sx = lx / static_cast<double>(nx - 1);
        first[0] *= sx, first[1] *= sx;
    }
    if (ny >= 2) {
        double sy = ly / static_cast<double>(ny - 1);
        second[0] *= sy, second[1] *= sy;
    }
    return 0;
}

int getGridOrigin3d(const DataHeader* header, double* x, double* y, double* z) {
    if (!is3dGridHeader(header)) return 1;
    const Space& space = header->space;
    if (space.frameKind == kFrameBox) return SpaceGetBox3d(&space, x, nullptr, y, nullptr, z, nullptr);
    return SpaceGetRotated3d(&space, x, y, z, nullptr, nullptr, nullptr, nullptr);
}

int getGridLengths3d(const DataHeader* header, double* xLength, double* yLength, double* zLength) {
    if (!is3dGridHeader(header)) return 1;
    const Space* space = &header->space;
    double lx = SpaceGetXLength(space);
    *xLength = lx;
    if (!(lx > 0)) return 1;
    double ly = SpaceGetYLength(space);
    *yLength = ly;
    if (!(ly > 0)) return 1;
    double lz = SpaceGetZLength(space);
    *zLength = lz;
    if (!(lz > 0)) return 1;
    return 0;
}

// ---- Two grids ------------------------------------------------------------------------

int intersectGrids(const DataHeader* a, const DataHeader* b) {
    // Works in grid a's own frame. Each corner of b is projected onto a's two axes, giving
    // distances s and t from a's origin, and b lies within a when those stay in 0..la[0] and
    // 0..la[1]. Testing corners is enough because both shapes are convex. For a 100 x 50 grid a at
    // (0, 0) and an unrotated 20 x 20 grid b at (10, 10), s and t both run from 10 to 30 and the
    // answer is 1.
    double oa[2], ob[2], la[2], lb[2], ua[2], va[2], ub[2], vb[2];
    if (getGridOrigin(a, &oa[0], &oa[1]) != 0 || getGridLengths(a, &la[0], &la[1]) != 0 ||
        getGridAxes(a, ua, va) != 0)
        return 1;
    if (getGridOrigin(b, &ob[0], &ob[1]) != 0 || getGridLengths(b, &lb[0], &lb[1]) != 0 ||
        getGridAxes(b, ub, vb) != 0)
        return 1;
    const double corners[4][2] = {
        {ob[0], ob[1]},
        {ob[0] + lb[0] * ub[0], ob[1] + lb[0] * ub[1]},
        {ob[0] + lb[0] * ub[0] + lb[1] * vb[0], ob[1] + lb[0] * ub[1] + lb[1] * vb[1]},
        {ob[0] + lb[1] * vb[0], ob[1] + lb[1] * vb[1]},
    };
    double smin = HUGE_VAL, smax = -HUGE_VAL, tmin = HUGE_VAL, tmax = -HUGE_VAL;
    for (const auto& corner : corners) {
        double px = corner[0] - oa[0], py = corner[1] - oa[1];
        double s = cancellingDot(px, py, ua[0], ua[1]);
        double t = cancellingDot(px, py, va[0], va[1]);
        // A NaN is carried into the extremes so that it fails the test below.
        smin = std::isnan(s) || s < smin ? s : smin;
        smax = std::max(smax, s);
        tmin = std::isnan(t) || t < tmin ? t : tmin;
        tmax = std::max(tmax, t);
    }
    // Snapping to the far edges absorbs rounding there: with la[0] = 1000, an smax of 1000.0005
    // becomes 1000 and is no longer above the edge.
    smin = snapTo(smin, la[0]);
    smax = snapTo(smax, la[0]);
    tmin = snapTo(tmin, la[1]);
    tmax = snapTo(tmax, la[1]);
    // The minima are tested as not >= 0 so that a NaN answers 0. Only they carry it, since
    // std::max keeps the old maximum when the new value is NaN.
    if (!(smin >= 0) || smax > la[0] || !(tmin >= 0) || tmax > la[1]) return 0;
    return 1;
}

// ---- Conformal records ----------------------------------------------------------------

void freeXformGrids(DataHeader* header) {
    if (header == nullptr || !header->grid || !header->grid->conformal) return;
    ConformalRecord& record = *header->grid->conformal;
    // Swapping with an empty temporary gives the memory back; clear() would empty the array but
    // keep its capacity.
    std::vector<float>().swap(record.transform64);
    std::vector<float>().swap(record.transform65);
    std::vector<int32_t>().swap(record.transform66);
}
