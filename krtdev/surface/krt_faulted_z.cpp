// Z on a faulted grid: a distance-weighted blend of local nodal functions over the nodes
// connected to the point. Each node's function is taken from finite differences where its
// 3 x 3 block is clean, else fitted by weighted least squares (a line, a plane or a
// quadratic, by how its neighbours lie) over the nodes connected to it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "krtdev/surface/krt_surface.h"

// Finds z at a point by averaging what the nodes around it predict. qldhgf checks the position and
// puts it in gKrtNodeSearch, qlzval collects the nodes and asks qlwqls for the five coefficients
// of each, and qlwght sets how much each prediction counts. The coefficients are kept in the
// caller's work array, by the usrsdp callback or in a small ring, so nearby points reuse them. The
// ring is matched by position alone, which is why krtResetFaultedScratch has to run before another
// surface is used. Missing results travel as special z values and become flags at the end.
KrtFaultedZ gKrtFaultedZ;

// Puts the fits and z range, the node search and the drape back to their defaults together, so
// nothing worked out for one surface is taken for another.
void krtResetFaultedScratch() {
    gKrtFaultedZ = KrtFaultedZ{};
    gKrtNodeSearch = KrtNodeSearch{};
    gKrtFaultedDrape = KrtFaultedDrape{};
}

namespace {

constexpr int kIdQlwqls = 35;
constexpr int kUncomputed = 12345;
constexpr int kSolverWords = 4000;

bool near(float a, float b, float tolerance) { return std::fabs(a - b) <= tolerance; }

// The first word (1-based) of node (i, j)'s block in the per-node cache, 0 when the cache
// does not apply.
long cacheWord(int i, int j, int workLength) {
    // Five words per node, with j running fastest. With base 100 and 20 rows, node (2, 3) starts
    // at 100 + 5 * (3 + 20) = 215 and ends at 219. The last word is checked against the limit, so
    // a block is never used in part.
    const KrtFaultedGrid& g = gKrtFaultedGrid;
    if (!g.nodeCache || workLength < 5 || i < 1 || j < 1) return 0;
    const long word = g.cacheBase + 5L * (long(j) + long(i - 1) * gKrtGridState.inmyrw);
    if (word + 4 > g.cacheLimit) return 0;
    return word;
}

// Copies the bits instead of converting the number, so a coefficient such as 0.25 survives in the
// integer work array.
float wordAsReal(int word) {
    float v = 0;
    std::memcpy(&v, &word, sizeof v);
    return v;
}

int realAsWord(float v) {
    int word = 0;
    std::memcpy(&word, &v, sizeof word);
    return word;
}

// The least-squares fit of the given columns (1: dx, 2: dy, 3: dx dy, 4: dx^2, 5: dy^2) to
// the node offsets; false when the solver finds no solution.
bool fitColumns(int columns, const std::vector<float>& dx, const std::vector<float>& dy,
                const std::vector<float>& dz, const std::vector<float>& w, float c[5]) {
    const int n = int(dx.size());
    constexpr int kRows = kNodeListLimit;
    // Stored column after column with a stride of kRows, so the number of nodes must not exceed
    // kNodeListLimit or the columns would overlap.
    std::vector<float> design(size_t(kRows) * 5, 0.0f);
    for (int k = 0; k < n; ++k) {
        const float terms[5] = {dx[size_t(k)], dy[size_t(k)], dx[size_t(k)] * dy[size_t(k)],
                                dx[size_t(k)] * dx[size_t(k)], dy[size_t(k)] * dy[size_t(k)]};
        for (int m = 0; m < columns; ++m) design[size_t(k) + size_t(m) * kRows] = terms[m];
    }
    std::vector<double> work(kSolverWords, 0.0);
    float solution[5] = {0, 0, 0, 0, 0};
    int status = 0;
    qlbll2(n, columns, design.data(), kRows, 5, dz.data(), w.data(), work.data(), kSolverWords,
           solution, status);
    // Terms left out of the fit become 0, so the evaluation can use the same five-term formula for
    // a plane and a quadratic. They are written on failure too, and a later fit simply replaces
    // them.
    for (int m = 0; m < 5; ++m) c[m] = m < columns ? solution[m] : 0.0f;
    return status == 0;
}

}  // namespace

