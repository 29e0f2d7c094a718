// Fault-aware patch evaluation: bicubic Catmull-Rom patches whose nodes contribute the value
// of the point's own fault block, the one-patch cache, and evaluation just beside fault
// edges and fault vertices.
#include <algorithm>
#include <cmath>
#include <vector>

#include "grid/grid2d_interp.h"
#include "grid/grid2d_interp_internal.h"

using grid2d::kInfinity;

namespace {

// The last patch built without local faults: one for the whole program (evaluation runs on
// the main thread only). Its owner is compared so that two structures never share it.
struct PatchCache {
    int e = -1, n = -1;
    const Grid2dInterp* owner = nullptr;
    float c[16] = {};
};
PatchCache gPatch;

// The Catmull-Rom basis (tension 0.5), row-major: p(t) = [t^3 t^2 t 1] M [p0 p1 p2 p3]^T.
constexpr float kBasis[16] = {-0.5f, 1.5f, -1.5f, 0.5f, 1.0f, -2.5f, 2.0f, -0.5f,
                              -0.5f, 0.0f, 0.5f,  0.0f, 0.0f, 1.0f,  0.0f, 0.0f};

// C = M V M^T in single precision.
void patchCoefficients(const float v[16], float c[16]) {
    float mv[16];
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) {
            float sum = 0;
            for (int m = 0; m < 4; ++m) sum += kBasis[4 * r + m] * v[4 * m + k];
            mv[4 * r + k] = sum;
        }
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) {
            float sum = 0;
            for (int m = 0; m < 4; ++m) sum += mv[4 * r + m] * kBasis[4 * k + m];
            c[4 * r + k] = sum;
        }
}

float evaluatePatch(const float c[16], float fx, float fy, float* gradient) {
    const float ty[4] = {fy * fy * fy, fy * fy, fy, 1};
    const float tx[4] = {fx * fx * fx, fx * fx, fx, 1};
    const float dty[4] = {3 * fy * fy, 2 * fy, 1, 0};
    const float dtx[4] = {3 * fx * fx, 2 * fx, 1, 0};
    float z = 0, dzx = 0, dzy = 0;
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) {
            z += ty[r] * c[4 * r + k] * tx[k];
            dzx += ty[r] * c[4 * r + k] * dtx[k];
            dzy += dty[r] * c[4 * r + k] * tx[k];
        }
    if (gradient != nullptr) {
        gradient[0] = dzx;
        gradient[1] = dzy;
        gradient[2] = -1;
    }
    return z;
}

}  // namespace

void Grid2dZCalReset() { gPatch = PatchCache(); }

int Grid2dZCalCore(Grid2dInterp* s, float point[3], float gradient[3]) {
    const float x = point[0], y = point[1];
    if (s == nullptr || s->nx < 2 || s->ny < 2 || !(x > -2.0f && x < s->nx + 1.0f) || !(y > -2.0f && y < s->ny + 1.0f))
        return kGrid2dNoValue;
    // 1, 2. The cell, at most a tenth of a cell beyond the lattice.
    int e = static_cast<int>(std::floor(x)), n = static_cast<int>(std::floor(y));
    e = std::min(std::max(e, 0), s->nx - 2);
    n = std::min(std::max(n, 0), s->ny - 2);
    const float fx = x - static_cast<float>(e), fy = y - static_cast<float>(n);
    // (A hair of slack: 0.1 itself is not exact in a float.)
    constexpr float kReach = 0.1f + 1e-5f;
    if (fx > 1 + kReach || fy > 1 + kReach || fx < -kReach || fy < -kReach) return kGrid2dNoValue;
    // 3. The cached patch.
    if (gPatch.owner == s && gPatch.e == e && gPatch.n == n) {
        if (gPatch.c[0] == kInfinity) return kGrid2dNoValue;
        point[2] = evaluatePatch(gPatch.c, fx, fy, gradient);
        return 0;
    }
    // 4. The fault edges near the cell.
    std::vector<int32_t> pairs;
    grid2d::markFaultsInNodes(s, e - 1, e + 1, n - 1, n + 1, pairs);
    if (pairs.size() > 127) {
        grid2d::clearMarks(s->mesh, pairs);
        grid2d::fail(s, "Grid2dZCalCore: Too many local faults in a patch");
        return kGrid2dNoValue;
    }
    // 5. Each node's value from the point's block.
    float values[16];
    bool missing = false;
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) {
            const int i = e - 1 + k, j = n - 1 + r;
            const int32_t primary = Grid2dPrimary(*s, i, j);
            int32_t chosen = primary;
            if (!pairs.empty() && grid2d::hasChain(s, primary)) {
                const int32_t crossing = grid2d::nearestCrossing(s->mesh, pairs, x, y, i, j);
                if (crossing != -1) {
                    const int32_t block = grid2d::blockEntryFor(s, primary, crossing);
                    if (block != -1) chosen = block;
                }
            }
            float v = std::fabs(grid2d::entry(s, chosen).value);
            if (v == kInfinity || std::isnan(v)) {
                v = 0;
                missing = true;
            }
            values[4 * r + k] = v;
        }
    // 6. Marks off; a patch cut by faults depends on the point and is never cached.
    grid2d::clearMarks(s->mesh, pairs);
    if (!pairs.empty()) {
        if (gPatch.owner == s) Grid2dZCalReset();
        if (missing) return kGrid2dNoValue;
        float c[16];
        patchCoefficients(values, c);
        point[2] = evaluatePatch(c, fx, fy, gradient);
        return 0;
    }
    gPatch.owner = s;
    gPatch.e = e;
    gPatch.n = n;
    if (missing) {
        gPatch.c[0] = kInfinity;
        return kGrid2dNoValue;
    }
    // 7, 8.
    patchCoefficients(values, gPatch.c);
    point[2] = evaluatePatch(gPatch.c, fx, fy, gradient);
    return 0;
}

