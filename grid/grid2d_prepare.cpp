// Fault grid value estimation and relaxation: plane estimates of the entries to be computed,
// the minimum-curvature relaxation, and the filling of non-vertical fault polygons from
// samples along their edges.
#include <algorithm>
#include <cmath>
#include <vector>

#include "data/runtime.h"
#include "grid/grid2d_interp.h"
#include "grid/grid2d_interp_internal.h"

using grid2d::kInfinity;

namespace {

// An entry being computed, with its node and its neighbourhood.
struct Task {
    // An index into the entries array rather than a pointer, so it stays good if the vector grows
    // and its storage moves.
    int32_t entry;
    int row, column;
    // Entries-array indices laid out row by row from offset (-2, -2), with position 12 the entry
    // itself and negative values for places without a neighbour. It is filled once and reused by
    // each estimate and sweep, which then only read the current values through it.
    int32_t list[25];
};

// Folds the sign convention away: provisional and settled values both give their size, while no
// value, markers and NaN give 0. In this file a magnitude of 0 therefore means "nothing known
// here", which also covers an entry still to be computed.
float magnitude(float v) { return v == kInfinity || v == -kInfinity || std::isnan(v) ? 0.0f : std::fabs(v); }

// A block entry whose half-edge is of a non-vertical fault polygon's own side.
bool isKind2Entry(const Grid2dInterp* s, const Grid2dEntry& e) {
    // A marker's index names a fault pair, not a block's half-edge, so markers are ruled out
    // before the index is used. The range test keeps kindOf from indexing outside the mesh, for
    // example with the -1 of an entry without a block.
    if (grid2d::isMarker(e) || e.index < 0 || static_cast<size_t>(e.index) >= s->mesh.edges.size()) return false;
    return grid2d::kindOf(s->mesh, e.index) == 2;
}

// The least-squares plane z - mean = gx dx + gy dy + c0 through known points (dx, dy, z):
// mean + c0, or +infinity when the normal matrix cannot be inverted.
float planeThrough(const std::vector<double>& dxs, const std::vector<double>& dys, const std::vector<double>& zs) {
    // The list must not be empty, since the mean divides by its size; gatherKnown's test ensures
    // that for both callers. Taking the mean off first leaves only deviations to fit. With a
    // single known value of 5 the deviation is 0, so c0 is 0 and the result is 5 once the matrix
    // has been inverted.
    double mean = 0;
    for (double z : zs) mean += z;
    mean /= static_cast<double>(zs.size());
    double sxx = 0, sxy = 0, syy = 0, sx = 0, sy = 0, rx = 0, ry = 0, r0 = 0;
    for (size_t k = 0; k < zs.size(); ++k) {
        const double dx = dxs[k], dy = dys[k], z = zs[k] - mean;
        sxx += dx * dx;
        sxy += dx * dy;
        syy += dy * dy;
        sx += dx;
        sy += dy;
        rx += dx * z;
        ry += dy * z;
        r0 += z;
    }
    const double count = static_cast<double>(zs.size());
    // The small constants keep the matrix from being exactly singular when the points do not fix a
    // plane. If all known nodes lie in the centre's row, for instance, sxy, syy and sy are 0 and
    // the middle row would vanish without them. They are tiny beside sums of whole-node offsets,
    // so a well-spread fit hardly changes.
    double normal[9] = {sxx + 5.84e-7, sxy, sx, sxy, syy + 5.84e-7, sy + 3.28e-7, sx, sy + 3.28e-7, count + 3.28e-7};
    double inverse[9];
    if (MatrixInvertD(inverse, normal, 3) != 0) return kInfinity;
    // The plane is wanted only at the centre, where dx = dy = 0 and the gradient terms drop out.
    // So just the row of the inverse that yields the constant is multiplied out.
    const double c0 = inverse[6] * rx + inverse[7] * ry + inverse[8] * r0;
    return static_cast<float>(mean + c0);
}

// Known values of a window (magnitudes, not 0) and the level test on the 8 nearest.
bool gatherKnown(const float window[25], int level, std::vector<double>& dxs, std::vector<double>& dys,
                 std::vector<double>& zs) {
    // Two different sets are involved: every known value of the 5 x 5 window goes into the fit,
    // but only the 8 nodes touching the centre count toward the level. A window with ten known
    // values in its outer ring and two next to the centre fails level 3 and passes level 2.
    int nearest = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const float v = magnitude(window[(dy + 2) * 5 + dx + 2]);
            if (v == 0) continue;
            dxs.push_back(dx);
            dys.push_back(dy);
            zs.push_back(v);
            if ((dx != 0 || dy != 0) && dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1) ++nearest;
        }
    return nearest >= level && !zs.empty();
}