// ---------------------------------------------------------------------------- weights
void qlwght(float d, float radius, float& w) {
    // The two branches meet at a third of the radius, where both give v = 3. At r 0.25 v is 4 and
    // w 16; at r 0.5 v is 1.6875 and w about 2.85; at the radius w reaches 0. Distance 0 also
    // gives 0 and not infinity, so callers deal with a point on a node beforehand.
    w = 0;
    if (d >= radius || radius == 0) return;
    const float r = d / radius;
    if (r == 0) return;
    const float v = r <= 0.33333334f ? 1 / r : 6.75f * (r - 1) * (r - 1);
    w = v * v;
}

// ---------------------------------------------------------------------------- nodal functions
void qlwqls(float x, float y, float z, int i, int j, const float* grid, int columns, int rows,
            int* work, int workLength, float c[5], int& status) {
    KrtFaultedZ& e = gKrtFaultedZ;
    const KrtFaultedGrid& g = gKrtFaultedGrid;
    const KrtGridState& shared = gKrtGridState;
    status = 0;
    const long block = i >= 1 ? cacheWord(i, j, workLength) : 0;
    bool compute = false;
    if (i < 1) {
        // An i below 1 marks a node that isn't on the grid, with -i as its number. Request 3 asks
        // the callback for stored coefficients, and a positive found means that the first five
        // values hold them.
        float values[6] = {x, y, float(-i), 0, 0, 0};
        int found = 0;
        usrsdp(3, found, values, 6);
        if (found > 0) {
            std::copy(values, values + 5, c);
            return;
        }
    } else if (block > 0) {
        // The first word alone tells whether the block has been filled; the block number is
        // 1-based, hence the - 1.
        if (block + 4 <= workLength && work[block - 1] != kUncomputed) {
            for (int m = 0; m < 5; ++m) c[m] = wordAsReal(work[block - 1 + m]);
            return;
        }
        compute = true;
    }
    if (!compute && block == 0) {
        for (int n = 0; n < KrtFaultedZ::kRingSize; ++n) {
            // Walks from the newest fit to the oldest. ringLast is 1-based, and adding the size
            // brings a negative remainder back into range: with ringLast 1, the second step gives
            // -1 and wraps to the last slot.
            const int k = ((e.ringLast - 1 - n) % KrtFaultedZ::kRingSize + KrtFaultedZ::kRingSize) %
                          KrtFaultedZ::kRingSize;
            const KrtFaultedZ::Fit& fit = e.ring[k];
            if (fit.x == x && fit.y == y) {
                std::copy(fit.c, fit.c + 5, c);
                return;
            }
        }
    }
    std::fill(c, c + 5, 0.0f);
    float tx = 0, ty = 0;
    qlcfuz(tx, ty);
    const float td = gKrtFrameState.lengthFuzz;
    auto at = [&](int a, int b) { return grid[size_t(a - 1) + size_t(b - 1) * size_t(columns)]; };

    // Finite differences where the node's 3 x 3 block is clean.
    bool differenced = false;
    // Central differences need a neighbour on each side and even spacing, so border nodes and
    // grids with iflnsp 1 go to the fit.
    if (i > 1 && j > 1 && i < shared.inmxcl && j < shared.inmyrw && i < columns && j < rows &&
        g.scatteredMode != 2 && shared.iflnsp != 1) {
        bool clean = true;
        // One null among the nine values would spoil the differences, so the node is then fitted
        // from the neighbours that do have a z.
        if (shared.iflnul == 1)
            for (int b = j - 1; b <= j + 1 && clean; ++b)
                for (int a = i - 1; a <= i + 1 && clean; ++a)
                    clean = !near(at(a, b), shared.zgdnul, shared.epsnul);
        if (clean) {
            int cut = 0;
            // A fault through the block would mix heights from both of its sides in one
            // difference.
            qlfrci(i - 1, j - 1, i + 1, j + 1, cut);
            clean = cut == 0;
        }
        if (clean && g.scatteredMode != 0) {
            // With request 6 the callback can refuse the differences for this node; any nonzero
            // answer leads to the fit.
            float values[4] = {float(i), float(j), 0, 0};
            int found = 0;
            usrsdp(6, found, values, 4);
            clean = found == 0;
        }
        if (clean) {
            const float h = shared.xCell, k = shared.yCell;
            c[0] = (at(i + 1, j) - at(i - 1, j)) / (2 * h);
            c[1] = (at(i, j + 1) - at(i, j - 1)) / (2 * k);
            c[2] = (at(i + 1, j + 1) - at(i + 1, j - 1) - at(i - 1, j + 1) + at(i - 1, j - 1)) /
                   (4 * h * k);
            // Holds half the second derivative, because it multiplies dx squared directly. With h
            // 10 and values 4, 5, 8, c[0] is 0.2 and c[3] is 0.01; at dx 10 that gives 5 + 2 + 1 =
            // 8 again.
            c[3] = (at(i + 1, j) - 2 * at(i, j) + at(i - 1, j)) / (2 * h * h);
            c[4] = (at(i, j + 1) - 2 * at(i, j) + at(i, j - 1)) / (2 * k * k);
            differenced = true;
        }
    }

    if (!differenced) {
        // The fit over the nodes connected to this one.
        NodeList found;
        float radius = 0;
        int search = 0;
        qlzsch(1, x, y, g.fitRadius, g.radiusStep, grid, columns, rows, found, radius, search);
        if (search != 0 || found.count == 0) {
            // The coefficients stay 0 here. Only search result 1 counts as a failure; otherwise
            // the node acts as a level patch at its own z.
            status = search == 1 ? 1 : 0;
            return;
        }
        std::vector<float> dx, dy, dz, w, d;
        std::vector<int> ni, nj;
        double weightSum = 0;
        bool allGrid = true;
        for (int q = 0; q < found.count; ++q) {
            if (found.i[q] < 1) allGrid = false;
            const float dq = found.d[q];
            const float r = radius > 0 ? dq / radius : 0;
            // Leaves out the node itself, whose weight would be infinite, and those at the radius
            // or beyond, which would add nothing.
            if (!(dq < radius) || dq <= td || r == 0) continue;
            const float wq = r <= 0.33333334f ? 1 / r : 6.75f * (r - 1) * (r - 1);
            dx.push_back(found.x[q] - x);
            dy.push_back(found.y[q] - y);
            dz.push_back(found.z[q] - z);
            w.push_back(wq);
            d.push_back(dq);
            ni.push_back(found.i[q]);
            nj.push_back(found.j[q]);
            weightSum += double(wq) * wq;
        }
        const int used = int(dx.size());
        if (weightSum == 0) {
            status = 1;
        } else {
            // Significant nodes and whether they sit in a strip one cell wide.
            int significant = 0, iLo = 1 << 30, iHi = -(1 << 30), jLo = 1 << 30, jHi = -(1 << 30);
            std::vector<double> normalised(static_cast<size_t>(used));
            for (int q = 0; q < used; ++q) {
                normalised[size_t(q)] = double(w[size_t(q)]) * w[size_t(q)] / weightSum;
                // A node counts as significant when it has at least half the average share of the
                // weight: with 8 nodes, 0.0625 or more.
                if (normalised[size_t(q)] >= 0.5 / used) {
                    ++significant;
                    iLo = std::min(iLo, ni[size_t(q)]);
                    iHi = std::max(iHi, ni[size_t(q)]);
                    jLo = std::min(jLo, nj[size_t(q)]);
                    jHi = std::max(jHi, nj[size_t(q)]);
                }
            }
            // Two neighbouring columns or rows can't show curvature across the strip, so a
            // quadratic is not tried. The indexes say where a node lies only when it is on the
            // grid, hence allGrid.
            const bool compact = allGrid && (iHi - iLo <= 1 || jHi - jLo <= 1);
            // The direction through one node that the others lie closest to.
            int best = -1;
            double bound = 1e20;
            for (int p = 0; p < used; ++p) {
                if (d[size_t(p)] == 0) continue;
                double sum = 0;
                for (int q = 0; q < used; ++q) {
                    // The cross product divided by the length is the distance of node q from the
                    // line through the centre and node p; the smallest sum of squares gives the
                    // best direction.
                    const double t = (double(dx[size_t(p)]) * dy[size_t(q)] -
                                      double(dy[size_t(p)]) * dx[size_t(q)]) / d[size_t(p)];
                    sum += t * t;
                }
                if (sum < bound) {
                    bound = sum;
                    best = p;
                }
            }
            double across[2] = {0, 0}, along[2] = {0, 0};
            if (best >= 0) {
                const double px = dx[size_t(best)], py = dy[size_t(best)], pd = d[size_t(best)];
                for (int q = 0; q < used; ++q) {
                    // Nodes with 1% of the weight or less don't stretch the extents. These start
                    // at 0 because the centre itself belongs to the cloud.
                    if (normalised[size_t(q)] <= 0.01) continue;
                    const double t = (px * dy[size_t(q)] - py * dx[size_t(q)]) / pd;
                    const double s = (px * dx[size_t(q)] + py * dy[size_t(q)]) / pd;
                    across[0] = std::min(across[0], t);
                    across[1] = std::max(across[1], t);
                    along[0] = std::min(along[0], s);
                    along[1] = std::max(along[1], s);
                }
            }
            const double alongRange = along[1] - along[0];
            if (best < 0 || alongRange <= td) {
                status = 1;
            } else {
                const double ratio = (across[1] - across[0]) / alongRange;
                bool line = false;
                // The ratio of width to length picks the model. A length of 100 with width 8 gives
                // 0.08 and a line, width 20 gives a plane, and width 50 allows a quadratic if
                // there are at least 5 significant nodes.
                if (significant < 5 || g.scatteredMode == 2 || ratio < 0.25) {
                    line = ratio < 0.1;
                    if (!line && !fitColumns(2, dx, dy, dz, w, c)) {
                        status = 1;
                        line = true;
                    }
                } else if (compact || !fitColumns(5, dx, dy, dz, w, c)) {
                    // The plane serves as the fallback, both for a strip and when the quadratic
                    // has no solution.
                    if (!fitColumns(2, dx, dy, dz, w, c)) {
                        status = 1;
                        line = true;
                    }
                }
                if (line) {
                    // The slope along the line through the best node only.
                    std::fill(c, c + 5, 0.0f);
                    const double ux = dx[size_t(best)], uy = dy[size_t(best)];
                    const double u2 = ux * ux + uy * uy;
                    if (u2 == 0) {
                        status = 1;
                    } else {
                        struct Kept {
                            double x, y, dz, s;
                        };
                        std::vector<Kept> kept;
                        for (int q = 0; q < used; ++q) {
                            // Projects the offset onto the chosen direction. With direction (3, 4)
                            // and offset (5, 0), t is 15/25 = 0.6 and the projected point is (1.8,
                            // 2.4).
                            const double t = (dx[size_t(q)] * ux + dy[size_t(q)] * uy) / u2;
                            const Kept point{t * ux, t * uy, dz[size_t(q)],
                                             double(w[size_t(q)]) * w[size_t(q)]};
                            // Nodes that project to about the same place would compete with
                            // different z values; the one with the largest weight is kept.
                            auto same = std::find_if(kept.begin(), kept.end(), [&](const Kept& k) {
                                return std::fabs(k.x - point.x) <= 10 * tx &&
                                       std::fabs(k.y - point.y) <= 10 * ty;
                            });
                            if (same == kept.end()) kept.push_back(point);
                            else if (point.s > same->s) *same = point;
                        }
                        double sxx = 0, syy = 0, sxz = 0, syz = 0;
                        for (const Kept& k : kept) {
                            sxx += k.s * k.x * k.x;
                            syy += k.s * k.y * k.y;
                            sxz += k.s * k.dz * k.x;
                            syz += k.s * k.dz * k.y;
                        }
                        // When the direction is nearly parallel to y, uy / ux would be huge or
                        // undefined, so the slope is taken from y alone.
                        if (std::fabs(ux) <= 0.05 * shared.xCell) {
                            c[1] = syy != 0 ? float(syz / syy) : 0.0f;
                        } else {
                            const double gradient = uy / ux;
                            // On the line y equals gradient times x, so z changes by c[0] * (1 +
                            // gradient squared) * x. With gradient 1 and one node at (1, 1) that
                            // is 4 higher, both slopes become 2.
                            c[0] = sxx != 0 ? float(sxz / (sxx * (gradient * gradient + 1))) : 0.0f;
                            c[1] = float(gradient * c[0]);
                        }
                    }
                }
            }
        }
    }

    // Keep the coefficients for the next points.
    if (block > 0) {
        // cacheWord checks only the cache limit, so the length of the work array is checked here
        // before writing.
        if (block < 1 || block + 4 > workLength) {
            qllogw(4, kIdQlwqls);
            status = 1;
            return;
        }
        for (int m = 0; m < 5; ++m) work[block - 1 + m] = realAsWord(c[m]);
        return;
    }
    if (i < 1) {
        // Request 4 offers the new coefficients to the callback; if it keeps them, the ring isn't
        // needed.
        float values[8] = {c[0], c[1], c[2], c[3], c[4], x, y, float(-i)};
        int stored = 0;
        usrsdp(4, stored, values, 8);
        if (stored > 0) return;
    }
    // Failed fits stay out of the ring, because a hit there returns with status 0. The index runs
    // from 1 to the ring size and then overwrites the oldest entry.
    if (status == 0) {
        e.ringLast = e.ringLast % KrtFaultedZ::kRingSize + 1;
        KrtFaultedZ::Fit& fit = e.ring[e.ringLast - 1];
        fit.x = x;
        fit.y = y;
        fit.z = z;
        std::copy(c, c + 5, fit.c);
    }
}

