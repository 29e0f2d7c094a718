// Line styles: MAPLNE's work, polylines in solid, bold and dashed line types, the dash engine
// that the surface and perspective routines also drive point by point, bold dash pieces and
// mitred bold lines, arrowheads, and the small geometry routines the surface routines share.
#include <algorithm>
#include <cmath>
#include <vector>

#include "krtdev/krt_internal.h"

// ---------------------------------------------------------------------------- geometry
void qlnvec(float x1, float y1, float x2, float y2, float length, float& nx, float& ny) {
    const float dx = x2 - x1, dy = y2 - y1;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d == 0.0f) {
        nx = ny = 0;
        return;
    }
    nx = length * (y1 - y2) / d;
    ny = length * (x2 - x1) / d;
}

void qlnorm(float x1, float y1, float x2, float y2, float side, float& nx, float& ny) {
    if (side == 0.0f) {
        nx = ny = 0;
        return;
    }
    qlnvec(x1, y1, x2, y2, side > 0 ? 1.0f : -1.0f, nx, ny);
}

void qlacos(float ax, float ay, float bx, float by, float& angle) {
    const double la = std::hypot(double(ax), double(ay));
    const double lb = std::hypot(double(bx), double(by));
    if (la == 0.0 || lb == 0.0) {
        angle = 0;
        return;
    }
    const double c = (double(ax) * bx + double(ay) * by) / (la * lb);
    if (std::fabs(c) <= 0.001)
        angle = float(3.141592 / 2);
    else if (std::fabs(c - 1) <= 0.001)
        angle = 0;
    else if (std::fabs(c + 1) <= 0.001)
        angle = 3.141592f;
    else
        angle = float(std::atan2(std::sqrt(std::max(0.0, 1 - c * c)), c));
}

namespace {

// The segment lengthened by e at each end; a segment of no length stays as it is.
void extendSegment(float x1, float y1, float x2, float y2, float e, float& ox1, float& oy1,
                   float& ox2, float& oy2) {
    ox1 = x1;
    oy1 = y1;
    ox2 = x2;
    oy2 = y2;
    const float d = std::hypot(x2 - x1, y2 - y1);
    if (!(d > 0)) return;
    const float ux = (x2 - x1) / d, uy = (y2 - y1) / d;
    ox1 = x1 - e * ux;
    oy1 = y1 - e * uy;
    ox2 = x2 + e * ux;
    oy2 = y2 + e * uy;
}

}  // namespace

void qllinx(float x1, float y1, float x2, float y2, float e, float& ox1, float& oy1, float& ox2,
            float& oy2) {
    // The surface routines' tolerance is a length in map units: it is compared with the
    // segment's length, not with its square.
    if (std::hypot(x2 - x1, y2 - y1) <= gKrtFrameState.lengthFuzz) {
        ox1 = x1;
        oy1 = y1;
        ox2 = x2;
        oy2 = y2;
        return;
    }
    extendSegment(x1, y1, x2, y2, e, ox1, oy1, ox2, oy2);
}

// ---------------------------------------------------------------------------- map points
namespace {
float lineWidthFactor() { return std::max(krtGetLineWidth(), 0.01f); }

bool deviceMakesBold() { return gKrtLineStyles.boldFlag == 0; }

// Calls copy(dx, dy, reversed) for each offset copy of a bold line: pass k = 1..NB takes k
// times each of the three offset pairs of device parameter set 2 (page units), and the second
// copy of each pass runs backwards.
template <typename Copy>
void forEachBoldCopy(Copy copy) {
    const float* offsets = gKrtGridState.boldOffsets;
    for (int k = 1; k <= gKrtLineStyles.boldPasses; ++k)
        for (int j = 0; j < 3; ++j) copy(float(k) * offsets[2 * j], float(k) * offsets[2 * j + 1], j == 1);
}

void solidPolyline(const std::vector<float>& px, const std::vector<float>& py) {
    int firstOp = 2;
    qlipen(1, firstOp);
    for (size_t i = 0; i < px.size(); ++i) qliplt(px[i], py[i], i == 0 ? firstOp : 1);
}
}  // namespace

// ---------------------------------------------------------------------------- polylines
void qlmlne(const float* x, const float* y, int n, int type) {
    if (type == 0 || n <= 0) return;
    if (type == 2 && gKrtLineStyles.boldJoins > 0) {
        qlpmbl(x, y, n);
        return;
    }
    std::vector<float> px(static_cast<size_t>(n)), py(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) krtMapToPage(x[i], y[i], px[size_t(i)], py[size_t(i)]);

    if (type >= 3 && type <= 12) {
        for (int i = 0; i < n; ++i) qldash(px[size_t(i)], py[size_t(i)], type, i == 0 ? 2 : 1);
        return;
    }
    if (type != 2) {
        solidPolyline(px, py);
        return;
    }
    krtBoldPolyline(px.data(), py.data(), n);
}

