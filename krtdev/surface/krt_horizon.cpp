// The horizon of the perspective view: the mesh edges that can hide something (the grid's
// border, the edges around null areas and the silhouette edges where the surface folds away
// from the eye), filed in the caller's work array under every bearing from the eye they
// cover, each bin's list sorted from near to far. A point is visible when the sight line to it
// stays above every edge of its bin that it crosses before reaching it.
//
// Packed words. A list node (and a list head) of one word holds its entry's position in bits
// 0-15 and the next node's in bits 16-30; a two-word node holds the next node, then the
// entry. A one-word entry holds the edge's first node column i (bits 0-11), its direction
// (bit 12, 1 for an x-edge), the null-boundary and border marks (bits 13, 14), the node row j
// (bits 15-26) and the depth code of its nearer end (bits 27-30); a two-word entry keeps the
// marks and the depth code in its first word and i + 16384 j in its second, for grids whose
// indices do not fit 12 bits.
#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "krtdev/surface/krt_surface.h"

namespace {

int& word(int* work, int position) { return work[position - 1]; }
int word(const int* work, int position) { return work[position - 1]; }

int headOf(int bin) {
    const KrtHorizonState& h = gKrtViewState.horizon;
    return h.codeWords + h.nodeWords * (bin - 1) + 1;
}

void setNode(int* work, int node, int entry, int next) {
    if (gKrtViewState.horizon.nodeWords == 1) {
        word(work, node) = entry | (next << 16);
    } else {
        word(work, node) = next;
        word(work, node + 1) = entry;
    }
}

// The first node of an entry's edge: column i, row j and whether it runs in x.
void decodeEntry(const int* work, int entry, int& i, int& j, bool& inX) {
    const int first = word(work, entry);
    inX = (first & kHorizonDirectionBit) != 0;
    if (gKrtViewState.horizon.entryWords == 1) {
        i = first & 0xFFF;
        j = (first >> 15) & 0xFFF;
    } else {
        const int second = word(work, entry + 1);
        i = second & 0x3FFF;
        j = second >> 14;
    }
}

int depthOfEntry(const int* work, int entry) { return (word(work, entry) >> kHorizonDepthShift) & 0xF; }

}  // namespace

bool horizonWalkable(const KrtSurfaceArgs& surface) {
    const KrtHorizonState& h = gKrtViewState.horizon;
    return (h.ready == 1 || h.ready == 2) && surface.work != nullptr &&
           h.fixedWords <= h.workSize && surface.workSize >= h.workSize;
}

// ---------------------------------------------------------------------------- grid access
SurfaceGrid surfaceGrid(const KrtSurfaceArgs& surface) {
    const KrtGridState& g = gKrtGridState;
    SurfaceGrid grid;
    grid.z = surface.elevations;
    grid.stride = surface.columns;
    grid.nx = g.inmxcl;
    grid.ny = g.inmyrw;
    grid.xmin = g.workXmin;
    grid.xmax = g.workXmax;
    grid.ymin = g.workYmin;
    grid.ymax = g.workYmax;
    grid.dx = grid.nx > 1 ? (grid.xmax - grid.xmin) / float(grid.nx - 1) : 1.0f;
    grid.dy = grid.ny > 1 ? (grid.ymax - grid.ymin) / float(grid.ny - 1) : 1.0f;
    grid.nulls = g.iflnul == 1;
    grid.nullValue = g.zgdnul;
    grid.tolerance = g.epsnul;
    return grid;
}

int horizonEntryOf(const int* work, int node) {
    if (gKrtViewState.horizon.nodeWords == 1) return word(work, node) & 0xFFFF;
    return word(work, node + 1);
}

int horizonNextOf(const int* work, int node) {
    if (gKrtViewState.horizon.nodeWords == 1) return (word(work, node) >> 16) & 0x7FFF;
    return word(work, node);
}

