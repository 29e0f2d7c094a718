// Differential tests: areas of AND, OR and NOT of random simple polygons against
// Boost.Geometry, and a crossing-heavy pair that needs widened capacities.
#include <gtest/gtest.h>

// Boost.Geometry's envelope code trips GCC's maybe-uninitialized analysis once inlined here.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// Without rescaling to an integer grid, Boost.Geometry keeps intersection points to full
// double precision; with it, they move by about 1e-7 of the extent.
#define BOOST_GEOMETRY_NO_ROBUSTNESS
#define BOOST_ALLOW_DEPRECATED_HEADERS
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "data/sv_error.h"
#include "pol/pol.h"
#include "pol/polygon_set.h"
#include "pol_test_support.h"

using namespace poltest;
namespace bg = boost::geometry;

namespace {

using BoostPoint = bg::model::d2::point_xy<double>;
using BoostPolygon = bg::model::polygon<BoostPoint>;
using BoostMulti = bg::model::multi_polygon<BoostPolygon>;

// A random star-shaped polygon: vertices at increasing angles around a centre, at random
// radii. Consecutive angles stay less than half a turn apart, so the polygon is simple (and
// counter-clockwise).
Shape randomStar(std::mt19937& generator, double cx, double cy, double radius, int vertices) {
    std::vector<double> angles;
    for (int i = 0; i < vertices; ++i)
        angles.push_back((i + 0.5 * uniform(generator)) * 2 * M_PI / vertices);
    Shape shape;
    for (double a : angles) {
        double r = radius * (0.3 + 0.7 * uniform(generator));
        shape.x.push_back(cx + r * std::cos(a));
        shape.y.push_back(cy + r * std::sin(a));
    }
    return shape;
}

// The rings of a shape (null points between them; the first is the outer one), each closed.
BoostPolygon toBoost(const Shape& shape) {
    BoostPolygon polygon;
    auto* ring = &polygon.outer();
    size_t first = 0;
    for (size_t i = 0; i <= shape.x.size(); ++i) {
        if (i < shape.x.size() && shape.x[i] != kNull) {
            bg::append(*ring, BoostPoint(shape.x[i], shape.y[i]));
            continue;
        }
        if (i > first) bg::append(*ring, BoostPoint(shape.x[first], shape.y[first]));
        if (i == shape.x.size()) break;
        polygon.inners().emplace_back();
        ring = &polygon.inners().back();
        first = i + 1;
    }
    bg::correct(polygon);
    return polygon;
}

double boostArea(PolOperation op, const BoostPolygon& a, const BoostPolygon& b) {
    BoostMulti result;
    if (op == kPolAnd) bg::intersection(a, b, result);
    if (op == kPolOr) bg::union_(a, b, result);
    if (op == kPolNot) bg::difference(a, b, result);
    return bg::area(result);
}

double shapeArea(const Shape& shape) {
    double area = 0.0;
    plarea(shape.x.data(), shape.y.data(), (int)shape.x.size(), area);
    return area;
}

}  // namespace

TEST(PolDifferential, AreasAgreeWithBoostGeometryOnRandomPolygons) {
    std::mt19937 generator(20261214);
    for (int pair = 0; pair < 300; ++pair) {
        const double cx = 100 * uniform(generator), cy = 100 * uniform(generator);
        const double ra = 5 + 35 * uniform(generator), rb = 5 + 35 * uniform(generator);
        // B's centre lies near A's, so that most pairs overlap.
        const double angle = 2 * M_PI * uniform(generator);
        const double offset = (ra + rb) * 0.6 * uniform(generator);
        Shape a = randomStar(generator, cx, cy, ra, 3 + (int)(uniform(generator) * 38));
        Shape b = randomStar(generator, cx + offset * std::cos(angle),
                             cy + offset * std::sin(angle), rb,
                             3 + (int)(uniform(generator) * 38));
        const BoostPolygon ba = toBoost(a), bb = toBoost(b);
        ASSERT_TRUE(bg::is_valid(ba) && bg::is_valid(bb)) << "pair " << pair;
        const double scale = std::max(shapeArea(a), shapeArea(b));
        for (PolOperation op : {kPolAnd, kPolOr, kPolNot}) {
            Result r = run(op, a.x, a.y, b.x, b.y);
            const double expected = boostArea(op, ba, bb);
            ASSERT_EQ(r.iflerr, 0) << "pair " << pair << " op " << op;
            EXPECT_EQ(r.problem, "") << "pair " << pair << " op " << op;
            for (const Polygon& p : r.polygons) {
                EXPECT_GT(p.ringAreas[0], 0.0) << "outer ring not clockwise, pair " << pair;
                for (size_t h = 1; h < p.ringAreas.size(); ++h)
                    EXPECT_LT(p.ringAreas[h], 0.0) << "hole not counter-clockwise, pair " << pair;
            }
            EXPECT_NEAR(totalArea(r), expected, 1e-9 * scale)
                << "pair " << pair << " op " << op << " relative difference "
                << std::fabs(totalArea(r) - expected) / scale;
        }
    }
}

