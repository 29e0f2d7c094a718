// The perspective view: the eye on a sphere around the scaled data box, the picture plane
// through the box's centre, the projection of points to the page, the near-corner frame where
// the viewer's scales stand, and the page scale factors at the view centre.
#include <algorithm>
#include <cmath>

#include "krtdev/surface/krt_surface.h"

namespace {
constexpr float kDegrees = 0.0174533f;

float length3(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }
}  // namespace

// ---------------------------------------------------------------------------- projection
void usrvue(float& ex, float& ey, float& ez, float& cx, float& cy, float& cz) {
    // The view of SETVUE (view mode 1) is taken as it is; the eye view puts its own eye and
    // look-at point in place of the eye and centre.
    if (gKrtRunState.viewMode != 2) return;
    KrtViewState& view = gKrtViewState;
    KrtEyeView& v = view.eyeView;
    float xo = 0, yo = 0;
    qlgxym(xo, yo);
    const float e[3] = {(v.eyePoint[0] - xo) * view.sx, (v.eyePoint[1] - yo) * view.sy,
                        v.eyePoint[2] * view.sz};
    const float t[3] = {(v.lookAt[0] - xo) * view.sx, (v.lookAt[1] - yo) * view.sy,
                        v.lookAt[2] * view.sz};
    float xwnlen = 0, ywnlen = 0, xwnoff = 0, ywnoff = 0;
    qlgwin(xwnlen, ywnlen, xwnoff, ywnoff);
    v.th = std::sin(v.angle) / std::cos(v.angle);
    v.focal = v.th != 0 ? (xwnlen / 2) / v.th : 0.0f;
    v.tv = ywnlen != 0 ? v.th / (xwnlen / ywnlen) : 0.0f;
    v.centreX = xwnoff + xwnlen / 2;
    v.centreY = ywnoff + ywnlen / 2;
    const float dx = t[0] - e[0], dy = t[1] - e[1], dz = t[2] - e[2];
    const float hl = std::sqrt(dx * dx + dy * dy), l = std::sqrt(hl * hl + dz * dz);
    v.ca = hl != 0 ? dx / hl : 1.0f;
    v.sa = hl != 0 ? dy / hl : 0.0f;
    v.cb = l > 0 ? hl / l : 1.0f;
    v.sb = l > 0 ? dz / l : 0.0f;
    ex = e[0] / view.sx + xo;
    ey = e[1] / view.sy + yo;
    ez = e[2] / view.sz;
    cx = t[0] / view.sx + xo;
    cy = t[1] / view.sy + yo;
    cz = t[2] / view.sz;
}

void eyeCoordinates(float x, float y, float z, float& d, float& u, float& w) {
    const KrtViewState& view = gKrtViewState;
    const KrtEyeView& v = view.eyeView;
    const float qx = view.sx * x - view.eye[0], qy = view.sy * y - view.eye[1];
    const float qz = view.sz * z - view.eye[2];
    const float h = v.ca * qx + v.sa * qy;
    d = v.cb * h + v.sb * qz;
    u = v.ca * qy - v.sa * qx;
    w = v.cb * qz - v.sb * h;
}