// One relaxation sweep over the tasks in the given order; true when it converged (no entry
// changed by the threshold or more).
bool relaxSweep(Grid2dInterp* s, std::vector<Task>& tasks, bool forward, float threshold) {
    // Values are updated in place, so a later task in the same sweep already sees the results of
    // earlier ones. That is why the order matters and why callers alternate it: a change then
    // travels in both directions across the lattice.
    bool converged = true;
    float window[25];
    const size_t n = tasks.size();
    for (size_t step = 0; step < n; ++step) {
        Task& task = tasks[forward ? step : n - 1 - step];
        Grid2dEntry& e = grid2d::entry(s, task.entry);
        // Positive means settled, and +infinity is caught by the same test. Only provisional
        // entries, and those still at 0, go through a step.
        if (e.value > 0) continue;
        gatherWindow(s, window, task.list);
        const float old = e.value;
        const float relaxed = relaxStep(window);
        grid2d::entry(s, task.entry).value = relaxed;
        // The old value is negative and the new one normally positive, so their sum is the change:
        // -10 relaxed to 10.2 gives 0.2. Writing the test as a negated "less than" makes a NaN
        // count as not converged.
        if (!(std::fabs(relaxed + old) < threshold)) {
            converged = false;
            for (int k = 0; k < 25; ++k) {
                const int32_t m = task.list[k];
                if (k == 12 || m < 0) continue;
                Grid2dEntry& neighbour = grid2d::entry(s, m);
                // A noticeable change reopens the settled block entries around it by turning them
                // negative, so that they are relaxed again in this sweep or the next. Their
                // magnitude, which is what the steps read, stays the same. Neighbours with index
                // -1 keep their sign.
                if (neighbour.index != -1 && neighbour.value > 0 && neighbour.value != kInfinity) neighbour.value = -neighbour.value;
            }
        }
    }
    return converged;
}

// Every block entry still at 0 of a node whose primary value is finite takes it, provisional.
void fillFromPrimaries(Grid2dInterp* s, const std::vector<Task>& tasks) {
    // The last resort for block entries that no plane estimate reached, such as those of a block
    // with no known node nearby. Stored negative, the borrowed value is only a starting point for
    // the relaxation. If the primary is itself 0, infinite or NaN, the entry stays at 0.
    for (const Task& task : tasks) {
        Grid2dEntry& e = grid2d::entry(s, task.entry);
        if (e.value != 0) continue;
        const int32_t primary = Grid2dPrimary(*s, task.column, task.row);
        if (task.entry == primary) continue;
        const float p = grid2d::entry(s, primary).value;
        if (std::isfinite(p) && p != 0) e.value = -std::fabs(p);
    }
}

}  // namespace

// ---- Estimates and steps --------------------------------------------------------------------

float planeEstimate(const float window[25], int level) {
    std::vector<double> dxs, dys, zs;
    if (!gatherKnown(window, level, dxs, dys, zs)) return kInfinity;
    return planeThrough(dxs, dys, zs);
}

