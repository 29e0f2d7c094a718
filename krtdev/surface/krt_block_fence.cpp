// The plain, block-side and fence-panel line modes of pattern strokes: a line drawn on the
// page as given (with its dashes, bold copies and arrowheads), a line on a side of the block
// diagram placed in 3-D by the block-side transform and drawn in the view, and a line on a
// fence panel, sampled along its length and drawn without what the surface hides.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "krtdev/surface/krt_surface.h"

namespace {
constexpr int kBlockBatch = 100;       // points of a block-side line handed on at a time
constexpr float kFenceSample = 0.03f;  // page units between the samples of a fence segment

// The block-side transform of the stroke point (u, w).
void blockPoint(float u, float w, float p[3]) {
    const float* t = gKrtViewState.blockSide;
    p[0] = t[0] + t[2] * u;
    p[1] = t[1] + t[3] * u;
    p[2] = w;
}

// A visible run of a fence segment, from `from` to `to`.
void drawRun(const float from[3], const float to[3], int type) {
    const float xs[2] = {from[0], to[0]}, ys[2] = {from[1], to[1]}, zs[2] = {from[2], to[2]};
    qlvlne(xs, ys, zs, 2, type);
}
}  // namespace

// ---------------------------------------------------------------------------- plain lines
void qlplne(const float* x, const float* y, int n, int type) {
    if (n <= 0) return;
    const int t = std::abs(type);
    if (t <= 1) {
        for (int k = 0; k < n; ++k) qliplt(x[k], y[k], k == 0 ? 2 : 1);
    } else if (t == 2) {
        float values[7] = {0, 0, 0, 0, 0, 0, 0};
        int count = 0;
        qlipdv(2, 7, values, count);
        if (count >= 1 && count <= 7 && values[0] == 0.0f) {
            qliplt(0, 0, 4);
            for (int k = 0; k < n; ++k) qliplt(x[k], y[k], k == 0 ? 2 : 1);
            qliplt(0, 0, 5);
        } else {
            // Three offset copies, forwards, backwards and forwards again, as one stroke.
            const float* offsets = gKrtGridState.boldOffsets;
            for (int copy = 0; copy < 3; ++copy) {
                const float dx = offsets[2 * copy], dy = offsets[2 * copy + 1];
                for (int k = 0; k < n; ++k) {
                    const int p = copy == 1 ? n - 1 - k : k;
                    qliplt(x[p] + dx, y[p] + dy, copy == 0 && k == 0 ? 2 : 1);
                }
            }
        }
    } else {
        for (int k = 0; k < n; ++k) qldash(x[k], y[k], t, k == 0 ? 2 : 1);
    }
    qlahdp(1, type, x, y, x, n, KrtSurfaceArgs{});
}

// ---------------------------------------------------------------------------- block sides
void qlblkl(const float* x, const float* y, int n, int type) {
    blockLine(x, y, n, type, [](const float* bx, const float* by, const float* bz, int count,
                                int lineType) { qlvlne(bx, by, bz, count, lineType); });
}

void blockLine(const float* x, const float* y, int n, int type, const BlockBatch& draw) {
    float originX = 0, originY = 0;
    qlgxym(originX, originY);
    float bx[kBlockBatch], by[kBlockBatch], bz[kBlockBatch];
    // Batches of up to 100 points, each after the first starting at the last point of the one
    // before.
    for (int first = 0; first < n;) {
        const int count = std::min(n - first, kBlockBatch);
        for (int k = 0; k < count; ++k) {
            float p[3];
            blockPoint(x[first + k], y[first + k], p);
            bx[k] = p[0] - originX;
            by[k] = p[1] - originY;
            bz[k] = p[2];
        }
        draw(bx, by, bz, count, type);
        if (first + count >= n || count < 2) break;
        first += count - 1;
    }
}

// ---------------------------------------------------------------------------- fence panels
void qlfncl(const float* x, const float* y, int n, int type, const KrtSurfaceArgs& surface) {
    fenceLine(x, y, n, type, [&surface](const float* p) {
        int code = 1;
        qlsvsf(p[0], p[1], p[2], surface, code);
        return code;
    });
}

void fenceLine(const float* x, const float* y, int n, int type, const FenceVisibility& visibility) {
    if (n < 2) return;
    for (int k = 0; k + 1 < n; ++k) {
        // The panel's points are working coordinates as the transform gives them.
        float p1[3], p2[3];
        blockPoint(x[k], y[k], p1);
        blockPoint(x[k + 1], y[k + 1], p2);
        // With the z band on, only the part of the segment within it is drawn.
        int band = 0;
        float low = 0, high = 0;
        qlgzbd(band, low, high);
        if (band != 0) {
            const float sx[2] = {p1[0], p2[0]}, sy[2] = {p1[1], p2[1]}, sz[2] = {p1[2], p2[2]};
            float cx[2], cy[2], cz[2];
            int code = 0;
            qlzint(sx, sy, sz, low, high, cx, cy, cz, code);
            if (code == 1) continue;
            p1[0] = cx[0], p1[1] = cy[0], p1[2] = cz[0];
            p2[0] = cx[1], p2[1] = cy[1], p2[2] = cz[1];
        }
        float ax = 0, ay = 0, bx = 0, by = 0;
        qlcpvu(p1[0], p1[1], p1[2], ax, ay);
        qlcpvu(p2[0], p2[1], p2[2], bx, by);
        const double steps = std::trunc(std::hypot(double(bx) - ax, double(by) - ay) / kFenceSample);
        const int m = steps >= 1 && steps < 1e6 ? int(steps) : 1;
        float run[3] = {p1[0], p1[1], p1[2]};
        float previous[3] = {p1[0], p1[1], p1[2]};
        int previousCode = visibility(previous);
        for (int s = 1; s <= m; ++s) {
            float q[3];
            for (int c = 0; c < 3; ++c)
                q[c] = s == m ? p2[c] : p1[c] + float(s) * (p2[c] - p1[c]) / float(m);
            const int code = visibility(q);
            if (code != previousCode) {
                float change[3];
                if (previousCode == 0) {
                    // Out from behind the surface: the run starts at the change.
                    fenceChangePoint(q, previous, code, visibility, change);
                    std::copy(change, change + 3, run);
                } else if (code == 0) {
                    fenceChangePoint(previous, q, previousCode, visibility, change);
                    drawRun(run, change, type);
                }
            }
            std::copy(q, q + 3, previous);
            previousCode = code;
        }
        if (previousCode != 0) drawRun(run, p2, type);
    }
}

