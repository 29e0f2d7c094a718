// Fill patterns: a polygon (with holes) normalised to its bounding box, its boundary line, and
// its fill by hatching (families of parallel lines through whole multiples of the line
// distance, so that neighbouring polygons' lines join up) or by tiles of pattern strokes on a
// lattice anchored at the map origin. Tiles wholly inside the polygon are drawn without
// clipping, found through a grid of cells classified inside, outside or on the boundary.
#include <algorithm>
#include <cmath>
#include <vector>

#include "krtdev/krt_internal.h"

namespace {
constexpr int kMaxPoints = 20000;      // of a filled polygon
constexpr int kTilePoints = 10000;     // of a tile's stroke list
constexpr int kMaxCells = 25000;       // of the classification grid
constexpr double kMaxLines = 1.0e6;    // lines of a family, tiles of a fill: beyond, none
constexpr float kSqrt2 = 1.4142135f;

// The null value of SETNUL, or 1e20 with `tolerance`.
void nullSetting(float tolerance, float& nullValue, float& nullTolerance) {
    int iflnul = 0;
    float value = 0, epsilon = 0;
    qlgnul(iflnul, value, epsilon);
    nullValue = iflnul != 0 ? value : 1.0e20f;
    nullTolerance = iflnul != 0 ? epsilon : tolerance;
}

// trunc(v) as a count, or -1 when it is not finite or beyond kMaxLines.
long long countOf(double v) {
    if (!std::isfinite(v) || v > kMaxLines) return -1;
    return v < 0 ? 0 : (long long)std::trunc(v);
}

// A cell index 0..cells - 1 from a cell coordinate.
int cellClamped(double v, int cells) {
    if (!(v == v)) return 0;
    return int(std::clamp(std::floor(v), 0.0, double(cells - 1)));
}

// Where the lattice of spacing `step` (map units) starts below `low`, in normalised units of
// `span`: whole multiples of the step, so that every polygon shares one lattice.
double latticeStart(double low, double step, double span) {
    const double rest = std::fabs(std::fmod(low, step));
    return low >= 0 ? -rest / span : rest / span - step / span;
}

// ---------------------------------------------------------------------------- hatching
// One family of lines: line i runs from start + i step to end + i step, drawn forwards and
// backwards in turn.
void drawFamily(int mode, double sx, double sy, double ex, double ey, double stepX,
                double stepY, long long count, const KrtSurfaceArgs& surface) {
    for (long long i = 0; i < count; ++i) {
        const double ax = sx + double(i) * stepX, ay = sy + double(i) * stepY;
        const double bx = ex + double(i) * stepX, by = ey + double(i) * stepY;
        if (i % 2 == 0)
            qlpats(mode, float(ax), float(ay), float(bx), float(by), 1, surface);
        else
            qlpats(mode, float(bx), float(by), float(ax), float(ay), 1, surface);
    }
}

void hatch(int mode, int pattern, double s, double ux, double uy, const KrtSurfaceArgs& surface) {
    const KrtPatternFill& f = gKrtPatternFill;
    const double dx = f.dx, dy = f.dy;
    const double sx = ux * s / dx, sy = uy * s / dy;
    const bool diagonal = pattern == 3 || pattern == 4 || pattern == 6;
    const double d = diagonal ? s * kSqrt2 : s;
    const double x0 = latticeStart(f.xmin, ux * d, dx), y0 = latticeStart(f.ymin, uy * d, dy);
    const double ex = sx * d / s, ey = sy * d / s;
    const long long xs = countOf((1 - x0) / ex + 1), ys = countOf((1 - y0) / ey + 1);
    if (xs < 0 || ys < 0) return;
    const double xEnd = x0 + double(xs) * ex, yEnd = y0 + double(ys) * ey;
    auto horizontal = [&] {
        const long long count = countOf((yEnd - y0) / sy + 1);
        if (count >= 0) drawFamily(mode, x0, y0, xEnd, y0, 0, sy, count, surface);
    };
    auto vertical = [&] {
        const long long count = countOf((xEnd - x0) / sx + 1);
        if (count >= 0) drawFamily(mode, x0, y0, x0, yEnd, sx, 0, count, surface);
    };
    // The diagonals run at 45 degrees on the page: D across while they rise the whole height.
    const double dd = ux * (dy * (yEnd - y0) / uy) / dx;
    const double diagonalStep = sx * kSqrt2;
    const long long diagonals = countOf((dd + (xEnd - x0)) / diagonalStep + 1);
    auto falling = [&] {
        if (diagonals >= 0) drawFamily(mode, x0, y0, x0 - dd, yEnd, diagonalStep, 0, diagonals, surface);
    };
    auto rising = [&] {
        if (diagonals >= 0) drawFamily(mode, x0 - dd, y0, x0, yEnd, diagonalStep, 0, diagonals, surface);
    };
    switch (pattern) {
    case 1: horizontal(); break;
    case 2: vertical(); break;
    case 3: falling(); break;
    case 4: rising(); break;
    case 5:
        horizontal();
        vertical();
        break;
    case 6:
        falling();
        rising();
        break;
    default: break;
    }
}

// ---------------------------------------------------------------------------- tiling
void tile(int mode, int pattern, double s, double ux, double uy, const KrtSurfaceArgs& surface) {
    const KrtPatternFill& f = gKrtPatternFill;
    static std::vector<float> tx(kTilePoints), ty(kTilePoints);
    static std::vector<int> ids(kTilePoints);
    int count = 0, status = -1;
    float w = 0, h = 0;
    usrpat(pattern, tx.data(), ty.data(), ids.data(), kTilePoints, count, w, h, status);
    if (status != 0 || count < 1 || !(w > 0) || !(h > 0)) return;
    const double sx = ux * s / f.dx, sy = uy * s / f.dy;
    for (int k = 0; k < count; ++k) {
        tx[size_t(k)] = float(tx[size_t(k)] * sx);
        ty[size_t(k)] = float(ty[size_t(k)] * sy);
    }
    const double tw = w * sx, th = h * sy;
    const double x0 = latticeStart(f.xmin / f.dx, tw, 1.0);
    const double y0 = latticeStart(f.ymin / f.dy, th, 1.0);
    const long long across = countOf((1 - x0) / tw), up = countOf((1 - y0) / th);
    if (across < 0 || up < 0 || double(across + 1) * double(up + 1) > kMaxLines) return;
    const double tilesX = double(across + 1), tilesY = double(up + 1);
    const double xEnd = x0 + tilesX * tw, yEnd = y0 + tilesY * th;

    // About sqrt(m) / 1.3 cells per tile and axis, m the tile's strokes.
    const double m = std::max(1, count - ids[size_t(count - 1)] + 1);
    const double factor = 1.3 / std::sqrt(m);
    double gx = std::max(5.0, std::trunc((2.0 * w / (w + h)) * tilesX / factor));
    double gy = std::max(5.0, std::trunc((2.0 * h / (w + h)) * tilesY / factor));
    if (gx * gy > kMaxCells) {
        const double shrink = std::sqrt(kMaxCells / (gx * gy));
        gx = std::max(1.0, std::trunc(gx * shrink));
        gy = std::max(1.0, std::trunc(gy * shrink));
    }
    qltilp(mode, int(gx), int(gy), tx.data(), ty.data(), ids.data(), count, float(tw), float(th),
           float(x0), float(y0), float(xEnd), float(yEnd), surface);
}
}  // namespace

