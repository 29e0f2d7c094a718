// Weighted least squares by a scaled, pivoted modified Gram-Schmidt decomposition with
// iterative refinement. The systems are small (a few hundred rows, at most five unknowns) and
// the data single precision, so every inner product is accumulated in double precision and
// the refinement carries the solution to what the data can say.
#include <algorithm>
#include <cmath>
#include <vector>

#include "krtdev/surface/krt_surface.h"

namespace {

double dot(int n, const double* u, const double* v) {
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += u[i] * v[i];
    return sum;
}

double norm(int n, const double* u) { return std::sqrt(dot(n, u, u)); }

// The correction of the solution for the residual `s`: R dx = Q^T s over the first `rank`
// pivots, the rest zero, in original column order.
void solveCorrection(int n, int m, int rank, const double* q, const double* r, const int* pivot,
                     const double* s, double* work, double* dx) {
    // Both matrices are stored by columns: column k of q starts at k * n, and r(k, j) is r[k + j *
    // m]. The division below needs a non-zero diagonal, which qldcmp provides for the first `rank`
    // pivots.
    for (int k = 0; k < rank; ++k) work[k] = dot(n, q + size_t(k) * n, s);
    for (int k = rank - 1; k >= 0; --k) {
        double sum = work[k];
        for (int j = k + 1; j < rank; ++j) sum -= r[k + size_t(j) * m] * work[j];
        work[k] = sum / r[k + size_t(k) * m];
    }
    for (int j = 0; j < m; ++j) dx[j] = 0;
    for (int k = 0; k < rank; ++k) dx[pivot[k]] = work[k];
}

}  // namespace

// For n = 10 and m = 3 this asks for 9 + 60 + 40 + 12 + 1 = 122 words, of which the layout in
// qlbll2 uses 118. The two must be changed together.
long leastSquaresWorkSize(int n, int m) {
    return long(m) * m + 2L * m * n + 4L * n + 4L * m + 1;
}

// ---------------------------------------------------------------------------- decomposition
void qldcmp(int n, int m, double tolerance, double* q, int& rank, double* norms, double* r,
            int* pivot) {
    // `norms` holds squared lengths that are lowered after each pivot, while `computed` keeps the
    // value last summed afresh, against which the loss of digits is judged.
    std::vector<double> computed(size_t(m), 0.0);
    for (int j = 0; j < m; ++j) {
        pivot[j] = j;
        norms[j] = computed[j] = dot(n, q + size_t(j) * n, q + size_t(j) * n);
    }
    for (int k = 0; k < m * m; ++k) r[k] = 0;
    rank = 0;
    double first = 0;
    const double cut = double(m) * tolerance;
    for (int k = 0; k < m; ++k) {
        // A down-dated norm that has lost most of its digits is computed afresh.
        for (int j = k; j < m; ++j) {
            if (norms[j] < tolerance * computed[j]) {
                norms[j] = computed[j] = dot(n, q + size_t(j) * n, q + size_t(j) * n);
            }
        }
        int p = k;
        for (int j = k + 1; j < m; ++j)
            if (norms[j] > norms[p]) p = j;
        if (p != k) {
            std::swap_ranges(q + size_t(k) * n, q + size_t(k + 1) * n, q + size_t(p) * n);
            // Rows from k on are still zero in both columns, so exchanging the first k entries is
            // enough.
            std::swap_ranges(r + size_t(k) * m, r + size_t(k) * m + k, r + size_t(p) * m);
            std::swap(norms[k], norms[p]);
            std::swap(computed[k], computed[p]);
            std::swap(pivot[k], pivot[p]);
        }
        double* qk = q + size_t(k) * n;
        const double squared = dot(n, qk, qk);
        if (k == 0) first = squared;
        // A column counts as independent while its remaining length exceeds m * tolerance times
        // that of the first pivot. Otherwise the loop ends with rank = k and the later rows of r
        // stay zero; a matrix of zeros gives rank 0.
        if (!(squared > cut * cut * first) || squared <= 0) break;
        const double length = std::sqrt(squared);
        r[k + size_t(k) * m] = length;
        for (int i = 0; i < n; ++i) qk[i] /= length;
        for (int j = k + 1; j < m; ++j) {
            double* qj = q + size_t(j) * n;
            const double rkj = dot(n, qk, qj);
            r[k + size_t(j) * m] = rkj;
            for (int i = 0; i < n; ++i) qj[i] -= rkj * qk[i];
            // Taking out the part along qk lowers the squared length by rkj squared; rounding
            // could carry the result below zero.
            norms[j] = std::max(0.0, norms[j] - rkj * rkj);
        }
        rank = k + 1;
    }
}

