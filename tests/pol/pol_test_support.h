// Helpers of the polygon library tests: running an operation into owned arrays and reading
// its output back as polygons with rings.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "pol/pol.h"

namespace poltest {

constexpr double kNull = 1e20;

struct Point {
    double x, y;
};
using Ring = std::vector<Point>;  // without the repeated closing point

struct Polygon {
    std::vector<Ring> rings;         // outer ring first, then holes
    std::vector<double> ringAreas;   // signed areas (positive clockwise)
};

struct Result {
    int iflerr = 0;
    int count = 0;
    std::vector<Polygon> polygons;
    std::string problem;  // closure or separator faults found while reading the output
    std::vector<int> starts;
    std::vector<double> x, y;
};

// Runs A op B (kPolAnd, kPolOr, kPolNot) through the library's drivers and reads the output:
// each ring without its repeated closing point, with its signed area (positive clockwise).
inline Result run(PolOperation op, const std::vector<double>& ax, const std::vector<double>& ay,
                  const std::vector<double>& bx, const std::vector<double>& by,
                  int iwkSize = 400000, int iptarrSize = 1000, int outSize = 50000) {
    setpnl(kNull, 1e15);
    Result result;
    std::vector<int> iwk(iwkSize);
    result.starts.assign(iptarrSize, 0);
    result.x.assign(outSize, 0.0);
    result.y.assign(outSize, 0.0);
    auto driver = op == kPolNot ? plynot : op == kPolAnd ? plyand : plyor;
    driver(ax.data(), ay.data(), (int)ax.size(), bx.data(), by.data(), (int)bx.size(), iwk.data(),
           iwkSize, result.count, result.starts.data(), iptarrSize, result.x.data(),
           result.y.data(), outSize, result.iflerr);
    for (int k = 0; k < result.count; ++k) {
        Polygon polygon;
        const int begin = result.starts[k] - 1, end = result.starts[k + 1] - 1;
        int ringStart = begin;
        for (int i = begin; i <= end; ++i) {
            if (i < end && std::fabs(result.x[i] - kNull) > 1e15) continue;
            if (i < end && result.y[i] != kNull) result.problem += "null point with y not null; ";
            Ring ring;
            for (int j = ringStart; j < i; ++j) ring.push_back({result.x[j], result.y[j]});
            ringStart = i + 1;
            if (ring.size() < 4) {
                result.problem += "ring of fewer than 4 points; ";
                continue;
            }
            if (ring.front().x != ring.back().x || ring.front().y != ring.back().y)
                result.problem += "ring not closed; ";
            ring.pop_back();
            std::vector<double> rx, ry;
            // Relative to the first point, so that far-off coordinates keep their digits.
            for (const Point& p : ring) rx.push_back(p.x - ring[0].x), ry.push_back(p.y - ring[0].y);
            double area = 0.0;
            plpare(rx.data(), ry.data(), (int)rx.size(), kNull, 1e15, area);
            polygon.rings.push_back(ring);
            polygon.ringAreas.push_back(area);
        }
        result.polygons.push_back(polygon);
    }
    return result;
}

// Sum of the unsigned areas of the result polygons (holes subtract).
inline double totalArea(const Result& result) {
    double total = 0.0;
    for (const Polygon& p : result.polygons)
        for (size_t r = 0; r < p.ringAreas.size(); ++r)
            total += r == 0 ? std::fabs(p.ringAreas[r]) : -std::fabs(p.ringAreas[r]);
    return total;
}

// ---------------------------------------------------------------------------- random shapes
// A polygon as coordinate arrays (null points between rings).
struct Shape {
    std::vector<double> x, y;
};

// Uniform in [0, 1) from the generator's raw output, the same on every platform.
inline double uniform(std::mt19937& generator) { return generator() / 4294967296.0; }

// A star of the given vertex count around (cx, cy), counter-clockwise: vertices at increasing
// angles, each at a random radius between inner and 1 times radius.
inline Shape star(std::mt19937& generator, double cx, double cy, double radius, int vertices, double inner) {
    Shape s;
    for (int i = 0; i < vertices; ++i) {
        const double a = (i + 0.5 * uniform(generator)) * 2 * M_PI / vertices;
        const double r = radius * (inner + (1 - inner) * uniform(generator));
        s.x.push_back(cx + r * std::cos(a));
        s.y.push_back(cy + r * std::sin(a));
    }
    return s;
}

// A box of width w and height h around (cx, cy), turned by angle, clockwise as labels are.
inline Shape centredBox(double cx, double cy, double w, double h, double angle = 0.0) {
    const double dx[4] = {-w / 2, -w / 2, w / 2, w / 2}, dy[4] = {-h / 2, h / 2, h / 2, -h / 2};
    Shape s;
    const double c = std::cos(angle), si = std::sin(angle);
    for (int i = 0; i < 4; ++i) {
        s.x.push_back(angle == 0.0 ? cx + dx[i] : cx + c * dx[i] - si * dy[i]);
        s.y.push_back(angle == 0.0 ? cy + dy[i] : cy + si * dx[i] + c * dy[i]);
    }
    return s;
}

// Label boxes over a polygon: a grid of them with random sizes and offsets, some turned, so
// that some lie well inside, some cross the boundary, some lie outside, in a hole or
// against an earlier box.
inline std::vector<Shape> labelGrid(std::mt19937& generator, double cx, double cy, double extent, int side,
                             double turned) {
    std::vector<Shape> boxes;
    const double step = 2 * extent / side;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            const double w = step * (0.2 + 0.9 * uniform(generator)), h = step * (0.1 + 0.5 * uniform(generator));
            const double x = cx - extent + step * (i + 0.5) + 0.3 * step * (uniform(generator) - 0.5);
            const double y = cy - extent + step * (j + 0.5) + 0.3 * step * (uniform(generator) - 0.5);
            const double angle = uniform(generator) < turned ? M_PI * (uniform(generator) - 0.5) : 0.0;
            boxes.push_back(centredBox(x, y, w, h, angle));
        }
    return boxes;
}