// ---------------------------------------------------------------------------- the fill
void setbwd(float& width) { gKrtFillState.patternLineWidth = width; }

void qlplyr(const float* x, const float* y, int n, float& xmin, float& xmax, float& ymin,
            float& ymax) {
    float nullValue = 0, tolerance = 0;
    nullSetting(1.0e15f, nullValue, tolerance);
    bool any = false;
    xmin = xmax = ymin = ymax = 0;
    for (int k = 0; k < n; ++k) {
        if (std::fabs(x[k] - nullValue) <= tolerance) continue;
        xmin = any ? std::min(xmin, x[k]) : x[k];
        xmax = any ? std::max(xmax, x[k]) : x[k];
        ymin = any ? std::min(ymin, y[k]) : y[k];
        ymax = any ? std::max(ymax, y[k]) : y[k];
        any = true;
    }
}

void qlplyp(int mode, const float* x, const float* y, int n, int pattern, float s, float ux,
            float uy, int boundaryType, const KrtSurfaceArgs& surface) {
    if (n < 3 || n > kMaxPoints) return;
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    qlplyr(x, y, n, xmin, xmax, ymin, ymax);
    const float dx = xmax - xmin, dy = ymax - ymin;
    if (!(dx > 0) || !(dy > 0)) return;

    KrtPatternFill& f = gKrtPatternFill;
    nullSetting(1.0e16f, f.nullValue, f.nullTolerance);
    f.n = n;
    f.xmin = xmin;
    f.ymin = ymin;
    f.dx = dx;
    f.dy = dy;
    f.xn.resize(size_t(n));
    f.yn.resize(size_t(n));
    for (int k = 0; k < n; ++k) {
        const bool null = std::fabs(x[k] - f.nullValue) <= f.nullTolerance;
        f.xn[size_t(k)] = null ? f.nullValue : (x[k] - xmin) / dx;
        f.yn[size_t(k)] = null ? f.nullValue : (y[k] - ymin) / dy;
    }
    int failed = 0;
    qlstsi(f.xn.data(), f.yn.data(), n, 0, 1, f.strokeIndex, failed);
    if (failed != 0) return;

    if (boundaryType >= 1) {
        // Each contour as one line, then its closing segment.
        std::vector<std::pair<int, int>> contours;
        for (int start = 0; start < n;) {
            int end = start;
            while (end < n && std::fabs(f.xn[size_t(end)] - f.nullValue) > f.nullTolerance) ++end;
            if (end > start) contours.push_back({start, end - 1});
            start = end + 1;
        }
        for (size_t c = 0; c < contours.size(); ++c) {
            const auto [first, last] = contours[c];
            qlpatl(mode, f.xn.data() + first, f.yn.data() + first, last - first + 1, boundaryType,
                   surface);
            if (c + 1 == contours.size()) setlwd(gKrtFillState.patternLineWidth);
            const float cx[2] = {f.xn[size_t(last)], f.xn[size_t(first)]};
            const float cy[2] = {f.yn[size_t(last)], f.yn[size_t(first)]};
            qlpatl(mode, cx, cy, 2, boundaryType, surface);
        }
        qliplt(0, 0, 3);
        setbwd(gKrtFillState.boundaryPatternWidth);
    }

    const double spacing = s;
    if (spacing > 0 && std::isfinite(spacing) && ux > 0 && std::isfinite(ux) && uy > 0 &&
        std::isfinite(uy)) {
        if (pattern >= 1 && pattern <= 6)
            hatch(mode, pattern, spacing, ux, uy, surface);
        else if (pattern >= 7)
            tile(mode, pattern, spacing, ux, uy, surface);
    }
    qliplt(0, 0, 3);
}

