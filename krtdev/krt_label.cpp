// Where things land on the page: surface points located on the map or in the perspective view
// with their visibility, and a label placed inside a polygon on the page, as far from its
// edges as a coarse and then a fine search of candidate centres can find, with a clearance
// that the label's box must keep from every edge.
#include <algorithm>
#include <cmath>

#include "krtdev/krt_internal.h"

namespace {
// Null marks of a page polygon, and the clearance a placed label keeps from its edges.
constexpr float kNull = 1.0e20f;
constexpr float kNullTolerance = 1.0e15f;
constexpr float kLabelClearance = 0.04f;
constexpr int kSearchSteps = 7;

bool isNullMark(float v) { return std::fabs(v - kNull) <= kNullTolerance; }

// Calls edge(k, next) for every edge of every closed part of the polygon: a point whose
// coordinate `marks` is null ends one part, and each part closes back to its first point.
template <typename Edge>
void forEachClosedEdge(const float* marks, int n, float nullValue, float tolerance, Edge edge) {
    int start = 0;
    for (int k = 0; k < n; ++k) {
        if (std::fabs(marks[k] - nullValue) <= tolerance) {
            start = k + 1;
            continue;
        }
        const bool last = k + 1 >= n || std::fabs(marks[k + 1] - nullValue) <= tolerance;
        edge(k, last ? start : k + 1);
    }
}
}  // namespace

// ---------------------------------------------------------------------------- locating points
void qlsloc(const float* x, const float* y, const float* z, int n, float* pageX, float* pageY,
            int* visibility, const float* elevations, int columns, int rows, int* work,
            int workSize) {
    const int lineMode = gKrtSectionState.surfaceKind;
    int ncol = 0, nrow = 0;
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    qlgxyg(ncol, xmin, xmax, nrow, ymin, ymax);
    int iflnul = 0;
    float nullValue = 0, tolerance = 0;
    qlgnul(iflnul, nullValue, tolerance);
    int iflhid = 0, iflund = 0;
    qlghid(iflhid, iflund);
    const KrtSurfaceArgs surface{const_cast<float*>(elevations), columns, rows, work, workSize};
    const float xSlack = 1e-5f * (xmax - xmin), ySlack = 1e-5f * (ymax - ymin);
    const bool nullCells = iflnul != 0 && elevations != nullptr && ncol >= 2 && nrow >= 2 &&
                           columns >= ncol && rows >= nrow;
    for (int i = 0; i < n; ++i) {
        if (lineMode == 0) {
            pageX[i] = pageY[i] = 0;
            visibility[i] = 0;
            continue;
        }
        const float zi = z != nullptr ? z[i] : 0.0f;
        if (lineMode == 1)
            qlcpwn(x[i], y[i], pageX[i], pageY[i]);
        else
            qlcpvu(x[i], y[i], zi, pageX[i], pageY[i]);
        const bool inside = x[i] >= xmin - xSlack && x[i] <= xmax + xSlack && y[i] >= ymin - ySlack &&
                            y[i] <= ymax + ySlack;
        visibility[i] = inside ? 1 : 2;
        if (inside && nullCells) {
            // A cell with a null corner hides the point.
            const float dx = (xmax - xmin) / float(ncol - 1), dy = (ymax - ymin) / float(nrow - 1);
            const int column = int(std::clamp((x[i] - xmin) / dx + 1.0f, 1.0f, float(ncol - 1)));
            const int row = int(std::clamp((y[i] - ymin) / dy + 1.0f, 1.0f, float(nrow - 1)));
            for (int corner = 0; corner < 4; ++corner) {
                const int c = column - 1 + corner % 2, r = row - 1 + corner / 2;
                if (std::fabs(elevations[size_t(r) * size_t(columns) + size_t(c)] - nullValue) <= tolerance) {
                    visibility[i] = 2;
                    break;
                }
            }
        }
        // In the perspective view a point the surface hides gets an odd code above 1, one
        // off the grid an even one.
        if (lineMode > 2 && iflhid != 3) {
            int code = 1;
            qlsvis(x[i], y[i], zi, surface, code);
            if (code == 0) visibility[i] += 2;
        }
    }
}

