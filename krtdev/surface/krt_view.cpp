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
void usrvue(float& /*ex*/, float& /*ey*/, float& /*ez*/, float& /*cx*/, float& /*cy*/,
            float& /*cz*/) {
    // The view of SETVUE (view mode 1) is taken as it is.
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

void qlevis(float /*x*/, float /*y*/, float /*z*/, int& visible) { visible = 1; }

void qleclp(float x1, float y1, float z1, float x2, float y2, float z2, float& cx1, float& cy1,
            float& cz1, float& cx2, float& cy2, float& cz2, int& code) {
    cx1 = x1;
    cy1 = y1;
    cz1 = z1;
    cx2 = x2;
    cy2 = y2;
    cz2 = z2;
    code = 4;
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
