// Overlap protection of placed texts: the occupancy bitmap over the window on the page, the
// marking and testing of text boxes in it (axis-parallel boxes by their cell ranges, rotated
// ones cell by cell through the winding number of their corners), and the answer for a text
// that SRFTXC would place at a surface point.
#include <algorithm>
#include <cmath>
#include <new>

#include "krtdev/krt_internal.h"

namespace {
constexpr double kCellSize = 0.01;      // page units
constexpr double kCellGrowth = 0.005;   // how much coarser each retry makes the cells
constexpr double kMaxBitmapBytes = 64.0 * 1024 * 1024;
constexpr float kAxisParallel = 1e-6f;  // |sine| or |cosine| below this: the box is not turned

// Cells across a length at cell size a, as the bitmap counts them.
double cellsAcross(double length, double a) { return std::trunc(length / a + 1.5); }

double bitmapBytes(double nx, double ny) { return std::trunc(nx * ny / 8) + 1; }

// trunc(v) as a cell index; NaN and values far outside any bitmap stay far outside it.
long long cellIndex(double v) {
    if (!(v == v)) return 0;
    return (long long)std::trunc(std::clamp(v, -1e9, 1e9));
}

long long columnOf(double x) { return cellIndex(x / gKrtOverlap.kx + 1); }
long long rowOf(double y) { return cellIndex(y / gKrtOverlap.ky + 1); }

// The cells a box may touch, as column and row ranges (relative page coordinates).
struct CellRange {
    long long c1 = 0, c2 = 0, r1 = 0, r2 = 0;
    bool leavesBitmap() const {
        const OccupancyBitmap& b = gKrtOverlap;
        return c1 < 1 || c2 > b.nx || r1 < 1 || r2 > b.ny;
    }
    // The part of the range inside the bitmap (possibly empty).
    CellRange inside() const {
        const OccupancyBitmap& b = gKrtOverlap;
        return {std::max(c1, 1LL), std::min(c2, (long long)b.nx), std::max(r1, 1LL),
                std::min(r2, (long long)b.ny)};
    }
};

// A text box relative to the bitmap origin: its cell range and, when turned, its corners.
struct Box {
    bool turned = false;
    float cornerX[4] = {0, 0, 0, 0}, cornerY[4] = {0, 0, 0, 0};
    CellRange range;

    Box(float x, float y, float h, float w, float s, float c) {
        const OccupancyBitmap& b = gKrtOverlap;
        const double cx = double(x) - b.x0, cy = double(y) - b.y0;
        if (std::fabs(s) < kAxisParallel || std::fabs(c) < kAxisParallel) {
            // Not turned, or turned by a right angle: width and height change places.
            const bool level = std::fabs(s) < kAxisParallel;
            const double halfW = (level ? w : h) / 2.0, halfH = (level ? h : w) / 2.0;
            range = {columnOf(cx - halfW), columnOf(cx + halfW), rowOf(cy - halfH), rowOf(cy + halfH)};
            return;
        }
        turned = true;
        const float du[4] = {-w / 2, -w / 2, w / 2, w / 2}, dv[4] = {-h / 2, h / 2, h / 2, -h / 2};
        for (int k = 0; k < 4; ++k) {
            cornerX[k] = float(cx + du[k] * c - dv[k] * s);
            cornerY[k] = float(cy + du[k] * s + dv[k] * c);
        }
        const auto [xlo, xhi] = std::minmax_element(cornerX, cornerX + 4);
        const auto [ylo, yhi] = std::minmax_element(cornerY, cornerY + 4);
        range = {columnOf(*xlo), columnOf(*xhi), rowOf(*ylo), rowOf(*yhi)};
    }

    // Whether cell (i, j) belongs to the box: every cell of the range when not turned, else
    // the cells whose centre lies inside the corners.
    bool holds(long long i, long long j) const {
        if (!turned) return true;
        const OccupancyBitmap& b = gKrtOverlap;
        int w = 0;
        qlowna(float((double(i) - 0.5) * b.kx), float((double(j) - 0.5) * b.ky), cornerX, cornerY, 4, w);
        return w == 1 || w == -1;
    }
};

long long bitNumber(long long i, long long j) { return i + (j - 1) * gKrtOverlap.nx; }
}  // namespace