TEST(PolDifferential, AreasAgreeOnGridPolygonsWithSharedVerticesAndCollinearEdges) {
    // Stars with their vertices rounded to whole units around nearby centres: many shared
    // vertices, collinear and overlapping edges, and vertices lying on the other's edges.
    std::mt19937 generator(7);
    int compared = 0;
    for (int pair = 0; pair < 300; ++pair) {
        Shape a = randomStar(generator, 20, 20, 15, 3 + (int)(uniform(generator) * 20));
        Shape b = randomStar(generator, 20 + 8 * uniform(generator), 20 + 8 * uniform(generator),
                             15, 3 + (int)(uniform(generator) * 20));
        for (Shape* s : {&a, &b})
            for (size_t i = 0; i < s->x.size(); ++i) {
                s->x[i] = std::round(s->x[i]);
                s->y[i] = std::round(s->y[i]);
            }
        const BoostPolygon ba = toBoost(a), bb = toBoost(b);
        if (!bg::is_valid(ba) || !bg::is_valid(bb)) continue;  // rounding made it degenerate
        const double scale = std::max(shapeArea(a), shapeArea(b));
        for (PolOperation op : {kPolAnd, kPolOr, kPolNot}) {
            Result r = run(op, a.x, a.y, b.x, b.y);
            ASSERT_EQ(r.iflerr, 0) << "pair " << pair << " op " << op;
            EXPECT_EQ(r.problem, "") << "pair " << pair << " op " << op;
            EXPECT_NEAR(totalArea(r), boostArea(op, ba, bb), 1e-9 * scale)
                << "pair " << pair << " op " << op;
            ++compared;
        }
    }
    EXPECT_GT(compared, 600);
}

TEST(PolDifferential, CrossingHeavyPairFillsTheStoreUntilCapacityIsWidened) {
    // A: a zigzag of unit steps between y = 0 and 10 above a base; B: a zigzag four times
    // finer over the same band, with the region above it. Every edge of A crosses about four
    // edges of B, so the kept pieces outnumber the points by far more than the margin of 2500.
    const int steps = 6000;
    Shape a, b;
    for (int i = 0; i <= steps; ++i) {
        a.x.push_back(i);
        a.y.push_back(10.0 * (i % 2));
    }
    a.x.push_back(steps);
    a.y.push_back(-5);
    a.x.push_back(0);
    a.y.push_back(-5);
    for (int k = 0; k <= 4 * steps; ++k) {
        b.x.push_back(0.25 * k + 0.125);
        b.y.push_back(0.5 + 9.0 * (k % 2));
    }
    b.x.push_back(steps + 0.125);
    b.y.push_back(20);
    b.x.push_back(0.125);
    b.y.push_back(20);

    const int iwkSize = 8000000;
    Result full = run(kPolNot, a.x, a.y, b.x, b.y, iwkSize, 1000, 400000);
    EXPECT_TRUE(full.iflerr == kPolSegmentStoreFull || full.iflerr == kPolRingTooLong)
        << "iflerr " << full.iflerr;

    plsext(100000);
    Result cured = run(kPolNot, a.x, a.y, b.x, b.y, iwkSize, 1000, 400000);
    plsext(0);
    ASSERT_EQ(cured.iflerr, 0);
    EXPECT_EQ(cured.problem, "");
    const double expected = boostArea(kPolNot, toBoost(a), toBoost(b));
    EXPECT_NEAR(totalArea(cured), expected, 1e-9 * shapeArea(a));
}

