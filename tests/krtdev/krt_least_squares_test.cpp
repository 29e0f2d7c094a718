// The weighted least-squares fit of faulted surfaces' nodal functions: the work-size contract,
// the refusals, and weighted overdetermined systems checked against a long-double reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>
#include <vector>

#include "krtdev/surface/krt_surface.h"

namespace {

// Builds small weighted systems, runs them through qlbll2 and checks the status and solution it
// reports. A System holds the inputs in the solver's layout, surfaceSystem fills one reproducibly,
// solve supplies the work array and returns a Fit, and reference solves the same system
// independently for comparison. The tests move from refused work sizes, through systems that
// cannot be fitted, to accuracy, the meaning of a weight, and the pivoted decomposition called
// directly. The design matrix is stored by columns with a stride of kLda, so no system may have
// more than 250 rows.
constexpr int kLda = 250, kMaxCols = 5;

struct System {
    int n = 0, m = 0;
    // Sized for the full 250 by 5 whatever n and m are, so a test can append rows or change m
    // without moving existing entries. Element (3, 2) sits at 3 + 2 * 250 = 503.
    std::vector<float> design = std::vector<float>(size_t(kLda) * kMaxCols, 0.0f);
    std::vector<float> rhs, weights;
    float& at(int i, int j) { return design[size_t(i) + size_t(j) * kLda]; }
};

struct Fit {
    // Starts at a value no test expects, so a solver that never sets the status fails the check.
    int status = -1;
    std::vector<float> x;
};

Fit solve(const System& s, long workSize = -1) {
    // A negative size asks for exactly the formula's size; an explicit one, even if too small,
    // reaches the solver unchanged.
    if (workSize < 0) workSize = leastSquaresWorkSize(s.n, s.m);
    std::vector<double> work(size_t(std::max(workSize, 1L)), 0.0);
    Fit fit;
    fit.x.assign(size_t(kMaxCols), 7.0f);  // a sentinel the solver must overwrite or keep
    qlbll2(s.n, s.m, s.design.data(), kLda, kMaxCols, s.rhs.data(), s.weights.data(),
           work.data(), workSize, fit.x.data(), fit.status);
    return fit;
}

// A deterministic pseudo-random overdetermined system: a quadratic surface z = c0 + c1 x +
// c2 y + c3 x^2 + c4 y^2 sampled with noise at n scattered points.
System surfaceSystem(int n, int m, unsigned seed) {
    // The draws come in a fixed order for each row: x, y, noise, weight. Adding or reordering a
    // draw changes every later value and so the system a seed stands for.
    System s;
    s.n = n;
    s.m = m;
    unsigned state = seed;
    auto next = [&] {
        // Unsigned arithmetic wraps, which keeps the sequence well defined; the 16 bits taken
        // below give a value from 0 to 1 inclusive.
        state = state * 1103515245u + 12345u;
        return double((state >> 8) & 0xffff) / 65535.0;
    };
    for (int i = 0; i < n; ++i) {
        const double x = 10 * next() - 5, y = 10 * next() - 5;
        const double terms[5] = {1, x, y, x * x, y * y};
        for (int j = 0; j < m; ++j) s.at(i, j) = float(terms[j]);
        // All five terms go in even when m is smaller, so a fit with fewer columns has real
        // residuals and its answer depends on the weights.
        s.rhs.push_back(float(3 - 0.5 * x + 2 * y + 0.25 * x * x - 0.1 * y * y + next() - 0.5));
        // Between 0.2 and 2.2, so no row drops out of the fit.
        s.weights.push_back(float(0.2 + 2 * next()));
    }
    return s;
}

// The weighted least-squares solution by the normal equations in long double: minimises
// sum_i (w_i r_i)^2.
std::vector<long double> reference(System s) {
    // Accumulates g = A'W²A and h = A'W²b, then solves g x = h. Forming g squares the condition
    // number, which is why the sums are in long double. The columns must be independent, since a
    // zero pivot is not guarded against.
    const int m = s.m;
    std::vector<long double> g(size_t(m) * m, 0), h(size_t(m), 0);
    for (int i = 0; i < s.n; ++i) {
        const long double w2 = (long double)s.weights[size_t(i)] * s.weights[size_t(i)];
        for (int j = 0; j < m; ++j) {
            h[size_t(j)] += w2 * s.at(i, j) * s.rhs[size_t(i)];
            for (int k = 0; k < m; ++k) g[size_t(j) * m + k] += w2 * s.at(i, j) * s.at(i, k);
        }
    }
    for (int c = 0; c < m; ++c)  // Gaussian elimination with partial pivoting
    {
        int p = c;
        for (int r = c + 1; r < m; ++r)
            if (std::fabs(g[size_t(r) * m + c]) > std::fabs(g[size_t(p) * m + c])) p = r;
        for (int k = 0; k < m; ++k) std::swap(g[size_t(c) * m + k], g[size_t(p) * m + k]);
        std::swap(h[size_t(c)], h[size_t(p)]);
        for (int r = c + 1; r < m; ++r) {
            const long double f = g[size_t(r) * m + c] / g[size_t(c) * m + c];
            for (int k = c; k < m; ++k) g[size_t(r) * m + k] -= f * g[size_t(c) * m + k];
            h[size_t(r)] -= f * h[size_t(c)];
        }
    }
    std::vector<long double> x(size_t(m), 0);
    // Back substitution from the last unknown up: each row needs the unknowns to its right already
    // solved.
    for (int r = m - 1; r >= 0; --r) {
        long double sum = h[size_t(r)];
        for (int k = r + 1; k < m; ++k) sum -= g[size_t(r) * m + k] * x[size_t(k)];
        x[size_t(r)] = sum / g[size_t(r) * m + r];
    }
    return x;
}

TEST(LeastSquares, WorkSizeBelowTheFormulaIsRefusedAndLeavesTheSolution) {
    for (const auto& [n, m] : std::vector<std::pair<int, int>>{{3, 2}, {40, 5}, {250, 5}}) {
        const System s = surfaceSystem(n, m, 11u);
        // For 3 x 2 this is 4 + 12 + 12 + 8 + 1 = 37, so 36 is refused below and 37 accepted.
        EXPECT_EQ(leastSquaresWorkSize(n, m), long(m) * m + 2L * m * n + 4L * n + 4L * m + 1);
        const Fit refused = solve(s, leastSquaresWorkSize(n, m) - 1);
        EXPECT_EQ(refused.status, 1) << n << " x " << m;
        for (float v : refused.x) EXPECT_EQ(v, 7.0f);
        EXPECT_EQ(solve(s).status, 0) << n << " x " << m;
    }
}

TEST(LeastSquares, HopelessSystemsGiveStatusTwoAndAZeroSolution) {
    struct Case {
        const char* what;
        std::function<void(System&)> spoil;
    };
    const std::vector<Case> cases = {
        {"zero right-hand side", [](System& s) { std::fill(s.rhs.begin(), s.rhs.end(), 0.0f); }},
        {"right-hand side at 1e-21",
         [](System& s) { std::fill(s.rhs.begin(), s.rhs.end(), 1e-21f); }},
        {"zero weights", [](System& s) { std::fill(s.weights.begin(), s.weights.end(), 0.0f); }},
        {"matrix and right-hand side 20 decades apart",
         [](System& s) {
             for (int i = 0; i < s.n; ++i) {
                 for (int j = 0; j < s.m; ++j) s.at(i, j) = 1e-3f * float(j + 1);
                 s.rhs[size_t(i)] = 1e18f;  // 3e-3 against 1e18: 20.5 decades
                 s.weights[size_t(i)] = 1;
             }
         }},
        {"more columns than the caller allows", [](System& s) { s.m = kMaxCols + 1; }},
    };
    for (const Case& c : cases) {
        System s = surfaceSystem(12, 3, 5u);
        c.spoil(s);
        // Room for six columns is given to every case, so status 2 cannot be confused with the
        // status 1 of a short work array.
        const Fit fit = solve(s, leastSquaresWorkSize(12, kMaxCols + 1));
        EXPECT_EQ(fit.status, 2) << c.what;
        // The solution has only kMaxCols entries, so the six-column case is checked over five.
        for (int j = 0; j < std::min(s.m, kMaxCols); ++j) EXPECT_EQ(fit.x[size_t(j)], 0.0f) << c.what;
    }
    // 0.011 against 1.2e17, 19 decades apart, is still solved.
    System s = surfaceSystem(12, 2, 5u);
    // Row i reads 1e-3 (x0 + i x1) = 1e16 (1 + i), solved exactly by x0 = x1 = 1e19. Dividing by
    // 1e19 below makes the tolerance relative.
    for (int i = 0; i < s.n; ++i) {
        s.at(i, 0) = 1e-3f;
        s.at(i, 1) = 1e-3f * float(i);
        s.rhs[size_t(i)] = 1e16f * float(1 + i);
        s.weights[size_t(i)] = 1;
    }
    const Fit fit = solve(s);
    ASSERT_EQ(fit.status, 0);
    EXPECT_NEAR(fit.x[0] / 1e19f, 1.0f, 1e-4f);
    EXPECT_NEAR(fit.x[1] / 1e19f, 1.0f, 1e-4f);
}

TEST(LeastSquares, WeightedOverdeterminedSystemsAgreeWithALongDoubleReference) {
    // The 250-row case fills the leading dimension completely.
    for (const auto& [n, m, seed] :
         std::vector<std::tuple<int, int, unsigned>>{{5, 2, 1u}, {40, 5, 2u}, {250, 5, 3u}, {9, 3, 4u}}) {
        const System s = surfaceSystem(n, m, seed);
        const Fit fit = solve(s);
        ASSERT_EQ(fit.status, 0) << n << " x " << m;
        const std::vector<long double> want = reference(s);
        for (int j = 0; j < m; ++j)
            EXPECT_NEAR(fit.x[size_t(j)], double(want[size_t(j)]),
                        2e-6 * (1 + std::fabs(double(want[size_t(j)]))))
                << n << " x " << m << " unknown " << j;
    }
}

TEST(LeastSquares, ARowWeightWeightsItsResidualByItsSquare) {
    // Fitting a constant to the values 0 and 1: weights 1 and 3 give (0 + 9) / (1 + 9).
    System s;
    s.n = 2;
    s.m = 1;
    s.at(0, 0) = s.at(1, 0) = 1;
    s.rhs = {0, 1};
    s.weights = {1, 3};
    Fit fit = solve(s);
    ASSERT_EQ(fit.status, 0);
    // Weights applied unsquared would give 3 / 4 instead, so this value tells the two apart.
    EXPECT_NEAR(fit.x[0], 0.9f, 1e-6f);
    // Weight 2 on one row equals that row given four times.
    System weighted = surfaceSystem(10, 3, 9u), repeated = weighted;
    std::fill(weighted.weights.begin(), weighted.weights.end(), 1.0f);
    // Copied before the 2 is set, so every row of the repeated system keeps weight 1.
    repeated.weights = weighted.weights;
    weighted.weights[3] = 2;
    // Three copies plus the original make four, matching 2² = 4. The new row is written at index n
    // before n grows.
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 3; ++j) repeated.at(repeated.n, j) = repeated.at(3, j);
        repeated.rhs.push_back(repeated.rhs[3]);
        repeated.weights.push_back(1);
        ++repeated.n;
    }
    const Fit a = solve(weighted), b = solve(repeated);
    ASSERT_EQ(a.status, 0);
    ASSERT_EQ(b.status, 0);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(a.x[size_t(j)], b.x[size_t(j)], 1e-5f);
}

