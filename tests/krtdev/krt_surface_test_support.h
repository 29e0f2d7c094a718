// Shared by the tests of the perspective view: analytic elevation grids (plane, Gaussian hill,
// ridge, null cells), a quiet plot that shows one of them with MSHVUE, and an oracle that
// decides independently of the kernel whether a point of the surface can be seen from the
// eye: it marches along the sight line and compares it with the bilinear surface.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "krt_test_support.h"
#include "krtdev/surface/krt_surface.h"
#include "support/recording_device.h"

namespace krttest {

// An elevation grid over xmin..xmax, ymin..ymax and the view it is shown in.
struct SurfaceScene {
    int nx = 21, ny = 21;
    float xmin = 0, xmax = 100, ymin = 0, ymax = 100;
    std::vector<float> z;  // column-major, node (i, j) 1-based at (i - 1) + (j - 1) nx
    float distance = 3, inclination = 30, azimuth = 30;
    int proportions = 0;  // SETPRP with `factors`
    float factors[3] = {1, 1, 1};
    int slab = 1;  // SETSLB: 1 with height 0 draws no block and keeps the base at z min
    float slabHeight = 0;
    bool nulls = false;
    float nullValue = -999;
    int workSize = 200000;
    std::vector<int> work;

    float dx() const { return (xmax - xmin) / float(nx - 1); }
    float dy() const { return (ymax - ymin) / float(ny - 1); }
    float& at(int i, int j) { return z[size_t(i - 1) + size_t(j - 1) * size_t(nx)]; }
    float at(int i, int j) const { return z[size_t(i - 1) + size_t(j - 1) * size_t(nx)]; }
    float nodeX(int i) const { return xmin + float(i - 1) * dx(); }
    float nodeY(int j) const { return ymin + float(j - 1) * dy(); }
    bool isNull(float v) const { return nulls && std::fabs(v - nullValue) <= 0.001f; }

    // Fills the grid from f(x, y) at the nodes.
    void fill(const std::function<float(float, float)>& f) {
        z.assign(size_t(nx) * size_t(ny), 0.0f);
        for (int j = 1; j <= ny; ++j)
            for (int i = 1; i <= nx; ++i) at(i, j) = f(nodeX(i), nodeY(j));
    }