// ---------------------------------------------------------------------------- tiles
void qltilp(int mode, int gx, int gy, const float* tx, const float* ty, const int* ids, int count,
            float tw, float th, float x0, float y0, float xEnd, float yEnd,
            const KrtSurfaceArgs& surface) {
    const KrtPatternFill& f = gKrtPatternFill;
    std::vector<int> grid(size_t(gx) * size_t(gy), 2);
    qlplyf(f.xn.data(), f.yn.data(), f.n, grid.data(), gx, gy, x0, xEnd, y0, yEnd);
    const double cx = gx / (double(xEnd) - x0), cy = gy / (double(yEnd) - y0);
    // The cells (0-based, clamped) of an x or y range; and whether all of a block of cells
    // hold `value`.
    auto column = [&](double x) { return std::clamp(int(std::trunc((x - x0) * cx + 1)), 1, gx) - 1; };
    auto row = [&](double y) { return std::clamp(int(std::trunc((y - y0) * cy + 1)), 1, gy) - 1; };
    auto all = [&](int c1, int c2, int r1, int r2, int value) {
        for (int r = r1; r <= r2; ++r)
            for (int c = c1; c <= c2; ++c)
                if (grid[size_t(r) * size_t(gx) + size_t(c)] != value) return false;
        return true;
    };
    const long long columns = std::max(0LL, (long long)std::llround((double(xEnd) - x0) / tw));
    const long long rows = std::max(0LL, (long long)std::llround((double(yEnd) - y0) / th));
    for (long long r = 0; r < rows; ++r) {
        const double y = y0 + double(r) * th;
        for (long long c = 0; c < columns; ++c) {
            const double x = x0 + double(c) * tw;
            const int c1 = column(x), c2 = column(x + tw), r1 = row(y), r2 = row(y + th);
            if (all(c1, c2, r1, r2, 1)) continue;
            const bool inside = all(c1, c2, r1, r2, -1);
            for (int k = 0; k + 1 < count; ++k) {
                if (ids[k] != ids[k + 1]) continue;
                const float sx[2] = {float(tx[k] + x), float(tx[k + 1] + x)};
                const float sy[2] = {float(ty[k] + y), float(ty[k + 1] + y)};
                if (inside) {
                    qlpatl(mode, sx, sy, 2, 1, surface);
                    continue;
                }
                // The segment's own cells decide.
                const double lowX = (std::min(sx[0], sx[1]) - x0) * cx + 1;
                const double highX = (std::max(sx[0], sx[1]) - x0) * cx + 1;
                const double lowY = (std::min(sy[0], sy[1]) - y0) * cy + 1;
                const double highY = (std::max(sy[0], sy[1]) - y0) * cy + 1;
                if (std::trunc(lowX) < 1 || std::trunc(highX) > gx || std::trunc(lowY) < 1 ||
                    std::trunc(highY) > gy) {
                    qlpats(mode, sx[0], sy[0], sx[1], sy[1], 1, surface);
                    continue;
                }
                const int sc1 = column(sx[0] < sx[1] ? sx[0] : sx[1]);
                const int sc2 = column(sx[0] < sx[1] ? sx[1] : sx[0]);
                const int sr1 = row(sy[0] < sy[1] ? sy[0] : sy[1]);
                const int sr2 = row(sy[0] < sy[1] ? sy[1] : sy[0]);
                if (all(sc1, sc2, sr1, sr2, 1)) continue;
                if (all(sc1, sc2, sr1, sr2, -1))
                    qlpatl(mode, sx, sy, 2, 1, surface);
                else
                    qlpats(mode, sx[0], sy[0], sx[1], sy[1], 1, surface);
            }
        }
    }
}