// ---------------------------------------------------------------------------- regions
// The rings of a polygon given as coordinate arrays (null points between rings), each
// without a repeated closing point.
inline std::vector<Ring> ringsOf(const double* x, const double* y, int n) {
    std::vector<Ring> rings(1);
    for (int i = 0; i < n; ++i) {
        if (std::fabs(x[i] - kNull) <= 1e15) {
            rings.emplace_back();
            continue;
        }
        rings.back().push_back({x[i], y[i]});
    }
    for (Ring& ring : rings)
        if (ring.size() > 1 && ring.front().x == ring.back().x && ring.front().y == ring.back().y) ring.pop_back();
    rings.erase(std::remove_if(rings.begin(), rings.end(), [](const Ring& r) { return r.size() < 3; }), rings.end());
    return rings;
}

// The area of the symmetric difference of two sets of rings, each set filled by the even-odd
// rule (rings as ringsOf gives them). An overlay of two results that nearly coincide can lose
// pieces, so this one slices the plane at every vertex's x: at the middle of each slice, the
// edges of both sets that cross it, taken together, bound by the even-odd rule exactly the
// stretches where one set covers and the other does not. Their length times the slice's width
// sums to the area (exact where no edge of one set crosses an edge of the other inside a
// slice; results that agree to rounding give a sum of rounding size).
inline double symmetricDifferenceArea(const std::vector<Ring>& first, const std::vector<Ring>& second) {
    struct Edge {
        double x1, y1, x2, y2;
    };
    std::vector<Edge> edges;
    std::vector<double> xs;
    for (const std::vector<Ring>* set : {&first, &second})
        for (const Ring& ring : *set)
            for (size_t i = 0; i < ring.size(); ++i) {
                const Point& p = ring[i];
                const Point& q = ring[(i + 1) % ring.size()];
                edges.push_back({p.x, p.y, q.x, q.y});
                xs.push_back(p.x);
            }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(edges.begin(), edges.end(),
              [](const Edge& a, const Edge& b) { return std::min(a.x1, a.x2) < std::min(b.x1, b.x2); });
    double area = 0.0;
    std::vector<double> ys;
    for (size_t k = 0; k + 1 < xs.size(); ++k) {
        const double xm = 0.5 * (xs[k] + xs[k + 1]);
        ys.clear();
        for (const Edge& e : edges) {
            if (std::min(e.x1, e.x2) > xm) break;
            if ((e.x1 <= xm) == (e.x2 <= xm)) continue;
            ys.push_back(e.y1 + (e.y2 - e.y1) * (xm - e.x1) / (e.x2 - e.x1));
        }
        std::sort(ys.begin(), ys.end());
        double length = 0.0;
        for (size_t i = 0; i + 1 < ys.size(); i += 2) length += ys[i + 1] - ys[i];
        area += length * (xs[k + 1] - xs[k]);
    }
    return area;
}

// A ring followed by a hole (after a null point).
inline Shape withHole(Shape outer, const Shape& hole) {
    outer.x.push_back(kNull);
    outer.y.push_back(kNull);
    outer.x.insert(outer.x.end(), hole.x.begin(), hole.x.end());
    outer.y.insert(outer.y.end(), hole.y.begin(), hole.y.end());
    return outer;
}

}  // namespace poltest