int evaluateBesideEdge(Grid2dInterp* s, const Mesh3d& mesh, int32_t h, float point[3], float gradient[3]) {
    const uint32_t kind = grid2d::kindOf(mesh, h), twinKind = grid2d::kindOf(mesh, h ^ 1);
    if (kind == twinKind) return Grid2dZCalCore(s, point, gradient);
    const int32_t lower = kind < twinKind ? h : (h ^ 1);
    const Vrtx3d& a = mesh.vertices[static_cast<size_t>(mesh.edges[static_cast<size_t>(lower)].origin)];
    const Vrtx3d& b = mesh.vertices[static_cast<size_t>(mesh.edges[static_cast<size_t>(lower ^ 1)].origin)];
    // To the left of the lower kind's half-edge: the higher kind's side.
    double nx = double(a.y) - b.y, ny = double(b.x) - a.x;
    const double length = std::sqrt(nx * nx + ny * ny);
    if (length > 0) nx /= length, ny /= length;
    float moved[3] = {static_cast<float>(point[0] + 0.0001 * nx), static_cast<float>(point[1] + 0.0001 * ny), 0};
    const int result = Grid2dZCalCore(s, moved, gradient);
    if (result == 0) point[2] = moved[2];
    return result;
}

int evaluateBesideVertex(Grid2dInterp* s, Mesh3d& mesh, int32_t v) {
    Vrtx3d& vertex = mesh.vertices[static_cast<size_t>(v)];
    if (vertex.head == kMeshNone) return kGrid2dNoValue;
    if (vertex.z != kMeshVertexZ) return 0;
    // The faced half-edges around v in ring order, with their kinds.
    std::vector<int32_t> ring;
    const size_t limit = mesh.edges.size() + 2;
    int32_t h = vertex.head;
    for (size_t steps = 0; steps < limit; ++steps) {
        if (mesh.edges[static_cast<size_t>(h)].face != kMeshNone) ring.push_back(h);
        h = mesh.edges[static_cast<size_t>(h ^ 1)].next;
        if (h == vertex.head || h == kMeshNone) break;
    }
    uint32_t highest = 0, lowest = 3;
    for (int32_t k : ring) {
        highest = std::max(highest, grid2d::kindOf(mesh, k));
        lowest = std::min(lowest, grid2d::kindOf(mesh, k));
    }
    float point[3] = {vertex.x, vertex.y, 0};
    if (ring.empty() || highest == lowest) {
        const int result = Grid2dZCalCore(s, point, nullptr);
        if (result == 0) vertex.z = point[2];
        return result;
    }
    // P where the kinds turn from the highest to a lower one, Q where they turn back.
    int32_t p = -1, q = -1;
    for (size_t k = 0; k < ring.size(); ++k) {
        const uint32_t here = grid2d::kindOf(mesh, ring[k]);
        const uint32_t next = grid2d::kindOf(mesh, ring[(k + 1) % ring.size()]);
        if (here == highest && next < highest && p == -1) p = Edge3dEnd(mesh, ring[k]);
        if (here < highest && next == highest && q == -1) q = Edge3dEnd(mesh, ring[(k + 1) % ring.size()]);
    }
    if (p < 0 || q < 0) return kGrid2dNoValue;
    const Vrtx3d& pv = mesh.vertices[static_cast<size_t>(p)];
    const Vrtx3d& qv = mesh.vertices[static_cast<size_t>(q)];
    const double ax = double(vertex.x) - qv.x, ay = double(vertex.y) - qv.y;
    const double bx = double(vertex.x) - pv.x, by = double(vertex.y) - pv.y;
    // a turned a quarter clockwise, b a quarter counter-clockwise, each tilted by 1e-5.
    const double apx = ay + 1e-5 * ax, apy = 1e-5 * ay - ax;
    const double bpx = 1e-5 * bx - by, bpy = bx + 1e-5 * by;
    const double al = std::sqrt(apx * apx + apy * apy), bl = std::sqrt(bpx * bpx + bpy * bpy);
    double dx = (al > 0 ? apx / al : 0) + (bl > 0 ? bpx / bl : 0);
    double dy = (al > 0 ? apy / al : 0) + (bl > 0 ? bpy / bl : 0);
    double dl = std::sqrt(dx * dx + dy * dy);
    if (dl < 0.0001) {
        dx = bl > 0 ? bpx / bl : 0;
        dy = bl > 0 ? bpy / bl : 0;
        dl = std::sqrt(dx * dx + dy * dy);
    }
    if (dl > 0) dx /= dl, dy /= dl;
    point[0] = static_cast<float>(vertex.x + 0.0001 * dx);
    point[1] = static_cast<float>(vertex.y + 0.0001 * dy);
    const int result = Grid2dZCalCore(s, point, nullptr);
    if (result == 0) vertex.z = point[2];
    return result;
}