TEST(PolDifferential, MapSizedPolygonsGiveTheirResultsWithoutAnAreaCheckFailure) {
    // Coordinates of UTM size (northings near 6,000,000): rounding moves an area by more than
    // a fixed 0.001 there, which once refused correct results with code 5.
    const Shape a = {{430612.71649412328, 437652.28026877955, 833638.08140009514, 808579.9562608609},
                     {6026733.1557635311, 6837622.3333067372, 6814943.4386086101, 6000606.9184233854}};
    const Shape apart = {{950000, 950000, 951000, 951000}, {6400000, 6401000, 6401000, 6400000}};
    Result notApart = run(kPolNot, a.x, a.y, apart.x, apart.y);
    ASSERT_EQ(notApart.iflerr, 0);
    ASSERT_EQ(notApart.count, 1);
    EXPECT_NEAR(totalArea(notApart), shapeArea(a), 1e-9 * shapeArea(a));
    // A label's cut-out through the polygon sets keeps the polygon instead of an empty set.
    const int setA = PolygonSet::create(), setB = PolygonSet::create(), setR = PolygonSet::create();
    PolygonSet::addPolygon(a.x.data(), a.y.data(), 4, setA, 1);
    PolygonSet::addPolygon(apart.x.data(), apart.y.data(), 4, setB, 1);
    EXPECT_EQ(PSpolyNot(setA, setB, setR, 0.0), 0);
    EXPECT_NE(PolygonSet::get(setR), nullptr);
    for (int set : {setA, setB, setR}) PolygonSet::free(set);

    // Apart, touching along part of a side, overlapping, inside, and an identical copy.
    const Shape touching = {{808579.9562608609, 808579.9562608609, 900000, 900000},
                      {6000606.9184233854, 6100000, 6100000, 6000606.9184233854}};
    const Shape overlapping = {{700000, 700000, 1000000, 1000000}, {6300000, 6500000, 6500000, 6300000}};
    const Shape inside = {{500000, 500000, 600000, 600000}, {6300000, 6400000, 6400000, 6300000}};
    const BoostPolygon ba = toBoost(a);
    const Shape* cases[] = {&apart, &touching, &overlapping, &inside, &a};
    for (int c = 0; c < 5; ++c) {
        const Shape* b = cases[c];
        const BoostPolygon bb = toBoost(*b);
        const double scale = std::max(shapeArea(a), shapeArea(*b));
        for (PolOperation op : {kPolAnd, kPolOr, kPolNot}) {
            Result r = run(op, a.x, a.y, b->x, b->y);
            EXPECT_EQ(r.iflerr, 0) << "case " << c << " op " << op;
            EXPECT_NEAR(totalArea(r), boostArea(op, ba, bb), 1e-9 * scale) << "op " << op;
        }
    }
}

