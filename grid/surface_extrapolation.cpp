// Surface extrapolation: the ring walk, running means, Cholesky, and the visit of the 3D
// grid's nodes outside the surface.
#include "grid/surface_extrapolation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "data/strings.h"
#include "grid/lattice_frame.h"

namespace {

// The ten cubic terms at (x, y).
void cubicTerms(double x, double y, double t[10]) {
    // This order also fixes the meaning of the coefficients, since fitLocalCubic and cubicAt both
    // go through it.
    t[0] = 1;
    t[1] = x;
    t[2] = y;
    t[3] = x * x;
    t[4] = x * y;
    t[5] = y * y;
    t[6] = x * x * x;
    t[7] = x * x * y;
    t[8] = x * y * y;
    t[9] = y * y * y;
}

double cubicAt(const double a[10], double x, double y) {
    double t[10];
    cubicTerms(x, y, t);
    double z = 0;
    for (int k = 0; k < 10; ++k) z += a[k] * t[k];
    return z;
}

// mean + (w - mean) / n, with differences and results within a millionth taken as 0.
double runningMean(double mean, double w, double n) {
    // Starting from mean 0 with n = 1 gives w itself; mean 2, w 5 and n 3 give 3.
    double difference = w - mean;
    if (std::fabs(difference) <= 1e-6 * std::max(std::fabs(w), std::fabs(mean))) difference = 0;
    const double updated = mean + difference / n;
    if (std::fabs(updated) <= 1e-6 * std::max(std::fabs(mean), std::fabs(difference / n))) return 0;
    return updated;
}

}  // namespace

// Least-squares fit of a cubic to valid samples around node (i, j), which may lie outside the
// lattice. Returns 1 without touching the coefficients when there are too few samples or they do
// not determine a cubic.
int fitLocalCubic(const float* values, int snx, int sny, int i, int j, double coefficients[10]) {
    if (values == nullptr || snx < 1 || sny < 1) return 1;
    const int ic = std::min(std::max(i, 0), snx - 1), jc = std::min(std::max(j, 0), sny - 1);
    std::vector<int> xs, ys;
    std::vector<double> zs;
    auto take = [&](int c, int r) {
        const float z = values[static_cast<size_t>(r) * snx + c];
        if (isNullValue(z) || !std::isfinite(z)) return;
        // Offsets count from the requested node, not from the clamped search centre: for i = -3,
        // column 0 has x = 3.
        xs.push_back(c - i);
        ys.push_back(r - j);
        zs.push_back(z);
    };
    // The square of half-width d covers the lattice.
    auto coversAll = [&](int d) { return d >= 0 && ic - d <= 0 && ic + d >= snx - 1 && jc - d <= 0 && jc + d >= sny - 1; };
    // Square rings grow around the clamped centre until 10 samples are found, with rings 0 to 3 (a
    // 7 x 7 square) wanted in any case, and stop once the previous square covered the lattice.
    for (int d = 0; (zs.size() < 10 || d < 4) && !coversAll(d - 1); ++d) {
        if (d == 0) {
            take(ic, jc);
            continue;
        }
        const int c0 = std::max(ic - d, 0), c1 = std::min(ic + d, snx - 1);
        if (jc - d >= 0)
            for (int c = c0; c <= c1; ++c) take(c, jc - d);
        if (jc + d < sny)
            for (int c = c0; c <= c1; ++c) take(c, jc + d);
        // The corners belong to the rows above, so the columns leave them out and no sample counts
        // twice.
        const int r0 = std::max(jc - d + 1, 0), r1 = std::min(jc + d - 1, sny - 1);
        if (ic - d >= 0)
            for (int r = r0; r <= r1; ++r) take(ic - d, r);
        if (ic + d < snx)
            for (int r = r0; r <= r1; ++r) take(ic + d, r);
    }
    if (zs.size() < 10) return 1;
    // Normal equations as running means of the products.
    double a[10][10] = {}, b[10] = {};
    double t[10];
    for (size_t n = 0; n < zs.size(); ++n) {
        cubicTerms(xs[n], ys[n], t);
        const double count = static_cast<double>(n + 1);
        for (int r = 0; r < 10; ++r) {
            // Means rather than sums divide both sides by the same count, which leaves the
            // solution alike and keeps the entries moderate.
            for (int c = 0; c < 10; ++c) a[r][c] = runningMean(a[r][c], t[r] * t[c], count);
            b[r] = runningMean(b[r], t[r] * zs[n], count);
        }
    }
    // Cholesky: a = L L^T.
    double l[10][10] = {};
    for (int r = 0; r < 10; ++r) {
        for (int c = 0; c <= r; ++c) {
            double sum = a[r][c];
            for (int k = 0; k < c; ++k) sum -= l[r][k] * l[c][k];
            if (r == c) {
                // A pivot not above 0 means the samples cannot fix all ten terms, as when they lie
                // in a single column; the negated test also catches NaN.
                if (!(sum > 0)) return 1;
                l[r][r] = std::sqrt(sum);
            } else {
                l[r][c] = sum / l[c][c];
            }
        }
    }
    double y[10];
    for (int r = 0; r < 10; ++r) {
        double sum = b[r];
        for (int k = 0; k < r; ++k) sum -= l[r][k] * y[k];
        y[r] = sum / l[r][r];
    }
    // Back substitution with the transpose, hence l[k][r], from the last unknown to the first.
    for (int r = 9; r >= 0; --r) {
        double sum = y[r];
        for (int k = r + 1; k < 10; ++k) sum -= l[k][r] * coefficients[k];
        coefficients[r] = sum / l[r][r];
    }
    return 0;
}