void krtBoldPolyline(const float* px, const float* py, int n) {
    if (n <= 0) return;
    if (deviceMakesBold()) {
        qliplt(0, 0, 4);
        solidPolyline(std::vector<float>(px, px + n), std::vector<float>(py, py + n));
        qliplt(0, 0, 5);
        return;
    }
    // Bold by offset copies, each starting with a move.
    forEachBoldCopy([&](float dx, float dy, bool reversed) {
        for (int i = 0; i < n; ++i) {
            const int p = reversed ? n - 1 - i : i;
            qliplt(px[p] + dx, py[p] + dy, i == 0 ? 2 : 1);
        }
    });
}

void qlpmbl(const float* x, const float* y, int n) {
    if (n <= 0) return;
    const KrtGridState& grid = gKrtGridState;
    std::vector<float> px(static_cast<size_t>(n)), py(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        qlcpwn(x[i] - grid.xgdmin, y[i] - grid.ygdmin, px[size_t(i)], py[size_t(i)]);
    for (int i = 0; i < n; ++i) qliplt(px[size_t(i)], py[size_t(i)], i == 0 ? 2 : 1);
    if (n < 2) return;

    const float pmufac = gKrtFrameState.pmufac;
    for (int k = 1; k <= gKrtLineStyles.boldJoins; ++k) {
        const float d = 0.004f * float(k) * pmufac;
        for (int walk = 0; walk < 2; ++walk) {
            // The first walk runs from the last point back to the first, the second forwards.
            auto at = [&](int i, const std::vector<float>& v) {
                return v[size_t(walk == 0 ? n - 1 - i : i)];
            };
            float nx = 0, ny = 0;
            qlnorm(at(0, px), at(0, py), at(1, px), at(1, py), 1, nx, ny);
            qliplt(at(0, px) + d * nx, at(0, py) + d * ny, 2);
            for (int i = 1; i < n - 1; ++i) {
                const float vx = at(i, px), vy = at(i, py);
                float inX = 0, inY = 0, outX = 0, outY = 0, angle = 0;
                qlnorm(at(i - 1, px), at(i - 1, py), vx, vy, 1, inX, inY);
                qlnorm(vx, vy, at(i + 1, px), at(i + 1, py), 1, outX, outY);
                qlacos(at(i - 1, px) - vx, at(i - 1, py) - vy, at(i + 1, px) - vx,
                       at(i + 1, py) - vy, angle);
                const float halfSine = std::sin(angle / 2);
                const float bx = inX + outX, by = inY + outY;
                const float b = std::sqrt(bx * bx + by * by);
                if (halfSine > 0.001f && b > 0.001f * pmufac) {
                    const float mitre = d / halfSine;
                    qliplt(vx + bx / b * mitre, vy + by / b * mitre, 1);
                } else {
                    const float offset = halfSine > 0.001f ? d / halfSine : d;
                    qliplt(vx + inX * offset, vy + inY * offset, 1);
                    qliplt(vx + outX * offset, vy + outY * offset, 1);
                }
            }
            qlnorm(at(n - 2, px), at(n - 2, py), at(n - 1, px), at(n - 1, py), 1, nx, ny);
            qliplt(at(n - 1, px) + d * nx, at(n - 1, py) + d * ny, 1);
        }
    }
}

// ---------------------------------------------------------------------------- dash engine
namespace {
// Dash and gap ends closer than this to a vertex fall on it: no sliver is carried over.
float exactTolerance() { return 1e-5f * gKrtFrameState.pmufac; }

void loadPair(DashState& dash) {
    const KrtDashPattern& pattern = gKrtLineStyles.patterns[dash.type];
    const int k = std::clamp(dash.pair, 1, std::max(pattern.pairs, 1)) - 1;
    dash.dashLength = pattern.dash[k];
    dash.gapLength = pattern.gap[k];
    if (dash.type == 10) {
        dash.tickFactor = 100.0f * lineWidthFactor();
        dash.dashLength *= dash.tickFactor;
        dash.gapLength *= dash.tickFactor;
    }
}

// The pen along the line: op 1 draws (a bold pattern through qlbdsh), op 7 moves, op 4
// leaves no trace.
void dashStroke(float x, float y, int op, bool visible) {
    if (op == 4) return;
    if (op == 1 && visible) {
        if (gKrtLineStyles.patterns[gKrtDashState.type].boldDashes)
            qlbdsh(x, y);
        else
            qliplt(x, y, 1);
    } else {
        qliplt(x, y, 2);
    }
}

// Type 10's tick across the segment (x1, y1)-(x2, y2) at e.
void tick(float x1, float y1, float x2, float y2, float ex, float ey, int op) {
    if (op == 7) {
        qliplt(ex, ey, 2);
        return;
    }
    if (op != 1) return;
    float nx = 0, ny = 0;
    qlnvec(x1, y1, x2, y2, 3.0f * lineWidthFactor() * gKrtFrameState.pmufac, nx, ny);
    qliplt(ex - nx, ey - ny, 1);
    qliplt(ex + nx, ey + ny, 1);
    qliplt(ex, ey, 1);
}
}  // namespace

void qldash(float x, float y, int type, int op) {
    DashState& dash = gKrtDashState;
    if (op % 3 != 1) {
        if (op == 2) qliplt(x, y, 2);
        dash.type = std::clamp(type, 0, 12);
        dash.pair = 1;
        loadPair(dash);
        dash.inGap = false;
        dash.dashCovered = dash.gapCovered = 0;
        dash.lastX = x;
        dash.lastY = y;
        return;
    }
    const bool ticks = dash.type == 10;
    const float segmentX = dash.lastX, segmentY = dash.lastY;
    const float dx = x - dash.lastX, dy = y - dash.lastY;
    const float total = std::sqrt(dx * dx + dy * dy);
    if (total == 0.0f) return;
    const float ux = dx / total, uy = dy / total;
    const float tolerance = exactTolerance();
    float remaining = total;
    while (remaining > 0.0f) {
        // The pen runs through the current dash (drawing) or gap (moving; type 10 draws) by
        // what is left of the segment. A piece that ends before the point leaves its end e,
        // `over` back from the point, and the overshoot for the next piece; an end within the
        // tolerance of the point ends exactly on it.
        const bool inDash = !dash.inGap;
        float& covered = inDash ? dash.dashCovered : dash.gapCovered;
        covered += remaining;
        const float over = covered - (inDash ? dash.dashLength : dash.gapLength);
        const bool ends = over >= -tolerance;
        const bool exact = ends && over <= tolerance;
        const float ex = ends && !exact ? x - over * ux : x;
        const float ey = ends && !exact ? y - over * uy : y;
        dashStroke(ex, ey, op, inDash || ticks);
        dash.lastX = ex;
        dash.lastY = ey;
        remaining = ends && !exact ? over : 0.0f;
        if (!ends) break;
        if (inDash) {
            dash.inGap = true;
            dash.gapCovered = 0;
        } else {
            const int pairs = std::max(gKrtLineStyles.patterns[dash.type].pairs, 1);
            dash.pair = dash.pair % pairs + 1;
            loadPair(dash);
            dash.inGap = false;
            dash.dashCovered = 0;
        }
        if (ticks) tick(segmentX, segmentY, x, y, ex, ey, op);
    }
}

void qlbdsh(float x, float y) {
    const DashState& dash = gKrtDashState;
    if (deviceMakesBold()) {
        qliplt(0, 0, 4);
        qliplt(x, y, 1);
        qliplt(0, 0, 5);
        return;
    }
    // Offset copies of the piece, drawn one after another without moves.
    forEachBoldCopy([&](float dx, float dy, bool reversed) {
        qliplt((reversed ? x : dash.lastX) + dx, (reversed ? y : dash.lastY) + dy, 1);
        qliplt((reversed ? dash.lastX : x) + dx, (reversed ? dash.lastY : y) + dy, 1);
    });
}

void qldpar(int op) {
    KrtLineStyles& styles = gKrtLineStyles;
    if (op == -1) {
        styles.dashCopyEnabled = 0;
    } else if (op == -2) {
        styles.dashCopyEnabled = 1;
    } else if (styles.dashCopyEnabled) {
        if (op == 1) styles.dashCopy = gKrtDashState;
        if (op == 2) gKrtDashState = styles.dashCopy;
    }
}

// ---------------------------------------------------------------------------- arrowheads
void krtMapUnitsPerPage(float& ux, float& uy) {
    int columns = 0, rows = 0;
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    qlgxyg(columns, xmin, xmax, rows, ymin, ymax);
    const float gx = xmax - xmin, gy = ymax - ymin;
    float wx = 0, wy = 0, offsetX = 0, offsetY = 0;
    qlgwin(wx, wy, offsetX, offsetY);
    int flag = 0;
    float first = 1, second = 1, third = 1;
    qlgprp(flag, first, second, third);
    float sx = 1, sy = 1;
    if (flag == 1) {
        sx = first;
        sy = second;
    } else if (flag == 2) {
        sy = (second / first) * gx / gy;
    }
    float lx = wx, ly = wx * sy * gy / (sx * gx);
    if (wy < ly) {
        lx = wy * sx * gx / (sy * gy);
        ly = wy;
    }
    ux = gx / lx;
    uy = gy / ly;
}

float krtArrowScale() {
    float ux = 0, uy = 0;
    krtMapUnitsPerPage(ux, uy);
    return std::sqrt(ux * ux + uy * uy) / 1.4142135f;
}

bool krtArrowHead(int type, int atEnd, float size, float scale, float lengthFactor,
                  const float* x, const float* y, int n, int& tip, int& tail, float headX[3],
                  float headY[3], float& baseX, float& baseY) {
    if (n < 2) return false;
    // The tip and the nearest point that differs from it.
    tip = atEnd == 1 ? n - 1 : 0;
    const int step = atEnd == 1 ? -1 : 1;
    tail = tip + step;
    while (tail >= 0 && tail < n && x[tail] == x[tip] && y[tail] == y[tip]) tail += step;
    if (tail < 0 || tail >= n) return false;
    const float tipX = x[tip], tipY = y[tip], tailX = x[tail], tailY = y[tail];

    float length = 0, halfWidth = 0;
    if (type == 1) {
        length = lengthFactor * size * scale * gKrtFrameState.pmufac;
        halfWidth = length / 4;
    } else {
        length = size * std::hypot(tipX - tailX, tipY - tailY);
        halfWidth = length / 3;
    }
    // The tail differs from the tip, so the segment is a real one: its head is set back by
    // the head's length whatever the surface routines' length tolerance (which a perspective
    // mesh drawn before leaves at a fraction of the grid's extent) may be.
    float ignoredX = 0, ignoredY = 0;
    extendSegment(tailX, tailY, tipX, tipY, -length, ignoredX, ignoredY, baseX, baseY);
    float nx = 0, ny = 0;
    qlnvec(tailX, tailY, tipX, tipY, halfWidth, nx, ny);
    headX[0] = baseX + nx;
    headX[1] = tipX;
    headX[2] = baseX - nx;
    headY[0] = baseY + ny;
    headY[1] = tipY;
    headY[2] = baseY - ny;
    return true;
}

void qlpahd(int type, int atEnd, float size, int lineMode, const float* x, const float* y,
            int n, const KrtSurfaceArgs& surface) {
    const float scale = type == 1 && lineMode != 1 ? krtArrowScale() : 1.0f;
    int tip = 0, tail = 0;
    float headX[3], headY[3], baseX = 0, baseY = 0;
    if (!krtArrowHead(type, atEnd, size, scale, 1.0f, x, y, n, tip, tail, headX, headY, baseX,
                      baseY))
        return;
    switch (lineMode) {
    case 2: qlmlne(headX, headY, 3, 1); break;
    case 3: qlslne(headX, headY, 3, 1, surface); break;
    case 4: qlslnf(headX, headY, 3, 1, surface); break;
    default:
        qliplt(headX[0], headY[0], 2);
        qliplt(headX[1], headY[1], 1);
        qliplt(headX[2], headY[2], 1);
        break;
    }
}

void qlahdp(int lineMode, int lineType, const float* x, const float* y, const float* z, int n,
            const KrtSurfaceArgs& surface) {
    const KrtPens& pens = gKrtPens;
    const int endType = lineType < 0 && pens.endArrowKind == 0 ? 1 : pens.endArrowKind;
    auto arrow = [&](int type, int atEnd, float size) {
        if (type <= 0) return;
        if (lineMode < 5)
            qlpahd(type, atEnd, size, lineMode, x, y, n, surface);
        else if (z)
            qlpahv(type, atEnd, size, x, y, z, n);
    };
    arrow(endType, 1, pens.endArrowSize);
    arrow(pens.startArrowKind, 0, pens.startArrowSize);
}

// ---------------------------------------------------------------------------- MAPLNE
void maplneWork(float* x, float* y, int count, int lineType) {
    qlpsta(23);
    qlpsta(114);
    qlpbnd();
    KrtFrameState& frame = gKrtFrameState;
    float savedClip[4];
    std::copy(frame.pageClip, frame.pageClip + 4, savedClip);
    frame.pageClip[0] = frame.xwnoff;
    frame.pageClip[1] = frame.xwnoff + frame.xwnlen;
    frame.pageClip[2] = frame.ywnoff;
    frame.pageClip[3] = frame.ywnoff + frame.ywnlen;
    qlmlne(x, y, count, std::abs(lineType));
    qlahdp(2, lineType, x, y, nullptr, count, KrtSurfaceArgs{});
    std::copy(savedClip, savedClip + 4, frame.pageClip);
    qliplt(0, 0, 3);
}
