// SRFPAC's work: a polygon with holes filled solid (with a hole cut where its label goes) or
// with a fill pattern and its boundary line (kept clear of the label by the blank box), and
// the label placed inside the polygon as it lies on the page: on the map, or on the
// perspective surface, where boundary points the surface hides are lifted until they show.
#include <algorithm>
#include <cmath>
#include <vector>

#include "krtdev/krt_internal.h"

namespace {
constexpr float kNull = 1.0e20f;
constexpr float kNullTolerance = 1.0e15f;
constexpr int kPagePoints = 20000;  // the boundary on the page, for label placement
constexpr int kLiftSteps = 8;       // halvings that lift a hidden boundary point

bool isNullMark(float v) { return std::fabs(v - kNull) <= kNullTolerance; }

// The label's place on the page: the boundary located on the page, the text's height and
// width, and its lower-left corner inside; false when any of it fails.
bool placeLabel(const float* x, const float* y, int n, const char* text, int charCount,
                int textStyle, const KrtSurfaceArgs& surface, float& lx, float& ly, float& w,
                float& h) {
    static std::vector<float> pageX(kPagePoints), pageY(kPagePoints);
    int count = 0, failed = 1;
    qlsppb(x, y, n, surface, kPagePoints, pageX.data(), pageY.data(), count, failed);
    if (failed != 0) return false;
    qlchgt(textStyle, h);
    qltxsz(text, charCount, h, w);
    int status = 1;
    qlsllc(pageX.data(), pageY.data(), count, w, h, lx, ly, status);
    return status == 0;
}

// Draws the label with its lower-left corner at (lx, ly).
void drawLabel(float lx, float ly, const char* text, int charCount, int textStyle) {
    qliplt(0, 0, 3);
    qlptxt(lx, ly, 1, textStyle, text, charCount, 0);
    qliplt(0, 0, 3);
}

// Height of the surface at working point (x, y) of the current grid; false when it has none.
bool surfaceHeight(float x, float y, const KrtSurfaceArgs& surface, float& z) {
    int ncol = 0, nrow = 0, iflnul = 0, status = 1;
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0, nullValue = 0, tolerance = 0;
    qlgxyg(ncol, xmin, xmax, nrow, ymin, ymax);
    qlgnul(iflnul, nullValue, tolerance);
    qldhgt(x, y, surface.elevations, surface.columns, surface.rows, ncol, xmin, xmax, nrow, ymin,
           ymax, 0, nullptr, nullptr, z, iflnul, nullValue, tolerance, status);
    return status == 0;
}

// Page point and visibility code of one working point.
int locate(float x, float y, float z, const KrtSurfaceArgs& surface, float& px, float& py) {
    int code = 0;
    qlsloc(&x, &y, &z, 1, &px, &py, &code, surface.elevations, surface.columns, surface.rows,
           surface.work, surface.workSize);
    return code;
}
}  // namespace

// ---------------------------------------------------------------------------- SRFPAC
void srfpacWork(float* x, float* y, int count, int pattern, const char* text, int charCount,
                int textStyle, float* elevations, int columns, int rows, int* work,
                int workSize) {
    qlpbnd();
    if (count < 2) return;
    const KrtSurfaceArgs surface{elevations, columns, rows, work, workSize};
    if (pattern >= 0) {
        qlspat(x, y, count, pattern, text, charCount, textStyle, surface);
        return;
    }
    // Solid: the label's box, grown by the clearance, becomes a hole of the fill.
    float holeX[6], holeY[6];
    int holeCount = 0;
    float lx = 0, ly = 0, w = 0, h = 0;
    if (charCount > 0 && placeLabel(x, y, count, text, charCount, textStyle, surface, lx, ly, w, h)) {
        drawLabel(lx, ly, text, charCount, textStyle);
        const float m = 0.04f * gKrtFrameState.pmufac;
        const float pageX[4] = {lx - m, lx + w + m, lx + w + m, lx - m};
        const float pageY[4] = {ly - m, ly - m, ly + h + m, ly + h + m};
        float mx[4], my[4];
        for (int k = 0; k < 4; ++k) qlppds(pageX[k], pageY[k], mx[k], my[k]);
        const float xmin = *std::min_element(mx, mx + 4), xmax = *std::max_element(mx, mx + 4);
        const float ymin = *std::min_element(my, my + 4), ymax = *std::max_element(my, my + 4);
        const float hx[6] = {kNull, xmin, xmax, xmax, xmin, xmin};
        const float hy[6] = {kNull, ymin, ymin, ymax, ymax, ymin};
        std::copy(hx, hx + 6, holeX);
        std::copy(hy, hy + 6, holeY);
        holeCount = 6;
    }
    int n = count;
    tessPolygonWithHoles(x, y, n, holeX, holeY, holeCount);
}

void qlspat(const float* x, const float* y, int n, int pattern, const char* text, int charCount,
            int textStyle, const KrtSurfaceArgs& surface) {
    KrtSectionState& section = gKrtSectionState;
    const float pmufac = gKrtFrameState.pmufac;
    const float m = 0.04f * pmufac;
    section.blankBox = 0;
    float lx = 0, ly = 0, w = 0, h = 0;
    if (charCount > 0 && placeLabel(x, y, n, text, charCount, textStyle, surface, lx, ly, w, h)) {
        drawLabel(lx, ly, text, charCount, textStyle);
        section.blankBoxRect[0] = lx - m;
        section.blankBoxRect[1] = lx + w + m;
        section.blankBoxRect[2] = ly - m;
        section.blankBoxRect[3] = ly + h + m;
        section.blankBox = 1;
    }
    const float s = gKrtFillState.dstpat * pmufac;

    float ux = 0, uy = 0;
    krtMapUnitsPerPage(ux, uy);

    float flagValue = float(section.blankBox);
    qlblno(0, flagValue);
    section.blankBox = int(flagValue);
    qlplyp(2, x, y, n, pattern, s, ux, uy, gKrtFillState.itplne, surface);
    section.blankBox = 0;
}