// ---------------------------------------------------------------------------- bearings and depths
void qlsetr(float px, float py, float qx, float qy) {
    KrtHorizonState& h = gKrtViewState.horizon;
    const KrtConstants& c = gKrtConstants;
    const float ex = gKrtViewState.eyeWork[0], ey = gKrtViewState.eyeWork[1];
    const float low = std::atan2(px - ex, py - ey);
    const float high = std::atan2(qx - ex, qy - ey);
    h.wraps = 0;
    if (low == high) {
        // The eye above the grid: every bearing.
        h.lowBearing = -c.pi;
        h.highBearing = c.pi;
        h.bearingWidth = c.twoPi;
        return;
    }
    const float margin = 1e-6f;
    const float apart = std::fabs(low - high);
    if (apart < c.pi) {
        h.lowBearing = std::min(low, high) - margin;
        h.highBearing = std::max(low, high) + margin;
        h.bearingWidth = apart + 2 * margin;
    } else {
        // The range passes through the bearing pi.
        h.lowBearing = std::max(low, high) + margin;
        h.highBearing = std::min(low, high) - margin;
        h.bearingWidth = 2 * margin + (c.twoPi - apart);
        h.wraps = 1;
    }
}

void qlrsct(float x, float y, float& position) {
    const KrtHorizonState& h = gKrtViewState.horizon;
    const float ex = gKrtViewState.eyeWork[0], ey = gKrtViewState.eyeWork[1];
    const float outside = float(h.bins + 1);
    position = outside;
    if ((x == ex && y == ey) || h.bearingWidth == 0.0f || h.bins == 0) return;
    float a = std::atan2(x - ex, y - ey);
    if (h.wraps == 0) {
        if (a < h.lowBearing || a > h.highBearing) return;
    } else {
        if (a > h.highBearing && a < h.lowBearing) return;
        if (a <= h.highBearing) a += gKrtConstants.twoPi;
    }
    // A bearing inside the range stays in the last bin even where rounding reaches H + 1.
    position = std::min((a - h.lowBearing) / h.bearingWidth * float(h.bins) + 1,
                        float(h.bins) + 0.999f);
}

void qldist(float x, float y, float ex, float ey, float& d) {
    d = std::sqrt((x - ex) * (x - ex) + (y - ey) * (y - ey)) + 0.001f;
}

int horizonDepthCode(float d) {
    const KrtViewState& view = gKrtViewState;
    if (view.depthStep == 0.0f) return 0;
    const float code = (d - view.depthOrigin) / view.depthStep;
    if (!(code > 0)) return 0;
    return code >= float(view.depthLevels) ? view.depthLevels : int(code);
}

// ---------------------------------------------------------------------------- adding edges
namespace {
// Whether the eye view can see anything of the edge: the vertical from the view's z minimum
// to its maximum at either end, or else where the edge crosses the ray in plan from the eye
// through the view centre, is not clipped away whole.
bool edgeInEyeView(float x1, float y1, float x2, float y2) {
    const KrtViewState& view = gKrtViewState;
    auto seen = [&](float x, float y) {
        float c[6];
        int code = 0;
        qleclp(x, y, view.zmin, x, y, view.zmax, c[0], c[1], c[2], c[3], c[4], c[5], code);
        return code != 0;
    };
    if (seen(x1, y1) || seen(x2, y2)) return true;
    // The ray joins the eye (working coordinates) with the view centre as the view keeps it.
    float xi = 0, yi = 0;
    int hit = 0;
    qlsghl(x1, y1, x2, y2, view.eyeWork[0], view.eyeWork[1], view.centre[0], view.centre[1], xi,
           yi, hit);
    return hit != 0 && seen(xi, yi);
}
}  // namespace