// ---------------------------------------------------------------------------- solve
bool qlslve(int n, int m, int rank, const double* a, const double* q, const double* r,
            const int* pivot, const double* b, double* residual, double* correction,
            double* x, double* dx) {
    const double tiny = kLeastSquaresTolerance * kLeastSquaresTolerance;  // 2^-40
    for (int j = 0; j < m; ++j) x[j] = 0;
    for (int i = 0; i < n; ++i) residual[i] = b[i];
    double firstX = 0, firstR = 0, lastX = 0, lastR = 0;
    for (int pass = 1; pass <= 20; ++pass) {
        solveCorrection(n, m, rank, q, r, pivot, residual, correction, dx);
        for (int j = 0; j < m; ++j) x[j] += dx[j];
        // The new residual from the original system, and how far it moved.
        double moved = 0;
        for (int i = 0; i < n; ++i) {
            double s = b[i];
            for (int j = 0; j < m; ++j) s -= a[i + size_t(j) * n] * x[j];
            moved += (s - residual[i]) * (s - residual[i]);
            residual[i] = s;
        }
        const double normX = norm(m, dx), normR = std::sqrt(moved);
        if (pass == 1) {
            firstX = normX;
            firstR = normR;
        } else {
            // A correction goes on while it is under 1/64 of the previous one and not yet
            // negligible beside the first. After 1 and 0.01 (below 0.0156) x goes on; a third of
            // 0.001 is not below 0.000156, so x stops. The loop ends when both x and the residual
            // have stopped.
            const bool xGoesOn = normX < lastX / 64 && normX > tiny * firstX;
            const bool rGoesOn = normR < lastR / 64 && normR > tiny * firstR;
            lastX = normX;
            lastR = normR;
            if (!xGoesOn && !rGoesOn) break;
            continue;
        }
        lastX = normX;
        lastR = normR;
    }
    // Failure needs both last changes to be still large beside the first ones; one of them having
    // settled is enough for success.
    return !(lastX > 4 * tiny * firstX && lastR > 4 * tiny * firstR);
}

// ---------------------------------------------------------------------------- the fit
void qlblla(int n, int m, const float* weights, double* a, double* q, double* b,
            double* scratch, double* r, double* norms, double* x, double* dx, int* pivot,
            float* solution, int& status) {
    auto fail = [&] {
        for (int j = 0; j < m; ++j) solution[j] = 0;
        status = 2;
    };
    double largestA = 0, largestB = 0;
    for (int i = 0; i < n; ++i) {
        // The weight multiplies the equation before squaring, so a row of weight 2 counts four
        // times in the sum of squares.
        const double w = weights[i];
        for (int j = 0; j < m; ++j) {
            a[i + size_t(j) * n] *= w;
            largestA = std::max(largestA, std::fabs(a[i + size_t(j) * n]));
        }
        b[i] *= w;
        largestB = std::max(largestB, std::fabs(b[i]));
    }
    // A right side of zeros is refused here too: the caller gets a zero solution with status 2.
    if (!(largestA > 1e-20) || !(largestB > 1e-20) ||
        !(std::fabs(std::log10(largestA) - std::log10(largestB)) < 20)) {
        fail();
        return;
    }
    // Brings the largest right-side value to the size of the largest coefficient. With 4 and 2 the
    // scale is 2, the solution comes out doubled, and the division at the end restores it.
    const double scale = largestA / largestB;
    for (int i = 0; i < n; ++i) b[i] *= scale;
    // qldcmp overwrites its matrix, while qlslve needs the weighted original for its residuals, so
    // the decomposition gets a copy.
    std::copy(a, a + size_t(n) * m, q);
    int rank = 0;
    qldcmp(n, m, kLeastSquaresTolerance, q, rank, norms, r, pivot);
    if (rank == 0 || !qlslve(n, m, rank, a, q, r, pivot, b, scratch, scratch + n, x, dx)) {
        fail();
        return;
    }
    for (int j = 0; j < m; ++j) solution[j] = float(x[j] / scale);
    status = 0;
}

void qlbll2(int n, int m, const float* design, int lda, int maxCols, const float* rhs,
            const float* weights, double* work, long workSize, float* solution, int& status) {
    if (n <= 0 || m <= 0 || m > maxCols || n > lda) {
        for (int j = 0; j < std::max(m, 0) && j < maxCols; ++j) solution[j] = 0;
        status = 2;
        return;
    }
    // Status 1 leaves `solution` untouched, whereas status 2 comes with zeros in it.
    if (workSize < leastSquaresWorkSize(n, m)) {
        status = 1;
        return;
    }
    // Layout: a (nm), q (nm), b (n), scratch (3n), r (m^2), norms, x, dx (m each); the last m
    // words stay spare.
    double* a = work;
    double* q = a + size_t(n) * m;
    double* b = q + size_t(n) * m;
    double* scratch = b + n;
    double* r = scratch + 3 * size_t(n);
    double* norms = r + size_t(m) * m;
    double* x = norms + m;
    double* dx = x + m;
    // Packs the columns from spacing lda to spacing n. The copies also keep the caller's data
    // intact, since qlblla weights and scales in place.
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < n; ++i) a[i + size_t(j) * n] = design[i + size_t(j) * lda];
    for (int i = 0; i < n; ++i) b[i] = rhs[i];
    std::vector<int> pivot(size_t(m), 0);
    qlblla(n, m, weights, a, q, b, scratch, r, norms, x, dx, pivot.data(), solution, status);
}