void qlprjc() {
    KrtViewState& view = gKrtViewState;
    const KrtFrameState& frame = gKrtFrameState;
    const KrtGridState& grid = gKrtGridState;
    const float xmin = grid.workXmin, xmax = grid.workXmax;
    const float ymin = grid.workYmin, ymax = grid.workYmax;

    const float f = std::max(view.datsph, 1.05f);
    if (view.iflprp == 1) {
        view.sx = view.xprfac;
        view.sy = view.yprfac;
        view.sz = view.zprfac;
    } else if (view.iflprp == 2) {
        // A flat range (the slab height at the top of the grid) is taken as 0.01, as the z
        // range of a flat grid is, so that the box keeps its proportions.
        float range = view.zmax - view.zmin;
        if (range == 0.0f) range = 0.01f;
        view.sz = 1;
        view.sx = (view.xprfac / view.zprfac) * range / (xmax - xmin);
        view.sy = (view.yprfac / view.zprfac) * range / (ymax - ymin);
    } else {
        view.sx = view.sy = view.sz = 1;
    }

    const float hx = view.sx * (xmax - xmin) / 2;
    const float hy = view.sy * (ymax - ymin) / 2;
    const float hz = view.sz * (view.zmax - view.baseZ) / 2;
    const float radius = std::sqrt(hx * hx + hy * hy + hz * hz);
    float distance = radius * f;
    const float polar = std::max(view.polarAngle * kDegrees, 0.000174533f);

    float* m = view.centre;
    float* e = view.eye;
    m[0] = view.sx * (xmin + xmax) / 2;
    m[1] = view.sy * (ymin + ymax) / 2;
    m[2] = view.sz * (view.baseZ + view.zmax) / 2;
    const double plan = double(view.planAngle) * 0.0174533;
    e[2] = m[2] + distance * std::cos(polar);
    e[0] = m[0] + float(distance * std::sin(polar) * std::cos(plan));
    e[1] = m[1] + float(distance * std::sin(polar) * std::sin(plan));

    // The view hook sees the eye and the centre in map coordinates. The values go back only
    // when it changed them, so that the round trip costs no precision.
    float originX = 0, originY = 0;
    qlgxym(originX, originY);
    const float given[6] = {e[0] / view.sx + originX, e[1] / view.sy + originY, e[2] / view.sz,
                            m[0] / view.sx + originX, m[1] / view.sy + originY, m[2] / view.sz};
    float hook[6];
    std::copy(given, given + 6, hook);
    usrvue(hook[0], hook[1], hook[2], hook[3], hook[4], hook[5]);
    if (!std::equal(hook, hook + 6, given)) {
        e[0] = (hook[0] - originX) * view.sx;
        e[1] = (hook[1] - originY) * view.sy;
        e[2] = hook[2] * view.sz;
        m[0] = (hook[3] - originX) * view.sx;
        m[1] = (hook[4] - originY) * view.sy;
        m[2] = hook[5] * view.sz;
    }
    distance = length3(e[0] - m[0], e[1] - m[1], e[2] - m[2]);
    const float factor = radius > 0 ? distance / radius : f;
    view.datsph = factor;
    view.eyeDistance = distance;
    view.sphereRadius = radius;

    float ex = 0, ey = 0, ez = 0;
    qleyep(ex, ey, ez);
    view.eyeWork[0] = ex;
    view.eyeWork[1] = ey;
    view.eyeWork[2] = ez;

    // Depth codes cover the sphere's depth from the eye in 15 steps.
    const float a = length3(ex - m[0] / view.sx, ey - m[1] / view.sy, ez - m[2] / view.sz);
    view.depthOrigin = a - a / factor;
    view.depthStep = (a / factor) * 2 / 15;

    float* n = view.sight;
    for (int k = 0; k < 3; ++k) n[k] = distance > 0 ? (m[k] - e[k]) / distance : 0.0f;
    view.tilt = std::fabs(n[2]) <= 0.9999f ? std::sin(std::acos(n[2])) : 0.0f;

    const float halfWidth = std::fabs(distance / std::sqrt(std::fabs(factor * factor - 1)));
    view.halfWidth = halfWidth;
    const float ratio = frame.xwnlen > 0 ? frame.ywnlen / frame.xwnlen : 1.0f;
    KrtTransform& t = gKrtTransform;
    t.w1 = -halfWidth;
    t.w2 = halfWidth;
    t.v1 = -halfWidth * ratio;
    t.v2 = halfWidth * ratio;
    t.pxl = frame.xwnlen;
    t.pyl = frame.ywnlen;
    t.px0 = frame.xwnoff;
    t.py0 = frame.ywnoff;
}

void qlprsp(float x, float y, float z, float& u, float& v) {
    const KrtViewState& view = gKrtViewState;
    const float* e = view.eye;
    const float* m = view.centre;
    const float* n = view.sight;
    const float px = x - e[0], py = y - e[1], pz = z - e[2];
    float along = n[0] * px + n[1] * py + n[2] * pz;
    // A point in the plane of the eye (or all but) has no image: it is sent a million eye
    // distances away, far off the page, instead of dividing by zero.
    const float least = view.eyeDistance * 1e-6f;
    if (std::fabs(along) < least) along = along < 0 ? -least : least;
    const float k = view.eyeDistance / along;
    const float dx = e[0] + k * px - m[0];
    const float dy = e[1] + k * py - m[1];
    const float dz = e[2] + k * pz - m[2];
    const float t = view.tilt;
    if (t != 0.0f) {
        v = dz / t;
        u = (dx * n[1] - dy * n[0]) / t;
    } else {
        // Vertical view: the picture's up direction is the y axis.
        const float s = std::sqrt(1 - n[1] * n[1]);
        v = dy / s;
        u = (n[0] * dz - n[2] * dx) / s;
    }
}