    // The bilinear surface at the working point (x, y); false outside the grid or in a cell
    // with a null corner.
    bool height(float x, float y, float& h) const {
        const float fx = x / dx(), fy = y / dy();
        if (fx < 0 || fy < 0 || fx > float(nx - 1) || fy > float(ny - 1)) return false;
        const int i = std::min(int(fx), nx - 2) + 1, j = std::min(int(fy), ny - 2) + 1;
        const float a = at(i, j), b = at(i + 1, j), c = at(i, j + 1), d = at(i + 1, j + 1);
        if (isNull(a) || isNull(b) || isNull(c) || isNull(d)) return false;
        const float t = fx - float(i - 1), u = fy - float(j - 1);
        h = (a * (1 - t) + b * t) * (1 - u) + (c * (1 - t) + d * t) * u;
        return true;
    }
};

// Grids of the tests, 21 x 21 nodes over 0..100 unless changed afterwards.
inline SurfaceScene planeScene() {
    SurfaceScene s;
    s.fill([](float x, float y) { return 0.1f * x + 0.05f * y; });
    return s;
}

inline SurfaceScene hillScene(int nodes = 21) {
    SurfaceScene s;
    s.nx = s.ny = nodes;
    s.fill([](float x, float y) {
        const float r2 = (x - 50) * (x - 50) + (y - 50) * (y - 50);
        return 40.0f * std::exp(-r2 / 400.0f);
    });
    return s;
}

// A ridge along x at y = 50.
inline SurfaceScene ridgeScene() {
    SurfaceScene s;
    s.fill([](float, float y) { return 30.0f * std::exp(-(y - 50) * (y - 50) / 150.0f); });
    return s;
}

// BGNPLT on a 10 x 10 page with an 8 x 8 window at (1, 1), the scene's grid and view, and
// MSHVUE into the scene's work array.
// beforeMesh, when given, runs just before MSHVUE (settings the scene does not carry).
inline void showScene(SurfaceScene& s, const std::function<void()>& beforeMesh = nullptr) {
    startQuietPlot();
    krtSetpag(10, 10, 0, 0);
    krtSetwin(8, 8, 1, 1);
    krtSetxyg(s.nx, s.xmin, s.xmax, s.ny, s.ymin, s.ymax);
    if (s.nulls) krtSetnul(1, s.nullValue, 0.001f);
    if (s.proportions != 0) krtSetprp(s.proportions, s.factors[0], s.factors[1], s.factors[2]);
    krtSetvue(s.distance, s.inclination, s.azimuth);
    krtSetslb(s.slab, s.slabHeight);
    s.work.assign(size_t(s.workSize), 0);
    if (beforeMesh) beforeMesh();
    krtMshvue(s.z.data(), s.nx, s.ny, s.work.data(), s.workSize);
}

// How clearly the point p (working coordinates) of the surface is seen: the least height of
// the sight line above the surface between the eye and p, leaving out the last `skip` of its
// horizontal length (where the line meets the surface). Positive: seen; negative: hidden.
inline float sightMargin(const SurfaceScene& s, const float p[3], float skip) {
    float ex = 0, ey = 0, ez = 0;
    qleyep(ex, ey, ez);
    const float horizontal = std::hypot(p[0] - ex, p[1] - ey);
    const float step = 0.05f * std::min(s.dx(), s.dy());
    const int samples = std::clamp(int(horizontal / step), 2, 20000);
    float least = 1e30f;
    for (int k = 0; k < samples; ++k) {
        const float t = float(k) / float(samples);
        if ((1 - t) * horizontal < skip) break;
        const float x = ex + t * (p[0] - ex), y = ey + t * (p[1] - ey), z = ez + t * (p[2] - ez);
        float h = 0;
        if (!s.height(x, y, h)) continue;
        least = std::min(least, z - h);
    }
    return least;
}

// A mesh segment of the scene: its two nodes in working coordinates.
struct MeshSegment {
    float a[3], b[3];
    float pointAt(int k, float t) const { return a[k] + t * (b[k] - a[k]); }
};

inline std::vector<MeshSegment> meshSegments(const SurfaceScene& s) {
    std::vector<MeshSegment> segments;
    auto add = [&](int i1, int j1, int i2, int j2) {
        if (s.isNull(s.at(i1, j1)) || s.isNull(s.at(i2, j2))) return;
        MeshSegment m{{s.nodeX(i1) - s.xmin, s.nodeY(j1) - s.ymin, s.at(i1, j1)},
                      {s.nodeX(i2) - s.xmin, s.nodeY(j2) - s.ymin, s.at(i2, j2)}};
        segments.push_back(m);
    };
    for (int j = 1; j <= s.ny; ++j)
        for (int i = 1; i <= s.nx; ++i) {
            if (j < s.ny) add(i, j, i, j + 1);
            if (i < s.nx) add(i, j, i + 1, j);
        }
    return segments;
}

// A drawn piece matched to the mesh segment it lies on: the segment's index and the range
// of its parameter that the piece covers, with the piece's page length.
struct DrawnPiece {
    int segment = -1;
    float t0 = 0, t1 = 0;
    float pageLength = 0;
};

namespace detail {
inline void project(const MeshSegment& m, float t, float& px, float& py) {
    qlcpvu(m.pointAt(0, t), m.pointAt(1, t), m.pointAt(2, t), px, py);
}

// Where along the segment (0..1) a page point on its image lies: the image's parameter is
// monotone in t, so halving finds it.
inline float parameterOf(const MeshSegment& m, float qx, float qy) {
    float ax = 0, ay = 0, bx = 0, by = 0;
    project(m, 0, ax, ay);
    project(m, 1, bx, by);
    const float lx = bx - ax, ly = by - ay, l2 = lx * lx + ly * ly;
    const float target = ((qx - ax) * lx + (qy - ay) * ly) / l2;
    float lo = 0, hi = 1;
    for (int k = 0; k < 40; ++k) {
        const float mid = (lo + hi) / 2;
        float px = 0, py = 0;
        project(m, mid, px, py);
        const float s = ((px - ax) * lx + (py - ay) * ly) / l2;
        (s < target ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}
}  // namespace detail

// Every straight piece of the device's polylines matched to the mesh segment whose image
// holds both its ends (within `tolerance` inch); pieces that match none get segment -1.
inline std::vector<DrawnPiece> matchPieces(const std::vector<MeshSegment>& segments,
                                           const std::vector<testsupport::DeviceCall>& lines,
                                           float tolerance = 2e-4f) {
    struct Image {
        float ax, ay, bx, by;
    };
    std::vector<Image> images;
    for (const MeshSegment& m : segments) {
        Image im{};
        detail::project(m, 0, im.ax, im.ay);
        detail::project(m, 1, im.bx, im.by);
        images.push_back(im);
    }
    // The images filed in page buckets of 0.1 inch by their boxes.
    constexpr float kBucket = 0.1f;
    constexpr int kBuckets = 120;  // a 12-inch square from the page origin
    auto bucketOf = [](float v) { return std::clamp(int(v / kBucket), 0, kBuckets - 1); };
    std::vector<std::vector<int>> buckets(size_t(kBuckets) * kBuckets);
    for (size_t m = 0; m < images.size(); ++m) {
        const Image& im = images[m];
        for (int by = bucketOf(std::min(im.ay, im.by)); by <= bucketOf(std::max(im.ay, im.by)); ++by)
            for (int bx = bucketOf(std::min(im.ax, im.bx)); bx <= bucketOf(std::max(im.ax, im.bx));
                 ++bx)
                buckets[size_t(by) * kBuckets + size_t(bx)].push_back(int(m));
    }
    auto onImage = [&](const Image& im, float x, float y) {
        const float lx = im.bx - im.ax, ly = im.by - im.ay, l2 = lx * lx + ly * ly;
        if (l2 == 0) return false;
        const float s = ((x - im.ax) * lx + (y - im.ay) * ly) / l2;
        if (s < -1e-3f || s > 1 + 1e-3f) return false;
        const float cx = im.ax + s * lx - x, cy = im.ay + s * ly - y;
        return cx * cx + cy * cy <= tolerance * tolerance;
    };
    std::vector<DrawnPiece> pieces;
    for (const auto& line : lines) {
        for (int k = 0; k + 1 < line.count; ++k) {
            const float x0 = line.x[size_t(k)], y0 = line.y[size_t(k)];
            const float x1 = line.x[size_t(k + 1)], y1 = line.y[size_t(k + 1)];
            DrawnPiece piece;
            piece.pageLength = std::hypot(x1 - x0, y1 - y0);
            const float mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
            for (int m : buckets[size_t(bucketOf(my)) * kBuckets + size_t(bucketOf(mx))]) {
                const Image& im = images[size_t(m)];
                if (!onImage(im, x0, y0) || !onImage(im, x1, y1)) continue;
                piece.segment = m;
                const float ta = detail::parameterOf(segments[size_t(m)], x0, y0);
                const float tb = detail::parameterOf(segments[size_t(m)], x1, y1);
                piece.t0 = std::min(ta, tb);
                piece.t1 = std::max(ta, tb);
                break;
            }
            pieces.push_back(piece);
        }
    }
    return pieces;
}

// What the oracle finds wrong with a drawn mesh: drawn pieces whose middle it sees hidden,
// points of segments it sees hidden that lie well inside a drawn piece, and points it sees
// clearly that no piece covers. `margin` is the height (elevation units) by which a sight
// line must clear the surface, or pass under it, to count; `samples` points are tested on
// each segment whose image is at least `shortest` inch long.
struct OracleFindings {
    int pieces = 0, unmatched = 0;
    int hiddenSamples = 0, visibleSamples = 0;
    int hiddenMiddles = 0, hiddenDrawn = 0, visibleMissing = 0;
    std::string firstProblem;
};

inline OracleFindings checkMesh(const SurfaceScene& s,
                                const std::vector<testsupport::DeviceCall>& lines,
                                float margin = 0.3f, int samples = 10,
                                float shortest = 0.0f) {
    const auto segments = meshSegments(s);
    const auto pieces = matchPieces(segments, lines);
    OracleFindings found;
    const float skip = 0.02f * std::min(s.dx(), s.dy());
    auto describe = [](const char* what, const MeshSegment& m, float t, float seen) {
        return std::string(what) + " at t " + std::to_string(t) + " of (" +
               std::to_string(m.a[0]) + ", " + std::to_string(m.a[1]) + ")-(" +
               std::to_string(m.b[0]) + ", " + std::to_string(m.b[1]) + "), clearance " +
               std::to_string(seen);
    };
    std::vector<std::vector<std::pair<float, float>>> drawn(segments.size());
    for (const DrawnPiece& p : pieces) {
        ++found.pieces;
        if (p.segment < 0) {
            ++found.unmatched;
            continue;
        }
        drawn[size_t(p.segment)].push_back({p.t0, p.t1});
        // Change points are placed to about 0.01 inch: tiny pieces prove nothing.
        if (p.pageLength < 0.03f) continue;
        const MeshSegment& m = segments[size_t(p.segment)];
        const float t = (p.t0 + p.t1) / 2;
        const float q[3] = {m.pointAt(0, t), m.pointAt(1, t), m.pointAt(2, t)};
        const float seen = sightMargin(s, q, skip);
        if (seen < -margin) {
            ++found.hiddenMiddles;
            if (found.firstProblem.empty())
                found.firstProblem = describe("hidden middle of a drawn piece", m, t, seen);
        }
    }
    for (size_t k = 0; k < segments.size(); ++k) {
        const MeshSegment& m = segments[k];
        float ax = 0, ay = 0, bx = 0, by = 0;
        detail::project(m, 0, ax, ay);
        detail::project(m, 1, bx, by);
        const float image = std::hypot(bx - ax, by - ay);
        if (image < shortest) continue;
        // 0.02 inch of slack along the segment where the visibility changes.
        const float slack = std::min(0.5f, 0.02f / std::max(1e-6f, image));
        for (int n = 0; n < samples; ++n) {
            const float t = (float(n) + 0.5f) / float(samples);
            const float q[3] = {m.pointAt(0, t), m.pointAt(1, t), m.pointAt(2, t)};
            const float seen = sightMargin(s, q, skip);
            bool covered = false, inside = false;
            for (auto [a, b] : drawn[k]) {
                covered = covered || (t >= a - slack && t <= b + slack);
                inside = inside || (t > a + slack && t < b - slack);
            }
            if (seen < -margin) {
                ++found.hiddenSamples;
                if (inside) {
                    ++found.hiddenDrawn;
                    if (found.firstProblem.empty())
                        found.firstProblem = describe("hidden point drawn", m, t, seen);
                }
            } else if (seen > margin) {
                ++found.visibleSamples;
                if (!covered) {
                    ++found.visibleMissing;
                    if (found.firstProblem.empty())
                        found.firstProblem = describe("visible point not drawn", m, t, seen);
                }
            }
        }
    }
    return found;
}

// The horizon's entries, read back from the work array: first node, direction and marks.
struct HorizonEntry {
    int i = 0, j = 0;
    bool inX = false, nullEdge = false, border = false;
    int depth = 0;
};

inline std::vector<HorizonEntry> horizonEntries(const std::vector<int>& work) {
    const KrtHorizonState& h = gKrtViewState.horizon;
    std::vector<HorizonEntry> entries;
    for (int p = h.nextEntry; p + h.entryWords - 1 <= h.workSize; p += h.entryWords) {
        const int first = work[size_t(p - 1)];
        HorizonEntry e;
        e.inX = (first >> 12) & 1;
        e.nullEdge = (first >> 13) & 1;
        e.border = (first >> 14) & 1;
        e.depth = (first >> 27) & 15;
        if (h.entryWords == 1) {
            e.i = first & 0xFFF;
            e.j = (first >> 15) & 0xFFF;
        } else {
            e.i = work[size_t(p)] & 0x3FFF;
            e.j = work[size_t(p)] >> 14;
        }
        entries.push_back(e);
    }
    return entries;
}

}  // namespace krttest