void qladdr(const KrtSurfaceArgs& surface) {
    KrtViewState& view = gKrtViewState;
    KrtHorizonState& h = view.horizon;
    const KrtMeshPassState& m = view.mesh;
    const SurfaceGrid grid = surfaceGrid(surface);
    if (grid.isNull(m.z1) || grid.isNull(m.z2)) return;
    const float ex = view.eyeWork[0], ey = view.eyeWork[1];
    if (gKrtRunState.viewMode == 2 && !edgeInEyeView(m.x1, m.y1, m.x2, m.y2)) return;
    if ((m.x1 == ex && m.y1 == ey) || (m.x2 == ex && m.y2 == ey)) return;

    float p1 = 0, p2 = 0;
    qlrsct(m.x1, m.y1, p1);
    qlrsct(m.x2, m.y2, p2);
    float low = std::min(p1, p2), high = std::max(p1, p2);
    // An edge spanning more than half the circle passes the other way round the eye.
    if (h.bearingWidth > 0 && high - low > float(h.bins) * gKrtConstants.pi / h.bearingWidth)
        std::swap(low, high);
    const int first = std::max(1, int(low - 0.001f));
    const int last = std::min(h.bins, int(high + 0.001f));
    const int covered = last >= first ? last - first + 1 : last + (h.bins - first + 1);

    if (h.nextNode >= h.nextEntry - h.entryWords) {
        h.overflow = 1;
    } else if (h.overflow == 0) {
        float d1 = 0, d2 = 0;
        qldist(m.x1, m.y1, ex, ey, d1);
        qldist(m.x2, m.y2, ex, ey, d2);
        const float nearest = std::min(d1, d2);
        const int depth = horizonDepthCode(nearest);
        h.nextEntry -= h.entryWords;
        const int entry = h.nextEntry;
        int flags = depth << kHorizonDepthShift;
        if (m.y1 == m.y2) flags |= kHorizonDirectionBit;
        if (m.phase == 1) flags |= kHorizonBorderBit;
        if (m.phase == 2) flags |= kHorizonNullBit;
        if (h.entryWords == 1) {
            word(surface.work, entry) = flags | m.i1 | (m.j1 << 15);
        } else {
            word(surface.work, entry) = flags;
            word(surface.work, entry + 1) = m.i1 | (m.j1 << 14);
        }
        if (last >= first) {
            for (int bin = first; bin <= last; ++bin) qlsadd(bin, nearest, depth, entry, surface);
        } else {
            for (int bin = 1; bin <= last; ++bin) qlsadd(bin, nearest, depth, entry, surface);
            for (int bin = first; bin <= h.bins; ++bin) qlsadd(bin, nearest, depth, entry, surface);
        }
    }
    h.wordsUsed += h.entryWords + (long long)(h.nodeWords) * covered;
}

void qlsadd(int bin, float distance, int depthCode, int entry, const KrtSurfaceArgs& surface) {
    KrtHorizonState& h = gKrtViewState.horizon;
    if (h.overflow != 0) return;
    if (h.nextNode + h.nodeWords > h.nextEntry) {
        h.overflow = 1;
        return;
    }
    int* work = surface.work;
    const SurfaceGrid grid = surfaceGrid(surface);
    const float ex = gKrtViewState.eyeWork[0], ey = gKrtViewState.eyeWork[1];
    int node = headOf(bin);
    // Before every entry that is deeper, or as deep and not nearer.
    for (;;) {
        const int other = horizonEntryOf(work, node);
        if (other == 0) break;
        const int otherDepth = depthOfEntry(work, other);
        if (otherDepth > depthCode) break;
        if (otherDepth == depthCode) {
            int i = 0, j = 0;
            bool inX = false;
            decodeEntry(work, other, i, j, inX);
            float d1 = 0, d2 = 0;
            qldist(grid.nodeX(i), grid.nodeY(j), ex, ey, d1);
            qldist(grid.nodeX(inX ? i + 1 : i), grid.nodeY(inX ? j : j + 1), ex, ey, d2);
            if (!(std::min(d1, d2) < distance)) break;
        }
        node = horizonNextOf(work, node);
    }
    const int copy = h.nextNode;
    for (int k = 0; k < h.nodeWords; ++k) word(work, copy + k) = word(work, node + k);
    setNode(work, node, entry, copy);
    h.nextNode += h.nodeWords;
}

// ---------------------------------------------------------------------------- edge tests
void qlcpln(const float f[3], const float s[3], const float t[3], double& a, double& b,
            double& c, double& d) {
    const double u[3] = {double(f[0]) - s[0], double(f[1]) - s[1], double(f[2]) - s[2]};
    const double v[3] = {double(s[0]) - t[0], double(s[1]) - t[1], double(s[2]) - t[2]};
    a = u[1] * v[2] - u[2] * v[1];
    b = u[2] * v[0] - u[0] * v[2];
    c = u[0] * v[1] - u[1] * v[0];
    d = -(a * f[0] + b * f[1] + c * f[2]);
}