void qlcpvu(float x, float y, float z, float& px, float& py) {
    const KrtViewState& view = gKrtViewState;
    if (gKrtRunState.viewMode == 2) {
        // The camera: the focal length over the depth.
        const KrtEyeView& v = view.eyeView;
        float d = 0, u = 0, w = 0;
        eyeCoordinates(x, y, z, d, u, w);
        px = d == 0 ? v.centreX : v.centreX - v.focal * u / d;
        py = d == 0 ? v.centreY : v.centreY + v.focal * w / d;
        return;
    }
    float u = 0, v = 0;
    qlprsp(view.sx * x, view.sy * y, view.sz * z, u, v);
    qlcpwn(u, v, px, py);
}

void qleyep(float& ex, float& ey, float& ez) {
    const KrtViewState& view = gKrtViewState;
    ex = view.eye[0] / view.sx;
    ey = view.eye[1] / view.sy;
    ez = view.eye[2] / view.sz;
}

void qlevis(float x, float y, float z, int& visible) {
    visible = 1;
    if (gKrtRunState.viewMode != 2) return;
    const KrtEyeView& v = gKrtViewState.eyeView;
    float d = 0, u = 0, w = 0;
    eyeCoordinates(x, y, z, d, u, w);
    visible = d > v.nearDepth && std::fabs(u / d) <= v.th && std::fabs(w / d) <= v.tv ? 1 : 0;
}

void qlpint(float a1, float b1, float a2, float b2, float s, float k, float& t) {
    t = -1.0e20f;
    const double da = double(a2) - a1, db = double(b2) - b1;
    const double length = std::sqrt(da * da + db * db);
    if (length == 0) return;
    const double ex = da / length, ey = db / length;
    // The origin and (s, k) in the segment's frame from (a1, b1).
    const double x0 = (0 - a1) * ex + (0 - b1) * ey, y0 = -(0 - a1) * ey + (0 - b1) * ex;
    const double x1 = (s - a1) * ex + (k - b1) * ey, y1 = -(s - a1) * ey + (k - b1) * ex;
    if (std::fabs(y0 - y1) <= 1.0e-6 * length) return;
    t = float((x0 - (x0 - x1) * y0 / (y0 - y1)) / length);
}

void qlsghl(float x1, float y1, float x2, float y2, float rx1, float ry1, float rx2, float ry2,
            float& xi, float& yi, int& hit) {
    hit = 0;
    float tx = 0, ty = 0;
    qlcfuz(tx, ty);
    const double a1 = double(y2) - y1, b1 = double(x1) - x2, c1 = a1 * x1 + b1 * y1;
    const double a2 = double(ry2) - ry1, b2 = double(rx1) - rx2, c2 = a2 * rx1 + b2 * ry1;
    const double det = a1 * b2 - b1 * a2;
    const double dx = double(rx2) - rx1, dy = double(ry2) - ry1;
    if (det != 0) {
        xi = float((c1 * b2 - b1 * c2) / det);
        yi = float((a1 * c2 - c1 * a2) / det);
        hit = xi >= std::min(x1, x2) - tx && xi <= std::max(x1, x2) + tx &&
                      yi >= std::min(y1, y2) - ty && yi <= std::max(y1, y2) + ty &&
                      dx * (xi - rx1) + dy * (yi - ry1) >= 0
                  ? 1
                  : 0;
        return;
    }
    // Parallel: along the ray's line, the end farther along the ray.
    if (a2 * x1 + b2 * y1 != c2) return;
    const double p1 = dx * (x1 - rx1) + dy * (y1 - ry1), p2 = dx * (x2 - rx1) + dy * (y2 - ry1);
    if (p1 < 0 && p2 < 0) return;
    hit = 1;
    xi = p2 > p1 ? x2 : x1;
    yi = p2 > p1 ? y2 : y1;
}