float planeEstimateWithSamples(Grid2dInterp* s, const int32_t list[25], int row, int column,
                               const std::vector<FaultSample>& samples, int level) {
    float window[25];
    gatherWindow(s, window, list);
    std::vector<double> dxs, dys, zs;
    // The level test looks at lattice values only, before the samples are added, so samples refine
    // an estimate but cannot make up for too few known nodes. Failure is 0 here, whereas a matrix
    // that cannot be inverted gives +infinity; the caller treats both as no estimate.
    if (!gatherKnown(window, level, dxs, dys, zs)) return 0;
    for (const FaultSample& sample : samples) {
        // Offsets are taken from the node, like those of the window, so nodes and samples enter
        // one fit in the same coordinates. Unlike nodes, samples have fractional offsets: one at
        // column 7.25 seen from column 6 has dx = 1.25.
        const double dx = sample.x - column, dy = sample.y - row;
        if (dx < -2 || dx > 2 || dy < -2 || dy > 2) continue;
        dxs.push_back(dx);
        dys.push_back(dy);
        zs.push_back(sample.z);
    }
    return planeThrough(dxs, dys, zs);
}

float relaxStep(const float window[25]) {
    auto at = [&](int dx, int dy) { return window[(dy + 2) * 5 + dx + 2]; };
    // An entry still to be computed (0) is absent like one without value: every real value
    // is positive in scaled units, and a 0 would drag its neighbours toward the scale's base.
    auto present = [&](int dx, int dy) { return magnitude(at(dx, dy)) != 0; };
    // The stencil is put together from groups that are added only when all their nodes are
    // present. Each group's weights sum to 0, so a constant surface is left unchanged whatever is
    // missing. With everything present the sums are 20 at the centre, -8 beside it, 2 on the
    // diagonals and 1 two nodes out.
    float coefficient[25] = {};
    auto add = [&](int dx, int dy, float c) { coefficient[(dy + 2) * 5 + dx + 2] += c; };
    // The four wings, each falling back to its line.
    struct Wing {
        int ox, oy;  // unit step outward
    };
    for (const Wing& w : {Wing{0, 1}, Wing{-1, 0}, Wing{1, 0}, Wing{0, -1}}) {
        // Swapping the two components gives a step at right angles to the wing: for the wing (0,
        // 1) the sides lie at (1, 1) and (-1, 1).
        const int sx = w.oy, sy = w.ox;  // sideways
        const bool far = present(2 * w.ox, 2 * w.oy), near = present(w.ox, w.oy), centre = present(0, 0);
        const bool sideA = present(w.ox + sx, w.oy + sy), sideB = present(w.ox - sx, w.oy - sy);
        // A complete wing is the five-point Laplacian at the near node. Without both sides it
        // shrinks to the second difference along the arm (1, -2, 1), and without the far or near
        // node it adds nothing, so curvature is not measured through a gap.
        if (far && near && centre && sideA && sideB) {
            add(2 * w.ox, 2 * w.oy, 1);
            add(w.ox + sx, w.oy + sy, 1);
            add(w.ox - sx, w.oy - sy, 1);
            add(w.ox, w.oy, -4);
            add(0, 0, 1);
        } else if (far && near && centre) {
            add(2 * w.ox, 2 * w.oy, 1);
            add(w.ox, w.oy, -2);
            add(0, 0, 1);
        }
    }
    // The same fallback for the Laplacian at the centre itself: both directions give weight 16 at
    // the centre, a single complete direction gives 4, and neither gives nothing.
    const bool across = present(-1, 0) && present(0, 0) && present(1, 0);
    const bool along = present(0, 1) && present(0, 0) && present(0, -1);
    if (across && along) {
        add(-1, 0, -4), add(1, 0, -4), add(0, 1, -4), add(0, -1, -4), add(0, 0, 16);
    } else if (across) {
        add(-1, 0, -2), add(1, 0, -2), add(0, 0, 4);
    } else if (along) {
        add(0, 1, -2), add(0, -1, -2), add(0, 0, 4);
    }
    const float centre = magnitude(at(0, 0));
    const float k = coefficient[12];
    // Each group adds a positive weight at the centre, so 0 means that no group was complete. The
    // magnitude is returned unchanged, which turns a provisional entry into a settled one that
    // keeps its estimate; an entry at 0 stays at 0.
    if (k == 0) return centre;
    float r = 0;
    for (int p = 0; p < 25; ++p)
        if (coefficient[p] != 0) r += coefficient[p] * magnitude(window[p]);
    // r / k is the full correction that would bring the stencil sum to 0, and 0.65 of it is
    // applied. With a full window of 10s around a centre of 12, r = 20 * 2 = 40 and k = 20, so the
    // result is 12 - 0.65 * 2 = 10.7.
    return centre - 0.65f * r / k;
}