// ---------------------------------------------------------------------------- evaluation
void qlzval(const float* grid, int columns, int rows, int* work, int workLength) {
    KrtFaultedZ& e = gKrtFaultedZ;
    const KrtFaultedGrid& g = gKrtFaultedGrid;
    const float px = gKrtNodeSearch.x, py = gKrtNodeSearch.y;
    NodeList list;
    float radius = 0;
    int status = 0;
    qlzsch(2, px, py, g.evaluationRadius, g.radiusStep, grid, columns, rows, list, radius, status);
    // Search status -1 becomes the null value, whereas a failed or empty search becomes undefined;
    // qldhgf tells the two apart afterwards.
    if (status == -1) {
        e.z = g.nullValue;
        return;
    }
    if (status == 1 || list.count == 0) {
        e.z = g.undefinedValue;
        return;
    }
    float tx = 0, ty = 0;
    qlcfuz(tx, ty);
    double sumW = 0, sumWV = 0;
    for (int k = 0; k < list.count; ++k) {
        // On a node the stored z is returned unchanged, which also avoids the zero weight that
        // distance 0 would get.
        if (std::fabs(px - list.x[k]) <= tx && std::fabs(py - list.y[k]) <= ty) {
            e.z = list.z[k];
            return;
        }
        float c[5] = {0, 0, 0, 0, 0};
        int fit = 0;
        qlwqls(list.x[k], list.y[k], list.z[k], list.i[k], list.j[k], grid, columns, rows, work,
               workLength, c, fit);
        // A single neighbour without a usable function makes the whole point undefined; it isn't
        // averaged from the others.
        if (fit != 0) {
            e.z = g.undefinedValue;
            return;
        }
        const double dx = px - list.x[k], dy = py - list.y[k];
        // The node's z plus slopes, twist and curvature times the offset from that node, so each
        // function is exact at its own node.
        const double v = list.z[k] + c[0] * dx + c[1] * dy + c[2] * dx * dy + c[3] * dx * dx +
                         c[4] * dy * dy;
        float w = 0;
        qlwght(list.d[k], radius, w);
        sumW += w;
        sumWV += w * v;
    }
    if (sumW == 0) {
        e.z = g.undefinedValue;
        return;
    }
    e.z = float(sumWV / sumW);
    // Nodes of one value give that value, whatever the fits extrapolate.
    if (std::all_of(list.z, list.z + list.count, [&](float v) { return v == list.z[0]; }))
        e.z = list.z[0];
    // The surface's z range: the view's, or on the map the grid's own (once per line).
    if (!e.rangeKnown) {
        if (gKrtSectionState.surfaceKind == 4) {
            e.zmin = gKrtViewState.zmin;
            e.zmax = gKrtViewState.zmax;
        } else {
            qlzrge(grid, columns, columns, rows, e.zmin, e.zmax);
        }
        e.rangeKnown = true;
    }
    const float zmin = e.zmin, zmax = e.zmax;
    const float span = zmax - zmin;
    // Limits how far the fits may overshoot: with a range of 100 to 200, results below 75 or above
    // 225 turn into null.
    if (e.z < zmin - 0.25f * span || e.z > zmax + 0.25f * span) e.z = g.nullValue;
}