// ---------------------------------------------------------------------------- PSpolyNot
namespace {

// What PSpolyNot gives for polygons minus boxes, against Boost.Geometry's difference of the
// same polygons and the union of the boxes.
struct LabelCut {
    int status = 0;
    BoostMulti ours, expected;
};

LabelCut cutLabels(const std::vector<Shape>& polygons, const std::vector<Shape>& boxes) {
    setpnl(kNull, 1e15);
    LabelCut cut;
    const int a = PolygonSet::create(), b = PolygonSet::create(), r = PolygonSet::create();
    for (const Shape& p : polygons) PolygonSet::addPolygon(p.x.data(), p.y.data(), (int)p.x.size(), a, 1);
    for (const Shape& bx : boxes) PolygonSet::addPolygon(bx.x.data(), bx.y.data(), (int)bx.x.size(), b, 1);
    cut.status = PSpolyNot(a, b, r, 0.0);
    for (const PolygonRecord* p = PolygonSet::get(r); p && cut.status == 0; p = p->next) {
        if (p->count == 0) continue;
        BoostPolygon polygon;
        int ring = 0;
        for (int i = 0; i < p->count; ++i) {
            if (p->x[i] == kNull) {
                polygon.inners().emplace_back();
                ++ring;
                continue;
            }
            bg::append(ring == 0 ? polygon.outer() : polygon.inners().back(), BoostPoint(p->x[i], p->y[i]));
        }
        cut.ours.push_back(polygon);
    }
    for (int h : {a, b, r}) PolygonSet::free(h);
    // Boost: the union of the boxes, then each polygon minus it.
    BoostMulti unionOfBoxes;
    for (const Shape& bx : boxes) {
        BoostMulti joined;
        bg::union_(unionOfBoxes, toBoost(bx), joined);
        unionOfBoxes = joined;
    }
    for (const Shape& p : polygons) {
        BoostMulti part;
        bg::difference(toBoost(p), unionOfBoxes, part);
        cut.expected.insert(cut.expected.end(), part.begin(), part.end());
    }
    return cut;
}

// The rings of a set of Boost polygons, without their repeated closing points.
std::vector<Ring> ringsOf(const BoostMulti& m) {
    std::vector<Ring> rings;
    auto add = [&](const auto& ring) {
        rings.emplace_back();
        for (size_t i = 0; i + 1 < ring.size(); ++i) rings.back().push_back({ring[i].x(), ring[i].y()});
    };
    for (const BoostPolygon& p : m) {
        add(p.outer());
        for (const auto& inner : p.inners()) add(inner);
    }
    return rings;
}

// Outer rings and holes of a set of polygons, each ring first split into simple loops where
// it passes a point twice. The library writes two regions that meet at one point as one ring
// through that point twice (or a hole touching its outer ring as a loop of that ring), where
// Boost writes two rings; split, both count the same. A loop inside an even number of the
// other loops is an outer ring, inside an odd number a hole.
struct RingCounts {
    int outer = 0, holes = 0;
};
RingCounts countLoops(const BoostMulti& m) {
    std::vector<std::vector<BoostPoint>> loops;
    auto addRing = [&](const auto& ring) {
        std::vector<BoostPoint> points(ring.begin(), ring.end());
        if (points.size() > 1 && bg::equals(points.front(), points.back())) points.pop_back();
        std::vector<BoostPoint> stack;
        for (const BoostPoint& p : points) {
            auto again = std::find_if(stack.begin(), stack.end(),
                                      [&](const BoostPoint& s) { return s.x() == p.x() && s.y() == p.y(); });
            if (again != stack.end()) {
                if (stack.end() - again >= 3) loops.emplace_back(again, stack.end());
                stack.erase(again + 1, stack.end());
                continue;
            }
            stack.push_back(p);
        }
        if (stack.size() >= 3) loops.push_back(stack);
    };
    for (const BoostPolygon& p : m) {
        addRing(p.outer());
        for (const auto& inner : p.inners()) addRing(inner);
    }
    auto inside = [](double x, double y, const std::vector<BoostPoint>& loop) {
        bool in = false;
        for (size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++)
            if ((loop[i].y() > y) != (loop[j].y() > y) &&
                x < loop[j].x() + (loop[i].x() - loop[j].x()) * (y - loop[j].y()) / (loop[i].y() - loop[j].y()))
                in = !in;
        return in;
    };
    RingCounts counts;
    for (size_t k = 0; k < loops.size(); ++k) {
        // The middle of the loop's longest edge, away from the points where loops touch.
        const std::vector<BoostPoint>& loop = loops[k];
        size_t longest = 0;
        double length = -1.0;
        for (size_t i = 0; i < loop.size(); ++i) {
            const BoostPoint& p = loop[i];
            const BoostPoint& q = loop[(i + 1) % loop.size()];
            const double l = std::hypot(q.x() - p.x(), q.y() - p.y());
            if (l > length) length = l, longest = i;
        }
        const double x = 0.5 * (loop[longest].x() + loop[(longest + 1) % loop.size()].x());
        const double y = 0.5 * (loop[longest].y() + loop[(longest + 1) % loop.size()].y());
        int depth = 0;
        for (size_t j = 0; j < loops.size(); ++j) depth += j != k && inside(x, y, loops[j]);
        depth % 2 ? ++counts.holes : ++counts.outer;
    }
    return counts;
}

// Whether two rings of the set, or two places of one ring, share a point.
bool hasPointContacts(const BoostMulti& m) {
    std::vector<std::pair<double, double>> points;
    auto add = [&](const auto& ring) {
        for (size_t i = 0; i + 1 < ring.size(); ++i) points.push_back({ring[i].x(), ring[i].y()});
    };
    for (const BoostPolygon& p : m) {
        add(p.outer());
        for (const auto& inner : p.inners()) add(inner);
    }
    std::sort(points.begin(), points.end());
    return std::adjacent_find(points.begin(), points.end()) != points.end();
}

// "" when the cut covers the region Boost gives, with as many polygons and holes; else what
// differs. Where regions meet at single points the library and Boost draw the rings
// differently (the library may run one ring through a contact that Boost keeps as two rings
// touching, or the other way round), so with `contactsTell` false the counts are compared
// only where Boost's result has no such contact; `counted` says whether they were.
std::string compareWithBoost(const std::vector<Shape>& polygons, const std::vector<Shape>& boxes,
                             bool contactsTell = true, bool* counted = nullptr) {
    testing::internal::CaptureStderr();
    LabelCut cut = cutLabels(polygons, boxes);
    const std::string messages = testing::internal::GetCapturedStderr();
    if (cut.status != 0) return "PSpolyNot failed: " + std::string(getErrorText()) + " " + messages;
    double scale = 0.0;
    for (const Shape& p : polygons) scale += shapeArea(p);
    // Boost's own overlay of two results that nearly coincide loses pieces: the regions are
    // compared slice by slice.
    const double relative = symmetricDifferenceArea(ringsOf(cut.ours), ringsOf(cut.expected)) / scale;
    std::string problem;
    if (!(relative <= 1e-9)) problem += "symmetric difference " + std::to_string(relative) + " of the area; ";
    const bool compareCounts = contactsTell || !hasPointContacts(cut.expected);
    if (counted) *counted = compareCounts;
    if (!compareCounts) return problem;
    const RingCounts ours = countLoops(cut.ours), expected = countLoops(cut.expected);
    if (ours.outer != expected.outer)
        problem += std::to_string(ours.outer) + " outer rings against " + std::to_string(expected.outer) + "; ";
    if (ours.holes != expected.holes)
        problem += std::to_string(ours.holes) + " holes against " + std::to_string(expected.holes) + "; ";
    return problem;
}

// Boxes on a grid of whole units: many share edges or corners with each other and with a
// rectilinear polygon on the same grid, or overlap.
std::vector<Shape> gridLabels(std::mt19937& generator, int count, int extent) {
    std::vector<Shape> boxes;
    for (int k = 0; k < count; ++k) {
        const double x = std::floor(extent * uniform(generator)) - 2, y = std::floor(extent * uniform(generator)) - 2;
        const double w = 1 + std::floor(4 * uniform(generator)), h = 1 + std::floor(2 * uniform(generator));
        boxes.push_back({{x, x, x + w, x + w}, {y, y + h, y + h, y}});
    }
    return boxes;
}

// A rectilinear polygon on the grid: a staircase of steps of whole units.
Shape staircase(std::mt19937& generator, int extent) {
    Shape s;
    double x = 0, y = 0;
    s.x = {0};
    s.y = {0};
    while (x < extent) {
        y = std::floor(extent * (0.3 + 0.7 * uniform(generator)));
        s.x.push_back(x), s.y.push_back(y);
        x = std::min<double>(extent, x + 1 + std::floor(3 * uniform(generator)));
        s.x.push_back(x), s.y.push_back(y);
    }
    s.x.push_back(extent), s.y.push_back(0);
    return s;
}

}  // namespace