// ---- Smoothing -------------------------------------------------------------------------------

int Grid2dSmooth(Grid2dInterp* s) {
    s->smoothSweeps = 0;
    std::vector<Task> tasks;
    // 1. The entries to compute, node by node, each chain in order.
    for (int j = -1; j <= s->ny; ++j)
        for (int i = -1; i <= s->nx; ++i) {
            const int32_t primary = Grid2dPrimary(*s, i, j);
            std::vector<int32_t> chain{primary};
            grid2d::forEachChainEntry(s, primary, [&](int32_t k) { chain.push_back(k); });
            for (int32_t k : chain) {
                const Grid2dEntry& e = grid2d::entry(s, k);
                // Only entries at 0 become tasks, so values loaded from the grid are not altered
                // here. Block entries of kind 2 are left to InterpolateValueLinear, which computes
                // them from samples along the fault edges.
                if (e.value != 0 || (k != primary && isKind2Entry(s, e))) continue;
                Task task;
                task.entry = k;
                task.row = j;
                task.column = i;
                buildNeighbourhood(s, task.list, k, j, i);
                tasks.push_back(task);
            }
        }
    // 2. Plane estimates at levels 3, 2, 1; a sweep that estimates nothing would be repeated
    // to no effect, so it ends the level.
    float window[25];
    // The strictest level runs first, so well-surrounded entries are estimated before those with
    // one or two known neighbours. Estimates are written at once and count as known for the tasks
    // after them, which lets the filled area grow outward from the data.
    for (int level = 3; level >= 1; --level) {
        for (int sweep = 0; sweep < 256; ++sweep) {
            bool left = false, estimated = false;
            for (Task& task : tasks) {
                Grid2dEntry& e = grid2d::entry(s, task.entry);
                if (e.value != 0) continue;
                gatherWindow(s, window, task.list);
                const float estimate = planeEstimate(window, level);
                if (estimate == kInfinity || std::isnan(estimate)) {
                    left = true;
                    continue;
                }
                // Stored negative as provisional. An estimate of 0 or less becomes a tiny non-zero
                // value, because 0 would read as still to be computed and the entry would be
                // estimated again.
                grid2d::entry(s, task.entry).value = estimate > 0 ? -estimate : -1e-25f;
                estimated = true;
            }
            if (!left || !estimated) break;
        }
    }
    // 3.
    fillFromPrimaries(s, tasks);
    // 4. Relaxation.
    for (int round = 0; round < 15; ++round) {
        // At most 30 sweeps, alternately forward and backward. The count includes the sweep that
        // finds nothing left to change.
        ++s->smoothSweeps;
        if (relaxSweep(s, tasks, true, s->tolerance)) break;
        ++s->smoothSweeps;
        if (relaxSweep(s, tasks, false, s->tolerance)) break;
    }
    return 0;
}

// ---- Fault polygons ------------------------------------------------------------------------