void qleclp(float x1, float y1, float z1, float x2, float y2, float z2, float& cx1, float& cy1,
            float& cz1, float& cx2, float& cy2, float& cz2, int& code) {
    cx1 = x1;
    cy1 = y1;
    cz1 = z1;
    cx2 = x2;
    cy2 = y2;
    cz2 = z2;
    code = 4;
    if (gKrtRunState.viewMode != 2 || gKrtSectionState.surfaceKind < 2) return;
    const KrtViewState& view = gKrtViewState;
    const KrtEyeView& v = view.eyeView;
    // The ends stay in working coordinates: the scale factors are linear per axis, so a
    // parameter along the scaled segment is the same along the working one.
    float a[3] = {x1, y1, z1}, b[3] = {x2, y2, z2};
    float d1 = 0, u1 = 0, w1 = 0, d2 = 0, u2 = 0, w2 = 0;
    eyeCoordinates(x1, y1, z1, d1, u1, w1);
    eyeCoordinates(x2, y2, z2, d2, u2, w2);
    const float dn = v.nearDepth;
    const float span = std::fabs(d1) + std::fabs(d2);
    if (d1 <= dn && d2 <= dn) {
        code = 0;
        return;
    }
    if (d1 <= dn || d2 <= dn) {
        const float t = (dn - d1) / (d2 - d1);
        float* moved = d2 < dn ? b : a;
        for (int k = 0; k < 3; ++k) moved[k] = a[k] + t * (b[k] - a[k]);
        if (d2 < dn) {
            u2 = u1 + t * (u2 - u1);
            w2 = w1 + t * (w2 - w1);
            d2 = dn;
        } else {
            u1 = u1 + t * (u2 - u1);
            w1 = w1 + t * (w2 - w1);
            d1 = dn;
        }
    }
    // Side codes: 1 within, 2 beyond the positive side, 3 beyond the negative one. An end at
    // depth 0 (on the eye's plane) is outside: nothing there divides by its depth.
    auto side = [](float c, float d, float limit) {
        if (d > 0 && std::fabs(c / d) <= limit) return 1;
        return c > 0 ? 2 : 3;
    };
    const int across1 = side(u1, d1, v.th), up1 = side(w1, d1, v.tv);
    const int across2 = side(u2, d2, v.th), up2 = side(w2, d2, v.tv);
    const bool in1 = across1 == 1 && up1 == 1, in2 = across2 == 1 && up2 == 1;
    auto put = [&](const float p[3], const float q[3], int c) {
        cx1 = p[0];
        cy1 = p[1];
        cz1 = p[2];
        cx2 = q[0];
        cy2 = q[1];
        cz2 = q[2];
        code = c;
    };
    if (in1 && in2) {
        put(a, b, 4);
        return;
    }
    if (!in1 && !in2 &&
        ((across1 == across2 && across1 != 1) || (up1 == up2 && up1 != 1))) {
        code = 0;
        return;
    }
    // Crossings with the side planes, in the order u = th d, u = -th d, w = tv d, w = -tv d.
    float ts[4];
    int found = 0;
    for (int plane = 0; plane < 4; ++plane) {
        const bool acrossPlane = plane < 2;
        const float sign = plane % 2 == 0 ? 1.0f : -1.0f;
        const float limit = acrossPlane ? v.th : v.tv;
        float t = 0;
        if (acrossPlane) qlpint(d1, u1, d2, u2, span, sign * limit * span, t);
        else qlpint(d1, w1, d2, w2, span, sign * limit * span, t);
        if (!(t >= 0 && t <= 1)) continue;
        const float d = d1 + t * (d2 - d1);
        const float other = acrossPlane ? w1 + t * (w2 - w1) : u1 + t * (u2 - u1);
        if (!(d > 0) || std::fabs(other / d) > (acrossPlane ? v.tv : v.th)) continue;
        ts[found++] = t;
    }
    auto at = [&](float t, float p[3]) {
        for (int k = 0; k < 3; ++k) p[k] = a[k] + t * (b[k] - a[k]);
    };
    float x[3], y[3];
    if (in1 && found >= 1) {
        at(ts[0], x);
        put(a, x, 2);
    } else if (in2 && found >= 1) {
        at(ts[0], x);
        put(x, b, 3);
    } else if (!in1 && !in2 && found >= 2) {
        at(std::min(ts[0], ts[1]), x);
        at(std::max(ts[0], ts[1]), y);
        put(x, y, 1);
    } else {
        code = 0;
    }
}