TEST(PolDifferential, LabelBoxesCutAtOnceCoverTheRegionBoostGives) {
    // The layouts of the label benchmark and the label tests: a jagged star of 1000 vertices
    // under a 10 x 10 grid of boxes, a square under 100 boxes, a polygon with a hole under a
    // grid, and map coordinates.
    std::mt19937 generator(63);
    std::vector<Shape> grid;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            grid.push_back({{-70.0 + 14 * i, -70.0 + 14 * i, -62.0 + 14 * i, -62.0 + 14 * i},
                            {-70.0 + 14 * j, -67.0 + 14 * j, -67.0 + 14 * j, -70.0 + 14 * j}});
    std::vector<Shape> jagged = {star(generator, 0, 0, 100, 1000, 0.6)};
    EXPECT_EQ(compareWithBoost(jagged, grid), "");
    std::vector<Shape> square = {centredBox(50, 50, 100, 100)}, squareBoxes;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) squareBoxes.push_back(centredBox(10 * i + 4, 10 * j + 4.5, 2, 3));
    EXPECT_EQ(compareWithBoost(square, squareBoxes), "");
    Shape holed = withHole(star(generator, 0, 0, 50, 200, 0.8), star(generator, 5, 0, 15, 30, 0.7));
    EXPECT_EQ(compareWithBoost({holed}, labelGrid(generator, 0, 0, 50, 8, 0.3)), "");
    EXPECT_EQ(compareWithBoost({star(generator, 430000, 6.02e6, 600, 300, 0.6)},
                               labelGrid(generator, 430000, 6.02e6, 660, 6, 0.3)),
              "");
}