std::vector<FaultSample> sampleFaultEdges(Grid2dInterp* s) {
    std::vector<FaultSample> samples;
    Mesh3d& mesh = s->mesh;
    const int32_t count = static_cast<int32_t>(mesh.edges.size());
    // The unit normal to the right of a direction: heading along +x gives (0, -1). For the
    // clockwise fault polygons the right-hand side is the inside. A zero-length edge gives (0, 0),
    // so its normal moves nothing.
    auto rightNormal = [](double dx, double dy, double* nx, double* ny) {
        const double length = std::sqrt(dx * dx + dy * dy);
        *nx = length > 0 ? dy / length : 0;
        *ny = length > 0 ? -dx / length : 0;
    };
    for (int32_t h = 0; h < count; ++h) {
        const Edge3d& e = mesh.edges[static_cast<size_t>(h)];
        if (e.next == kMeshNone || grid2d::kindOf(mesh, h) != 2) continue;
        const int32_t av = e.origin, bv = Edge3dEnd(mesh, h);
        const double ax = mesh.vertices[static_cast<size_t>(av)].x, ay = mesh.vertices[static_cast<size_t>(av)].y;
        const double bx = mesh.vertices[static_cast<size_t>(bv)].x, by = mesh.vertices[static_cast<size_t>(bv)].y;
        double hx, hy;
        // Each edge supplies the sample at its start A and those along its length; the corner at B
        // comes from the half-edge that starts there. evaluateBesideVertex keeps its result in the
        // vertex's z, so a vertex shared by several edges is evaluated only once.
        rightNormal(bx - ax, by - ay, &hx, &hy);
        // At A, moved along the mean of the right normals of h and of the edge arriving at A.
        if (evaluateBesideVertex(s, mesh, av) == 0) {
            double nx = hx, ny = hy;
            const int32_t before = Edge3dPrev(mesh.edges, h);
            if (before != kMeshNone) {
                const int32_t pv = mesh.edges[static_cast<size_t>(before)].origin;
                double px, py;
                rightNormal(ax - mesh.vertices[static_cast<size_t>(pv)].x, ay - mesh.vertices[static_cast<size_t>(pv)].y, &px,
                            &py);
                const double sx = hx + px, sy = hy + py, length = std::sqrt(sx * sx + sy * sy);
                // At a corner the sample moves along the bisector of the two normals: (0, -1) and
                // (1, 0) give about (0.707, -0.707). When the edge doubles back the normals nearly
                // cancel and the sum has no usable direction, so h's own normal is kept.
                if (length >= 0.0001) nx = sx / length, ny = sy / length;
            }
            FaultSample sample;
            sample.halfEdge = h;
            sample.x = static_cast<float>(ax + 0.0001 * nx);
            sample.y = static_cast<float>(ay + 0.0001 * ny);
            sample.z = mesh.vertices[static_cast<size_t>(av)].z;
            samples.push_back(sample);
        }
        // Along the edge, one sample per grid unit of length.
        const double length = std::sqrt((bx - ax) * (bx - ax) + (by - ay) * (by - ay));
        // Dividing by m + 1 keeps t strictly between 0 and 1, so the ends are not sampled twice. A
        // length of 3.5 gives m = 3 and t = 0.25, 0.5 and 0.75, a spacing of 0.875. An edge
        // shorter than 1 has only its vertex sample.
        const int m = static_cast<int>(std::floor(length));
        for (int k = 1; k <= m; ++k) {
            const double t = double(k) / (m + 1);
            float point[3] = {static_cast<float>(ax + t * (bx - ax)), static_cast<float>(ay + t * (by - ay)), 0};
            if (evaluateBesideEdge(s, mesh, h, point, nullptr) != 0) continue;
            FaultSample sample;
            sample.halfEdge = h;
            // evaluateBesideEdge leaves the point on the edge, so the shift to the right of h is
            // made here. It puts the sample clearly on one side when its position is evaluated
            // later.
            sample.x = static_cast<float>(point[0] + 0.0001 * hx);
            sample.y = static_cast<float>(point[1] + 0.0001 * hy);
            sample.z = point[2];
            samples.push_back(sample);
        }
    }
    return samples;
}