// ---------------------------------------------------------------------------- cell classification
void qlpolb(float x0, float y0, float xEnd, float yEnd, const float* xn, const float* yn, int n,
            int gx, int gy, int* grid) {
    float nullValue = 0, tolerance = 0;
    nullSetting(1.0e15f, nullValue, tolerance);
    const double cw = (double(xEnd) - x0) / gx, ch = (double(yEnd) - y0) / gy;
    auto isNull = [&](int k) { return std::fabs(xn[k] - nullValue) <= tolerance; };
    auto mark = [&](double u1, double v1, double u2, double v2) {
        if (v1 > v2) {
            std::swap(u1, u2);
            std::swap(v1, v2);
        }
        // Row by row: the cells from where the edge enters the row to where it leaves it.
        for (int r = cellClamped(v1, gy); r <= cellClamped(v2, gy); ++r) {
            double ua = std::min(u1, u2), ub = std::max(u1, u2);
            if (v2 > v1) {
                const double va = std::max(v1, double(r)), vb = std::min(v2, double(r + 1));
                const double pa = u1 + (va - v1) / (v2 - v1) * (u2 - u1);
                const double pb = u1 + (vb - v1) / (v2 - v1) * (u2 - u1);
                ua = std::min(pa, pb);
                ub = std::max(pa, pb);
            }
            for (int c = cellClamped(ua, gx); c <= cellClamped(ub, gx); ++c)
                grid[size_t(r) * size_t(gx) + size_t(c)] = 0;
        }
    };
    int start = 0;
    for (int k = 0; k < n; ++k) {
        if (isNull(k)) {
            start = k + 1;
            continue;
        }
        const int next = k + 1 >= n || isNull(k + 1) ? start : k + 1;
        mark((xn[k] - x0) / cw, (yn[k] - y0) / ch, (xn[next] - x0) / cw, (yn[next] - y0) / ch);
    }
}

void qlplyf(const float* xn, const float* yn, int n, int* grid, int gx, int gy, float x0,
            float xEnd, float y0, float yEnd) {
    if (n < 3) return;
    float nullValue = 0, tolerance = 0;
    nullSetting(1.0e15f, nullValue, tolerance);
    qlgprf(2, gx * gy, grid);
    qlpolb(x0, y0, xEnd, yEnd, xn, yn, n, gx, gy, grid);
    const float cw = (xEnd - x0) / float(gx), ch = (yEnd - y0) / float(gy);
    KrtEdgeIndex index;
    int failed = 0;
    qlptsi(xn, yn, n, nullValue, tolerance, index, failed);
    if (failed != 0) return;
    // Along each row a state carries inside or outside from cell to cell; past a boundary cell
    // the next open cell is tested at its centre.
    for (int j = 1; j <= gy; ++j) {
        const float yc = y0 - ch / 2 + float(j) * ch;
        int state = 1;
        for (int i = 1; i <= gx; ++i) {
            int& cell = grid[size_t(j - 1) * size_t(gx) + size_t(i - 1)];
            if (cell == 0) {
                state = 0;
            } else if (cell == 2) {
                if (state != 0) {
                    cell = state;
                } else {
                    int result = 1;
                    qlptsj(x0 - cw / 2 + float(i) * cw, yc, xn, yn, index, 0.001f * cw, 0.001f * ch,
                           result);
                    cell = result;
                    state = result;
                }
            }
        }
    }
}