void extrapolateAtPoint(const float* values, int snx, int sny, double ssx, double ssy, double u, double v,
                        const double cellOffset[2], float* nodeValue, float* cellValue) {
    const double fc = u / ssx, fr = v / ssy;
    const double ri = roundHalfAway(fc), rj = roundHalfAway(fr);
    // The negated tests also reject NaN, and the bound keeps the casts to int in range.
    if (!(std::fabs(ri) < 1e9) || !(std::fabs(rj) < 1e9)) return;
    const int i = static_cast<int>(ri), j = static_cast<int>(rj);
    double a[10];
    if (fitLocalCubic(values, snx, sny, i, j, a) != 0) return;
    *nodeValue = static_cast<float>(cubicAt(a, fc - i, fr - j));
    if (cellValue != nullptr) {
        // The cell centre is evaluated with the node's own fit, so no second search is needed.
        const double cu = u + cellOffset[0], cv = v + cellOffset[1];
        *cellValue = static_cast<float>(cubicAt(a, cu / ssx + 1e-6 - i, cv / ssy + 1e-6 - j));
    }
}

void extrapolateSurface(const DataHeader& grid3d, float* nodes, float* cells, const DataHeader& surface,
                        const float* surfaceValues) {
    LatticeFrame g, s;
    if (latticeFrameOf(&grid3d, &g) != 0 || latticeFrameOf(&surface, &s) != 0) return;
    const int nx = g.nx, ny = g.ny;
    // Half the sum of the 3D grid's column and row steps, in the surface's frame.
    double hx, hy;
    g.node(0.5, 0.5, &hx, &hy);
    double centreOffset[2];
    {
        double u0, v0, u1, v1;
        s.position(g.x0, g.y0, &u0, &v0);
        s.position(hx, hy, &u1, &v1);
        // The difference of two positions drops the frame's origin, so one offset serves each
        // cell.
        centreOffset[0] = u1 - u0;
        centreOffset[1] = v1 - v0;
    }
    auto visit = [&](int i, int j, bool withCell) {
        double x, y, u, v;
        g.node(i, j, &x, &y);
        s.position(x, y, &u, &v);
        // Snaps a node within rounding of the far edge onto it, so that it counts as inside: with
        // length 1000, u = 1000.0005 becomes 1000.
        if (std::fabs(u - s.xLength) <= 1e-6 * std::max(std::fabs(u), std::fabs(s.xLength))) u = s.xLength;
        if (std::fabs(v - s.yLength) <= 1e-6 * std::max(std::fabs(v), std::fabs(s.yLength))) v = s.yLength;
        const bool outside = u < 0 || u > s.xLength || v < 0 || v > s.yLength;
        float& node = nodes[static_cast<size_t>(j) * nx + i];
        // Values already present, and nodes inside or on the edge, are left alone.
        if (!outside || !isNullValue(node)) return;
        float* cell = withCell && cells != nullptr ? &cells[static_cast<size_t>(j) * (nx - 1) + i] : nullptr;
        extrapolateAtPoint(surfaceValues, s.nx, s.ny, s.sx, s.sy, u, v, centreOffset, &node, cell);
    };
    // Nodes with a cell, then the last column, then the rest of the last row: each node once, 2 +
    // 2 + 2 = 6 for a 3 x 2 grid.
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i) visit(i, j, true);
    for (int j = 0; j < ny; ++j) visit(nx - 1, j, false);
    for (int i = 0; i + 1 < nx; ++i) visit(i, ny - 1, false);
}