// ---------------------------------------------------------------------------- fit of a label
void qlsdst(const float* us, const float* vs, int n, float p, float q, float nullValue,
            float tolerance, float& d) {
    // A vertex exactly on the line is moved off it, so that no crossing is counted twice.
    auto nudged = [p](float u) {
        if (u != p) return u;
        u *= 1.0001f;
        return u == p ? u + 0.0001f : u;
    };
    int above = 0;
    bool crossed = false;
    float nearest = 1e6f;
    forEachClosedEdge(us, n, nullValue, tolerance, [&](int k, int next) {
        const float u1 = nudged(us[k]), u2 = nudged(us[next]);
        if (!((u1 < p && u2 > p) || (u1 > p && u2 < p))) return;
        const float v = vs[k] + (p - u1) / (u2 - u1) * (vs[next] - vs[k]);
        crossed = true;
        if (v > q) above += 1;
        nearest = std::min(nearest, std::fabs(q - v));
    });
    if (!crossed)
        d = -1e6f;
    else
        d = above % 2 == 0 ? -nearest : nearest;
}

void qlstst(const float* xs, const float* ys, int n, float cx, float cy, float w, float h,
            float& score) {
    score = -0.1f;
    float horizontal = 1e6f, vertical = 1e6f;
    for (float line : {cy - h / 2, cy + h / 2}) {
        float d = 0;
        qlsdst(ys, xs, n, line, cx, kNull, kNullTolerance, d);
        if (d - w / 2 < 0) return;
        horizontal = std::min(horizontal, d - w / 2);
    }
    for (float line : {cx, cx - w / 2, cx + w / 2}) {
        float d = 0;
        qlsdst(xs, ys, n, line, cy, kNull, kNullTolerance, d);
        if (d - h / 2 < 0) return;
        vertical = std::min(vertical, d - h / 2);
    }
    score = std::min(vertical, horizontal) + 0.3f * std::max(vertical, horizontal);
}

// ---------------------------------------------------------------------------- placing a label
void qlsllc(const float* xs, const float* ys, int n, float width, float height, float& x,
            float& y, int& status) {
    status = 1;
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    bool any = false;
    for (int k = 0; k < n; ++k) {
        if (isNullMark(xs[k])) continue;
        if (!any) {
            xmin = xmax = xs[k];
            ymin = ymax = ys[k];
            any = true;
        }
        xmin = std::min(xmin, xs[k]);
        xmax = std::max(xmax, xs[k]);
        ymin = std::min(ymin, ys[k]);
        ymax = std::max(ymax, ys[k]);
    }
    if (!any || !(width < xmax - xmin) || !(height < ymax - ymin)) return;

    // Coarse search over 7 x 7 centres that keep the label within the box, then a fine one
    // around the best of them; only a positive score counts, the first of equal ones wins.
    const float fx = (xmax - xmin - width) / 8, fy = (ymax - ymin - height) / 8;
    float best = 0, bx = 0, by = 0;
    // 7 x 7 centres from (x0 + step x, y0 + step y) on; true when one beat `best`.
    auto search = [&](float x0, float y0, float stepX, float stepY) {
        bool better = false;
        for (int j = 1; j <= kSearchSteps; ++j)
            for (int i = 1; i <= kSearchSteps; ++i) {
                const float cx = x0 + float(i) * stepX, cy = y0 + float(j) * stepY;
                float score = 0;
                qlstst(xs, ys, n, cx, cy, width, height, score);
                if (score > best) {
                    best = score;
                    bx = cx;
                    by = cy;
                    better = true;
                }
            }
        return better;
    };
    if (!search(xmin + width / 2, ymin + height / 2, fx, fy)) return;
    status = 0;
    search(bx - fx, by - fy, 2 * fx / 8, 2 * fy / 8);
    x = bx - width / 2;
    y = by - height / 2;

    // The label, grown by the clearance, must stay clear of every edge.
    const float rect[4] = {x - kLabelClearance, x + width + kLabelClearance, y - kLabelClearance,
                           y + height + kLabelClearance};
    forEachClosedEdge(xs, n, kNull, kNullTolerance, [&](int k, int next) {
        float ax = 0, ay = 0, bx2 = 0, by2 = 0;
        int code = 0;
        qldclp(xs[k], ys[k], xs[next], ys[next], rect, ax, ay, bx2, by2, code);
        if (code != 1) status = 1;
    });
}