// ---------------------------------------------------------------------------- the boundary on the page
void qlsppb(const float* x, const float* y, int n, const KrtSurfaceArgs& surface, int max,
            float* px, float* py, int& count, int& failed) {
    failed = 1;
    count = 0;
    float originX = 0, originY = 0;
    qlgxym(originX, originY);
    const float pmufac = gKrtFrameState.pmufac;
    if (gKrtSectionState.surfaceKind <= 2) {
        if (n + 1 > max) return;
        int contourStart = 0;
        for (int k = 0; k < n; ++k) {
            if (isNullMark(x[k])) {
                px[k] = py[k] = kNull;
                contourStart = k + 1;
                continue;
            }
            if (locate(x[k] - originX, y[k] - originY, 0, surface, px[k], py[k]) > 1) return;
        }
        // Closed on the first point of the last contour: the outline's first point after a
        // hole would add a spike to that hole.
        const int first = std::min(contourStart, n - 1);
        px[n] = px[first];
        py[n] = py[first];
        count = n + 1;
        failed = 0;
        return;
    }

    // The perspective surface: the largest height of the grid is where hidden points are
    // lifted to.
    int ncol = 0, nrow = 0, iflnul = 0;
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0, nullValue = 0, tolerance = 0;
    qlgxyg(ncol, xmin, xmax, nrow, ymin, ymax);
    qlgnul(iflnul, nullValue, tolerance);
    if (surface.elevations == nullptr || surface.columns < ncol) return;
    bool any = false;
    float top = 0;
    for (int j = 0; j < nrow; ++j)
        for (int i = 0; i < ncol; ++i) {
            const float z = surface.elevations[size_t(i) + size_t(j) * size_t(surface.columns)];
            if (iflnul == 1 && std::fabs(z - nullValue) <= tolerance) continue;
            top = any ? std::max(top, z) : z;
            any = true;
        }
    if (!any) return;
    gKrtFillState.surfaceTop = top;

    // Null marks count only while SETNUL is on; otherwise a mark is a point like any other
    // (off the grid: the boundary fails).
    auto nullMark = [&](int k) { return iflnul == 1 && std::fabs(x[k] - nullValue) <= tolerance; };
    const float step = 0.1f * pmufac;
    float currentX = 0, currentY = 0;
    int bad = 0;
    qlshvs(x[0], y[0], surface, currentX, currentY, bad);
    if (bad != 0) return;
    int contourStart = 0;
    auto emit = [&](float ox, float oy) {
        if (count >= max) return false;
        px[count] = ox;
        py[count] = oy;
        count += 1;
        return true;
    };
    for (int k = 0; k < n; ++k) {
        if (nullMark(k)) {
            if (!emit(kNull, kNull)) return;
            contourStart = k + 1;
            if (k + 1 < n) {
                qlshvs(x[k + 1], y[k + 1], surface, currentX, currentY, bad);
                if (bad != 0) return;
            }
            continue;
        }
        const int next = k + 1 >= n || nullMark(k + 1) ? contourStart : k + 1;
        float nextX = 0, nextY = 0;
        qlshvs(x[next], y[next], surface, nextX, nextY, bad);
        if (bad != 0) return;
        // Edges are followed in steps of about 0.1 inch on the page.
        const double d = std::hypot(double(nextX) - currentX, double(nextY) - currentY);
        const double steps = std::trunc(d / step + 1);
        if (!(steps >= 1) || double(count) + steps > double(max)) return;
        const int m = int(steps);
        emit(currentX, currentY);
        for (int s = 1; s < m; ++s) {
            const float t = float(s) / float(m);
            float sx = 0, sy = 0;
            qlshvs(x[k] + t * (x[next] - x[k]), y[k] + t * (y[next] - y[k]), surface, sx, sy, bad);
            if (bad != 0) return;
            emit(sx, sy);
        }
        currentX = nextX;
        currentY = nextY;
    }
    failed = 0;
}

void qlshvs(float x, float y, const KrtSurfaceArgs& surface, float& px, float& py, int& failed) {
    failed = 1;
    float originX = 0, originY = 0;
    qlgxym(originX, originY);
    const float wx = x - originX, wy = y - originY;
    float z = 0;
    if (!surfaceHeight(wx, wy, surface, z)) return;
    const int code = locate(wx, wy, z, surface, px, py);
    if (code == 1) {
        failed = 0;
        return;
    }
    // On the grid but hidden: lifted towards the grid's top while the top shows.
    if (code < 3 || code % 2 == 0) return;
    const float top = gKrtFillState.surfaceTop;
    float topX = 0, topY = 0;
    if (locate(wx, wy, top, surface, topX, topY) != 1) return;
    float low = z, high = top;
    for (int k = 0; k < kLiftSteps; ++k) {
        const float middle = (low + high) / 2;
        if (locate(wx, wy, middle, surface, px, py) == 1)
            high = middle;
        else
            low = middle;
    }
    failed = 0;
}