void applySampleCorrections(const std::vector<FaultSample>& samples, Grid2dInterp* s) {
    Mesh3d& mesh = s->mesh;
    std::vector<int32_t> marked, boundary;
    for (const FaultSample& sample : samples) {
        float point[3] = {sample.x, sample.y, 0};
        if (Grid2dZCalCore(s, point, nullptr) != 0) continue;
        // How far the current surface lies below the sample (above it, if negative). Corrections
        // are applied sample by sample, so a later sample is measured against a surface that
        // already holds the earlier ones.
        const float d = sample.z - point[2];
        // Clamped so that all four corners of the cell, up to i + 1 and j + 1, lie on the bordered
        // lattice.
        const int i = std::min(std::max(static_cast<int>(std::floor(sample.x)), -1), s->nx - 1);
        const int j = std::min(std::max(static_cast<int>(std::floor(sample.y)), -1), s->ny - 1);
        const float fx = sample.x - i, fy = sample.y - j;
        // The sample's block boundary among the faults around its cell.
        marked.clear();
        // The marks confine the two walks below to fault edges near this cell. They must be set
        // after the evaluation above, which sets and clears the same marks itself, and be cleared
        // before the next sample, because pairs already marked are not listed again.
        grid2d::markFaultsInNodes(s, i, i + 1, j, j + 1, marked);
        boundary.assign(1, sample.halfEdge);
        auto flags = [&](int32_t k) -> uint32_t& { return mesh.edges[static_cast<size_t>(k)].flags; };
        const size_t limit = mesh.edges.size() + 2;
        int32_t k = sample.halfEdge;
        for (size_t steps = 0; steps < limit; ++steps) {
            // The corner flag on a half-edge closes the block boundary at that half-edge's end.
            // The forward walk therefore stops after a flagged half-edge, while the backward walk
            // stops before taking one. Both also end at an unmarked edge or on meeting one already
            // collected, as on a closed ring.
            if (flags(k) & kEdgeVisited) break;
            k = mesh.edges[static_cast<size_t>(k)].next;
            if (k < 0 || !(flags(k) & kEdgeRemove) || std::find(boundary.begin(), boundary.end(), k) != boundary.end()) break;
            boundary.push_back(k);
        }
        k = sample.halfEdge;
        for (size_t steps = 0; steps < limit; ++steps) {
            k = Edge3dPrev(mesh.edges, k);
            if (k < 0 || !(flags(k) & kEdgeRemove) || (flags(k) & kEdgeVisited) ||
                std::find(boundary.begin(), boundary.end(), k) != boundary.end())
                break;
            boundary.push_back(k);
        }
        grid2d::clearMarks(mesh, marked);
        // Bilinear weights, summing to 1; bit 0 of the corner number is the column and bit 1 the
        // row. With fx = 0.25, fy = 0.5 and d = 0.8, corner 0 has weight 0.375 and moves by 0.3.
        const float weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
        for (int corner = 0; corner < 4; ++corner) {
            const int ci = i + (corner & 1), cj = j + (corner >> 1);
            if (!grid2d::inLattice(s, ci, cj)) continue;
            grid2d::forEachChainEntry(s, Grid2dPrimary(*s, ci, cj), [&](int32_t m) {
                Grid2dEntry& e = grid2d::entry(s, m);
                if (grid2d::isMarker(e) || std::find(boundary.begin(), boundary.end(), e.index) == boundary.end()) return;
                if (!std::isfinite(e.value)) return;
                // Made negative again so that the next sweep relaxes the entry instead of skipping
                // it as settled.
                e.value = -(std::fabs(e.value) + d * weights[corner]);
            });
        }
    }
}