void fenceChangePoint(const float a[3], const float b[3], int codeA,
                      const FenceVisibility& visibility, float x[3]) {
    float ax = 0, ay = 0, bx = 0, by = 0;
    qlcpvu(a[0], a[1], a[2], ax, ay);
    qlcpvu(b[0], b[1], b[2], bx, by);
    float d = 0;
    qldist(bx, by, ax, ay, d);
    halveToChange(a, b, codeA, changeHalvings(d / gKrtFrameState.pmufac), x, visibility);
}

void qlfchg(const KrtSurfaceArgs& surface, const float a[3], const float b[3], int codeA,
            float x[3]) {
    fenceChangePoint(a, b, codeA, [&surface](const float* p) {
        int code = 1;
        qlsvsf(p[0], p[1], p[2], surface, code);
        return code;
    }, x);
}

// ---------------------------------------------------------------------------- visibility
bool fenceCrossing(const float edge[6], const float point[3], const float eye[3], float tx,
                   float ty, float td, float& sightZ, float& edgeZ) {
    const float x1 = edge[0], y1 = edge[1], z1 = edge[2], x2 = edge[3], y2 = edge[4], z2 = edge[5];
    const float x = point[0], y = point[1], z = point[2];
    const float ex = eye[0], ey = eye[1], ez = eye[2];
    // An edge along one axis: u across it, s along it. The point must lie beyond the edge as
    // seen from the eye, and the sight line must meet the edge itself.
    auto axisEdge = [&](float u1, float s1, float s2, float pu, float ps, float eu, float es,
                        float tu) {
        if (pu == eu || u1 == eu) return false;
        if (u1 < eu ? !(pu < u1 - tu) : !(pu > u1 + tu)) return false;
        const float f = (u1 - eu) / (pu - eu);
        const float sc = es + f * (ps - es);
        if (sc < std::min(s1, s2) || sc > std::max(s1, s2)) return false;
        sightZ = ez + f * (z - ez);
        edgeZ = s2 != s1 ? z1 + (sc - s1) / (s2 - s1) * (z2 - z1) : z1;
        return true;
    };
    if (x1 == x2) return axisEdge(x1, y1, y2, x, y, ex, ey, tx);
    if (y1 == y2) return axisEdge(y1, x1, x2, y, x, ey, ex, ty);

    // Any other edge: where the sight line in plan meets the edge's line.
    const float a = (y2 - y1) / (x2 - x1), b = y1 - a * x1;
    float xc = ex;
    if (x != ex) {
        const float a2 = (ey - y) / (ex - x), b2 = ey - a2 * ex;
        if (a2 == a) return false;
        xc = (b - b2) / (a2 - a);
    }
    const float yc = a * xc + b;
    if (xc < std::min(x1, x2) - tx || xc > std::max(x1, x2) + tx || yc < std::min(y1, y2) - ty ||
        yc > std::max(y1, y2) + ty)
        return false;
    // An edge behind the eye hides nothing.
    if ((xc - ex) * (x - ex) + (yc - ey) * (y - ey) <= 0) return false;
    const float dc = std::hypot(xc - ex, yc - ey), dp = std::hypot(x - ex, y - ey);
    if (dc - td > dp || std::fabs(dp - dc) <= td) return false;
    const float length = std::hypot(x2 - x1, y2 - y1);
    edgeZ = length <= td ? z1 : z1 + (z2 - z1) * std::hypot(xc - x1, yc - y1) / length;
    sightZ = ez + (z - ez) * dc / dp;
    return true;
}

void qlsvsf(float x, float y, float z, const KrtSurfaceArgs& surface, int& code) {
    code = 1;
    if (!horizonWalkable(surface)) return;
    HorizonWalk walk;
    qlrbgn(x, y, surface, walk);
    const float point[3] = {x, y, z};
    const float td = gKrtFrameState.lengthFuzz;
    code = horizonVisibility(
        walk, [](HorizonWalk& w) { return qlnxrf(w); },
        [&point, td](const HorizonWalk& w, float& sightZ, float& edgeZ) {
            const SurfaceGrid& g = w.grid;
            const int i2 = w.inX ? w.i + 1 : w.i, j2 = w.inX ? w.j : w.j + 1;
            const float edge[6] = {g.nodeX(w.i), g.nodeY(w.j), g.at(w.i, w.j),
                                   g.nodeX(i2),  g.nodeY(j2),  g.at(i2, j2)};
            return fenceCrossing(edge, point, w.eye, w.xFuzz, w.yFuzz, td, sightZ, edgeZ);
        });
}