void qldhgf(float x, float y, int mode, float x2, float y2, const float* grid, int columns,
            int rows, int* work, int workLength, float& z, int& flag) {
    const KrtFaultedGrid& g = gKrtFaultedGrid;
    const KrtGridState& shared = gKrtGridState;
    // A point outside the work area returns with these values, undefined and flag 1, and nothing
    // is searched.
    z = g.undefinedValue;
    flag = 1;
    float tx = 0, ty = 0;
    qlcfuz(tx, ty);
    if (x < shared.workXmin - tx || x > shared.workXmax + tx || y < shared.workYmin - ty ||
        y > shared.workYmax + ty)
        return;
    flag = 0;
    // qlzval takes its position from this shared record, so it has to be filled before the call.
    // Mode 1 uses the second position, which lets a point on a fault be evaluated slightly to one
    // side.
    gKrtNodeSearch.x = mode == 1 ? x2 : x;
    gKrtNodeSearch.y = mode == 1 ? y2 : y;
    qlzval(grid, columns, rows, work, workLength);
    z = gKrtFaultedZ.z;
    // Flag 0 means a usable z, 2 null and 1 undefined; the undefined test comes last and wins if
    // both tolerances match.
    if (std::fabs(z - g.nullValue) <= g.nullTolerance) flag = 2;
    if (std::fabs(z - g.undefinedValue) <= g.undefinedTolerance) flag = 1;
}