TEST(LeastSquares, DecompositionPivotsByNormAndStopsAtTheRank) {
    // Column 1 is the largest; column 2 repeats column 0, so the rank is 2.
    const int n = 4, m = 3;
    // Here the columns are packed with a stride of n = 4, not kLda.
    std::vector<double> q = {1, 1, 0, 0, /**/ 0, 5, 5, 1, /**/ 1, 1, 0, 0};
    std::vector<double> r(static_cast<size_t>(m * m)), norms(static_cast<size_t>(m));
    std::vector<int> pivot(static_cast<size_t>(m));
    int rank = -1;
    qldcmp(n, m, kLeastSquaresTolerance, q.data(), rank, norms.data(), r.data(), pivot.data());
    EXPECT_EQ(rank, 2);
    EXPECT_EQ(pivot[0], 1);
    // The first pivot's norm: 0 + 25 + 25 + 1 = 51, against 2 for each of the other columns.
    EXPECT_NEAR(r[0], std::sqrt(51.0), 1e-12);
    for (int a = 0; a < rank; ++a)
        for (int b = 0; b < rank; ++b) {
            double d = 0;
            // The decomposition replaces q in place; its first rank columns must be orthonormal.
            for (int i = 0; i < n; ++i) d += q[size_t(a) * n + i] * q[size_t(b) * n + i];
            EXPECT_NEAR(d, a == b ? 1.0 : 0.0, 1e-12);
        }
    // The rank-deficient system is still fitted: the two equal columns share nothing
    // (the dropped one gets zero) and the fit is exact.
    System s;
    s.n = n;
    s.m = m;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            const double v[3][4] = {{1, 1, 0, 0}, {0, 5, 5, 1}, {1, 1, 0, 0}};
            s.at(i, j) = float(v[j][i]);
        }
    // Twice column 0 plus once column 1: (2, 2 + 5, 5, 1).
    s.rhs = {2, 7, 5, 1};
    s.weights = {1, 1, 1, 1};
    const Fit fit = solve(s);
    ASSERT_EQ(fit.status, 0);
    EXPECT_NEAR(fit.x[1], 1.0f, 1e-6f);
    EXPECT_NEAR(fit.x[0] + fit.x[2], 2.0f, 1e-6f);
    // Either equal column may be the one dropped; the other then carries the whole 2.
    EXPECT_TRUE(fit.x[0] == 0.0f || fit.x[2] == 0.0f);
}

}  // namespace