// ---------------------------------------------------------------------------- the bitmap
void allocOverlapBitmap(float xlen, float ylen, int& nx, int& ny) {
    OccupancyBitmap& b = gKrtOverlap;
    std::vector<unsigned char>().swap(b.bits);
    const double lx = std::isfinite(xlen) && xlen > 0 ? double(xlen) : 0.0;
    const double ly = std::isfinite(ylen) && ylen > 0 ? double(ylen) : 0.0;
    // Cell sizes 0.01, 0.015, 0.02, ...: the first whose bitmap stays within the cap and can
    // be had. A window far too large for the finest cells starts the search near its answer.
    double step = 0;
    const double estimate = std::sqrt(lx * ly / (8 * kMaxBitmapBytes));
    if (estimate > kCellSize) step = std::max(0.0, std::floor((estimate - kCellSize) / kCellGrowth) - 1);
    for (;;) {
        const double a = kCellSize + step * kCellGrowth;
        const double cx = cellsAcross(lx, a), cy = cellsAcross(ly, a);
        const double bytes = bitmapBytes(cx, cy);
        if (bytes <= kMaxBitmapBytes) {
            try {
                b.bits.assign(size_t(bytes), 0);
                nx = int(cx);
                ny = int(cy);
                return;
            } catch (const std::bad_alloc&) {
            }
        }
        // Steps of 0.005 near the start; far out, steps that grow with the cell so that even
        // an absurd window ends after a few dozen tries.
        step += std::max(1.0, std::floor(step / 64));
    }
}

void setOverlapBit(int n) {
    std::vector<unsigned char>& bits = gKrtOverlap.bits;
    if (n < 0 || size_t(n / 8) >= bits.size()) return;
    bits[size_t(n / 8)] = (unsigned char)(bits[size_t(n / 8)] | (1u << (n % 8)));
}

int testOverlapBit(int n) {
    const std::vector<unsigned char>& bits = gKrtOverlap.bits;
    if (n < 0 || size_t(n / 8) >= bits.size()) return 0;
    return (bits[size_t(n / 8)] >> (n % 8)) & 1;
}

void qloint() {
    float xlen = 0, ylen = 0, xoff = 0, yoff = 0;
    qlgwin(xlen, ylen, xoff, yoff);
    OccupancyBitmap& b = gKrtOverlap;
    int nx = 1, ny = 1;
    allocOverlapBitmap(xlen, ylen, nx, ny);
    b.x0 = xoff;
    b.y0 = yoff;
    b.xlen = xlen;
    b.ylen = ylen;
    b.nx = nx;
    b.ny = ny;
    b.kx = xlen / float(nx);
    b.ky = ylen / float(ny);
    b.exists = true;
}

// ---------------------------------------------------------------------------- boxes
void qloset(float x, float y, float h, float w, float s, float c) {
    if (!gKrtOverlap.exists) return;
    const Box box(x, y, h, w, s, c);
    const CellRange r = box.range.inside();
    for (long long j = r.r1; j <= r.r2; ++j)
        for (long long i = r.c1; i <= r.c2; ++i)
            if (box.holds(i, j)) setOverlapBit(int(bitNumber(i, j)));
}

void qlochk(float x, float y, float h, float w, float s, float c, int& result) {
    result = 0;
    if (!gKrtOverlap.exists) return;
    const Box box(x, y, h, w, s, c);
    if (box.range.leavesBitmap()) {
        result = 2;
        return;
    }
    const CellRange& r = box.range;
    for (long long j = r.r1; j <= r.r2; ++j)
        for (long long i = r.c1; i <= r.c2; ++i)
            if (box.holds(i, j) && testOverlapBit(int(bitNumber(i, j))) != 0) {
                result = 1;
                return;
            }
}