TEST(PolDifferential, RandomLabelLayoutsCoverTheRegionBoostGives) {
    // Stars of a few to a few hundred vertices, one or two of them, under grids of boxes
    // that lie inside, across the boundary, outside, in a hole, on each other or turned.
    std::mt19937 generator(20261215);
    int failures = 0;
    for (int layout = 0; layout < 2000; ++layout) {
        const double radius = 10 + 90 * uniform(generator);
        std::vector<Shape> polygons = {star(generator, 0, 0, radius, 5 + (int)(uniform(generator) * 300), 0.5)};
        if (layout % 4 == 1) polygons[0] = withHole(polygons[0], star(generator, 0, 0, radius / 4, 12, 0.8));
        if (layout % 5 == 2) polygons.push_back(star(generator, 2.5 * radius, 0, radius / 2, 20, 0.7));
        const int side = 1 + layout % 7;
        const std::vector<Shape> boxes =
            labelGrid(generator, 0, 0, 1.2 * radius, side, layout % 3 == 0 ? 0.4 : 0.0);
        const std::string problem = compareWithBoost(polygons, boxes);
        EXPECT_EQ(problem, "") << "layout " << layout;
        failures += !problem.empty();
        if (failures > 5) break;
    }
}

TEST(PolDifferential, LabelsTouchingEachOtherAndTheBoundaryCoverTheRegionBoostGives) {
    // Everything on a grid of whole units: boxes sharing edges and corners with each other,
    // overlapping, and lying along the edges of a staircase polygon or of a square.
    std::mt19937 generator(1215);
    int failures = 0, countsCompared = 0;
    for (int layout = 0; layout < 1500; ++layout) {
        const int extent = 8 + layout % 17;
        const Shape polygon = layout % 2 ? staircase(generator, extent) : centredBox(extent / 2.0, extent / 2.0, extent, extent);
        bool counted = false;
        const std::string problem = compareWithBoost(
            {polygon}, gridLabels(generator, 1 + (int)(uniform(generator) * 3 * extent), extent + 4), false, &counted);
        EXPECT_EQ(problem, "") << "layout " << layout;
        failures += !problem.empty();
        countsCompared += counted;
        if (failures > 5) break;
    }
    EXPECT_GT(countsCompared, 300);
}