// ---------------------------------------------------------------------------- frame
void qlzset() {
    KrtViewState& view = gKrtViewState;
    const KrtGridState& grid = gKrtGridState;
    const float x0 = grid.workXmin, x1 = grid.workXmax, y0 = grid.workYmin, y1 = grid.workYmax;
    const float ex = view.eyeWork[0], ey = view.eyeWork[1];
    view.xScaleFlag = view.yScaleFlag = view.eyeOutside = 1;
    const int column = ex > x1 ? 2 : ex < x0 ? 0 : 1;  // above, below or within x0..x1
    const int row = ey > y1 ? 0 : ey < y0 ? 2 : 1;     // above, within or below y0..y1

    // By the eye's place: front line, near corner, the two directions, the flag cleared
    // (0 none, 1 x scale, 2 y scale, 3 eye outside).
    struct Case {
        float line[4], corner[2];
        int d1[2], d2[2], cleared;
    };
    const Case cases[3][3] = {
        {{{x1, y1, x0, y0}, {x0, y1}, {-1, 0}, {0, -1}, 0},
         {{x1, y1, x0, y1}, {x0, y1}, {-1, 0}, {-1, 0}, 2},
         {{x1, y0, x0, y1}, {x1, y1}, {0, 1}, {-1, 0}, 0}},
        {{{x0, y1, x0, y0}, {x0, y0}, {0, -1}, {0, -1}, 1},
         {{x0, y0, x1, y0}, {0, 0}, {0, 0}, {0, 0}, 3},
         {{x1, y0, x1, y1}, {x1, y0}, {0, 1}, {0, 1}, 1}},
        {{{x0, y1, x1, y0}, {x0, y0}, {0, -1}, {1, 0}, 0},
         {{x0, y0, x1, y0}, {x0, y0}, {1, 0}, {1, 0}, 2},
         {{x0, y0, x1, y1}, {x1, y0}, {1, 0}, {0, 1}, 0}}};
    const Case& c = cases[row][column];
    std::copy(c.line, c.line + 4, view.frontLine);
    if (c.cleared == 3) {
        // The eye above the grid: the corner and the directions stay as they were.
        view.eyeOutside = 0;
        return;
    }
    std::copy(c.corner, c.corner + 2, view.nearCorner);
    std::copy(c.d1, c.d1 + 2, view.direction1);
    std::copy(c.d2, c.d2 + 2, view.direction2);
    if (c.cleared == 1) view.xScaleFlag = 0;
    if (c.cleared == 2) view.yScaleFlag = 0;
}

void qlrtio() {
    KrtViewState& view = gKrtViewState;
    const float r[3] = {view.centre[0] / view.sx, view.centre[1] / view.sy,
                        view.centre[2] / view.sz};
    float p0x = 0, p0y = 0;
    qlcpvu(r[0], r[1], r[2], p0x, p0y);
    auto pageLength = [&](float dx, float dy, float dz) {
        float px = 0, py = 0;
        qlcpvu(r[0] + dx, r[1] + dy, r[2] + dz, px, py);
        return std::hypot(px - p0x, py - p0y);
    };
    const float lx = pageLength(1, 0, 0);
    const float ly = pageLength(0, 1, 0);
    view.unitsPerPage[0] = lx > 0 ? 1 / lx : 0.0f;
    view.unitsPerPage[1] = ly > 0 ? 1 / ly : 0.0f;
    float h = 1;
    float lz = pageLength(0, 0, h);
    for (int tries = 0; tries < 3 && !(lz > 0); ++tries) {
        h *= 10;
        lz = pageLength(0, 0, h);
    }
    view.unitsPerPage[2] = lz > 0 ? h / lz : 0.0f;
}

// ---------------------------------------------------------------------------- z band
void qlzint(const float x[2], const float y[2], const float z[2], float low, float high,
            float cx[2], float cy[2], float cz[2], int& code) {
    for (int k = 0; k < 2; ++k) {
        cx[k] = x[k];
        cy[k] = y[k];
        cz[k] = z[k];
    }
    code = 0;
    const float lo = std::min(z[0], z[1]), hi = std::max(z[0], z[1]);
    if (lo >= low && hi <= high) return;
    if (!(lo <= high && low <= hi)) {
        code = 1;
        return;
    }
    code = -1;
    // Each end moves to where the segment's elevation reaches the band, both cuts from the
    // ends as they were.
    if (z[0] < low || z[0] > high) {
        const float level = z[0] < low ? low : high;
        const float t = (z[1] - level) / (z[1] - z[0]);
        cx[0] = x[1] + t * (x[0] - x[1]);
        cy[0] = y[1] + t * (y[0] - y[1]);
        cz[0] = level;
    }
    if (z[1] < low || z[1] > high) {
        const float level = z[1] < low ? low : high;
        const float t = (z[0] - level) / (z[0] - z[1]);
        cx[1] = x[0] + t * (x[1] - x[0]);
        cy[1] = y[0] + t * (y[1] - y[0]);
        cz[1] = level;
    }
}