int InterpolateValueLinear(Grid2dInterp* s) {
    s->linearSweeps = 0;
    // 1.
    std::vector<FaultSample> samples = sampleFaultEdges(s);
    // This must come before the reset below: without samples the block entries keep the values
    // they have.
    if (samples.empty()) return 0;
    // 2. Every block entry of a fault polygon's own side is computed again.
    std::vector<Task> tasks;
    for (int j = -1; j <= s->ny; ++j)
        for (int i = -1; i <= s->nx; ++i)
            grid2d::forEachChainEntry(s, Grid2dPrimary(*s, i, j), [&](int32_t k) {
                if (!isKind2Entry(s, grid2d::entry(s, k))) return;
                // Zeroed only now, after sampling, because the samples are read from the surface
                // and these entries may take part in it.
                grid2d::entry(s, k).value = 0;
                Task task;
                task.entry = k;
                task.row = j;
                task.column = i;
                tasks.push_back(task);
            });
    for (Task& task : tasks) buildNeighbourhood(s, task.list, task.entry, task.row, task.column);
    // 3. Estimates with the samples at levels 3, 2, 1.
    for (int level = 3; level >= 1; --level) {
        // A pass that gives nothing ends the level. The loop is finite because each productive
        // pass turns at least one 0 into another value, and nothing here sets one back.
        bool gave = true;
        while (gave) {
            gave = false;
            for (Task& task : tasks) {
                if (grid2d::entry(s, task.entry).value != 0) continue;
                const float estimate = planeEstimateWithSamples(s, task.list, task.row, task.column, samples, level);
                if (std::isnan(estimate)) {
                    // Kept at 0, to be filled from its primary: a NaN would spread.
                    LogWrite(kLogWarning, "InterpolateValueLinear: returned nan at x-y [%d][%d]", task.row, task.column);
                    continue;
                }
                if (estimate == kInfinity || estimate == 0) continue;
                grid2d::entry(s, task.entry).value = -estimate;
                gave = true;
            }
        }
    }
    // 4.
    fillFromPrimaries(s, tasks);
    // 5. Relaxation with the sample corrections.
    const float threshold = 3 * s->tolerance;
    // Corrections and sweeps pull in turn: the first draws the surface to the samples, the second
    // smooths out the bumps this leaves. Correcting before each sweep also reopens the entries
    // concerned. At most 14 sweeps run, against three times the usual tolerance.
    for (int round = 0; round < 7; ++round) {
        applySampleCorrections(samples, s);
        ++s->linearSweeps;
        if (relaxSweep(s, tasks, true, threshold)) break;
        applySampleCorrections(samples, s);
        ++s->linearSweeps;
        if (relaxSweep(s, tasks, false, threshold)) break;
    }
    // 6. Spread each computed block's value to its neighbours' nodes.
    for (const Task& task : tasks) {
        const int32_t h = grid2d::entry(s, task.entry).index;
        for (int k = 0; k < 25; ++k) {
            const int32_t m = task.list[k];
            if (k == 12 || m < 0) continue;
            const Grid2dEntry neighbour = grid2d::entry(s, m);
            if (neighbour.index == h || grid2d::isMarker(neighbour)) continue;
            // Turns the list position back into a node: k = 7 gives column offset 0 and row offset
            // -1.
            const int i = task.column + (k % 5) - 2, j = task.row + (k / 5) - 2;
            if (!grid2d::inLattice(s, i, j)) continue;
            const int32_t primary = Grid2dPrimary(*s, i, j);
            bool has = false;
            grid2d::forEachChainEntry(s, primary, [&](int32_t c) {
                if (grid2d::entry(s, c).index == h && !grid2d::isMarker(grid2d::entry(s, c))) has = true;
            });
            // The new entry carries the neighbour's value under this block's half-edge, so the
            // node can answer for the block too. The check before it keeps a second entry for h
            // out of the chain when several tasks reach the same node.
            if (!has) grid2d::insertChainEntry(s, primary, neighbour.value, h);
        }
    }
    return 0;
}

// ---- Preparation ---------------------------------------------------------------------------

int Grid2dInterpPrepare(Grid2dInterp* s) {
    if (s == nullptr || s->nx < 2 || s->ny < 2) return 0;
    // Entries change below: no patch cached before may outlive the preparation.
    Grid2dZCalReset();
    // The order matters: block entries must exist before smoothing can collect them, and the
    // surface around the fault polygons must be smoothed before it is sampled along their edges.
    if (s->flags & 3) buildBlockEntries(s);
    Grid2dSmooth(s);
    if (s->flags & 1) InterpolateValueLinear(s);
    // A mark left behind would hide its fault from later evaluations, since markFaultsInNodes does
    // not list pairs that are already marked.
    for (Edge3d& e : s->mesh.edges) e.flags &= ~kEdgeRemove;
    // Sampling and correcting evaluate the surface while it is still changing, so a patch cached
    // on the way could hold unfinished values.
    Grid2dZCalReset();
    return 0;
}