void qlowna(float px, float py, const float* xs, const float* ys, int n, int& w) {
    // Crossings of the ray towards decreasing x, counted in halves so that a vertex on the ray
    // counts half for each of its edges.
    int halves = 0;
    for (int k = 0; k < n; ++k) {
        const int next = k + 1 < n ? k + 1 : 0;
        const double ax = double(xs[k]) - px, ay = double(ys[k]) - py;
        const double bx = double(xs[next]) - px, by = double(ys[next]) - py;
        if (ay * by > 0) continue;
        if (bx * ay == ax * by && ax * bx <= 0) {
            w = 2;
            return;
        }
        if (ay < 0 && by > 0) {
            if (ax * by < bx * ay) halves += 2;
        } else if (ay > 0 && by < 0) {
            if (bx * ay < ax * by) halves -= 2;
        } else if (by == 0 && ay != 0) {
            if (bx <= 0) halves += ay < 0 ? 1 : -1;
        } else if (ay == 0 && by != 0) {
            if (ax <= 0) halves += by < 0 ? -1 : 1;
        }
    }
    w = halves / 2;
}

// ---------------------------------------------------------------------------- a text of SRFTXC
void clcovp(float x, float y, int lineNumber, int textStyle, const char* text, int charCount,
            float* elevations, int columns, int rows, int* work, int workSize, int& result) {
    result = 0;
    const KrtTextState& state = gKrtTextState;
    if (state.iflovp < 1 || charCount < 1 || text == nullptr) return;
    float gx = 0, gy = 0;
    qlgxym(gx, gy);
    float wx = x - gx, wy = y - gy, z = 0;
    if (gKrtSectionState.surfaceKind > 2) {
        int ncol = 0, nrow = 0, iflnul = 0, status = 1;
        float xmin = 0, xmax = 0, ymin = 0, ymax = 0, nullValue = 0, tolerance = 0;
        qlgxyg(ncol, xmin, xmax, nrow, ymin, ymax);
        qlgnul(iflnul, nullValue, tolerance);
        qldhgt(wx, wy, elevations, columns, rows, ncol, xmin, xmax, nrow, ymin, ymax, 0, nullptr,
               nullptr, z, iflnul, nullValue, tolerance, status);
        if (status != 0) {
            result = 1;
            return;
        }
    }
    float px = 0, py = 0;
    int visibility = 0;
    qlsloc(&wx, &wy, &z, 1, &px, &py, &visibility, elevations, columns, rows, work, workSize);
    if (visibility != 1) {
        result = 1;
        return;
    }

    // The text's point, where SRFTXC would put it by the anchor, the symbol and the line.
    float h = 0;
    qlchgt(textStyle, h);
    const int anchor = state.itanch;
    const bool symbol = state.itpsym != 0;
    const float spacing = state.spcln;
    float dy = 0;
    if (anchor <= 3) {
        dy = symbol ? -0.75f * h - h : -h;
        dy -= h * (spacing - 0.5f);
    } else if (anchor <= 6) {
        dy = -h / 2;
    } else {
        dy = symbol ? 0.75f * h : 0.0f;
        dy += h * (spacing - 0.5f);
    }
    dy -= (spacing + 1) * h * float(lineNumber - 1);
    int a = 2;
    float dx = 0;
    if (anchor % 3 == 0) {
        a = 1;
        dx = symbol ? 0.75f * h : 0.0f;
    } else if (anchor % 3 == 1) {
        a = 3;
        dx = symbol ? -0.75f * h : 0.0f;
    }
    const float t = state.txtang * 0.01745329f;
    const float s = std::sin(t), c = std::cos(t);
    const float tx = px + c * dx - s * dy, ty = py + s * dx + c * dy;
    float width = 0;
    qltxsz(text, charCount, h, width);
    const float ox = a == 1 ? width / 2 : a == 2 ? 0.0f : -width / 2;
    const float cx = tx + c * ox - s * h / 2, cy = ty + s * ox + c * h / 2;
    qlochk(cx, cy, h, width, s, c, result);
}