void qlhtst(const KrtSurfaceArgs& surface, const float p[6][3]) {
    const SurfaceGrid grid = surfaceGrid(surface);
    auto null = [&](int k) { return grid.isNull(p[k][2]); };
    if (null(0) || null(1)) return;
    // Nulls on both sides: the edge lies inside a null area's ragged border, not on it.
    if ((null(2) || null(4)) && (null(3) || null(5))) return;
    qladdr(surface);
}

void qlrtst(const KrtSurfaceArgs& surface, const float p[6][3], int& add) {
    KrtViewState& view = gKrtViewState;
    const float* eye = view.eyeWork;
    // The four triangles beside the edge: T1 and T2 in the cell on the P3/P5 side, T3 and T4
    // in the cell on the P4/P6 side; each one's sign says which side of it the eye is on.
    static const int kCorners[4][3] = {{1, 0, 2}, {4, 1, 0}, {3, 0, 1}, {0, 1, 5}};
    int sign[4];
    for (int k = 0; k < 4; ++k) {
        double a = 0, b = 0, c = 0, d = 0;
        qlcpln(p[kCorners[k][0]], p[kCorners[k][1]], p[kCorners[k][2]], a, b, c, d);
        sign[k] = a * eye[0] + b * eye[1] + c * eye[2] + d > 0 ? 1 : -1;
    }
    add = 0;
    if (std::abs(sign[0] + sign[1] + sign[2] + sign[3]) == 4) return;

    auto distance = [&](int k) {
        float d = 0;
        qldist(p[k][0], p[k][1], eye[0], eye[1], d);
        return d;
    };
    const float dA = distance(3) + distance(5), dB = distance(2) + distance(4);
    const int sideB = sign[0] + sign[1], sideA = sign[2] + sign[3];
    const int far = dB > dA ? sideB : sideA;
    const int near = dB > dA ? sideA : sideB;

    view.horizon.restricted = 1;
    int c1 = 0, c2 = 1;
    qlsvis(p[0][0], p[0][1], p[0][2], surface, c1);
    if (c1 != 0) qlsvis(p[1][0], p[1][1], p[1][2], surface, c2);
    view.horizon.restricted = 0;

    if (c1 == 0 || c2 == 0)
        add = 1;
    else if (c1 == 1 && (c2 == 1 || c2 == 2))
        add = far == -2 || near == 2 ? 0 : 1;
    else if (c1 == 2 && c2 == 2)
        add = far == 2 || near == -2 ? 0 : 1;
    else
        add = 1;
}

// ---------------------------------------------------------------------------- visibility
void qlrbgn(float x, float y, const KrtSurfaceArgs& surface, HorizonWalk& walk) {
    const KrtViewState& view = gKrtViewState;
    const KrtHorizonState& h = view.horizon;
    walk.work = surface.work;
    walk.workSize = h.workSize;
    walk.nodeWords = h.nodeWords;
    walk.entryWords = h.entryWords;
    walk.grid = surfaceGrid(surface);
    std::copy(view.eyeWork, view.eyeWork + 3, walk.eye);
    walk.xFuzz = gKrtFrameState.xFuzz;
    walk.yFuzz = gKrtFrameState.yFuzz;
    walk.restricted = h.restricted != 0;
    float d = 0;
    qldist(x, y, walk.eye[0], walk.eye[1], d);
    walk.depth = horizonDepthCode(d);
    float position = 0;
    qlrsct(x, y, position);
    walk.node = headOf(std::clamp(int(position), 1, h.bins + 1));
}

void qlsvis(float x, float y, float z, const KrtSurfaceArgs& surface, int& code) {
    code = 1;
    if (!horizonWalkable(surface)) return;
    HorizonWalk walk;
    qlrbgn(x, y, surface, walk);
    code = horizonVisibility(
        walk, [](HorizonWalk& w) { return qlnxtr(w); },
        [x, y, z](const HorizonWalk& w, float& sightZ, float& edgeZ) {
            return qlchkr(w, x, y, z, sightZ, edgeZ);
        });
}
